// Tones that could not be written are a failure of the command that wrote them: the tool
// says so and exits 2, whatever it was asked to play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

// Tones cut off part way (a file size limit stands in for a disk that fills up): the
// unfinished WAV file is removed, so that nobody plays half a command on the air.
TEST(SoundFailureCli, TonesCutOffPartWayLeaveNoFile) {
  test::TempDir dir;
  const std::string wav = (dir / "cut.wav").string(), err = (dir / "err").string();
  const std::string home = (dir / "home").string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ten digits take some 38 kB; the limit stops the file near the fifth.
    const rlimit limit{20000, 20000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    ::setenv("KORVO_HOME", home.c_str(), 1);
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    ::execl(KORVO_CLI_PATH, KORVO_CLI_PATH, "tones", "1234567890", "--out", wav.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  const std::string told = test::readFile(err);
  EXPECT_EQ(WEXITSTATUS(status), 2) << told;
  EXPECT_NE(told.find("File too large"), std::string::npos) << told;
  EXPECT_NE(told.find("The tones could not all be written; the unfinished WAV file was removed"), std::string::npos)
      << told;
  EXPECT_FALSE(std::filesystem::exists(wav));
}

}  // namespace
}  // namespace korvo
