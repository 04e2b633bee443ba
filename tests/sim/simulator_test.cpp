/*
 * Tests the simulated controller on its own, line by line through handleLine and character by
 * character through handleCharacter. A record with its own value in nearly every setting is turned
 * into every serial line a complete upload would send, fed to a blank simulator, and read back
 * setting by setting. The other tests drive the simulator's answers, its refusal, silence and
 * forget options, the voice recorder's readied-then-started track, and the clock lines. Each test
 * builds its own simulator, so no state is shared between them.
 */
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <set>

#include "model/settings.h"
#include "program/commands.h"

namespace korvo {
namespace {

// A record with a value of its own in nearly every setting, all valid for the controller.
Configuration distinctRecord() {
  Configuration c;
  c.HasRTC = true;
  FillDefaults(c);
  // Every port gets values that differ from the other ports' (port 2's hang time is 12, port 3's
  // is 13), so a line that lands on the wrong port shows up in the comparison.
  for (int p = 1; p <= 3; ++p) {
    c.HangTime[p] = std::to_string(10 + p);
    c.TimeOut[p] = std::to_string(200 + p);
    c.KerchunkTime[p] = std::to_string(900 + p);
    c.VoiceID2[p] = "THIS IS Q " + std::string(1, static_cast<char>('A' + p));
    c.CWID1[p] = "K " + std::to_string(p) + " X";
    c.CWTone1[p] = std::to_string(700 + p);
    c.CWTone2[p] = p == 2 ? "0" : std::to_string(1200 + p);
    c.TxEnable[p] = p == 3 ? "0" : "1";
    c.COSClose[p] = p == 2 ? "1" : "0";
    c.ID2Extras[p] = std::to_string(p + 4);
    c.RcvMacroActive[p] = std::to_string(40 + p);
    c.P2MessageNum[p] = std::to_string(10 + p);
    for (int t = 1; t <= 10; ++t) {
      c.Delay3[p][t] = std::to_string(p * 100 + t);
      c.Tone6[p][t] = std::to_string(400 + t);
    }
  }
  c.AuxTime[2] = "77";
  c.GeneralTimerMacro[3] = "33";
  c.Alarm[4] = "0";
  c.AlarmHighMacroNum[2] = "12";
  // Setpoint 5 is monthly, so its Week goes out and is compared; the other setpoints' Week values
  // are skipped by the check further down.
  c.Monthly[5] = "1", c.Week[5] = "3", c.DOW[5] = "2", c.Hours[5] = "99", c.Minutes[5] = "45", c.MacroToRun[5] = "07";
  c.DOW[6] = "8", c.Hours[6] = "13";
  c.ClockCorrection = "A5";
  c.Meter[3] = "2", c.RealHigh[3] = "150", c.MeterHigh[3] = "1023";
  c.MeterAlarmType[2] = "1", c.MeterNum[2] = "3", c.MeterSetPoint[2] = "A120", c.MeterMacro[2] = "44";
  c.RadioType = "3", c.YaesuType = "4", c.RemoteBasePrefix = "C5";
  c.FreqString[2] = "1470253", c.CTCSS[2] = "07", c.CTCSSMode[2] = "2", c.RadioMode[2] = "1";
  c.FreqString[33] = "1440001", c.CTCSS[33] = "49", c.CTCSSMode[33] = "1", c.RadioMode[33] = "5";
  c.Macro[1] = "001 013 701", c.ShortMacro[50] = "791";
  c.MacroCode[9] = "12AB", c.ShortMacroCode[3] = "99#";
  c.PortToAllow[77] = "13";
  c.MessageMacro[1] = "HELLO DVR19", c.MessageMacro[70] = "GOOD MORNING";
  c.DTMF[50] = "1 # D";
  c.AutoDial[200] = "5551212", c.TollRestrict[1] = "1900";
  c.DTMFSpeech = "05", c.PatchMute = "0", c.MacroSubset = "1020", c.MacroSubsetEnable = "1";
  c.DVRSeconds[64] = "12", c.DVRTracks[20] = "3";
  return c;
}

// Every serial line a complete upload of `c` would send (codes as in force).
std::vector<std::string> allLines(const Configuration& c) {
  std::vector<std::string> lines;
  // Commands with an empty serial line are dropped, which is what lets the empty Command{} below
  // stand for "no prefix line".
  auto add = [&](const std::vector<Command>& cmds) {
    for (const auto& cmd : cmds)
      if (!cmd.serial.empty()) lines.push_back(cmd.serial);
  };
  // These settings share serial lines with others, so they are not sent one setting at a time; the
  // dedicated builders after the walk send them instead.
  static const std::set<SettingId> combined = {
      SettingId::Delay1, SettingId::Delay2, SettingId::Delay3, SettingId::Delay4, SettingId::Dur1, SettingId::Dur2,
      SettingId::Dur3, SettingId::Dur4, SettingId::Tone1, SettingId::Tone2, SettingId::Tone3, SettingId::Tone4,
      SettingId::Tone5, SettingId::Tone6, SettingId::Tone7, SettingId::Tone8, SettingId::CWTone1, SettingId::CWTone2,
      SettingId::DOW, SettingId::Monthly, SettingId::Week, SettingId::Hours, SettingId::Minutes,
      SettingId::MacroToRun, SettingId::Meter, SettingId::RealLow, SettingId::MeterLow, SettingId::RealHigh,
      SettingId::MeterHigh, SettingId::MeterAlarmType, SettingId::MeterNum, SettingId::MeterSetPoint,
      SettingId::MeterMacro, SettingId::FreqString, SettingId::CTCSS, SettingId::CTCSSMode, SettingId::RadioMode,
      SettingId::CurrentPortUnlock, SettingId::NewPortUnlock, SettingId::Lock, SettingId::NewLock,
      SettingId::Terminator, SettingId::NewTerminator, SettingId::P1MessageNum, SettingId::P2MessageNum,
      SettingId::P3MessageNum};
  // Only the first command built for the remote base prefix is taken, and none at all when the
  // prefix is empty.
  add({c.RemoteBasePrefix.empty() ? Command{} : settingCommands(c, SettingId::RemoteBasePrefix, 0).front()});
  forEachSettingValue(c.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    // settingCommands takes only the first index, so visiting the higher second indexes of the
    // same element would send its lines again; j of 0 or 1 covers each element once.
    if (combined.count(def.id) || j > 1) return;
    add(settingCommands(c, def.id, i));
  });
  // Each port's CW tones line, its tail message lines, and the 10 × 4 = 40 courtesy tone segment
  // lines.
  for (int p = 1; p <= 3; ++p) {
    add({cwTonesCommand(c, p)});
    add(tailMessageMacroCommands(c, p));
    for (int t = 1; t <= 10; ++t)
      for (int s = 1; s <= 4; ++s) add({courtesySegmentCommand(c, p, t, s)});
  }
  for (int i = 1; i <= 20; ++i) add({setpointCommand(c, i)});
  // Each of the 8 meter channels adds three lines: channel, alarm and alarm enable.
  for (int i = 1; i <= 8; ++i) add({meterChannelCommand(c, i), meterAlarmCommand(c, i), meterAlarmEnableCommand(c, i)});
  // The number of remote base memories is read from the record rather than fixed here.
  for (int m = 1; m <= RemoteMemoryCount(c); ++m) add(remoteMemoryCommands(c, m));
  return lines;
}

TEST(Simulator, EveryCommandLineIsUnderstoodAndLandsInTheRightSetting) {
  Configuration source = distinctRecord();
  ControllerSimulator sim;
  Configuration blank;
  blank.HasRTC = true;
  FillDefaults(blank);
  // The blank record starts at defaults except for the remote base prefix, which already matches
  // the source before any line is sent.
  blank.RemoteBasePrefix = source.RemoteBasePrefix;
  sim.setRecord(blank);
  // Every line must be answered "+"; a "-" names the line the simulator could not read.
  for (const auto& line : allLines(source)) EXPECT_EQ(sim.handleLine(line), "+") << line;
  Configuration got = sim.record();
  forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
    // The new codes are never sent as values here (allLines sends the codes in force), so the
    // simulator cannot hold them.
    if (def.id == SettingId::NewPortUnlock || def.id == SettingId::NewLock || def.id == SettingId::NewTerminator)
      return;
    // Week means nothing unless the setpoint is monthly, and is sent only then.
    if (def.id == SettingId::Week && source.Monthly[i] != "1") return;
    EXPECT_EQ(def.ref(got, i, j), def.ref(source, i, j)) << datKey(def, i, j);
  });
}

TEST(Simulator, AnswersAndFaults) {
  ControllerSimulator sim;
  EXPECT_EQ(sim.handleLine(""), "");  // the priming CR
  EXPECT_EQ(sim.handleLine("1GetVersion"), "552\r\n+");
  EXPECT_EQ(sim.handleLine("2*100015"), "+");
  EXPECT_EQ(sim.record().HangTime[2], "15");
  // Each of these lines is refused with "-", whether by its port digit, its command number or its
  // length.
  for (const char* bad : {"9*100015", "1*9999", "1*1000", "1**XX11", "hello", "1*4002010", "1*2064*", "1*20869"})
    EXPECT_EQ(sim.handleLine(bad), "-") << bad;
  // With nackAfter one past the count seen so far, the next line is still taken and the one after
  // it refused: 1*10041 gets "+", 1*10042 gets "-".
  sim.options().nackAfter = sim.commandsSeen() + 1;
  EXPECT_EQ(sim.handleLine("1*10041"), "+");
  EXPECT_EQ(sim.handleLine("1*10042"), "-");
  EXPECT_EQ(sim.record().FanTime, "1");  // a refused line changes nothing
  sim.options().nackAfter = -1;
  // With silentAfter at the current count, the very next line gets no answer at all, not even "-".
  sim.options().silentAfter = sim.commandsSeen();
  EXPECT_EQ(sim.handleLine("1*10043"), "");
}

// A forgetful controller: the lines it was told to forget are taken ("+") and lost; the
// transfers and the version query are no command lines and do not count.
TEST(Simulator, ForgetsTheNamedCommandLines) {
  ControllerSimulator sim;
  sim.options().forget = {2, 4};
  // The default hang time of port 2, held so the test can show that the forgotten line changed
  // nothing.
  const std::string before = sim.record().HangTime[1];
  EXPECT_EQ(sim.handleLine("1*100011"), "+");  // 1
  EXPECT_EQ(sim.handleLine("1GetVersion"), "552\r\n+");
  EXPECT_EQ(sim.handleLine("2*100022"), "+");  // 2: forgotten
  EXPECT_EQ(sim.handleLine("3*100033"), "+");  // 3
  EXPECT_EQ(sim.handleLine("hello"), "+");     // 4: forgotten, even a line it would refuse
  EXPECT_EQ(sim.handleLine("1*100044"), "+");  // 5
  const Configuration rec = sim.record();
  EXPECT_EQ(rec.HangTime[1], "44");
  EXPECT_EQ(rec.HangTime[2], before) << "the forgotten line left nothing";
  EXPECT_EQ(rec.HangTime[3], "33");
  EXPECT_EQ(sim.commandsSeen(), 5);
}

// The voice recorder: a track is cleared, readied, then started and stopped by single
// characters that only count while the recorder waits for them.
TEST(Simulator, VoiceRecorderTrack) {
  ControllerSimulator sim;
  EXPECT_FALSE(sim.takesCharacter('G')) << "nothing readied yet";
  // Malformed track lines are refused before any track state changes.
  for (const char* bad : {"1*70020", "1*700221", "1*7001", "1*7001x"}) EXPECT_EQ(sim.handleLine(bad), "-") << bad;
  EXPECT_EQ(sim.handleLine("1*70027"), "+");
  EXPECT_FALSE(sim.takesCharacter('G')) << "cleared, not readied";
  EXPECT_EQ(sim.handleLine("1*70017"), "+");
  EXPECT_FALSE(sim.takesCharacter('S')) << "not recording yet";
  ASSERT_TRUE(sim.takesCharacter('G'));
  sim.handleCharacter('G');
  EXPECT_FALSE(sim.takesCharacter('G'));
  ASSERT_TRUE(sim.takesCharacter('S'));
  sim.handleCharacter('S');
  EXPECT_FALSE(sim.takesCharacter('S'));
  // Each step is logged with its track number, here 7, in the order the lines and characters came.
  EXPECT_EQ(sim.recorderLog(), (std::vector<std::string>{"clear 7", "ready 7", "record 7", "stop 7"}));
  const auto lines = sim.lines();
  // The start and stop characters are kept among the received lines, just after the two track
  // lines.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"1*70027", "1*70017", "G", "S"}));
}

TEST(Simulator, ClockSetting) {
  ControllerSimulator sim;
  // Here the digit after "1*510" is 1 on the first line and 0 on the second, and the clock setting
  // is the first line's six digits, 123126, followed by the second's, 235958.
  EXPECT_EQ(sim.handleLine("1*5101123126"), "+");
  EXPECT_EQ(sim.handleLine("1*5100235958"), "+");
  EXPECT_EQ(sim.clockSetting(), "123126235958");
}

}  // namespace
}  // namespace korvo
