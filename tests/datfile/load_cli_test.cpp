// korvo-cli check and diff, run as a user runs them; and the defaults file they start from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "datfile/dat_load.h"
#include "datfile/ini_file.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// One finished run of the program: `status` is its exit code, or -1 when it did not exit normally
// (for example, killed by a signal); `out` and `err` are what it wrote to its standard output and
// standard error.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs korvo-cli with the program folder in `home`, no shell in between.
CliRun cli(const fs::path& home, std::vector<std::string> args) {
  // The captures live in the program folder itself and are truncated on each run, so a test reads
  // only the latest run's output.
  const fs::path out = home / "stdout.txt", err = home / "stderr.txt";
  fs::create_directories(home);
  // Only the child sets the environment and redirects its streams; the test process keeps its own
  // environment and output.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("KORVO_HOME", home.c_str(), 1);
    // Descriptors 1 and 2 are replaced by these files, so whatever the program prints ends up in
    // them for the parent to read back.
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // argv[0] is the program's own path; the pointers into `args` stay valid because `args` is the
    // child's copy and lives until execv replaces the process.
    std::vector<char*> argv{const_cast<char*>(KORVO_CLI_PATH)};
    for (auto& a : args) argv.push_back(a.data());
    // execv needs a null pointer to end the argument array; if execv returns at all, the child
    // exits with 127.
    argv.push_back(nullptr);
    ::execv(KORVO_CLI_PATH, argv.data());
    ::_exit(127);
  }
  // waitpid blocks until this run ends, so the files are complete when they are read.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

// Each test gets a fresh temporary folder; the program folder `home` sits inside it, and the DAT
// files are made next to it, not inside it.
struct Files {
  TempDir dir;
  fs::path home = dir / "home";
  // Makes a defaults file with the program's own `defaults` command; `rtc` is "yes" or "no". A
  // failure is recorded, but the path is still returned.
  fs::path defaults(const char* name, const char* rtc) {
    fs::path p = dir / name;
    EXPECT_EQ(cli(home, {"defaults", "--out", p.string(), "--rtc", rtc}).status, 0);
    return p;
  }
  // A copy of `from` with keys replaced (a null value deletes the key).
  fs::path edited(const fs::path& from, const char* name,
                  std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> edits) {
    // Edits are applied in the order given and saved under a new name, so the source file stays as
    // it was.
    IniDocument doc = IniDocument::load(from);
    for (auto& [section, key, value] : edits)
      doc.WriteSetting(section, key, value ? std::optional<std::string_view>(*value) : std::nullopt);
    fs::path p = dir / name;
    doc.save(p);
    return p;
  }
};

// A check's standard output starts with this header.
const std::string kHeader = "RESULTS OF dat EDIT/VALIDATION\n";

// A clean file gives exactly three newline characters of output, LF line ends only, exit 0, and
// the file untouched.
TEST(CliCheck, ACleanFileGivesTheHeaderOnlyAndExitZero) {
  Files f;
  fs::path dat = f.defaults("clean.dat", "yes");
  const std::string before = readFile(dat);
  CliRun r = cli(f.home, {"check", dat.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(kHeader, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Load of file: " + dat.string() + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_EQ(readFile(dat), before);
  EXPECT_TRUE(fs::exists(f.home / "error.log"));
}

TEST(CliCheck, EntriesGoToStandardOutputTheBoxesToStandardErrorAndTheFileStaysAsItWas) {
  Files f;
  // HangTime(2) = 256 is out of range and falls back to 50; the missing HasRTC makes the load ask
  // whether a clock board is installed.
  fs::path dat = f.edited(f.defaults("d.dat", "no"), "bad.dat",
                          {{"Timers", "HangTime(2)", "256"},
                           {"Version", "HasRTC", std::nullopt},
                           {"Unlock", "DTMFRegenPrefix", std::nullopt},
                           {"Unlock", "CommandPrefix", "12"}});
  const std::string before = readFile(dat);
  CliRun r = cli(f.home, {"check", dat.string()});
  // Exit 1 means the load reported entries.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("Timers: Port 2: Hang Timer not valid -- DAT item: HangTime(2)\nValue received was '256'\n"
                       "Defaulted to 50\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("[question] RTC Installed?"), std::string::npos) << r.err;
  // With no answer given, the question takes its safe choice.
  EXPECT_NE(r.err.find("(no answer given: the safe choice)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("DAT File Errors"), std::string::npos) << r.err;
  // Without --save, the file is not rewritten.
  EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dat), before);
}

TEST(CliCheck, SaveWritesTheAnswersAndTheCheckedRecordBack) {
  Files f;
  fs::path dat = f.edited(f.defaults("d.dat", "yes"), "old.dat",
                          {{"Version", "FirmwareVersion", std::nullopt},
                           {"Version", "HasRTC", std::nullopt},
                           {"Scheduler", "Minutes(3)", "7"},
                           {"Macros", "Macro(2)", "001 999"}});
  // --firmware 5.52 is stored as "552", and --rtc yes as "1"; the load stores Minutes(3) "7" as
  // "07" and the invalid Macro(2) as "NONE STORED".
  CliRun r = cli(f.home, {"check", dat.string(), "--firmware", "5.52", "--rtc", "yes", "--save"});
  EXPECT_EQ(r.status, 1) << r.err;
  IniDocument saved = IniDocument::load(dat);
  EXPECT_EQ(saved.ReadSetting("Version", "FirmwareVersion"), "552");
  EXPECT_EQ(saved.ReadSetting("Version", "HasRTC"), "1");
  EXPECT_EQ(saved.ReadSetting("Scheduler", "Minutes(3)"), "07");
  EXPECT_EQ(saved.ReadSetting("Macros", "Macro(2)"), "NONE STORED");
  EXPECT_EQ(saved.ReadSetting("Remote", "FreqString(40)"), "NONE");

  // The saved file now checks clean: exit 0 and only the three lines, so --save wrote back
  // everything the load changed.
  CliRun again = cli(f.home, {"check", dat.string()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 3) << again.out;
}

// With no firmware version in the file and none on the command line, the file still loads; the
// warning names the expected 55xx firmware and makes the exit 1.
TEST(CliCheck, AFileWithoutAVersionAndNoAnswerLoadsWithAWarning) {
  Files f;
  fs::path dat = f.edited(f.defaults("d.dat", "no"), "nover.dat", {{"Version", "FirmwareVersion", std::nullopt}});
  CliRun r = cli(f.home, {"check", dat.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("This Korvo is for Firmware version: 55xx"), std::string::npos) << r.err;
}

// Exit 2 with nothing on standard output covers: a file for firmware 528 (its continue-editing
// question goes unanswered), an empty version with --firmware 528, a folder, a missing file, and
// an unknown --rtc value.
TEST(CliCheck, RefusedAndFailedLoadsExitTwoWithoutAReport) {
  Files f;
  fs::path other = f.edited(f.defaults("d.dat", "no"), "528.dat", {{"Version", "FirmwareVersion", "528"}});
  CliRun refused = cli(f.home, {"check", other.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("Do you wish to continue editing this DAT file?"), std::string::npos) << refused.err;

  CliRun typedOther = cli(f.home, {"check", f.edited(other, "none.dat", {{"Version", "FirmwareVersion", ""}}).string(),
                                "--firmware", "528"});
  EXPECT_EQ(typedOther.status, 2) << typedOther.err;

  CliRun folder = cli(f.home, {"check", f.dir.path().string()});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("cannot be checked: it is a folder"), std::string::npos) << folder.err;
  EXPECT_EQ(folder.out, "");

  EXPECT_EQ(cli(f.home, {"check", (f.dir / "missing.dat").string()}).status, 2);
  EXPECT_EQ(cli(f.home, {"check", other.string(), "--rtc", "maybe"}).status, 2);
}

// Differences are listed in the writer's section order (Timers, Remote, Courtesy, Unlock), not in
// the order of the edits; a deleted key shows as "". The FanTime edit does not appear among the
// differences.
TEST(CliDiff, ListsTheDifferingSettingsInTheWritersOrder) {
  Files f;
  fs::path a = f.defaults("a.dat", "yes");
  fs::path b = f.edited(a, "b.dat",
                        {{"Unlock", "Lock", "#"},
                         {"Courtesy", "P3Tone2(1)", "440"},
                         {"Timers", "HangTime(1)", "60"},
                         {"Remote", "FreqString(40)", std::nullopt},
                         {"Timers", "FanTime", "1"}});
  CliRun r = cli(f.home, {"diff", a.string(), b.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "HangTime(1): \"50\" -> \"60\"\n"
            "FreqString(40): \"NONE\" -> \"\"\n"
            "P3Tone2(1): \"0\" -> \"440\"\n"
            "Lock: \"C\" -> \"#\"\n");

  // Comparing a file with itself gives exit 0 and no output; a missing file or a missing second
  // path gives exit 2.
  CliRun same = cli(f.home, {"diff", a.string(), a.string()});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");

  EXPECT_EQ(cli(f.home, {"diff", a.string(), (f.dir / "missing.dat").string()}).status, 2);
  EXPECT_EQ(cli(f.home, {"diff", a.string()}).status, 2);
}

// Files written before every value had one form hold "7" where the pages write "07": diff
// compares such numbers by their value, and still finds a number that really differs.
TEST(CliDiff, OneNumberInTwoFormsIsNoDifference) {
  // File `a` holds the zero-padded forms; `b` holds the same numbers unpadded, and "050" for
  // HangTime(1).
  Files f;
  fs::path a = f.edited(f.defaults("a.dat", "no"), "pages.dat",
                        {{"Alarms", "AlarmLowMacroNum(2)", "07"},
                         {"Timers", "InActivityMacro(1)", "05"},
                         {"Scheduler", "Minutes(3)", "07"},
                         {"Timers", "HangTime(1)", "50"}});
  fs::path b = f.edited(a, "old.dat",
                        {{"Alarms", "AlarmLowMacroNum(2)", "7"},
                         {"Timers", "InActivityMacro(1)", "5"},
                         {"Scheduler", "Minutes(3)", "7"},
                         {"Timers", "HangTime(1)", "050"}});
  CliRun same = cli(f.home, {"diff", a.string(), b.string()});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(same.out, "");

  // A different number (8 against 07) is still reported, and so is a letter's case: Lock "c"
  // differs from "C".
  fs::path c = f.edited(b, "other.dat", {{"Alarms", "AlarmLowMacroNum(2)", "8"}, {"Unlock", "Lock", "c"}});
  CliRun differ = cli(f.home, {"diff", a.string(), c.string()});
  EXPECT_EQ(differ.status, 1) << differ.err;
  EXPECT_EQ(differ.out, "AlarmLowMacroNum(2): \"07\" -> \"8\"\nLock: \"C\" -> \"c\"\n");
}

// A slot that only the clock-board file holds reads as "" in the plain file, so it counts as a
// difference; FreqString(11) follows directly after HasRTC.
TEST(CliDiff, SlotsAboveTheSmallerCapacityCountWhenEitherFileHasTheClock) {
  Files f;
  fs::path plain = f.defaults("plain.dat", "no");
  fs::path rtc = f.defaults("rtc.dat", "yes");
  CliRun r = cli(f.home, {"diff", plain.string(), rtc.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("HasRTC: \"0\" -> \"1\"\nFreqString(11): \"\" -> \"NONE\"\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("MessageMacro(70): \"\" -> \"NONE STORED\"\n"), std::string::npos);
  EXPECT_NE(r.out.find("DTMF(50): \"\" -> \"NONE STORED\"\n"), std::string::npos);
}

// The file a new controller starts from is one the load accepts as it stands.
TEST(CliDefaults, TheDefaultsFileLoadsBackWithTheHeaderOnlyAndTheDefaultValues) {
  // Both clock settings are checked, each in its own folder.
  for (const char* rtc : {"yes", "no"}) {
    Files f;
    fs::path dat = f.defaults("new.dat", rtc);
    Configuration cfg;
    cfg.DatFilePath = dat.string();
    ScriptedUi ui;
    VirtualClock clock;
    LoadCounts counts;
    // The load must accept the file outright, with no log entries and no question to the user.
    ASSERT_EQ(FileLoad(cfg, ui, clock, f.dir / "error.log", {}, &counts), LoadResult::Loaded);
    EXPECT_EQ(counts.errors + counts.warnings, 0) << readFile(f.dir / "error.log");
    EXPECT_TRUE(ui.events.empty());

    Configuration expected;
    // HasRTC is set before FillDefaults, matching the file's clock setting.
    expected.HasRTC = std::string(rtc) == "yes";
    FillDefaults(expected);
    ASSERT_EQ(cfg.HasRTC, expected.HasRTC);
    // Every setting value is compared one by one, and datKey names the one that differs.
    forEachSettingValue(cfg.HasRTC, true, [&](const SettingDef& def, int i, int j) {
      EXPECT_EQ(def.ref(cfg, i, j), def.ref(expected, i, j)) << datKey(def, i, j);
    });
  }
}

}  // namespace
}  // namespace korvo
