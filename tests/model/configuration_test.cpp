/*
 * Checks the configuration model: IndexedArray counts from 1 and throws std::out_of_range outside
 * 1..N. The settings table names each stored key and supplies defaults, some of which depend on
 * the index or on other settings. Slot counts follow HasRTC. ClearConfiguration resets the
 * Settings and PendingFlags bases of Configuration but keeps the hardware options.
 */
#include "model/configuration.h"

#include <gtest/gtest.h>

#include <set>

#include "model/settings.h"

namespace korvo {
namespace {

// Index N is the last valid slot, and nested arrays count from 1 at every level.
TEST(IndexedArray, RejectsIndexZeroAndPastTheEnd) {
  IndexedArray<std::string, 3> a;
  a[1] = "x";
  a[3] = "z";
  EXPECT_EQ(a[1], "x");
  EXPECT_THROW(a[0], std::out_of_range);
  EXPECT_THROW(a[4], std::out_of_range);
  Configuration cfg;
  EXPECT_THROW(cfg.HangTime[0], std::out_of_range);
  EXPECT_NO_THROW(cfg.FreqString[40]);
  EXPECT_NO_THROW(cfg.Delay1[3][10]);
  EXPECT_NO_THROW(cfg.CourtesySegmentPending[4][3][10]);
}

TEST(SettingsTable, KeysAreUniqueAndSpelledAsInTheFile) {
  std::set<std::string> keys;
  for (const auto& d : settingsTable()) EXPECT_TRUE(keys.insert(d.key).second) << d.key;
  // Indexed keys append the index in parentheses, and per-port keys also get a P and port prefix,
  // so Tone5 for port 2, index 10 is P2Tone5(10).
  EXPECT_EQ(datKey(settingDef(SettingId::HangTime), 2), "HangTime(2)");
  EXPECT_EQ(datKey(settingDef(SettingId::MacroCode), 40), "MacroCode(40)");
  EXPECT_EQ(datKey(settingDef(SettingId::FanTime)), "FanTime");
  EXPECT_EQ(datKey(settingDef(SettingId::Tone5), 2, 10), "P2Tone5(10)");
  // A lookup by bare key returns the table's own entry, or nullptr if there is none.
  EXPECT_EQ(findSetting("Tone5"), &settingDef(SettingId::Tone5));
  EXPECT_EQ(findSetting("NoSuchKey"), nullptr);
}

TEST(SettingsTable, IndexDependentDefaults) {
  Configuration cfg;
  FillDefaults(cfg);
  EXPECT_EQ(cfg.MacroCode[7], "62437");
  EXPECT_EQ(cfg.ShortMacroCode[1], "624341");
  // The port unlock default starts with the port number: 17306 for port 1 and 37306 for port 3.
  EXPECT_EQ(cfg.CurrentPortUnlock[1], "17306");
  EXPECT_EQ(cfg.CurrentPortUnlock[3], "37306");
  EXPECT_EQ(cfg.IDSpeakTime[2], "600");
  EXPECT_EQ(cfg.Lock, kFactoryLockCode);
  EXPECT_NE(cfg.Lock, cfg.Terminator);
  EXPECT_EQ(cfg.Terminator, "D");
  // defaultValue reads the configuration, so IDSpeakTime follows PIDTime: 9 gives 540, which is 60
  // per unit.
  cfg.PIDTime[2] = "9";
  EXPECT_EQ(defaultValue(settingDef(SettingId::IDSpeakTime), cfg, 2), "540");
}

TEST(SettingsTable, SlotsInUseFollowTheClockOption) {
  const auto& freq = settingDef(SettingId::FreqString);
  // The bool is the clock option: FreqString uses 40 slots with it and 10 without.
  EXPECT_EQ(slotCount(freq, true), 40);
  EXPECT_EQ(slotCount(freq, false), 10);
  EXPECT_EQ(slotCount(settingDef(SettingId::MessageMacro), false), 40);
  EXPECT_EQ(slotCount(settingDef(SettingId::MessageMacro), true), 70);
  EXPECT_EQ(slotCount(settingDef(SettingId::DTMF), false), 20);
  EXPECT_EQ(slotCount(settingDef(SettingId::DTMF), true), 50);
  EXPECT_EQ(slotCount(settingDef(SettingId::AutoDial), false), 200);
  Configuration cfg;
  cfg.HasRTC = true;
  // The count helpers read the option from cfg.HasRTC and match slotCount.
  EXPECT_EQ(RemoteMemoryCount(cfg), 40);
  EXPECT_EQ(MessageMacroCount(cfg), 70);
  EXPECT_EQ(DTMFMemoryCount(cfg), 50);
}

TEST(ClearConfiguration, EmptiesSettingsAndFlagsButKeepsOptions) {
  Configuration cfg;
  cfg.HasRTC = true;
  cfg.DVRWrite = true;
  FillDefaults(cfg);
  cfg.FirmwareVersion = "552";
  cfg.HangTimePending[2] = true;
  cfg.CourtesySegmentPending[4][3][10] = true;
  cfg.ConfigurationLoaded = true;
  cfg.Saved = false;
  cfg.AutopatchChanged = true;
  cfg.UnappliedMarker[3] = 5;

  ClearConfiguration(cfg);

  // Both bases compare equal to default-built values, so every stored setting and pending flag,
  // nested ones included, is reset.
  EXPECT_EQ(static_cast<const Settings&>(cfg), Settings{});
  EXPECT_EQ(static_cast<const PendingFlags&>(cfg), PendingFlags{});
  EXPECT_EQ(cfg.HangTime[1], "");
  EXPECT_EQ(cfg.FirmwareVersion, "");
  EXPECT_FALSE(cfg.ConfigurationLoaded);
  EXPECT_TRUE(cfg.Saved);
  // Unapplied markers go to -1, not 0, and Saved becomes true.
  EXPECT_EQ(cfg.UnappliedMarker[3], -1);
  // HasRTC and DVRWrite survive a clear, as does AutopatchChanged.
  EXPECT_TRUE(cfg.HasRTC);
  EXPECT_TRUE(cfg.DVRWrite);
  EXPECT_TRUE(cfg.AutopatchChanged);  // lasts for the whole run
}

}  // namespace
}  // namespace korvo
