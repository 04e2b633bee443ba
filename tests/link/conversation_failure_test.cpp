// How a failed conversation is said: the few words the command line prints for each kind
// (documented in korvo-cli(1)), and the line the closing boxes add under their own text.
#include "link/conversation_failure.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(ConversationFailure, EveryKindIsSaidInItsOwnWords) {
  struct Case {
    LinkFailureKind kind;
    long afterLine;
    const char* said;
  };
  const Case cases[] = {
      {LinkFailureKind::NoAnswer, 2048, "no answer after line 2048"},
      {LinkFailureKind::NoAnswer, -1, "no answer"},
      {LinkFailureKind::NoAnswer, 0, "no answer after line 0"},
      {LinkFailureKind::DeviceLost, 17, "device lost after line 17"},
      {LinkFailureKind::DeviceLost, -1, "device lost"},
      {LinkFailureKind::Refused, 10, "refused after line 10"},
      {LinkFailureKind::Cancelled, 300, "cancelled"},  // where it stopped is the user's own choice
      {LinkFailureKind::CouldNotOpen, 0, "port not opened"},
      {LinkFailureKind::NotSent, 4, "command not sent after line 4"},
      {LinkFailureKind::SoundOutputFailed, 2, "sound output failed after line 2"},
  };
  for (const Case& c : cases) {
    ConversationFailure f;
    f.link.kind = c.kind;
    f.afterLine = c.afterLine;
    EXPECT_EQ(FailureKindText(f), c.said);
    EXPECT_EQ(FailureReasonLine(f), std::string("Reason: ") + c.said + ".");
  }
}

// A fault of this computer's own is said as it is, whatever kind the link would give.
TEST(ConversationFailure, ALocalFaultIsSaidAsItIs) {
  ConversationFailure f;
  f.link.kind = LinkFailureKind::NoAnswer;
  f.afterLine = 12;
  f.localFault = "Cannot write /tmp/download.mem.part: No space left on device";
  EXPECT_EQ(FailureKindText(f), f.localFault);
  EXPECT_EQ(FailureReasonLine(f), "Reason: " + f.localFault + ".");
}

}  // namespace
}  // namespace korvo
