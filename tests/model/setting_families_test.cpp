// Settings that come in numbered families: the port a P<port><key> setting names and the
// segment of a courtesy tone. Their ids are declared in tables; these tests hold each table
// against the keys its settings carry, so that no id is ever found by its place in the list.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "model/configuration.h"
#include "model/setting_specs.h"
#include "model/settings.h"

namespace korvo {
namespace {

using S = SettingId;

TEST(PortKeyedSettings, EachDeclaredIdCarriesItsPortInItsKey) {
  for (const auto& family : kPortKeyedSettings) {
    const std::string rest = std::string(settingDef(family[0]).key).substr(2);
    for (int port = 1; port <= 3; ++port) {
      const SettingId member = family[port - 1];
      const std::string key = settingDef(member).key;
      // P<port> and then the same key for the three ports.
      EXPECT_EQ(key, "P" + std::to_string(port) + rest) << key;
      EXPECT_EQ(portOfKeyedSetting(member), port) << key;
      // From any member of the family to every port's member.
      for (SettingId from : family) EXPECT_EQ(portKeyedSetting(from, port), member) << key;
    }
  }
}

TEST(PortKeyedSettings, EverySettingThatNamesAPortIsDeclared) {
  // A new P<port><key> setting that is left out of the table would be edited, shown and
  // uploaded as port 1's.
  std::set<SettingId> declared;
  for (const auto& family : kPortKeyedSettings)
    for (SettingId id : family) declared.insert(id);
  const std::regex namesPort("P[1-3][A-Z].*");
  for (const SettingDef& d : settingsTable())
    EXPECT_EQ(declared.count(d.id) == 1, std::regex_match(d.key, namesPort)) << d.key;
}

TEST(PortKeyedSettings, OtherSettingsAndOtherPortsLeaveTheIdAlone) {
  const struct {
    SettingId id;
    int port;
    SettingId expected;
  } cases[] = {
      {S::HangTime, 2, S::HangTime},          // per port by index, not by key
      {S::TailMessageNum, 3, S::TailMessageNum},
      {S::P2MessageNum, 0, S::P2MessageNum},  // no port: the setting itself
      {S::P2MessageNum, 4, S::P2MessageNum},
      {S::P3MessageNum, 1, S::P1MessageNum},
  };
  for (const auto& c : cases)
    EXPECT_EQ(portKeyedSetting(c.id, c.port), c.expected) << settingDef(c.id).key << " port " << c.port;
  EXPECT_EQ(portOfKeyedSetting(S::HangTime), 0);
  EXPECT_EQ(portOfKeyedSetting(S::TailMessageNum), 0);
}

TEST(CourtesySegments, EachSegmentNamesItsDelayDurationAndTwoTonesAndTheyShareAFlag) {
  for (int s = 1; s <= 4; ++s) {
    const CourtesySegmentKeys& k = kCourtesySegments[s - 1];
    EXPECT_EQ(std::string(settingDef(k.delay).key), "Delay" + std::to_string(s));
    EXPECT_EQ(std::string(settingDef(k.dur).key), "Dur" + std::to_string(s));
    EXPECT_EQ(std::string(settingDef(k.toneA).key), "Tone" + std::to_string(2 * s - 1));
    EXPECT_EQ(std::string(settingDef(k.toneB).key), "Tone" + std::to_string(2 * s));
    // The upload sends a segment as one command under the delay's flag.
    PendingFlags flags;
    bool* flag = pendingFlag(flags, k.delay, 2, 7);
    ASSERT_NE(flag, nullptr);
    for (SettingId id : {k.dur, k.toneA, k.toneB}) EXPECT_EQ(pendingFlag(flags, id, 2, 7), flag) << s;
  }
}

}  // namespace
}  // namespace korvo
