// The description of every setting: which upload-pending flag covers an element, and
// the range a value must keep.
#include "model/setting_specs.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvo {
namespace {

using S = SettingId;

struct FlagCase {
  S id;
  int i, j;
  std::function<bool*(PendingFlags&)> expected;  // nullptr result: no flag
  const char* why;
};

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
  for (const FlagCase& c : cases) {
    PendingFlags flags;
    EXPECT_EQ(pendingFlag(flags, c.id, c.i, c.j), c.expected(flags)) << settingDef(c.id).key << ": " << c.why;
  }
}

TEST(SettingSpecs, EveryEditedSettingHasAFlagAndAnElementRuleThatFitsItsIndexes) {
  for (const SettingDef& d : settingsTable()) {
    const SettingSpec& s = settingSpec(d.id);
    EXPECT_EQ(s.id, d.id);
    const std::string key = d.key;
    const bool noFlag = std::string(d.section) == "DVR" || key.rfind("New", 0) == 0;
    EXPECT_EQ(s.flag == nullptr, noFlag) << key;
    EXPECT_EQ(s.element == ElementRule::Single, d.count1 == 0) << key;
    if (s.element == ElementRule::PerPort) {
      EXPECT_EQ(d.count1, 3) << key;
    }
    if (s.kind == ValueKind::List) {
      EXPECT_NE(s.table, nullptr) << key;
    }
  }
}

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
      {S::Terminator, "DD", false},     {S::AutoDial, "anything", true}, {S::Tone1, "3501", false},
  };
  for (const Case& c : cases) EXPECT_EQ(withinRange(c.id, c.value), c.ok) << settingDef(c.id).key << "=" << c.value;
}

}  // namespace
}  // namespace korvo
