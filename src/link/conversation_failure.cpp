/*
 * Turns a conversation failure into a few words: a local fault is returned as it stands, and
 * otherwise the link's kind is named.
 */
#include "link/conversation_failure.h"

namespace korvo {

std::string FailureKindText(const ConversationFailure& f) {
  if (!f.localFault.empty()) return f.localFault;
  const std::string after = f.afterLine >= 0 ? " after line " + std::to_string(f.afterLine) : "";
  switch (f.link.kind) {
    case LinkFailureKind::CouldNotOpen: return "port not opened";
    case LinkFailureKind::NotSent: return "command not sent" + after;
    case LinkFailureKind::Refused: return "refused" + after;
    case LinkFailureKind::NoAnswer: return "no answer" + after;
    case LinkFailureKind::DeviceLost: return "device lost" + after;
    case LinkFailureKind::Cancelled: return "cancelled";
    case LinkFailureKind::SoundOutputFailed: return "sound output failed" + after;
  }
  // Reached only for a kind value outside the listed cases.
  return "failed";
}

std::string FailureReasonLine(const ConversationFailure& f) { return "Reason: " + FailureKindText(f) + "."; }

}  // namespace korvo
