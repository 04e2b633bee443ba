/*
 * Checks the builders that turn a Configuration's settings into Commands, each carrying a serial
 * line and a list of tone codes. A table of cases edits a fresh default record, builds the
 * commands and compares both forms of each. Another test requires every setting of the table
 * outside the combined builders to produce a command. A third ties the checks on numbers to dial
 * to both links carrying the same digits, for every byte value.
 */
#include "program/commands.h"

#include "model/checks.h"
#include "model/setting_specs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace korvo {
namespace {

// Splits space-separated tone codes into a vector; an empty string gives no codes, so "" in a case
// expects a command with no tone form.
std::vector<std::string> codes(const std::string& spaced) {
  std::vector<std::string> out;
  std::istringstream in(spaced);
  for (std::string c; in >> c;) out.push_back(c);
  return out;
}

// A default record with HasRTC set before FillDefaults runs; each use builds a new one.
Configuration defaults() {
  Configuration cfg;
  cfg.HasRTC = true;
  FillDefaults(cfg);
  return cfg;
}

// One table row: a name for failure messages, an edit of the default record, the builder under
// test, and for each expected command its serial line and spaced tone codes; an empty expected
// list means nothing may be sent.
struct Case {
  const char* name;
  std::function<void(Configuration&)> edit;
  std::function<std::vector<Command>(const Configuration&)> build;
  std::vector<std::pair<const char*, const char*>> expected;  // serial line, tone codes
};

// For example port 2 hang time 15 builds 2*100015 for the serial line and 11 1 0 0 0 1 5 as tones:
// the port digit goes and * is sent as code 11.
TEST(Commands, BothLinkForms) {
  const Case cases[] = {
      {"port 2 hang time", [](Configuration& c) { c.HangTime[2] = "15"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::HangTime, 2); },
       {{"2*100015", "11 1 0 0 0 1 5"}}},
      {"port 3 transmitter off", [](Configuration& c) { c.TxEnable[3] = "0"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::TxEnable, 3); }, {{"33110", "3 1 1 0"}}},
      {"port 2 evaluate on closure", [](Configuration& c) { c.COSClose[2] = "1"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::COSClose, 2); }, {{"2221", "2 2 2 1"}}},
      {"short macro 5 erased", [](Configuration& c) { c.ShortMacro[5] = "NONE STORED"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::ShortMacro, 5); },
       {{"1*400345", "11 4 0 0 3 4 5"}}},
      {"macro 3 functions", [](Configuration& c) { c.Macro[3] = "001 013 701"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::Macro, 3); },
       {{"1*400203001013701", "11 4 0 0 2 0 3 0 0 1 0 1 3 7 0 1"}}},
      {"CW tone 1 alone", [](Configuration& c) { c.CWTone1[1] = "800"; c.CWTone2[1] = "0"; },
       [](const Configuration& c) { return std::vector<Command>{cwTonesCommand(c, 1)}; },
       {{"1*80010800", "11 8 0 0 1 0 8 0 0"}}},
      {"CW tones 1 and 2", [](Configuration& c) { c.CWTone1[1] = "800"; c.CWTone2[1] = "1200"; },
       [](const Configuration& c) { return std::vector<Command>{cwTonesCommand(c, 1)}; },
       {{"1*800108001200", "11 8 0 0 1 0 8 0 0 1 2 0 0"}}},
      {"monthly setpoint every hour",
       [](Configuration& c) {
         // Setpoint 7 reads as 1*4001, the setpoint number 07, week 2, day 3, hours 99 sent as 0A,
         // minutes 30 and macro 12; the weekly case below has no week digit and keeps hours 06.
         c.Monthly[7] = "1"; c.Week[7] = "2"; c.DOW[7] = "3"; c.Hours[7] = "99"; c.Minutes[7] = "30";
         c.MacroToRun[7] = "12";
       },
       [](const Configuration& c) { return std::vector<Command>{setpointCommand(c, 7)}; },
       {{"1*400107230A3012", "11 4 0 0 1 0 7 2 3 0 A 3 0 1 2"}}},
      {"weekly setpoint", [](Configuration& c) { c.DOW[1] = "8"; c.Hours[1] = "06"; c.Minutes[1] = "05"; c.MacroToRun[1] = "90"; },
       [](const Configuration& c) { return std::vector<Command>{setpointCommand(c, 1)}; },
       {{"1*4001018060590", "11 4 0 0 1 0 1 8 0 6 0 5 9 0"}}},
      {"empty autodial slot", [](Configuration& c) { c.AutoDial[5] = ""; },
       [](const Configuration& c) { return settingCommands(c, SettingId::AutoDial, 5); },
       {{"1*21150050", "11 2 1 1 5 0 0 5 0"}}},
      {"toll entry", [](Configuration& c) { c.TollRestrict[100] = "1900"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::TollRestrict, 100); },
       {{"1*20621001900", "11 2 0 6 2 1 0 0 1 9 0 0"}}},
      {"erased message", [](Configuration& c) { c.MessageMacro[7] = "NONE STORED"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::MessageMacro, 7); },
       {{"1*210307", "11 2 1 0 3 0 7"}}},
      {"message words", [](Configuration& c) { c.MessageMacro[12] = "HELLO SEVEN DVR1"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::MessageMacro, 12); },
       {{"1*210312124007236", "11 2 1 0 3 1 2 1 2 4 0 0 7 2 3 6"}}},
      {"voice ID skips unknown words", [](Configuration& c) { c.VoiceID1[3] = "Q  NOSUCH ZERO"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::VoiceID1, 3); },
       {{"3*8004046000", "11 8 0 0 4 0 4 6 0 0 0"}}},
      {"CW ID", [](Configuration& c) { c.CWID2[2] = "K 9 /"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::CWID2, 2); },
       {{"2*8003520912", "11 8 0 0 3 5 2 0 9 1 2"}}},
      {"logic alarm enable", [](Configuration& c) { c.Alarm[2] = "1"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::Alarm, 2); }, {{"12911", "1 9 2 1"}}},
      {"ID extras of port 2, ID 3", [](Configuration& c) { c.ID3Extras[2] = "5"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::ID3Extras, 2); },
       {{"2*800735", "11 8 0 0 7 8 5"}}},
      {"Yaesu model above 2", [](Configuration& c) { c.YaesuType = "5"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::YaesuType, 0); },
       {{"1*20845", "11 2 0 8 4 2"}}},
      {"alarm macro 0 sends nothing", [](Configuration& c) { c.AlarmLowMacroNum[3] = "0"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::AlarmLowMacroNum, 3); }, {}},
      {"empty DTMF memory sends nothing", [](Configuration& c) { c.DTMF[4] = "NONE STORED"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::DTMF, 4); }, {}},
      {"DTMF memory unblanked", [](Configuration& c) { c.DTMF[21] = "1 2 * #"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::DTMF, 21); },
       {{"1*21052112*#", "11 2 1 0 5 2 1 1 2 11 #"}}},
      {"aux timer codes", [](Configuration& c) { c.AuxTime[3] = "77"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::AuxTime, 3); },
       {{"1*101577", "11 1 0 1 5 7 7"}}},
      {"short macro code", [](Configuration& c) { c.ShortMacroCode[1] = "624341"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::ShortMacroCode, 1); },
       {{"1*205041624341", "11 2 0 5 0 4 1 6 2 4 3 4 1"}}},
      {"receiver inactive macro", [](Configuration& c) { c.RcvMacroInactive[3] = "45"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::RcvMacroInactive, 3); },
       {{"3*2113045", "11 2 1 1 3 0 4 5"}}},
      {"patch mute has no star", [](Configuration& c) { c.PatchMute = "0"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::PatchMute, 0); }, {{"12700", "2 7 0 0"}}},
      {"single-digit tone value", [](Configuration& c) { c.TailMessageNum[1] = "3"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::TailMessageNum, 1); },
       {{"1*21113", "11 2 1 1 1 3"}}},
      {"meter channel", [](Configuration& c) { c.Meter[2] = "1"; c.RealHigh[2] = "150"; c.MeterHigh[2] = "1023"; },
       [](const Configuration& c) { return std::vector<Command>{meterChannelCommand(c, 2)}; },
       {{"1*20642*1*0*0*150*1023*", "11 2 0 6 4 2 11 1 11 0 11 0 11 1 5 0 11 1 0 2 3 11"}}},
      {"meter alarm and its enable", [](Configuration& c) { c.MeterAlarmType[8] = "2"; c.MeterSetPoint[8] = "A120"; },
       [](const Configuration& c) {
         // Two commands: the alarm itself and its separate enable line, which has no star.
         return std::vector<Command>{meterAlarmCommand(c, 8), meterAlarmEnableCommand(c, 8)};
       },
       {{"1*20668*1*2*A120*90*", "11 2 0 6 6 8 11 1 11 2 11 A 1 2 0 11 9 0 11"}, {"1160081", "1 6 0 0 8 1"}}},
      {"courtesy segment 2 of tone 10", [](Configuration& c) { c.Delay2[2][10] = "100"; c.Tone3[2][10] = "880"; },
       [](const Configuration& c) { return std::vector<Command>{courtesySegmentCommand(c, 2, 10, 2)}; },
       {{"2*3210100*250*880*0*", "11 3 2 1 0 1 0 0 11 2 5 0 11 8 8 0 11 0 11"}}},
      {"remote base memory", [](Configuration& c) { c.FreqString[3] = "1465202"; },
       [](const Configuration& c) { return remoteMemoryCommands(c, 3); },
       {{"1**B411465202", "B 4 1 1 4 6 5 2 0 2"}, {"1**B42100", "B 4 2 1 0 0"}, {"1**B434", "B 4 3 4"},
        {"1*20863", "11 2 0 8 6 3"}}},
      {"remote base memory with NONE", [](Configuration& c) { c.CTCSS[12] = "NONE"; },
       [](const Configuration& c) { return remoteMemoryCommands(c, 12); }, {}},
      {"tail message macros of port 2",
       [](Configuration& c) { c.TailMessageNum[2] = "1"; c.P2MessageNum[1] = "07"; c.P2MessageNum[2] = "08"; c.P2MessageNum[3] = "09"; c.P1MessageNum[2] = "55"; },
       [](const Configuration& c) { return tailMessageMacroCommands(c, 2); },
       {{"2*2110107", "11 2 1 1 0 1 0 7 0 8 0 9"}, {"2*2110208", ""}, {"2*2110309", ""}}},
      {"voice recorder table", [](Configuration& c) { c.DVRSeconds[64] = "12"; },
       [](const Configuration& c) { return settingCommands(c, SettingId::DVRSeconds, 64); }, {{"1*90916412", ""}}},
      {"codes prefer the waiting ones",
       [](Configuration& c) { c.NewTerminator = "#"; c.NewPortUnlock[3] = "999"; },
       [](const Configuration& c) {
         // Port 3 and the terminator take the waiting new codes set above; port 1 and the lock,
         // not edited, give the codes of the default record.
         return std::vector<Command>{terminatorCommand(c), portUnlockCommand(c, 3), portUnlockCommand(c, 1), lockCommand(c)};
       },
       {{"1*9020#", "11 9 0 2 0 #"}, {"3*9000999", "11 9 0 0 0 9 9 9"}, {"1*900017306", "11 9 0 0 0 1 7 3 0 6"},
        {"1*9010C", "11 9 0 1 0 C"}}},
      {"clock", [](Configuration&) {},
       [](const Configuration&) {
         // Date and time lines share 1*510 and differ in the next digit, 1 for the date and 0 for
         // the time, then six two-digit fields; the reset line follows.
         LocalDateTime t{2027, 1, 2, 3, 4, 5};
         return std::vector<Command>{clockDateCommand(t), clockTimeCommand(t), resetCommand()};
       },
       {{"1*5101010227", "11 5 1 0 1 0 1 0 2 2 7"}, {"1*5100030405", "11 5 1 0 0 0 3 0 4 0 5"}, {"1*21999", "11 2 1 9 9 9"}}},
  };
  // Each row starts from a fresh default record, so no edit carries into a later row.
  for (const auto& c : cases) {
    Configuration cfg = defaults();
    c.edit(cfg);
    auto got = c.build(cfg);
    // The count is asserted first so the loop below never indexes past either list.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].serial, c.expected[i].first) << c.name;
      // Compared through codes(), so an empty expected string demands an empty tone list, as for
      // the tail message lines after the first and the voice recorder table.
      EXPECT_EQ(got[i].tones, codes(c.expected[i].second)) << c.name;
    }
  }
}

// Each setting in settingsTable that no combined builder carries must produce at least one command
// from the default record.
TEST(Commands, EverySettingOfTheRecordHasACommandOrACombinedBuilder) {
  // Settings the combined builders carry, and the unlock codes, which travel apart.
  const std::set<SettingId> combined = {
      SettingId::Delay1, SettingId::Delay2, SettingId::Delay3, SettingId::Delay4, SettingId::Dur1, SettingId::Dur2,
      SettingId::Dur3, SettingId::Dur4, SettingId::Tone1, SettingId::Tone2, SettingId::Tone3, SettingId::Tone4,
      SettingId::Tone5, SettingId::Tone6, SettingId::Tone7, SettingId::Tone8, SettingId::CWTone1, SettingId::CWTone2,
      SettingId::DOW, SettingId::Monthly, SettingId::Week, SettingId::Hours, SettingId::Minutes, SettingId::MacroToRun,
      SettingId::Meter, SettingId::RealLow, SettingId::MeterLow, SettingId::RealHigh, SettingId::MeterHigh,
      SettingId::MeterAlarmType, SettingId::MeterNum, SettingId::MeterSetPoint, SettingId::MeterMacro,
      SettingId::FreqString, SettingId::CTCSS, SettingId::CTCSSMode, SettingId::RadioMode,
      SettingId::CurrentPortUnlock, SettingId::NewPortUnlock, SettingId::Lock, SettingId::NewLock,
      SettingId::Terminator, SettingId::NewTerminator};
  Configuration cfg = defaults();
  cfg.DTMF[1] = "1";  // an empty memory sends nothing
  for (const auto& def : settingsTable()) {
    if (combined.count(def.id)) continue;
    // Settings with a first index count are tried at index 1, the rest at 0.
    int index = def.count1 ? 1 : 0;
    // def.key names the setting whose builder gave nothing.
    EXPECT_FALSE(settingCommands(cfg, def.id, index).empty()) << def.key;
  }
}

// Numbers to dial: whatever the checks let into the record, the cable and the tones carry
// as the same digits; a character only one link could carry is refused by the check.
TEST(Commands, NumbersToDialAreTheSameDigitsOnBothLinks) {
  // The digit a tone code plays ("" when the tone link plays nothing for it).
  auto played = [](const std::string& code) -> std::string {
    static const std::map<std::string, std::string> twoDigit = {{"11", "*"}, {"12", "#"}, {"13", "A"},
                                                                {"14", "B"}, {"15", "C"}, {"16", "D"}};
    if (auto it = twoDigit.find(code); it != twoDigit.end()) return it->second;
    // A single-character code plays itself if it is a DTMF character; any other code plays
    // nothing, so a character the tones cannot carry drops out of the heard digits.
    return code.size() == 1 && isDtmfCharacter(code[0]) ? code : "";
  };
  Configuration cfg = defaults();
  for (SettingId id : {SettingId::AutoDial, SettingId::TollRestrict}) {
    // Every byte value except 0 is tried, placed third in the value.
    for (int c = 1; c < 256; ++c) {
      // For example byte 65 gives 12A3.
      const std::string value = std::string("12") + static_cast<char>(c) + "3";
      settingValue(cfg, id, 7) = value;
      // at() throws when the builder returns no command, so an empty result fails the test instead
      // of reading past the end.
      const Command cmd = settingCommands(cfg, id, 7).at(0);
      std::string tones;
      for (const std::string& code : cmd.tones) tones += played(code);
      // The serial line is the port digit and the same text.
      const bool same = cmd.serial.substr(1) == tones;
      // The check must accept the value exactly when both links carry the same digits: anything
      // accepted is carried alike, and anything carried differently is refused.
      EXPECT_EQ(settingValid(cfg, id, value, 7), same) << settingDef(id).key << " holding character " << c;
    }
    // Edge values: empty, a digit with every non-digit DTMF symbol, and 24 nines; each must pass
    // the check and come out alike.
    for (const std::string value : {std::string(), std::string("*1#ABCD"), std::string(24, '9')}) {
      settingValue(cfg, id, 7) = value;
      ASSERT_TRUE(settingValid(cfg, id, value, 7));
      const Command cmd = settingCommands(cfg, id, 7).at(0);
      std::string tones;
      for (const std::string& code : cmd.tones) tones += played(code);
      // The tones are joined from played(), so digits heard are compared, not codes.
      EXPECT_EQ(cmd.serial.substr(1), tones) << value;
    }
  }
}

}  // namespace
}  // namespace korvo
