// The description of every setting: which upload-pending flag covers an element, and
// the range a value must keep.
#include "model/setting_specs.h"

#include <gtest/gtest.h>

#include <tuple>

#include <functional>

namespace korvo {
namespace {

using S = SettingId;

// A case names a setting, the indexes passed to pendingFlag, a function that picks the expected
// flag out of the PendingFlags it is given, and a reason printed on failure; the result is
// compared by address, so the expected flag must come from the very object pendingFlag was given.
struct FlagCase {
  S id;
  int i, j;
  std::function<bool*(PendingFlags&)> expected;  // nullptr result: no flag
  const char* why;
};

// The indexes do not always select the element: P2MessageNum with i=3 still gets
// MessageNumPending[2] because the port comes from the key, and a tone number t falls in segment
// (t+1)/2, so Tone5 gives (5+1)/2 = 3 and Tone8 gives (8+1)/2 = 4, with i and j passed through as
// the segment flag's last two indexes.
TEST(SettingSpecs, EachElementFindsTheFlagThatCoversIt) {
  const FlagCase cases[] = {
      {S::HangTime, 2, 0, [](PendingFlags& f) { return &f.HangTimePending[2]; }, "own flag, per port"},
      {S::FanTime, 0, 0, [](PendingFlags& f) { return &f.FanTimePending; }, "single flag"},
      {S::GeneralTimerMacro, 3, 0, [](PendingFlags& f) { return &f.GeneralTimerPending[3]; }, "shared with the timer"},
      {S::P2MessageNum, 3, 0, [](PendingFlags& f) { return &f.MessageNumPending[2]; }, "the port in the key"},
      {S::P3MessageNum, 1, 0, [](PendingFlags& f) { return &f.MessageNumPending[3]; }, "the port in the key"},
      {S::Delay1, 1, 1, [](PendingFlags& f) { return &f.CourtesySegmentPending[1][1][1]; }, "segment 1"},
      {S::Tone5, 2, 7, [](PendingFlags& f) { return &f.CourtesySegmentPending[3][2][7]; }, "tone 5 is segment 3"},
      {S::Tone8, 3, 10, [](PendingFlags& f) { return &f.CourtesySegmentPending[4][3][10]; }, "tone 8 is segment 4"},
      {S::Dur2, 1, 4, [](PendingFlags& f) { return &f.CourtesySegmentPending[2][1][4]; }, "duration 2"},
      {S::YaesuType, 0, 0, [](PendingFlags& f) { return &f.RadioTypePending; }, "shared with the radio type"},
      {S::FreqString, 17, 0, [](PendingFlags& f) { return &f.RemoteMemoryPending; }, "one flag for all memories"},
      {S::DTMFSpeech, 0, 0, [](PendingFlags& f) { return &f.DTMFRegenPending; }, "regenerate group"},
      {S::Minutes, 4, 0, [](PendingFlags& f) { return &f.SetpointPending[4]; }, "the setpoint's"},
      {S::MeterHigh, 8, 0, [](PendingFlags& f) { return &f.MeterPending[8]; }, "the channel's"},
      {S::MeterMacro, 2, 0, [](PendingFlags& f) { return &f.MeterAlarmPending[2]; }, "the alarm's"},
      {S::AutoDial, 200, 0, [](PendingFlags& f) { return &f.AutoDialPending[200]; }, "per slot"},
      {S::PortToAllow, 90, 0, [](PendingFlags& f) { return &f.PortToAllowPending[90]; }, "per macro"},
      {S::CurrentPortUnlock, 2, 0, [](PendingFlags& f) { return &f.PortUnlockPending[2]; }, "the port's code"},
      {S::DVRSeconds, 1, 0, [](PendingFlags&) { return static_cast<bool*>(nullptr); }, "sent by DVRWrite"},
      {S::NewLock, 0, 0, [](PendingFlags&) { return static_cast<bool*>(nullptr); }, "only waiting"},
  };
  // A fresh PendingFlags for each case, and the expected pointer is taken from that same object,
  // so both sides are addresses inside it; for the two cases without a flag both sides must be
  // null.
  for (const FlagCase& c : cases) {
    PendingFlags flags;
    EXPECT_EQ(pendingFlag(flags, c.id, c.i, c.j), c.expected(flags)) << settingDef(c.id).key << ": " << c.why;
  }
}

// Holds each spec against its table entry: the spec belongs to that id, a flag is missing exactly
// for the DVR section and for keys that start with New, and the element rule agrees with the
// entry's first count.
TEST(SettingSpecs, EveryEditedSettingHasAFlagAndAnElementRuleThatFitsItsIndexes) {
  for (const SettingDef& d : settingsTable()) {
    const SettingSpec& s = settingSpec(d.id);
    EXPECT_EQ(s.id, d.id);
    const std::string key = d.key;
    // rfind with position 0 only matches at the start of the key, so it is a prefix test: NewLock
    // counts, a key with New further in does not.
    const bool noFlag = std::string(d.section) == "DVR" || key.rfind("New", 0) == 0;
    EXPECT_EQ(s.flag == nullptr, noFlag) << key;
    EXPECT_EQ(s.element == ElementRule::Single, d.count1 == 0) << key;
    // A per-port rule is only consistent with three elements, one for each port.
    if (s.element == ElementRule::PerPort) {
      EXPECT_EQ(d.count1, 3) << key;
    }
    // A list-valued setting must name the table its choices come from.
    if (s.kind == ValueKind::List) {
      EXPECT_NE(s.table, nullptr) << key;
    }
  }
}

// withinRange checks only the range for the setting's kind of value, and the limit is the
// setting's own: HangTime takes 255 but TailCounter does not, and KerchunkTime goes up to 32000.
TEST(SettingSpecs, RangesFollowTheKindOfValue) {
  struct Case {
    S id;
    const char* value;
    bool ok;
  } const cases[] = {
      {S::HangTime, "255", true},       {S::HangTime, "256", false},    {S::TailCounter, "255", false},
      {S::KerchunkTime, "32000", true}, {S::KerchunkTime, "32001", false}, {S::RealLow, "32767", true},
      {S::FanSelect, "1", true},        {S::FanSelect, "2", false},     {S::TOTReset, "4", true},
      {S::TOTReset, "5", false},        {S::InActivityMacro, "90", true}, {S::InActivityMacro, "0", false},
      {S::DTMFSpeech, "0", true},       {S::RemoteBasePrefix, "B4", true}, {S::RemoteBasePrefix, "B4E", false},
      {S::Terminator, "DD", false},     {S::AutoDial, "anything", false}, {S::Tone1, "3501", false},
  };
  // On failure the key and the value are printed together, as in HangTime=256.
  for (const Case& c : cases) EXPECT_EQ(withinRange(c.id, c.value), c.ok) << settingDef(c.id).key << "=" << c.value;
}

// The one check: characters, lengths and the rules of their own, with the other settings a
// rule reads taken from the record.
TEST(SettingSpecs, OneCheckPerSetting) {
  // The cases run against a full default record, because settingValid may read other settings from
  // it; only PIDTime[2] differs from the defaults.
  Configuration cfg;
  FillDefaults(cfg);
  // PIDTime[2] is set to "10" before the cases run, so the rules of settings at index 2 see that
  // value rather than the default.
  cfg.PIDTime[2] = "10";
  struct Case {
    S id;
    int i;
    std::string value;
    bool ok;
  } const cases[] = {
      // Numbers to dial: the sixteen DTMF characters both links carry, up to 24 of them.
      {S::AutoDial, 1, "", true},
      {S::AutoDial, 1, "5551212", true},
      {S::AutoDial, 200, "*1#ABCD0", true},
      {S::AutoDial, 1, "555-1212", false},
      {S::AutoDial, 1, "555 1212", false},
      {S::AutoDial, 1, "555abc", false},
      {S::AutoDial, 1, std::string(24, '1'), true},
      {S::AutoDial, 1, std::string(25, '1'), false},
      {S::AutoDial, 1, "12\r\n[X]\r\nLock=9", false},
      {S::TollRestrict, 1, "1900", true},
      {S::TollRestrict, 1, "C\xe9", false},
      {S::TollRestrict, 1, std::string(100000, '9'), false},
      // Codes waiting to be programmed: none, or the code's own rule.
      {S::NewPortUnlock, 1, "", true},
      {S::NewPortUnlock, 1, "12345678", true},
      {S::NewPortUnlock, 1, "123456789", false},
      {S::NewPortUnlock, 3, "12X3", false},
      {S::NewLock, 0, "C\xe9", false},
      {S::NewLock, 0, "ABCD", true},
      {S::NewTerminator, 0, "DD", false},
      {S::NewTerminator, 0, "#", true},
      // Rules of their own.
      {S::CWTone2, 1, "0", true},
      {S::CWTone2, 1, "00", true},
      {S::CWTone2, 1, "199", false},
      {S::CWTone2, 1, "3500", true},
      {S::ClockCorrection, 0, "A59", true},
      {S::ClockCorrection, 0, "-5", false},
      {S::ClockCorrection, 0, "A60", false},
      {S::IDSpeakTime, 2, "600", true},
      {S::IDSpeakTime, 2, "601", false},
      {S::Macro, 1, "NONE STORED", true},
      // No control character anywhere, not even in a table kept as it is.
      {S::DVRTracks, 3, "12", true},
      {S::DVRTracks, 3, "1\n2", false},
      {S::HangTime, 1, "50\n", false},
  };
  // settingValid takes the record and the element index as well as the text, because a rule may
  // depend on both.
  for (const Case& c : cases)
    EXPECT_EQ(settingValid(cfg, c.id, c.value, c.i), c.ok) << settingDef(c.id).key << "(" << c.i << ")=" << c.value;
}

// A new controller's record passes every check, with and without the clock option.
TEST(SettingSpecs, DefaultsPassEveryCheck) {
  // HasRTC is set before FillDefaults runs, so the defaults are filled for that option;
  // recordFaults must then return no message at all, both with and without the clock.
  for (bool rtc : {false, true}) {
    Configuration cfg;
    cfg.HasRTC = rtc;
    FillDefaults(cfg);
    EXPECT_EQ(recordFaults(cfg), std::vector<std::string>{}) << rtc;
  }
}

// The codes waiting to be programmed, against the codes in force and each other.
TEST(SettingSpecs, PendingCodeFaults) {
  // Each case names itself, edits the record, and lists the faults expected from pendingCodeFaults
  // as (setting, index) pairs, in the order they must come.
  struct Case {
    const char* name;
    std::function<void(Configuration&)> set;
    std::vector<std::pair<S, int>> faults;
  } const cases[] = {
      {"nothing waits", [](Configuration&) {}, {}},
      {"valid codes", [](Configuration& c) { c.NewPortUnlock[2] = "2468", c.NewLock = "99", c.NewTerminator = "#"; }, {}},
      {"bad characters", [](Configuration& c) { c.NewPortUnlock[1] = "12X3"; }, {{S::NewPortUnlock, 1}}},
      {"two terminators", [](Configuration& c) { c.NewTerminator = "DD"; }, {{S::NewTerminator, 0}}},
      {"new unlock holds the terminator", [](Configuration& c) { c.NewPortUnlock[3] = "3D"; }, {{S::NewPortUnlock, 3}}},
      {"new terminator in a current unlock code",
       [](Configuration& c) { c.NewTerminator = "3"; },
       {{S::NewTerminator, 0}}},
      {"a new unlock code clears the clash", [](Configuration& c) { c.NewTerminator = "3", c.NewPortUnlock[3] = "4"; }, {}},
      {"new lock holds the new terminator",
       [](Configuration& c) { c.NewTerminator = "9", c.NewLock = "19"; },
       {{S::NewLock, 0}}},
      {"an invalid terminator does not count",
       [](Configuration& c) { c.NewTerminator = "99", c.NewLock = "19"; },
       {{S::NewTerminator, 0}}},
  };
  // Every case starts from defaults with known codes in force: unlock codes 1111, 2222 and 3333,
  // lock C and terminator D. Against these, "3D" for port 3 holds the current terminator, and a
  // new terminator "3" appears in port 3's current code until a new code "4" for port 3 replaces
  // it in the check.
  for (const Case& c : cases) {
    Configuration cfg;
    FillDefaults(cfg);
    cfg.CurrentPortUnlock[1] = "1111", cfg.CurrentPortUnlock[2] = "2222", cfg.CurrentPortUnlock[3] = "3333";
    cfg.Lock = "C", cfg.Terminator = "D";
    c.set(cfg);
    std::vector<std::pair<S, int>> got;
    // Only the setting and the index are compared, in order, but every fault must still carry a
    // reason for the operator.
    for (const CodeFault& f : pendingCodeFaults(cfg)) {
      got.emplace_back(f.id, f.index);
      EXPECT_FALSE(f.reason.empty()) << c.name;
    }
    EXPECT_EQ(got, c.faults) << c.name;
  }
}

// One written form per value: a number of a two-digit setting gets its zero when it is in
// range (a 0 the load turns into a default stays as it is); other values stay.
TEST(StoredForm, TwoDigitNumbersInRangeGetTheirZero) {
  using S = SettingId;
  // A setting, a value as typed, and the form storedForm must write for it.
  struct Case {
    S id;
    const char* value;
    const char* stored;
  } cases[] = {
      {S::AlarmLowMacroNum, "7", "07"}, {S::AlarmLowMacroNum, "0", "0"},   {S::AlarmLowMacroNum, "42", "42"},
      {S::DTMFSpeech, "0", "00"},       {S::Minutes, "5", "05"},           {S::InActivityMacro, "9", "09"},
      {S::RcvMacroActive, "7", "7"},    {S::HangTime, "7", "7"},           {S::Hours, "7", "7"},
      {S::AlarmLowMacroNum, "", ""},    {S::AlarmLowMacroNum, "x", "x"},
  };
  // The padding applies only to some settings: AlarmLowMacroNum "7" becomes "07", while HangTime
  // and Hours keep "7"; empty and non-numeric text pass through unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(storedForm(c.id, c.value), c.stored) << settingDef(c.id).key << " '" << c.value << "'";
  // valuesAgree is not plain text equality: HangTime "050" and "50" agree, yet a
  // thirteen-character form of 50 does not; Hours "7" and "07" differ; case matters for Lock; and
  // an empty AlarmLowMacroNum does not match "0".
  for (const auto& [id, a, b, agree] : std::vector<std::tuple<S, const char*, const char*, bool>>{
           {S::AlarmLowMacroNum, "7", "07", true}, {S::HangTime, "050", "50", true}, {S::HangTime, "50", "51", false},
           {S::Lock, "c", "C", false},              {S::AlarmLowMacroNum, "", "0", false},
           {S::Hours, "7", "07", false},            {S::HangTime, "0000000000050", "50", false}})
    EXPECT_EQ(valuesAgree(id, a, b), agree) << settingDef(id).key << " '" << a << "' '" << b << "'";
}

}  // namespace
}  // namespace korvo
