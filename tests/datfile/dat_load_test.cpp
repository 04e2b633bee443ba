// FileLoad: every setting read, checked, replaced and reported; the questions it asks; the
// keys it writes back; and what it does with damaged files.
#include "datfile/dat_load.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <random>

#include "datfile/dat_writer.h"
#include "datfile/error_log.h"
#include "datfile/ini_file.h"
#include "model/settings.h"
#include "model/version.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The fixture folder holds, for each family, an overlay named <family>.dat and the report expected
// from loading it, named <family>.log.
const fs::path kData = fs::path(KORVO_TEST_DATA_DIR) / "load";

// One key=value line of an overlay, together with the section it appears under.
struct OverlayLine {
  std::string section, key, value;
};

// "[Section]" and "key=value" lines; ";" starts a comment line.
std::vector<OverlayLine> parseOverlay(const std::string& text) {
  std::vector<OverlayLine> out;
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // The last line need not end in LF: start moves to the end of the text, so the loop stops
    // after that line.
    start = nl == std::string::npos ? text.size() : nl + 1;
    // Empty lines and lines starting with ';' are skipped before the section check.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The section name is the text between the opening '[' and the first ']'.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    out.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
  }
  return out;
}

// A new controller's file of defaults, as the writer stores it.
Configuration defaultRecord(bool rtc) {
  // The clock option is set before the defaults are filled. The record carries the program's
  // current firmware version, so loading it asks no version question.
  Configuration cfg;
  cfg.HasRTC = rtc;
  FillDefaults(cfg);
  cfg.FirmwareVersion = CurrentFirmwareVersion();
  return cfg;
}

// The defaults with the overlay's keys laid over them; the overlay's HasRTC decides the
// capacity of the file underneath.
std::string datWith(const std::string& overlayText) {
  // The overlay is parsed twice over: first for HasRTC alone, to choose the record underneath,
  // then in full to lay every key over that record.
  auto lines = parseOverlay(overlayText);
  bool rtc = false;
  for (const auto& l : lines)
    if (l.key == "HasRTC") rtc = l.value == "1";
  Configuration cfg = defaultRecord(rtc);
  IniDocument doc;
  writeRecord(cfg, doc);
  // Overlay keys are written after the full record, so each one replaces the writer's value for
  // the same key or adds a key the writer never stores, such as CommandPrefix.
  for (const auto& l : lines) doc.WriteSetting(l.section, l.key, l.value);
  return doc.text();
}

// Maps every slot, whether or not the clock option puts it in use, from its DAT key to the loaded
// value. This is why the family fixtures can name upper slots such as MessageMacro(41).
std::map<std::string, std::string> valuesByKey(const Configuration& cfg) {
  std::map<std::string, std::string> m;
  forEachSettingValue(cfg.HasRTC, false, [&](const SettingDef& def, int i, int j) {
    // def.ref takes a non-const Configuration, so the const is cast away. The value is only read
    // here.
    m[datKey(def, i, j)] = def.ref(const_cast<Configuration&>(cfg), i, j);
  });
  return m;
}

// The values of the slots the clock option puts in use: all the writer stores.
std::map<std::string, std::string> inUseValues(const Configuration& cfg) {
  // The same walk as valuesByKey, but with the flag set, so that only the slots the clock option
  // puts in use are visited.
  std::map<std::string, std::string> m;
  forEachSettingValue(cfg.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    m[datKey(def, i, j)] = def.ref(const_cast<Configuration&>(cfg), i, j);
  });
  return m;
}

// Slices the record down to its Settings part, so comparisons ignore the load's own state, such as
// paths, flags and menus.
const Settings& settingsOf(const Configuration& cfg) { return cfg; }

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again and the loop cannot run forever.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

// The log as the fixtures spell it: LF line ends, the file's path and the time stamp
// replaced by {DAT} and {TIME}.
std::string fixtureForm(const std::string& log, const std::string& datPath) {
  // CR LF is turned into LF first, so the fixtures can be stored with plain line ends.
  std::string s = replaceAll(log, "\r\n", "\n");
  s = replaceAll(s, datPath, "{DAT}");
  size_t at = s.find("Initiated at: ");
  // The time stamp is taken to run to the end of its line, and the whole rest of that line becomes
  // {TIME}.
  if (at != std::string::npos) s.replace(at, s.find('\n', at) - at, "Initiated at: {TIME}");
  return s;
}

// The report of a load that found nothing to replace or warn about: only its three header lines.
const std::string kHeaderOnly = "RESULTS OF dat EDIT/VALIDATION\nLoad of file: {DAT}\nInitiated at: {TIME}\n";

// One load in a folder of its own.
struct Load {
  // Each Load owns a fresh temporary folder, so the DAT file, the log and the files written back
  // never collide between loads in one test.
  TempDir dir;
  Configuration cfg;
  ScriptedUi ui;
  VirtualClock clock;
  LoadCounts counts;
  LoadOptions options;
  fs::path dat = dir / "station.dat";
  fs::path log = dir / "error.log";

  // DatFilePath is set on each run because FileLoad takes the file to read from the configuration,
  // and a test may point l.dat somewhere else before running.
  LoadResult run() {
    cfg.DatFilePath = dat.string();
    // The counts are filled through the pointer, so a test can read the errors and warnings after
    // the load.
    return FileLoad(cfg, ui, clock, log, options, &counts);
  }
  // Writes the given text as the DAT file before loading, replacing any earlier file in the same
  // folder.
  LoadResult run(const std::string& datText) {
    writeFile(dat, datText);
    return run();
  }
  // The log in the fixtures' spelling, ready to compare with a .log fixture or with kHeaderOnly.
  std::string logText() const { return fixtureForm(readFile(log), dat.string()); }
  std::vector<std::string> titles() const {
    std::vector<std::string> t;
    for (const auto& b : ui.messages()) t.push_back(b.title);
    return t;
  }
  // Reloads the DAT file from disk, so a test sees what FileLoad wrote back and not the in-memory
  // record.
  std::string onDisk(const char* section, const char* key) const { return IniDocument::load(dat).ReadSetting(section, key); }
};

// ---------------------------------------------------------------------------------------
// One fixture per family of keys: the whole report, the values kept, the boxes shown.

struct Family {
  // Names the fixture pair in the data folder and becomes the test's name suffix.
  const char* name;
  // Keys and the values they must hold after the load; keys not listed are left to the .log
  // fixture.
  std::vector<std::pair<std::string, std::string>> values;
  // The titles of the message boxes, in the order they are shown.
  std::vector<std::string> boxes;
};

// gtest prints the family's name in failure messages instead of dumping the structure's bytes.
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

// The unlock family expects one box per bad code, shown at once, before the closing box that
// offers the log. Every other family ends in that closing box alone.
const std::vector<Family> kFamilies = {
    {"timers",
     {{"HangTime(1)", "50"},
      {"IIDTime(1)", "0010"},
      {"InActivityMacro(1)", "07"},
      {"InActivityMacro(2)", "90"},
      {"IDSpeakTime(1)", "600"},
      {"IDSpeakTime(2)", "600"},
      {"IDSpeakTime(3)", "0"},
      {"AuxTime(1)", "50"},
      {"AuxTime(2)", "50"},
      {"GeneralTimer(1)", "0"},
      {"GeneralTimerMacro(1)", "05"},
      {"P1MessageNum(1)", "09"},
      {"P2MessageNum(3)", "90"},
      {"FanTime", "1"},
      {"XmtDelay", "1000"}},
     {kDatFileErrorsTitle}},
    {"scheduler",
     {{"Monthly(1)", "0"},
      {"Week(1)", "1"},
      {"Hours(1)", "99"},
      {"Hours(2)", "99"},
      {"Hours(3)", "25"},
      {"Hours(4)", "07"},
      {"Minutes(1)", "05"},
      {"Minutes(2)", "00"},
      {"MacroToRun(1)", "09"},
      {"ClockCorrection", "A5"}},
     {kDatFileErrorsTitle}},
    {"remote",
     {{"RadioType", "2"},
      {"YaesuType", "0"},
      {"RemoteBasePrefix", "B4C"},
      {"FreqString(1)", "1465202"},
      {"CTCSS(1)", "05"},
      {"FreqString(2)", "0014652"},
      {"FreqString(3)", "1465202"},
      {"FreqString(4)", "1465202"},
      {"FreqString(5)", "0000002"},
      {"CTCSS(5)", "10"},
      {"RadioMode(5)", "4"},
      {"FreqString(12)", "NONE"},
      {"CTCSS(12)", "NONE"},
      {"CTCSSMode(12)", "NONE"},
      {"RadioMode(12)", "NONE"},
      {"FreqString(13)", "NONE"},
      {"CTCSS(13)", "10"}},
     {kDatFileErrorsTitle}},
    {"unlock",
     {{"CurrentPortUnlock(1)", "17306"},
      {"CurrentPortUnlock(2)", "27306"},
      {"CurrentPortUnlock(3)", "37306"},
      {"NewPortUnlock(1)", "A1"},
      {"Lock", "C"},
      {"Terminator", "D"},
      {"NewTerminator", "#"}},
     {"INVALID UNLOCK CODE", "INVALID UNLOCK CODE", "INVALID LOCK CODE", "INVALID TERMINATOR CODE",
      kDatFileErrorsTitle}},
    {"autopatch",
     {{"DTMFRegenPrefix", "40962"},
      {"DTMFPort", "1"},
      {"DTMFSpeech", "00"},
      {"APPrefix", "D9"},
      {"AnswerCode", "5871"},
      {"RingNumber", "3"},
      {"APTimeOut", "120"},
      {"EnablePatch", "0"},
      {"DTMFTestPrefix", "74"},
      {"PreAccessPrefix", "A"},
      {"PreProgramPrefix", "0"},
      {"MacroSubset", "0190"},
      {"MacroSubsetEnable", "1"},
      {"DTMFMuteDigitSelect", "1"}},
     {kDatFileErrorsTitle}},
    {"macros",
     {{"Macro(1)", "001 013 701"},
      {"Macro(2)", "NONE STORED"},
      {"Macro(3)", "NONE STORED"},
      {"Macro(4)", "NONE STORED"},
      {"Macro(5)", "NONE STORED"},
      {"MacroCode(2)", "6243B"},
      {"MacroCode(3)", "62431234"},
      {"MacroCode(4)", "62434"},
      {"ShortMacro(1)", "701 702 703 704"},
      {"ShortMacro(2)", "NONE STORED"},
      {"ShortMacroCode(3)", "624343"},
      {"PortToAllow(1)", "123"},
      {"RcvMacroActive(1)", "90"},
      {"RcvMacroInactive(2)", "90"},
      {"RcvMacroActive(3)", "05"}},
     {kDatFileErrorsTitle}},
    {"courtesy",
     {{"P1Delay1(1)", "250"},
      {"P2Dur3(1)", "250"},
      {"P3Tone2(1)", "0"},
      {"P3Tone8(2)", "0"},
      {"P1Tone5(10)", "0"},
      {"P2Delay4(10)", "250"},
      {"P3Tone4(10)", "3500"}},
     {kDatFileErrorsTitle}},
    {"messages",
     {{"MessageMacro(1)", "GOOD MORNING"},
      {"MessageMacro(3)", "DVR19"},
      {"MessageMacro(4)", "NONE STORED"},
      {"MessageMacro(41)", "NONE STORED"},
      {"MessageMacro(70)", "NONE STORED"}},
     {kDatFileErrorsTitle}},
    {"dtmf",
     {{"DTMF(1)", "NONE STORED"},
      {"DTMF(2)", "1 2 3 * #"},
      {"DTMF(21)", "NONE STORED"},
      {"DTMF(22)", "A B C D"},
      {"DTMFDur", "100"}},
     {kDatFileErrorsTitle}},
    {"ids",
     {{"VoiceID1(1)", "THIS IS Q"},
      {"VoiceID2(1)", "Q U E L L"},
      {"CWID1(1)", "k 9 x"},
      {"CWTone2(1)", "0"},
      {"VoiceID3(3)", "DVR19"}},
     {kDatFileErrorsTitle}},
};

class FamilyFixture : public ::testing::TestWithParam<Family> {
 protected:
  // Read from the fixture folder by family name, for example timers.dat.
  std::string overlay() const { return readFile(kData / (std::string(GetParam().name) + ".dat")); }
  std::string expectedLog() const { return readFile(kData / (std::string(GetParam().name) + ".log")); }
};

// The whole log must match the fixture byte for byte once the path and time are replaced, so both
// the order and the wording of the entries are pinned.
TEST_P(FamilyFixture, ReportsEveryReplacementInOrderAndKeepsTheCheckedValues) {
  Load l;
  ASSERT_EQ(l.run(datWith(overlay())), LoadResult::Loaded);
  const std::string raw = readFile(l.log);
  // Removing every CR LF pair must leave no LF, so no line in the raw log ends in a bare LF.
  EXPECT_EQ(replaceAll(raw, "\r\n", "").find('\n'), std::string::npos) << "every line ends in CR LF";
  EXPECT_EQ(l.logText(), expectedLog());
  auto values = valuesByKey(l.cfg);
  for (const auto& [key, value] : GetParam().values) EXPECT_EQ(values.at(key), value) << key;
  // The sequence of box titles is compared, so both an extra box and a missing box fail the test.
  EXPECT_EQ(l.titles(), GetParam().boxes);
  EXPECT_TRUE(l.cfg.ConfigurationLoaded);
}

TEST_P(FamilyFixture, TheCheckedRecordSavedAndLoadedAgainHasNothingToReplace) {
  Load first;
  ASSERT_EQ(first.run(datWith(overlay())), LoadResult::Loaded);
  Load second;
  // The checked record from the first load is saved into the second load's folder, so the second
  // load reads exactly what the first one kept.
  first.cfg.DatFilePath = second.dat.string();
  ASSERT_TRUE(FileWrite(first.cfg, first.ui));
  ASSERT_EQ(second.run(), LoadResult::Loaded);
  // Zero errors on the second load shows that every value the first load chose passes its own
  // checks.
  EXPECT_EQ(second.counts.errors, 0) << second.logText();
  // The loaded settings must equal the saved ones, so a save and a reload change nothing.
  EXPECT_EQ(settingsOf(second.cfg), settingsOf(first.cfg));
}

// The lambda turns each family's name into the test name, so a failure reads as, for example,
// Families/FamilyFixture.ReportsEveryReplacementInOrderAndKeepsTheCheckedValues/timers.
INSTANTIATE_TEST_SUITE_P(Families, FamilyFixture, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Single keys whose silent replacements and rewrites matter.

struct KeyCase {
  // Keys to lay over the default record, in overlay syntax.
  std::string overlay;
  std::string key;
  std::string expected;
  // The number of error entries expected. 0 covers both a value that is accepted and one that is
  // replaced without an entry.
  int errors;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.overlay; }

class KeyCases : public ::testing::TestWithParam<KeyCase> {};

// Each case checks one key after loading its overlay and checks the error count for the whole
// load.
TEST_P(KeyCases, LoadsAsExpected) {
  const KeyCase& c = GetParam();
  Load l;
  ASSERT_EQ(l.run(datWith(c.overlay)), LoadResult::Loaded);
  // at() throws for a key that is not a slot, so a misspelt case fails instead of passing
  // silently.
  EXPECT_EQ(valuesByKey(l.cfg).at(c.key), c.expected);
  EXPECT_EQ(l.counts.errors, c.errors) << l.logText();
}

// Worked examples from the table: Hours(1)=0A and 254 both become 99 without an entry, while 5 and
// lowercase 0a become 25 with one. Minutes(1)=5 is padded to 05. With PIDTime(1)=10, an
// IDSpeakTime of 700 is cut to 600; with 9, 600 becomes 540; with 0, 15300 is kept and 15301
// becomes 0. Values that lose control characters, or are too long for any integer, are replaced
// like any other invalid value.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, KeyCases,
    ::testing::Values(
        KeyCase{"[Scheduler]\nHours(1)=0A", "Hours(1)", "99", 0},
        KeyCase{"[Scheduler]\nHours(1)=254", "Hours(1)", "99", 0},
        KeyCase{"[Scheduler]\nHours(1)=5", "Hours(1)", "25", 1},
        KeyCase{"[Scheduler]\nHours(1)=0a", "Hours(1)", "25", 1},
        KeyCase{"[Scheduler]\nMinutes(1)=5", "Minutes(1)", "05", 0},
        KeyCase{"[Scheduler]\nMinutes(1)=60", "Minutes(1)", "00", 1},
        KeyCase{"[Timers]\nIIDTime(1)=255", "IIDTime(1)", "255", 0},
        KeyCase{"[Timers]\nIIDTime(1)=256", "IIDTime(1)", "10", 1},
        KeyCase{"[Timers]\nInActivityMacro(1)=7", "InActivityMacro(1)", "07", 0},
        KeyCase{"[Timers]\nInActivityMacro(1)=0", "InActivityMacro(1)", "90", 1},
        KeyCase{"[Alarms]\nAlarmLowMacroNum(1)=0", "AlarmLowMacroNum(1)", "90", 0},
        KeyCase{"[Alarms]\nAlarmHighMacroNum(5)=3", "AlarmHighMacroNum(5)", "03", 0},
        KeyCase{"[Timers]\nPIDTime(1)=10\nIDSpeakTime(1)=600", "IDSpeakTime(1)", "600", 0},
        KeyCase{"[Timers]\nPIDTime(1)=10\nIDSpeakTime(1)=700", "IDSpeakTime(1)", "600", 1},
        KeyCase{"[Timers]\nPIDTime(1)=9\nIDSpeakTime(1)=600", "IDSpeakTime(1)", "540", 1},
        KeyCase{"[Timers]\nPIDTime(1)=0\nIDSpeakTime(1)=15300", "IDSpeakTime(1)", "15300", 0},
        KeyCase{"[Timers]\nPIDTime(1)=0\nIDSpeakTime(1)=15301", "IDSpeakTime(1)", "0", 1},
        // A bad pending ID timer is defaulted first, so the speech time is measured against 10.
        KeyCase{"[Timers]\nPIDTime(2)=x\nIDSpeakTime(2)=600", "IDSpeakTime(2)", "600", 1},
        KeyCase{"[Scheduler]\nClockCorrection=a5", "ClockCorrection", "A5", 0},
        KeyCase{"[Scheduler]\nClockCorrection=05", "ClockCorrection", "5", 0},
        KeyCase{"[Scheduler]\nClockCorrection=A065", "ClockCorrection", "0", 1},
        KeyCase{"[Scheduler]\nClockCorrection=A65", "ClockCorrection", "0", 1},
        KeyCase{"[Scheduler]\nClockCorrection=-5", "ClockCorrection", "0", 1},
        KeyCase{"[Scheduler]\nClockCorrection=A", "ClockCorrection", "0", 1},
        KeyCase{"[Analog]\nMeterSetPoint(1)=-120", "MeterSetPoint(1)", "A120", 0},
        KeyCase{"[Analog]\nMeterSetPoint(1)=a7", "MeterSetPoint(1)", "A7", 0},
        KeyCase{"[Analog]\nMeterSetPoint(1)=", "MeterSetPoint(1)", "0", 0},
        KeyCase{"[Analog]\nMeterSetPoint(1)=A40000", "MeterSetPoint(1)", "0", 1},
        KeyCase{"[Analog]\nMeterAlarmType(3)=2\nMeterNum(3)=0", "MeterAlarmType(3)", "0", 0},
        KeyCase{"[Analog]\nMeterAlarmType(3)=2\nMeterNum(3)=0", "MeterNum(3)", "1", 0},
        KeyCase{"[Analog]\nMeterNum(3)=9", "MeterNum(3)", "1", 1},
        KeyCase{"[Analog]\nMeterMacro(3)=", "MeterMacro(3)", "90", 0},
        KeyCase{"[Analog]\nRealHigh(8)=32768", "RealHigh(8)", "0", 1},
        KeyCase{"[Analog]\nVref=520", "Vref", "520", 0},
        KeyCase{"[Remote]\nRadioType=3\nYaesuType=5", "YaesuType", "5", 0},
        KeyCase{"[Remote]\nRadioType=3\nYaesuType=05", "YaesuType", "1", 1},
        KeyCase{"[Remote]\nRadioType=4\nYaesuType=x", "YaesuType", "0", 0},
        KeyCase{"[PortSwitches]\nSpeechOverride(1)=208", "SpeechOverride(1)", "1", 0},
        KeyCase{"[PortSwitches]\nRxEnable(2)=", "RxEnable(2)", "1", 0},
        KeyCase{"[PortSwitches]\nCOSClose(3)=", "COSClose(3)", "0", 0},
        KeyCase{"[PortSwitches]\nPLAccess(3)=3", "PLAccess(3)", "1", 1},
        KeyCase{"[PortSwitches]\nTxEnable(1)=true", "TxEnable(1)", "1", 1},
        KeyCase{"[PortSwitches]\nAlarm(5)=", "Alarm(5)", "1", 1},
        KeyCase{"[MacroSubset]\nMacroSubset=0", "MacroSubset", "0190", 0},
        KeyCase{"[MacroSubset]\nMacroSubset=NONE", "MacroSubset", "0190", 0},
        KeyCase{"[MacroSubset]\nMacroSubset=190", "MacroSubset", "0190", 0},
        KeyCase{"[MacroSubset]\nMacroSubset=9001", "MacroSubset", "0190", 1},
        KeyCase{"[MacroSubset]\nMacroSubset=5", "MacroSubset", "0190", 1},
        KeyCase{"[Unlock]\nDTMFSpeech=5", "DTMFSpeech", "05", 0},
        KeyCase{"[Unlock]\nDTMFSpeech=0", "DTMFSpeech", "00", 0},
        KeyCase{"[Unlock]\nDTMFPort=99", "DTMFPort", "99", 0},
        KeyCase{"[Autopatch]\nEnablePatch=99", "EnablePatch", "1", 1},
        KeyCase{"[Autopatch]\nRingNumber=", "RingNumber", "2", 0},
        KeyCase{"[Autopatch]\nAutoDial(7)= 5551234 ", "AutoDial(7)", "5551234", 0},
        KeyCase{"[ID]\nCWTone2(2)=00", "CWTone2(2)", "00", 0},
        KeyCase{"[ID]\nCWTone1(2)=0", "CWTone1(2)", "500", 1},
        KeyCase{"[ID]\nVoiceID1(2)= hello ", "VoiceID1(2)", "HELLO", 0},
        KeyCase{"[DVR]\nDVRSeconds(64)=", "DVRSeconds(64)", "0", 0},
        KeyCase{"[DVR]\nDVRTracks(3)=x9", "DVRTracks(3)", "x9", 0},
        // Numbers too long for any integer are invalid values like any other.
        KeyCase{"[Timers]\nHangTime(1)=00000000000000000000000000000042", "HangTime(1)", "00000000000000000000000000000042", 0},
        KeyCase{"[Timers]\nAuxTime(3)=00000000000000000000000000000042", "AuxTime(3)", "42", 0},
        KeyCase{"[Timers]\nHangTime(1)=18446744073709551617", "HangTime(1)", "50", 1},
        KeyCase{"[Analog]\nMeterLow(1)=99999999999999999999999", "MeterLow(1)", "0", 1},
        KeyCase{"[Analog]\nMeterSetPoint(2)=A99999999999999999999", "MeterSetPoint(2)", "0", 1},
        KeyCase{"[Scheduler]\nClockCorrection=A99999999999999999999", "ClockCorrection", "0", 1},
        // A control character never reaches the controller, not even where values are
        // otherwise taken as they stand.
        KeyCase{"[Autopatch]\nAutoDial(5)=555\x01" "1212", "AutoDial(5)", "", 1},
        KeyCase{"[Autopatch]\nTollRestrict(100)=9\t00", "TollRestrict(100)", "", 1},
        KeyCase{"[DVR]\nDVRTracks(3)=1\x1b", "DVRTracks(3)", "0", 1},
        KeyCase{"[Unlock]\nNewLock=1\x07" "2", "NewLock", "", 1},
        KeyCase{"[Unlock]\nNewPortUnlock(2)=12\x03", "NewPortUnlock(2)", "", 1},
        KeyCase{"[Unlock]\nNewTerminator=\x04", "NewTerminator", "", 1},
        KeyCase{"[Timers]\nHangTime(1)=5\x01" "0", "HangTime(1)", "50", 1},
        KeyCase{"[ID]\nCWID1(1)=Q\x01U", "CWID1(1)", "Q U E L L", 1},
        KeyCase{"[MessageMacros]\nMessageMacro(2)=ONE\x02TWO", "MessageMacro(2)", "NONE STORED", 1},
        // Codes waiting to be programmed pass the unlock codes window's rules or are
        // dropped: nothing waits, the code in force stays.
        KeyCase{"[Unlock]\nNewPortUnlock(1)=12X3", "NewPortUnlock(1)", "", 1},
        KeyCase{"[Unlock]\nNewPortUnlock(3)=123456789", "NewPortUnlock(3)", "", 1},
        KeyCase{"[Unlock]\nNewPortUnlock(2)=2468", "NewPortUnlock(2)", "2468", 0},
        KeyCase{"[Unlock]\nNewPortUnlock(2)=2d68", "NewPortUnlock(2)", "", 1},  // holds the terminator D
        KeyCase{"[Unlock]\nNewLock=C\xc3\xa9", "NewLock", "", 1},
        KeyCase{"[Unlock]\nNewLock=99999", "NewLock", "", 1},
        KeyCase{"[Unlock]\nNewLock=9a", "NewLock", "9A", 0},
        KeyCase{"[Unlock]\nNewTerminator=DD", "NewTerminator", "", 1},
        KeyCase{"[Unlock]\nNewTerminator=#", "NewTerminator", "#", 0},
        // 7 is in every port's factory unlock code: one entry, and the terminator in force stays.
        KeyCase{"[Unlock]\nNewTerminator=7", "NewTerminator", "", 1},
        KeyCase{"[Unlock]\nNewTerminator=5\nNewLock=55", "NewLock", "", 1},
        KeyCase{"[Unlock]\nNewTerminator=5\nNewLock=55", "NewTerminator", "5", 1},
        // Numbers to dial: what both links can carry, and no longer than the field.
        KeyCase{"[Autopatch]\nAutoDial(3)=555-1212", "AutoDial(3)", "", 1},
        KeyCase{"[Autopatch]\nAutoDial(3)=555 1212", "AutoDial(3)", "", 1},
        KeyCase{"[Autopatch]\nAutoDial(200)=*1#abcd", "AutoDial(200)", "*1#ABCD", 0},
        KeyCase{"[Autopatch]\nAutoDial(4)=" + std::string(24, '9'), "AutoDial(4)", std::string(24, '9'), 0},
        KeyCase{"[Autopatch]\nAutoDial(4)=" + std::string(25, '9'), "AutoDial(4)", "", 1},
        KeyCase{"[Autopatch]\nTollRestrict(1)=1900", "TollRestrict(1)", "1900", 0},
        KeyCase{"[Autopatch]\nTollRestrict(1)=1-900", "TollRestrict(1)", "", 1},
        KeyCase{"[Autopatch]\nTollRestrict(9)=9\xe9", "TollRestrict(9)", "", 1}));

// A key that the load otherwise takes as it stands still gets an entry naming its page, item and
// DAT key when it holds a control character.
TEST(FileLoad, AControlCharacterInAnUncheckedSlotIsReportedByItsKey) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Autopatch]\nAutoDial(5)=555\x01" "1212\n[Unlock]\nNewLock=1\x07" "2")),
            LoadResult::Loaded);
  const std::string log = l.logText();
  EXPECT_NE(log.find("Special Codes/Autopatch: Autodial Memories: Slot 5 not valid -- DAT item: AutoDial(5)"),
            std::string::npos)
      << log;
  // The entry quotes the value as it was received, control byte included.
  EXPECT_NE(log.find("Value received is '555\x01" "1212'"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Special Codes/Autopatch: Unlock/Lock/Terminator: New Lock Code not valid -- DAT item: NewLock"),
            std::string::npos)
      << log;
}

// ---------------------------------------------------------------------------------------
// Round trips.

// A configuration with something other than the default almost everywhere it matters.
Configuration variedRecord(bool rtc) {
  // Starts from the defaults, so any key not set below still holds its default value.
  Configuration cfg = defaultRecord(rtc);
  cfg.HangTime[2] = "120";
  cfg.PIDTime[3] = "5";
  cfg.IDSpeakTime[3] = "300";
  cfg.P1MessageNum[2] = "0";  // the writer stores 90
  cfg.AuxTime[1] = "7";
  cfg.Hours[1] = "99";  // written as 0A
  cfg.Hours[2] = "07";
  cfg.DOW[2] = "9";
  cfg.Monthly[2] = "1";
  cfg.Week[2] = "5";
  cfg.ClockCorrection = "A5";
  cfg.MeterSetPoint[2] = "A120";
  cfg.Meter[4] = "6";
  cfg.RadioType = "3";
  cfg.YaesuType = "5";
  cfg.RemoteBasePrefix = "B4*";
  cfg.FreqString[3] = "1470003";
  cfg.CTCSS[3] = "07";
  // The upper slots exist only with the clock option, so they are set only for the rtc run. A
  // record without the clock option would neither write nor read them.
  if (rtc) {
    cfg.FreqString[15] = "4470001";
    cfg.CTCSS[15] = "49";
    cfg.CTCSSMode[15] = "2";
    cfg.RadioMode[15] = "5";
    cfg.MessageMacro[55] = "DVR1 DVR19";
    cfg.DTMF[50] = "# # #";
  }
  cfg.VoiceID1[2] = "THIS IS Q U E L L";
  cfg.CWID2[3] = "k 9 x WORD_SPACE ?";
  cfg.CWTone2[1] = "0";
  cfg.ID3Extras[2] = "10";
  cfg.CurrentPortUnlock[2] = "1234ABCD";
  cfg.NewPortUnlock[1] = "999";  // a pending code is never saved
  cfg.Lock = "*";
  cfg.Terminator = "#";
  cfg.DTMFRegenPrefix = "1*";
  cfg.DTMFPort = "99";
  cfg.DTMFSpeech = "45";
  cfg.AutoDial[5] = "5551234";
  cfg.TollRestrict[2] = "1900";
  cfg.EnablePatch = "0";
  cfg.MacroSubset = "1040";
  cfg.Macro[1] = "001 013 701";
  cfg.Macro[40] = "791 790 789 788 787 786 785 784 783 782 781 780 779 778 777";
  cfg.MacroCode[3] = "ABCD*#";
  cfg.ShortMacro[2] = "764 766";
  cfg.PortToAllow[90] = "13";
  cfg.RcvMacroActive[1] = "05";
  cfg.MessageMacro[2] = "";  // the writer stores NONE STORED
  cfg.MessageMacro[3] = "THIS IS Q";
  cfg.Tone5[2][4] = "3500";
  cfg.Delay1[3][10] = "0";
  cfg.DTMF[4] = "1 2 #";
  cfg.PLAccess[2] = "2";
  cfg.DVRSeconds[3] = "12";
  return cfg;
}

// Run once with the clock option and once without.
class RoundTrip : public ::testing::TestWithParam<bool> {};

// A record saved by FileWrite must load with no entries, no boxes and the same in-use values. This
// ties the writer's output to the loader's checks.
TEST_P(RoundTrip, AFileWrittenByFileWriteLoadsWithTheHeaderOnlyAndAnUnchangedRecord) {
  Load l;
  Configuration written = variedRecord(GetParam());
  written.DatFilePath = l.dat.string();
  ASSERT_TRUE(FileWrite(written, l.ui));
  ASSERT_EQ(l.run(), LoadResult::Loaded);
  // Only the header is written, so nothing in the saved file was replaced.
  EXPECT_EQ(l.logText(), kHeaderOnly);
  EXPECT_EQ(l.counts.errors + l.counts.warnings, 0);
  EXPECT_TRUE(l.ui.messages().empty());
  // Compared only over the slots the clock option puts in use, the ones the writer stores.
  EXPECT_EQ(inUseValues(l.cfg), inUseValues(written));
  EXPECT_EQ(l.cfg.FirmwareVersion, written.FirmwareVersion);
  EXPECT_EQ(l.cfg.HasRTC, GetParam());
  // Sliced to its PendingFlags base: a file written by FileWrite sets no pending flag.
  EXPECT_EQ(static_cast<const PendingFlags&>(l.cfg), PendingFlags{});
  EXPECT_FALSE(l.cfg.LockTerminatorClash);
  // A freshly loaded record counts as saved.
  EXPECT_TRUE(l.cfg.Saved);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutClock, RoundTrip, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rtc" : "NoRtc"; });

// With HasRTC=0, junk in slots above the smaller capacity produces no entries, because those slots
// are never read.
TEST(FileLoad, WithoutTheClockOptionTheUpperSlotsAreNeverRead) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Version]\nHasRTC=0\n[Remote]\nFreqString(11)=junk\nCTCSS(40)=junk\n"
                          "[MessageMacros]\nMessageMacro(41)=junk\n[DTMF]\nDTMF(21)=junk\n")),
            LoadResult::Loaded);
  EXPECT_EQ(l.logText(), kHeaderOnly);
  // The upper slots stay empty instead of taking defaults, which shows they are skipped, not
  // checked and replaced.
  EXPECT_EQ(l.cfg.FreqString[11], "");
  EXPECT_EQ(l.cfg.MessageMacro[41], "");
  EXPECT_EQ(l.cfg.DTMF[21], "");
  EXPECT_TRUE(l.cfg.Menus.rtcNo);
}

// ---------------------------------------------------------------------------------------
// The firmware version step.

MessageBoxSpec box(Icon icon, Buttons buttons, const char* title, std::vector<std::string> lines,
                   std::optional<Answer> def = std::nullopt) {
  // Builds the box that a test expects, joining the lines the same way the loader does.
  MessageBoxSpec b;
  b.icon = icon;
  b.buttons = buttons;
  b.title = title;
  b.text = joinLines(lines);
  b.defaultButton = def;
  return b;
}

// The fields are compared one by one, so a failure shows which part of the box differs.
void expectBox(const MessageBoxSpec& actual, const MessageBoxSpec& expected) {
  EXPECT_EQ(actual.title, expected.title);
  EXPECT_EQ(actual.text, expected.text);
  EXPECT_EQ(actual.icon, expected.icon);
  EXPECT_EQ(actual.buttons, expected.buttons);
  EXPECT_EQ(actual.defaultButton, expected.defaultButton);
}

// The question shown when the file has no firmware version.
const MessageBoxSpec kNoVersionQuestion =
    box(Icon::Question, Buttons::YesNo, "VERSION DIFFERENCE",
        {"This DAT file does not have a Firmware version", "", "Would you like to enter the version manually now?"});
// The warning shown when the user declines to type a version.
const MessageBoxSpec kNoVersionWarning = box(
    Icon::Critical, Buttons::Ok, "VERSION DIFFERENCE",
    {"Editing a DAT file for one version of the firmware with Korvo for a different version can create errors in "
     "your data",
     "", "This Korvo is for Firmware version: 55xx"});

// The mismatch question defaults to No, so pressing Enter refuses the file.
MessageBoxSpec mismatchBox(const std::string& version) {
  return box(Icon::Critical, Buttons::YesNo, "VERSION DIFFERENCE",
             {"This version of Korvo is for use with Firmware version 55xx",
              "This DAT file is for Firmware version " + version, "",
              "This version of the Korvo is NOT consistent with the Firmware version of the DAT file",
              "Editing the DAT file with this version of the Korvo could create errors in your data", "",
              "Do you wish to continue editing this DAT file?"},
             Answer::No);
}

// 559 is in the same family as the program (55), so no box, beep or input appears and the version
// is kept as read.
TEST(FileLoadFirmware, AVersionOfTheProgramsFamilyLoadsWithoutAQuestion) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=559")), LoadResult::Loaded);
  EXPECT_TRUE(l.ui.events.empty());
  EXPECT_EQ(l.cfg.FirmwareVersion, "559");
}

// Refusing ends the load before the report is started: the earlier log text survives and the
// record stays empty.
TEST(FileLoadFirmware, AnotherVersionAnsweredNoLeavesTheRecordEmptyAndTheLogUntouched) {
  Load l;
  writeFile(l.log, "previous report");
  l.ui.answers = {Answer::No};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=528")), LoadResult::Refused);
  ASSERT_EQ(l.ui.messages().size(), 1u);
  expectBox(l.ui.messages()[0], mismatchBox("528"));
  // Settings{} is the empty record, so no value from the refused file reaches the configuration.
  EXPECT_EQ(settingsOf(l.cfg), Settings{});
  EXPECT_EQ(l.cfg.FirmwareVersion, "");
  EXPECT_FALSE(l.cfg.ConfigurationLoaded);
  EXPECT_EQ(readFile(l.log), "previous report");
}

// Accepting the mismatch loads the file normally, keeping its own version.
TEST(FileLoadFirmware, AnotherVersionAnsweredYesLoads) {
  Load l;
  l.ui.answers = {Answer::Yes};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=528")), LoadResult::Loaded);
  EXPECT_EQ(l.cfg.FirmwareVersion, "528");
  EXPECT_EQ(l.logText(), kHeaderOnly);
}

// Answering No to the question shows the warning without an input box. The version stays empty
// both in the record and in the file.
TEST(FileLoadFirmware, NoVersionAnsweredNoWarnsAndLoadsWithoutOne) {
  Load l;
  l.ui.answers = {Answer::No};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=")), LoadResult::Loaded);
  ASSERT_EQ(l.ui.messages().size(), 2u);
  expectBox(l.ui.messages()[0], kNoVersionQuestion);
  expectBox(l.ui.messages()[1], kNoVersionWarning);
  EXPECT_EQ(l.ui.count(UiEvent::Kind::Input), 0);
  EXPECT_EQ(l.cfg.FirmwareVersion, "");
  // The empty key is not rewritten, because nothing was typed.
  EXPECT_EQ(l.onDisk("Version", "FirmwareVersion"), "");
}

// " 5.52 " is trimmed and its points are removed, giving 552, which is written to the DAT file
// during the load.
TEST(FileLoadFirmware, ATypedVersionLosesItsPointsAndIsWrittenToTheFileAtOnce) {
  Load l;
  l.ui.answers = {Answer::Yes};
  l.ui.inputs = {" 5.52 "};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=")), LoadResult::Loaded);
  ASSERT_EQ(l.ui.count(UiEvent::Kind::Input), 1);
  const UiEvent& input = *std::find_if(l.ui.events.begin(), l.ui.events.end(),
                                       [](const UiEvent& e) { return e.kind == UiEvent::Kind::Input; });
  EXPECT_EQ(input.title, "Enter Firmware Version");
  EXPECT_EQ(input.text,
            "Enter Firmware Version for this DAT file in format mnn where m is major version and nn is minor version "
            "(e.g., 528)");
  EXPECT_EQ(l.cfg.FirmwareVersion, "552");
  EXPECT_EQ(l.onDisk("Version", "FirmwareVersion"), "552");
}

// Line breaks are removed from the typed text, so it stays one value and the [Unlock] text becomes
// part of the version, not a new section.
TEST(FileLoadFirmware, ATypedLineBreakCannotAddLinesToTheFile) {
  Load l;
  l.ui.answers = {Answer::Yes};
  l.ui.inputs = {"552\r\n[Unlock]\r\nLock=D"};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=")), LoadResult::Loaded);
  // CR and LF are dropped and the rest is kept as typed, giving one odd version string.
  EXPECT_EQ(l.cfg.FirmwareVersion, "552[Unlock]Lock=D");
  EXPECT_EQ(l.cfg.Lock, "C");
  // The lock in the file keeps its default C, showing that the typed text added no key.
  EXPECT_EQ(l.onDisk("Unlock", "Lock"), "C");
}

// A cancelled input (nullopt) ends the questioning as if No had been answered. The second scripted
// input is never asked for.
TEST(FileLoadFirmware, ACancelledInputBoxCountsAsNoInsteadOfAskingForEver) {
  Load l;
  l.ui.answers = {Answer::Yes};
  l.ui.inputs = {std::nullopt, "552"};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=")), LoadResult::Loaded);
  EXPECT_EQ(l.ui.count(UiEvent::Kind::Input), 1);
  ASSERT_EQ(l.ui.messages().size(), 2u);
  expectBox(l.ui.messages()[1], kNoVersionWarning);
  EXPECT_EQ(l.cfg.FirmwareVersion, "");
}

// "  .  " becomes empty after trimming and removing the point, so the question is asked again. The
// No answer then brings the warning, making three boxes in all.
TEST(FileLoadFirmware, AnEmptyAnswerAsksAgain) {
  Load l;
  l.ui.answers = {Answer::Yes, Answer::No};
  l.ui.inputs = {"  .  "};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=")), LoadResult::Loaded);
  EXPECT_EQ(l.titles(), (std::vector<std::string>{"VERSION DIFFERENCE", "VERSION DIFFERENCE", "VERSION DIFFERENCE"}));
  expectBox(l.ui.messages()[1], kNoVersionQuestion);
  expectBox(l.ui.messages()[2], kNoVersionWarning);
}

// The typed version is written to the file before it is checked, so the refused file still holds
// 528.
TEST(FileLoadFirmware, ATypedVersionOfAnotherFamilyIsQuestionedLikeOneReadFromTheFile) {
  Load l;
  l.ui.answers = {Answer::Yes, Answer::No};
  l.ui.inputs = {"528"};
  ASSERT_EQ(l.run(datWith("[Version]\nFirmwareVersion=")), LoadResult::Refused);
  expectBox(l.ui.messages()[1], mismatchBox("528"));
  EXPECT_EQ(l.onDisk("Version", "FirmwareVersion"), "528");
}

// With writeBack off, the answers and the CommandPrefix move still change the record, but the DAT
// file keeps its exact bytes.
TEST(FileLoadFirmware, WithoutWriteBackTheFileIsLeftAsItWas) {
  Load l;
  l.options.writeBack = false;
  // The first Yes accepts typing a version. The second answers the clock question raised by the
  // empty HasRTC.
  l.ui.answers = {Answer::Yes, Answer::Yes};
  l.ui.inputs = {"552"};
  const std::string text = datWith("[Version]\nFirmwareVersion=\nHasRTC=\n[Unlock]\nDTMFRegenPrefix=\nCommandPrefix=12");
  ASSERT_EQ(l.run(text), LoadResult::Loaded);
  EXPECT_EQ(l.cfg.FirmwareVersion, "552");
  EXPECT_TRUE(l.cfg.HasRTC);
  EXPECT_EQ(l.cfg.DTMFRegenPrefix, "12");
  EXPECT_EQ(readFile(l.dat), text);
}

// ---------------------------------------------------------------------------------------
// The option steps, the codes and the flags.

TEST(FileLoadOptions, TheFilesHasRtcTicksItsMenuItem) {
  // A valid HasRTC sets the record, ticks the matching menu item and enables the menu, without a
  // beep or a question.
  for (const char* v : {"0", "1"}) {
    Load l;
    ASSERT_EQ(l.run(datWith(std::string("[Version]\nHasRTC=") + v)), LoadResult::Loaded);
    EXPECT_EQ(l.cfg.HasRTC, v[0] == '1');
    EXPECT_EQ(l.cfg.Menus.rtcYes, v[0] == '1');
    EXPECT_EQ(l.cfg.Menus.rtcNo, v[0] == '0');
    EXPECT_TRUE(l.cfg.Menus.rtcEnabled);
    EXPECT_EQ(l.ui.count(UiEvent::Kind::Beep), 0);
  }
}

// An unreadable HasRTC is asked about after a beep, and the answer is written to the file as 1 or
// 0 at once.
TEST(FileLoadOptions, AMissingHasRtcIsAskedWithABeepAndTheAnswerWrittenAtOnce) {
  for (Answer answer : {Answer::Yes, Answer::No}) {
    Load l;
    l.ui.answers = {answer};
    ASSERT_EQ(l.run(datWith("[Version]\nHasRTC=maybe")), LoadResult::Loaded);
    EXPECT_EQ(l.ui.events.front().kind, UiEvent::Kind::Beep);
    ASSERT_EQ(l.ui.messages().size(), 1u);
    expectBox(l.ui.messages()[0], box(Icon::Question, Buttons::YesNo, "RTC Installed?",
                                      {"Is this file for a controller with an RTC installed?"}));
    EXPECT_EQ(l.cfg.HasRTC, answer == Answer::Yes);
    EXPECT_EQ(l.cfg.Menus.rtcYes, answer == Answer::Yes);
    EXPECT_EQ(l.onDisk("Version", "HasRTC"), answer == Answer::Yes ? "1" : "0");
  }
}

// The DVR menu ticks follow the file's value: 0 ticks the "no write" item, 1 ticks the "write"
// item, and "yes" ticks neither. DVRWrite set before the load stays true every time.
TEST(FileLoadOptions, TheDvrMenuFollowsTheFileButTheRecordsSettingStays) {
  struct Case {
    const char* value;
    bool write, noWrite;
  };
  for (Case c : {Case{"0", false, true}, Case{"1", true, false}, Case{"yes", false, false}}) {
    Load l;
    l.cfg.DVRWrite = true;
    ASSERT_EQ(l.run(datWith(std::string("[Version]\nDVRWrite=") + c.value)), LoadResult::Loaded);
    EXPECT_EQ(l.cfg.Menus.dvrWrite, c.write) << c.value;
    EXPECT_EQ(l.cfg.Menus.dvrNoWrite, c.noWrite) << c.value;
    EXPECT_TRUE(l.cfg.Menus.dvrEnabled);
    EXPECT_TRUE(l.cfg.DVRWrite);
  }
}

// Ok acknowledges the unlock box and No declines the closing offer to open the log.
TEST(FileLoadCodes, ABadUnlockCodeIsToldAtOnce) {
  Load l;
  l.ui.answers = {Answer::Ok, Answer::No};
  ASSERT_EQ(l.run(datWith("[Unlock]\nCurrentPortUnlock(2)=")), LoadResult::Loaded);
  ASSERT_EQ(l.ui.messages().size(), 2u);
  expectBox(l.ui.messages()[0],
            box(Icon::Critical, Buttons::Ok, "INVALID UNLOCK CODE",
                {"The DAT file does not have a valid Unlock Code for Port 2 and will use the factory default unlock "
                 "code as specified in the Quell Operations Manual",
                 "",
                 "If that is not the Unlock Code, you must correct the Unlock Code data before you can upload any "
                 "other changes to the controller"}));
  // The port 2 factory code replaces the empty value.
  EXPECT_EQ(l.cfg.CurrentPortUnlock[2], "27306");
}

// Each bad code gets its own box, shown at once, before the closing offer.
TEST(FileLoadCodes, BadLockAndTerminatorCodesAreToldAtOnce) {
  Load l;
  l.ui.answers = {Answer::Ok, Answer::Ok, Answer::No};
  ASSERT_EQ(l.run(datWith("[Unlock]\nLock=\nTerminator=E")), LoadResult::Loaded);
  ASSERT_EQ(l.ui.messages().size(), 3u);
  expectBox(l.ui.messages()[0],
            box(Icon::Critical, Buttons::Ok, "INVALID LOCK CODE",
                {"The DAT file does not have a valid Lock Code and will use the factory default lock code as "
                 "specified in the Quell Operations Manual",
                 "",
                 "If that is not the Lock Code, you must correct the Lock Code data before you can upload any other "
                 "changes to the controller"}));
  expectBox(l.ui.messages()[1],
            box(Icon::Critical, Buttons::Ok, "INVALID TERMINATOR CODE",
                {"The DAT file does not have a valid Terminator Code and will use the factory default lock code as "
                 "specified in the Quell Operations Manual",
                 "",
                 "If that is not the Terminator Code, you must correct the Terminator Code data before you can upload "
                 "any other changes to the controller"}));
  EXPECT_EQ(l.cfg.Lock, kFactoryLockCode);
  EXPECT_EQ(l.cfg.Terminator, "D");
  // The two defaults differ, so replacing both codes cannot create a lock and terminator clash.
  EXPECT_NE(l.cfg.Lock, l.cfg.Terminator);
}

// Lock d and terminator D count as equal regardless of case. The clash is shown in a box and
// flagged on the record, but it is not a report entry, so the log keeps only its header.
TEST(FileLoadCodes, ALockEqualToTheTerminatorIsShownAndFlaggedWithoutAnEntry) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Unlock]\nLock=d\nTerminator=D")), LoadResult::Loaded);
  ASSERT_EQ(l.ui.messages().size(), 1u);
  expectBox(l.ui.messages()[0],
            box(Icon::None, Buttons::Ok, "Error!",
                {"ERROR! Your Current Lock Code and Current Terminator Digit are the same. This is not allowed! You "
                 "must change one or the other before you proceed further"}));
  EXPECT_TRUE(l.cfg.LockTerminatorClash);
  EXPECT_EQ(l.logText(), kHeaderOnly);
}

// With DTMFRegenPrefix empty, the old CommandPrefix value is uppercased into it. The old key is
// removed from the file, with no report entry and no pending flag.
TEST(FileLoadCodes, AnOldCommandPrefixMovesToDTMFRegenPrefixInTheFile) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Unlock]\nDTMFRegenPrefix=\nCommandPrefix=4a2")), LoadResult::Loaded);
  EXPECT_EQ(l.cfg.DTMFRegenPrefix, "4A2");
  EXPECT_EQ(l.logText(), kHeaderOnly);
  const IniDocument onDisk = IniDocument::load(l.dat);
  EXPECT_EQ(onDisk.find("Unlock", "CommandPrefix"), std::nullopt);
  EXPECT_EQ(onDisk.ReadSetting("Unlock", "DTMFRegenPrefix"), "4A2");
  EXPECT_FALSE(l.cfg.DTMFRegenPending);
}

// When DTMFRegenPrefix already has a value, CommandPrefix is ignored and left in the file.
TEST(FileLoadCodes, ACommandPrefixBesideADTMFRegenPrefixIsLeftAlone) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Unlock]\nDTMFRegenPrefix=77\nCommandPrefix=4A2")), LoadResult::Loaded);
  EXPECT_EQ(l.cfg.DTMFRegenPrefix, "77");
  EXPECT_EQ(l.onDisk("Unlock", "CommandPrefix"), "4A2");
}

// Only these three pending flags are set by this overlay. Comparing the whole PendingFlags base
// catches any other flag set by mistake.
TEST(FileLoadFlags, OnlyTheFlagsTheLoadOwnsAreSet) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Unlock]\nDTMFPort=7\n[Macros]\nRcvMacroActive(1)=\nRcvMacroInactive(3)=0")),
            LoadResult::Loaded);
  PendingFlags expected;
  expected.DTMFRegenPending = true;
  expected.RcvMacroActivePending[1] = true;
  expected.RcvMacroInactivePending[3] = true;
  EXPECT_EQ(static_cast<const PendingFlags&>(l.cfg), expected);
  EXPECT_FALSE(l.cfg.AutopatchChanged);
  EXPECT_TRUE(l.cfg.Saved);
}

// The same Configuration is loaded twice. The second, clean load leaves AutopatchChanged as the
// first load set it.
TEST(FileLoadFlags, AnAutopatchDefaultSetsTheChangedFlagWhichNoLaterLoadClears) {
  Load l;
  ASSERT_EQ(l.run(datWith("[PreAccess]\nPreAccessPrefix=1234")), LoadResult::Loaded);
  EXPECT_TRUE(l.cfg.AutopatchChanged);
  ASSERT_EQ(l.run(datWith("")), LoadResult::Loaded);
  EXPECT_TRUE(l.cfg.AutopatchChanged);
}

// Empty autopatch values are replaced without an entry and leave AutopatchChanged false; only a
// reported default sets it.
TEST(FileLoadFlags, SilentReplacementsOfAutopatchKeysDoNotCountAsChanges) {
  Load l;
  ASSERT_EQ(l.run(datWith("[Autopatch]\nAnswerCode=\nRingNumber=\nAPTimeOut=\n[PreProgram]\nPreProgramPrefix=")),
            LoadResult::Loaded);
  EXPECT_FALSE(l.cfg.AutopatchChanged);
}

// ---------------------------------------------------------------------------------------
// The report and its end.

TEST(FileLoadReport, TheHeaderNamesTheFileAndTheTime) {
  Load l;
  // The stamp is written as year, month and day, then hours and minutes; the seconds are dropped.
  l.clock.local = {2027, 3, 4, 17, 8, 59};
  ASSERT_EQ(l.run(datWith("")), LoadResult::Loaded);
  EXPECT_EQ(readFile(l.log), "RESULTS OF dat EDIT/VALIDATION\r\nLoad of file: " + l.dat.string() +
                                 "\r\nInitiated at: 20270304 1708\r\n");
  // A record marked as a download changes the second header line to name the download, not the
  // load.
  l.cfg.LoadFromDownload = true;
  ASSERT_EQ(l.run(), LoadResult::Loaded);
  // 68 is the length of the expected header prefix, so the path that follows it is not compared.
  EXPECT_EQ(readFile(l.log).substr(0, 68), "RESULTS OF dat EDIT/VALIDATION\r\nDownload from controller into file: ");
}

// FanTime=x counts as an error and the short FreqString as a warning. Either kind leads to the
// closing box, and only Yes opens the log in the editor.
TEST(FileLoadReport, EntriesEndWithTheOfferToOpenTheLog) {
  for (Answer answer : {Answer::Yes, Answer::No}) {
    Load l;
    l.ui.answers = {answer};
    ASSERT_EQ(l.run(datWith("[Timers]\nFanTime=x\n[Remote]\nFreqString(1)=12")), LoadResult::Loaded);
    EXPECT_EQ(l.counts.errors, 1);
    EXPECT_EQ(l.counts.warnings, 1);
    ASSERT_EQ(l.ui.messages().size(), 1u);
    expectBox(l.ui.messages()[0],
              box(Icon::Exclamation, Buttons::YesNo, "DAT File Errors",
                  {"There were errors and/or warnings in your dat file and default values have been assigned.", "",
                   "The error log is located at ", l.log.string(), "", "Do you want to view the error log now?",
                   "  YES to view error log", "  NO to bypass viewing for now",
                   "  (you can always view it later by clicking File|View Error Log",
                   "   or by opening it with a text editor)"}));
    EXPECT_EQ(l.ui.count(UiEvent::Kind::OpenInEditor), answer == Answer::Yes ? 1 : 0);
    // The editor is asked to open the log's own path.
    if (answer == Answer::Yes) EXPECT_EQ(l.ui.events.back().text, l.log.string());
    // The report flags are false once the load has ended, while the counts remain in LoadCounts.
    EXPECT_FALSE(l.cfg.ReportHasErrors);
    EXPECT_FALSE(l.cfg.ReportHasWarnings);
    EXPECT_TRUE(l.cfg.ConfigurationLoaded);
  }
}

// A file that does not exist still loads: every key is reported and replaced by its default, which
// gives hundreds of entries.
TEST(FileLoadReport, AMissingFileLoadsAsDefaultsWithAReportOfEveryKey) {
  Load l;
  // The answers are the no-version question, its warning and the clock question, in that order.
  l.ui.answers = {Answer::No, Answer::Ok, Answer::No};  // no version, its warning, no clock
  ASSERT_EQ(l.run(), LoadResult::Loaded);
  Configuration defaults = defaultRecord(false);
  EXPECT_EQ(l.cfg.HangTime, defaults.HangTime);
  EXPECT_EQ(l.cfg.Lock, defaults.Lock);
  EXPECT_GT(l.counts.errors, 500);
}

// ---------------------------------------------------------------------------------------
// Run-time errors end the load with the report the program has always shown.

void expectLoadFailure(const Load& l, const std::string& step) {
  // The failure box is the last one shown, after any boxes from steps that ran before the failure.
  ASSERT_FALSE(l.ui.messages().empty());
  const MessageBoxSpec b = l.ui.messages().back();
  EXPECT_EQ(b.title, "***** KORVO SYSTEM ERROR *****");
  EXPECT_EQ(b.icon, Icon::Critical);
  // The step name is followed by CR LF, so a step whose name starts with another step's name
  // cannot match by accident.
  EXPECT_NE(b.text.find("Location = Declarations: FileLoad: " + step + "\r\n"), std::string::npos) << b.text;
  EXPECT_NE(b.text.find(fileLoadFailureText(l.dat.string())), std::string::npos) << b.text;
  // A failed load never marks the configuration as loaded.
  EXPECT_FALSE(l.cfg.ConfigurationLoaded);
}

// The failure text is pinned word for word, including its CR LF breaks.
TEST(FileLoadFailure, TheTextIsTheProgramsOwn) {
  EXPECT_EQ(fileLoadFailureText("/x/a.dat"),
            "An error occurred while loading from dat file:\r\n\r\n/x/a.dat\r\n\r\n"
            "THE DATA FROM THE dat FILE IS INCOMPLETE OR ERRONEOUS.  DO NOT USE IT!!!\r\n"
            "The program will now terminate.  Please check the dat file for errors, and the run the program again.\r\n"
            "If the error continues, please notify Norvane and make sure you give them the information above.");
}

// A folder cannot be read as a file, so the first step, reading the version, fails.
TEST(FileLoadFailure, AFolderInsteadOfAFileFailsAtTheVersionStep) {
  Load l;
  fs::create_directory(l.dat);
  EXPECT_EQ(l.run(), LoadResult::Failed);
  expectLoadFailure(l, "Firmware Version");
}

TEST(FileLoadFailure, AFileTooLargeToReadFailsAtTheVersionStep) {
  Load l;
  {
    // The inner braces close the stream before the load, so the file's full size is on disk.
    std::ofstream out(l.dat, std::ios::binary);
    out << "[Version]\r\nFirmwareVersion=552\r\n";
    // Seeking past kMaxIniFileBytes and writing one byte makes the file larger than the limit
    // without writing all of its bytes.
    out.seekp(static_cast<std::streamoff>(kMaxIniFileBytes) + 10);
    out << "x";
  }
  EXPECT_EQ(l.run(), LoadResult::Failed);
  expectLoadFailure(l, "Firmware Version");
}

// A log in a folder that does not exist cannot be created, so the step that opens the error file
// fails.
TEST(FileLoadFailure, AnErrorLogThatCannotBeCreatedFailsAtItsStep) {
  Load l;
  l.log = l.dir / "no-such-folder" / "error.log";
  EXPECT_EQ(l.run(datWith("")), LoadResult::Failed);
  expectLoadFailure(l, "Open Error File");
}

TEST(FileLoadFailure, AWriteBackThatFailsIsReportedAndTheLoadGoesOn) {
  // Nobody may create files beside this one, so writing the answer back must fail.
  const fs::path readOnly = "/proc/version";
  // Skipped on systems that have no such file.
  if (!fs::exists(readOnly)) GTEST_SKIP() << "no " << readOnly;
  Load l;
  // The answers are: no version, its warning, Yes to the clock question, Ok to the write-back
  // error box, and No to the log offer.
  l.ui.answers = {Answer::No, Answer::Ok, Answer::Yes, Answer::Ok, Answer::No};
  l.dat = readOnly;
  EXPECT_EQ(l.run(), LoadResult::Loaded);
  const auto titles = l.titles();
  ASSERT_GE(titles.size(), 4u);
  EXPECT_EQ(titles[2], "RTC Installed?");
  EXPECT_EQ(titles[3], "***** KORVO SYSTEM ERROR *****");
  // The failed write is reported under WriteSetting, and the load goes on.
  EXPECT_NE(l.ui.messages()[3].text.find("Location = Declarations: WriteSetting\r\n"), std::string::npos);
  // The clock answer is kept in the record even though it could not be written to the file.
  EXPECT_TRUE(l.cfg.HasRTC);
  EXPECT_TRUE(l.cfg.ConfigurationLoaded);
}

// ---------------------------------------------------------------------------------------
// Damaged files: every value is replaced and reported, nothing is refused.

TEST(FileLoadDamage, BinaryNoiseLoadsAsCheckedDefaults) {
  // A fixed seed makes every run load the same noise.
  std::mt19937 gen(20261213);
  for (int round = 0; round < 5; ++round) {
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(gen());
    // Some structure, so that sections and keys are found among the noise.
    noise += "\n[Timers]\nHangTime(1)=\xff\x00" "12\n[Macros]\nMacro(1)=" + noise.substr(0, 300) + "\n";
    Load l;
    ASSERT_EQ(l.run(noise), LoadResult::Loaded);
    // A value buried in noise is replaced by its default, just as an invalid value in a clean file
    // would be.
    EXPECT_EQ(l.cfg.HangTime[1], "50");
    EXPECT_EQ(l.cfg.Macro[1], "NONE STORED");

    // The record loaded from noise is saved into a second folder. Reloading it gives no errors and
    // the same settings.
    Load again;
    l.cfg.DatFilePath = again.dat.string();
    ASSERT_TRUE(FileWrite(l.cfg, l.ui));
    ASSERT_EQ(again.run(), LoadResult::Loaded);
    EXPECT_EQ(again.counts.errors, 0);
    EXPECT_EQ(settingsOf(again.cfg), settingsOf(l.cfg));
  }
}

// Each huge value is replaced by its default and counted once, giving three errors in all.
TEST(FileLoadDamage, HugeValuesAreReplacedAndReportedOnce) {
  std::string macro;
  for (int i = 0; i < 100000; ++i) macro += "001 ";
  const std::string digits(200000, '7');
  Load l;
  ASSERT_EQ(l.run(datWith("[Macros]\nMacro(1)=" + macro + "\n[Timers]\nHangTime(1)=" + digits +
                          "\n[MessageMacros]\nMessageMacro(1)=" + macro)),
            LoadResult::Loaded);
  EXPECT_EQ(l.cfg.Macro[1], "NONE STORED");
  EXPECT_EQ(l.cfg.HangTime[1], "50");
  EXPECT_EQ(l.cfg.MessageMacro[1], "NONE STORED");
  EXPECT_EQ(l.counts.errors, 3);
  // The bound allows for the two macro keys, the digit string and 2000 bytes of header and text,
  // so each huge value can appear in the log at most about once.
  EXPECT_LT(readFile(l.log).size(), 2 * macro.size() + digits.size() + 2000);
}

}  // namespace
}  // namespace korvo
