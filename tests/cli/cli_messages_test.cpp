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
  // Replaces the first occurrence only. A missing `from` records a failure and leaves the text as
  // it was.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

size_t count(const std::string& text, const std::string& what) {
  // Counts matches that do not overlap; each search resumes after the previous match. For example,
  // "aa" in "aaaa" counts 2.
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(CliMessages, EachSaysWhatHappenedInTheUsersTerms) {
  test::TempDir dir;
  // One environment entry, passed to every run, so all cases share one home folder.
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  const std::string sample = test::readFile(std::string(KORVO_EXAMPLES_DIR) + "/sample.dat");
  const std::string good = (dir / "good.dat").string();
  test::writeFile(good, sample);
  // A value holding a terminal escape sequence and one holding a NUL byte.
  const std::string hostile = (dir / "hostile.dat").string();
  // ESC [2J is the terminal clear-screen sequence; the cases below expect it printed as \x1b,
  // never raw.
  test::writeFile(hostile, replaced(replaced(sample, "HangTime(1)=50", "HangTime(1)=5\x1b[2J0"), "TimeOut(1)=180",
                                    std::string("TimeOut(1)=1\0" "80", 8)));
  std::string crOnly = sample;
  // Removing every LF leaves lines ended by CR alone.
  crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
  const std::string mac = (dir / "mac.dat").string();
  test::writeFile(mac, crOnly);
  const std::string shortMem = (dir / "short.mem").string();
  // A memory file of a single line, which the import cannot decode.
  test::writeFile(shortMem, "0,48\n");
  const std::string wav = (dir / "t.wav").string();
  // A value the load replaces, and a value broken across two lines.
  const std::string bad = (dir / "bad.dat").string();
  test::writeFile(bad, replaced(sample, "HangTime(1)=50", "HangTime(1)=999"));
  const std::string broken = (dir / "broken.dat").string();
  // The CR LF inside the value splits it, so MORNING becomes a stray line of its own in
  // [MessageMacros].
  test::writeFile(broken, replaced(sample, "MessageMacro(1)=NONE STORED", "MessageMacro(1)=GOOD\r\nMORNING"));
  // Files that --out must not replace, and one it may with --force.
  const std::string kept = (dir / "kept.dat").string();
  test::writeFile(kept, "mine");
  const std::string forced = (dir / "forced.dat").string();
  test::writeFile(forced, "old");
  const std::string capture = std::string(KORVO_EXAMPLES_DIR) + "/captures/download.mem";
  // One of these names contains a space; it is passed as a single argument. The first file holds
  // only "Complete", the second is empty.
  const std::string noRtc = (dir / "no rtc.mem").string(), noAp = (dir / "noap.mem").string();
  test::writeFile(noRtc, "Complete\n");
  test::writeFile(noAp, "");
  const std::string missingDevice = (dir / "no such device").string();

  // Each case gives the arguments, the exit status, and three lists. `told` must appear on
  // standard error, `printed` on standard output, and `never` on neither.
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
      {"a diff of a file whose lines end with CR alone",
       {"diff", good, mac},
       2,
       {"diff: the lines of " + mac + " end with CR alone"},
       {},
       {"differ"}},
      {"a value broken across two lines", {"check", broken}, 1, {"check: 0 error(s), 1 warning(s)"},
       {"Stray line -- DAT file line 1167 in section [MessageMacros]", "Line ignored is 'MORNING'"}, {}},
      {"a port number out of range for verify",
       {"verify", good, "--port", "12345678901"},
       2,
       {"verify: --port \"12345678901\" is no port number"},
       {},
       {}},
      {"the open failure names the device given",
       {"send", "1*21999", "--port", missingDevice},
       2,
       {"Serial Port Error", missingDevice + " could not be opened\n"},
       {},
       {"COM1"}},
      {"defaults onto an existing file", {"defaults", "--out", kept, "--rtc", "no"}, 2,
       {"defaults: " + kept + " exists already; nothing was written (--force replaces it)"}, {}, {}},
      {"import onto an existing file", {"import", capture, "--out", kept}, 2, {"import: " + kept + " exists already"},
       {}, {"Download from Quell"}},
      {"download onto an existing file, before the controller is read",
       {"download", "--port", missingDevice, "--out", kept},
       2,
       {"download: " + kept + " exists already"},
       {},
       {"Serial Port Error"}},
      {"defaults with --force", {"defaults", "--out", forced, "--rtc", "yes", "--force"}, 0, {}, {}, {"exists"}},
      {"option files that hold no record",
       {"import", capture, "--rtc-file", noRtc, "--ap-file", noAp},
       1,
       {"import: " + noRtc + " holds no record of the clock option: its settings are left at their defaults",
        "import: " + noAp + " holds no record of the autopatch option"},
       {"Dwnld_"},
       {}},
      {"a dry run of a file with replaced values",
       {"upload", bad, "--dry-run"},
       1,
       {"upload: the load replaced or warned about 1 value(s)"},
       {"Estimated:"},
       {}},
      {"an upload of a file with replaced values",
       {"upload", bad, "--dtmf", "--audio-out", wav},
       1,
       {"upload: the load replaced or warned about 1 value(s)", "Complete Upload Is Done"},
       {},
       {}},
      {"an empty line", {"send", "", "--dtmf", "--audio-out", (dir / "empty.wav").string()}, 2,
       {"The line is empty: nothing was sent."}, {}, {}},
      {"a firmware version of another form", {"check", good, "--firmware", "55x"}, 2,
       {"--firmware: \"55x\" is no firmware version: give three digits mnn"}, {}, {}},
      {"a firmware version for an upload", {"upload", good, "--dry-run", "--firmware", "5520"}, 2,
       {"is no firmware version"}, {}, {"Estimated:"}},
      {"an escape sequence among the digits of tones", {"tones", "1\x1b[2J", "--out", wav}, 2,
       {"'\\x1b' is not a DTMF digit"}, {}, {"\x1b"}},
      {"an escape sequence in a line to send", {"send", "\x1b[2J", "--dtmf", "--audio-out", wav}, 2,
       {"'\\x1b' cannot be sent"}, {}, {"\x1b"}},
      {"an escape sequence in an option", {"check", good, "--rtc", "\x1b[2J"}, 2, {"\\x1b[2J"}, {}, {"\x1b"}},
      {"an escape sequence in a file name", {"upload", (dir / "x\x1b[2J.dat").string(), "--dry-run"}, 2,
       {"\\x1b[2J.dat is not a file"}, {}, {"\x1b"}},
      {"an unknown command", {"frob"}, 2,
       {"\"frob\" is no korvo-cli command; the commands are: defaults, check,"}, {}, {}},
      {"a simulator that forgets line 0", {"sim", "--forget", "0"}, 2, {"--forget: \"0\" is no count"}, {},
       {"not in range"}},
      {"a simulator that refuses after -1 commands", {"sim", "--nack-after", "-1"}, 2,
       {"--nack-after: \"-1\" is no count"}, {}, {}},
      {"a simulator state the load refuses", {"sim", "--state", mac}, 2,
       {"Cannot run the simulated controller: the load refuses " + mac, "end with CR alone"}, {}, {}},
  };
  // Cases run in order against the same files. kept must survive three refused writes (defaults,
  // import and download), while forced is replaced by the --force case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{KORVO_CLI_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // runProgram is given the home entry as extra environment for the run.
    const auto r = runProgram(args, {home});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const auto& t : c.told) EXPECT_NE(r.err.find(t), std::string::npos) << t << "\n" << r.err;
    for (const auto& t : c.printed) EXPECT_NE(r.out.find(t), std::string::npos) << t << "\n" << r.out;
    // Each `never` text is checked on both streams.
    for (const auto& t : c.never) {
      EXPECT_EQ(r.err.find(t), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find(t), std::string::npos) << r.out;
    }
    // The command line has no Save As to send anyone to.
    EXPECT_EQ(r.err.find("Save As"), std::string::npos) << r.err;
  }
  // After all cases: kept still holds its own text, forced holds a file written with the clock
  // option, and the refused empty line created no empty.wav.
  EXPECT_EQ(test::readFile(kept), "mine");
  EXPECT_NE(test::readFile(forced).find("HasRTC=1\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.wav"));
}

// A gap below the safe one warns whether it comes from --delay or from korvo.ini.
TEST(CliMessages, AShortGapFromKorvoIniWarnsToo) {
  test::TempDir dir;
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  // The home folder is created first so korvo.ini can be written into it.
  std::filesystem::create_directories(dir / "home");
  test::writeFile(dir / "home" / "korvo.ini", "[Main]\r\nDTMFDelay=25\r\n");
  const std::string dat = (dir / "a.dat").string();
  test::writeFile(dat, test::readFile(std::string(KORVO_EXAMPLES_DIR) + "/sample.dat"));
  const std::string wav = (dir / "t.wav").string();
  const std::vector<std::vector<std::string>> runs = {
      {"tones", "1", "--out", wav},
      {"send", "123", "--dtmf", "--audio-out", wav},
      {"upload", dat, "--dtmf", "--dry-run"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run[0]);
    std::vector<std::string> args{KORVO_CLI_PATH};
    args.insert(args.end(), run.begin(), run.end());
    const auto r = runProgram(args, {home});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("The interdigit delay is now 25 ms."), std::string::npos) << r.err;
  }
}

// The whole report is printed, however many entries follow a NUL byte.
TEST(CliMessages, TheCheckReportShowsEveryEntry) {
  test::TempDir dir;
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  std::string text = test::readFile(std::string(KORVO_EXAMPLES_DIR) + "/sample.dat");
  // The explicit length of 13 keeps the NUL byte, which would end the literal otherwise; the value
  // becomes that single byte.
  text = replaced(text, "HangTime(1)=50", std::string("HangTime(1)=\0", 13));
  // Together with the NUL value, these two broken values make three errors in all.
  text = replaced(text, "HangTime(2)=120", "HangTime(2)=x");
  text = replaced(text, "TimeOut(1)=180", "TimeOut(1)=y");
  const std::string dat = (dir / "nul.dat").string();
  test::writeFile(dat, text);
  const auto r = runProgram({KORVO_CLI_PATH, "check", dat}, {home});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("check: 3 error(s)"), std::string::npos) << r.err;
  // Each report entry carries one line of 42 asterisks, so three errors give three such lines.
  EXPECT_EQ(count(r.out, "******************************************"), 3u) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace korvo
