// What korvo-cli tells a new user: the words of its messages, and text from input files
// shown escaped, never raw.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/link_test_helpers.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::runProgram;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(CliMessages, EachSaysWhatHappenedInTheUsersTerms) {
  test::TempDir dir;
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  const std::string sample = test::readFile(std::string(KORVO_EXAMPLES_DIR) + "/sample.dat");
  const std::string good = (dir / "good.dat").string();
  test::writeFile(good, sample);
  // A value holding a terminal escape sequence and one holding a NUL byte.
  const std::string hostile = (dir / "hostile.dat").string();
  test::writeFile(hostile, replaced(replaced(sample, "HangTime(1)=50", "HangTime(1)=5\x1b[2J0"), "TimeOut(1)=180",
                                    std::string("TimeOut(1)=1\0" "80", 8)));
  std::string crOnly = sample;
  crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
  const std::string mac = (dir / "mac.dat").string();
  test::writeFile(mac, crOnly);
  const std::string shortMem = (dir / "short.mem").string();
  test::writeFile(shortMem, "0,48\n");
  const std::string wav = (dir / "t.wav").string();

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> told;     // on standard error
    std::vector<std::string> printed;  // on standard output
    std::vector<std::string> never;    // on either
  } cases[] = {
      {"a short gap warns as the menu does",
       {"send", "123", "--dtmf", "--delay", "20", "--audio-out", wav},
       0,
       {"The interdigit delay is now 20 ms.", "may be heard by the controller as one digit"},
       {},
       {}},
      {"a short gap before an upload",
       {"upload", good, "--dtmf", "--dry-run", "--delay", "0"},
       0,
       {"The interdigit delay is now 0 ms."},
       {"Estimated:"},
       {}},
      {"a safe gap says nothing", {"tones", "1", "--out", wav, "--delay", "40"}, 0, {}, {}, {"interdigit delay"}},
      {"a key-up that is no number",
       {"send", "123", "--dtmf", "--key-up", "abc", "--audio-out", wav},
       2,
       {"--key-up: \"abc\" is not a number of milliseconds"},
       {},
       {"not in range"}},
      {"a gap that is no number", {"tones", "1", "--out", wav, "--delay", "-5"}, 2, {"\"-5\" is not a number"}, {}, {}},
      {"a gap too long", {"tones", "1", "--out", wav, "--delay", "60001"}, 2, {"at most 60000 ms"}, {}, {}},
      {"writing onto a device",
       {"defaults", "--out", "/dev/full", "--rtc", "no"},
       2,
       {"Cannot write /dev/full: it is a device, not a file", "Nothing was saved.", "give another file to write"},
       {},
       {"Cannot read"}},
      {"an import that cannot be decoded",
       {"import", shortMem},
       2,
       {"An error occurred while decoding the memory file", shortMem, "import it again"},
       {},
       {"try the download again"}},
      {"escape sequences and NUL bytes of a DAT file",
       {"check", hostile},
       1,
       {"check: 2 error(s)"},
       {"'5\\x1b[2J0'", "DAT item: TimeOut(1)"},
       {"\x1b", std::string(1, '\0')}},
      {"lines ended by CR alone",
       {"check", mac},
       2,
       {"The lines of this file end with CR alone", "Convert its line ends to CR LF or LF"},
       {},
       {"does not have a Firmware version"}},
      {"a diff of a value with an escape sequence",
       {"diff", good, hostile},
       1,
       {},
       {"HangTime(1): \"50\" -> \"5\\x1b[2J0\""},
       {"\x1b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{KORVO_CLI_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = runProgram(args, {home});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const auto& t : c.told) EXPECT_NE(r.err.find(t), std::string::npos) << t << "\n" << r.err;
    for (const auto& t : c.printed) EXPECT_NE(r.out.find(t), std::string::npos) << t << "\n" << r.out;
    for (const auto& t : c.never) {
      EXPECT_EQ(r.err.find(t), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find(t), std::string::npos) << r.out;
    }
    // The command line has no Save As to send anyone to.
    EXPECT_EQ(r.err.find("Save As"), std::string::npos) << r.err;
  }
}

// The whole report is printed, however many entries follow a NUL byte.
TEST(CliMessages, TheCheckReportShowsEveryEntry) {
  test::TempDir dir;
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  std::string text = test::readFile(std::string(KORVO_EXAMPLES_DIR) + "/sample.dat");
  text = replaced(text, "HangTime(1)=50", std::string("HangTime(1)=\0", 13));
  text = replaced(text, "HangTime(2)=120", "HangTime(2)=x");
  text = replaced(text, "TimeOut(1)=180", "TimeOut(1)=y");
  const std::string dat = (dir / "nul.dat").string();
  test::writeFile(dat, text);
  const auto r = runProgram({KORVO_CLI_PATH, "check", dat}, {home});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("check: 3 error(s)"), std::string::npos) << r.err;
  EXPECT_EQ(count(r.out, "******************************************"), 3u) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace korvo
