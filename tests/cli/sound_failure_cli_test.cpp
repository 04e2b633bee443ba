// Tones that could not be written are a failure of the command that wrote them: the tool
// says so and exits 2, whatever it was asked to play.
#include <gtest/gtest.h>

#include "link/link_test_helpers.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::runProgram;

TEST(SoundFailureCli, TonesOntoAFullDiskFailAndSaySo) {
  test::TempDir dir;
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  const std::string dat = (dir / "new.dat").string();
  ASSERT_EQ(runProgram({KORVO_CLI_PATH, "defaults", "--out", dat}, {home}).exitCode, 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* successText;  // what a run that worked would say
  } cases[] = {
      {"tones", {"tones", "123", "--out", "/dev/full"}, "written to"},
      {"send", {"send", "1*21999", "--dtmf", "--audio-out", "/dev/full"}, "played as tones"},
      {"upload", {"upload", dat, "--dtmf", "--audio-out", "/dev/full"}, "Complete Upload Is Done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{KORVO_CLI_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = runProgram(args, {home});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Cannot write the sound file /dev/full: No space left on device"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("could not be played"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.successText), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace korvo
