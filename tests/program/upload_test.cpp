#include "program/upload.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <chrono>
#include <set>
#include <thread>
#include <type_traits>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/upload_marks.h"
#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/setting_specs.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "program/commands.h"
#include "program/upload_preview.h"
#include "platform/cancel.h"
#include "sim/simulator.h"
#include "support/test_support.h"
#include "program/sim_link_fixture.h"

namespace korvo {
namespace {


void setAllFlags(PendingFlags& f) {
  // Every flag of the record, through its layout: the struct holds only bools and arrays of them.
  static_assert(std::is_trivially_copyable_v<PendingFlags>);
  std::memset(static_cast<void*>(&f), 1, sizeof f);
  f.Resume = {};  // a stopped upload's marks, not edits
}

// Settings the serial commands carry from the record to the controller, given the values.
bool carried(const Configuration& c, const SettingDef& def, int i, int j) {
  using S = SettingId;
  switch (def.id) {
    case S::NewPortUnlock: case S::NewLock: case S::NewTerminator: return false;
    case S::DVRSeconds: case S::DVRTracks: case S::DVRRowsUsed: return c.DVRWrite;
    case S::Week: return c.Monthly[i] == "1";
    case S::DTMF: return c.DTMF[i] != "NONE STORED";
    case S::AlarmLowMacroNum: return c.AlarmLowMacroNum[i] != "0";
    case S::AlarmHighMacroNum: return c.AlarmHighMacroNum[i] != "0";
    case S::FreqString: case S::CTCSS: case S::CTCSSMode: case S::RadioMode:
      return c.FreqString[i] != "NONE" && c.CTCSS[i] != "NONE" && c.CTCSSMode[i] != "NONE" && c.RadioMode[i] != "NONE";
    default: return true;
  }
}

class SimUploadTest : public test::SimLinkTest {
 protected:
  void SetUp() override {
    SimLinkTest::SetUp();
    Configuration start;
    start.HasRTC = true;
    ClearConfiguration(start);  // the controller starts knowing nothing
    sim.setRecord(start);
    cfg.HasRTC = true;
    FillDefaults(cfg);
    saveRecordAs("up.dat");
  }

  std::vector<std::string> linesSince(size_t from) {
    auto all = sim.lines();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
};

TEST_F(SimUploadTest, CompleteUploadCarriesEverySettingAndResets) {
  cfg.DVRWrite = true;
  cfg.HangTime[2] = "99";
  cfg.Macro[4] = "001 002";
  cfg.NewLock = "7";
  cfg.NewPortUnlock[2] = "2468";
  const Configuration source = cfg;
  Uploader up(cfg, link, ui);
  ui.answersById = {{QuestionId::UploadConfirmComplete, Answer::Yes}};
  ASSERT_TRUE(up.CompleteUpload());
  // An empty message goes out without data and stays empty in the record until saved.
  EXPECT_EQ(cfg.MessageMacro[1], "");
  // The codes the controller accepted are in force and in the file at once.
  EXPECT_EQ(cfg.Lock, "7");
  EXPECT_EQ(cfg.NewLock, "");
  EXPECT_EQ(cfg.CurrentPortUnlock[2], "2468");
  auto doc = IniDocument::load(cfg.DatFilePath);
  EXPECT_EQ(doc.ReadSetting("Unlock", "Lock"), "7");
  EXPECT_EQ(doc.ReadSetting("Unlock", "CurrentPortUnlock(2)"), "2468");
  EXPECT_EQ(doc.ReadSetting("Timers", "HangTime(2)"), "50");  // nothing else of the file is written

  Configuration got = sim.record();
  forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
    if (def.id == SettingId::CurrentPortUnlock || def.id == SettingId::Lock) return;  // checked above
    if (carried(source, def, i, j)) {
      EXPECT_EQ(def.ref(got, i, j), def.ref(const_cast<Configuration&>(source), i, j)) << datKey(def, i, j);
    }
  });
  // The reset is written without waiting for an answer: give the far end a moment to read it.
  for (int k = 0; k < 200 && (sim.lines().empty() || sim.lines().back() != "1*21999"); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto lines = sim.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "1*9020D");
  EXPECT_EQ(lines.back(), "1*21999");
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Send Complete Configuration");
  EXPECT_EQ(boxes[1].title, "Complete Upload");
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(up.progressValue(), 0);
}

TEST_F(SimUploadTest, SelectiveUpdateSendsExactlyTheChangedLine) {
  Uploader up(cfg, link, ui);
  cfg.HangTime[2] = "15";
  cfg.HangTimePending[2] = true;
  ASSERT_TRUE(up.SelectiveUpdate());
  EXPECT_EQ(sim.lines(), std::vector<std::string>{"2*100015"});
  EXPECT_FALSE(cfg.HangTimePending[2]);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Selective Update");
  EXPECT_EQ(ui.messages()[0].text, "Update Complete");

  // With nothing pending nothing goes out, and it still reports success.
  ASSERT_TRUE(up.SelectiveUpdate());
  EXPECT_EQ(sim.lines().size(), 1u);
}

// A page's Apply sets the flag the model names for an element; the selective update must
// find that same flag, carry the value and clear it, shared flags included.
TEST_F(SimUploadTest, AnElementFlaggedAsTheModelSaysReachesTheController) {
  struct Case {
    SettingId id;
    int i, j;
    const char* value;
  } const cases[] = {
      {SettingId::HangTime, 2, 0, "15"},        {SettingId::GeneralTimerMacro, 3, 0, "07"},
      {SettingId::P2MessageNum, 3, 0, "12"},    {SettingId::Tone5, 2, 7, "440"},
      {SettingId::DTMFSpeech, 0, 0, "05"},      {SettingId::Minutes, 4, 0, "30"},
      {SettingId::MeterHigh, 8, 0, "100"},      {SettingId::AutoDial, 17, 0, "5551234"},
      {SettingId::CWTone2, 1, 0, "600"},        {SettingId::RcvMacroInactive, 3, 0, "12"},
      {SettingId::MeterNum, 2, 0, "5"}, {SettingId::ShortMacroCode, 9, 0, "4711"},
  };
  for (const Case& c : cases) {
    settingValue(cfg, c.id, c.i, c.j) = c.value;
    bool* flag = pendingFlag(cfg, c.id, c.i, c.j);
    ASSERT_NE(flag, nullptr) << settingDef(c.id).key;
    *flag = true;
    Uploader up(cfg, link, ui);
    ASSERT_TRUE(up.SelectiveUpdate()) << settingDef(c.id).key;
    EXPECT_EQ(settingValue(sim.record(), c.id, c.i, c.j), c.value) << datKey(settingDef(c.id), c.i, c.j);
    EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == PendingFlags{}) << settingDef(c.id).key << ": flag left set";
  }
}

TEST_F(SimUploadTest, RefusalStopsTheWalkAndTheNextUpdateSendsExactlyTheRest) {
  setAllFlags(cfg);
  Uploader first(cfg, link, ui);
  // Everything pending: find where group 19 starts, and refuse a line inside it.
  ControllerSimulator dry;
  {
    // A first pass on a copy tells the order of the lines.
    Configuration copy = cfg;
    ScriptedUi quiet;
    ControllerLink l2(quiet, clock, port, sound, copy);
    l2.setSettings(link.settings());
    l2.setPortDevice(link.portDevice());
    Uploader counter(copy, l2, quiet, UploadOptions{false, {}});
    ASSERT_TRUE(counter.SelectiveUpdate());
  }
  auto everything = sim.lines();
  size_t group19 = 0;
  for (size_t k = 0; k < everything.size(); ++k)
    if (everything[k] == "1*1018" + cfg.KerchunkTime[1]) group19 = k;  // port 1 kerchunk timer opens group 19
  ASSERT_GT(group19, 0u);
  const size_t refused = group19 + 5;

  const long before = sim.commandsSeen();
  sim.options().nackAfter = before + static_cast<long>(refused);
  ASSERT_FALSE(first.SelectiveUpdate());
  auto boxes = ui.messages();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2].title, "Quell Communications Error");
  EXPECT_EQ(boxes.back().title, "Update Error");
  EXPECT_FALSE(port.isOpen());

  sim.options().nackAfter = -1;
  const size_t mark = sim.lines().size();
  ASSERT_TRUE(first.SelectiveUpdate());
  auto rest = linesSince(mark);
  std::vector<std::string> expected(everything.begin() + static_cast<long>(refused), everything.end());
  EXPECT_EQ(rest, expected);
  // Only the empty DTMF memories keep their flags (nothing is sent for them); a third
  // update sends nothing.
  const size_t mark2 = sim.lines().size();
  ASSERT_TRUE(first.SelectiveUpdate());
  EXPECT_EQ(sim.lines().size(), mark2);
}

// A complete upload stopped every way it can stop, at several points (among them inside
// the code lines and inside the voice recorder's tables), then the program closed and the
// file opened again: "Update Changes Only" sends exactly what the controller did not take,
// and the controller then holds the whole file, the codes and the tables included.
TEST_F(SimUploadTest, AStoppedCompleteUploadLeavesTheRestToTheSelectiveUpdate) {
  // Values unlike the controller's, so that anything the controller never got shows.
  cfg.DVRWrite = true;
  cfg.HangTime[3] = "42";
  cfg.Macro[40] = "001 002 003";
  cfg.CWID2[3] = "K 1 A B C";
  cfg.AutoDial[200] = "5551234";
  cfg.DVRSeconds[3] = "17";
  saveRecordAs("up.dat");
  const Configuration source = cfg;
  // Where the code lines and the tables stand among the lines of a complete upload.
  auto lineOf = [&](const std::string& title) {
    long n = 0;
    for (const auto& g : PreviewUpload(cfg, link.settings(), true, false).groups) {
      if (g.title == title) return n;
      n += static_cast<long>(g.lines.size());
    }
    ADD_FAILURE() << "no group " << title;
    return n;
  };
  const long unlockCodes = lineOf("Unlock code, port 1"), tables = lineOf("Voice recorder tracks");
  enum class Stop { Refusal, Interrupt, Silence, LostDevice, CtrlC };
  struct Case {
    const char* what;
    Stop how;
    long atLine;  // counted from 0 among the upload's lines
  };
  const Case cases[] = {
      {"refused at its 20th line", Stop::Refusal, 19},
      {"refused at port 2's unlock code", Stop::Refusal, unlockCodes + 1},
      {"refused inside the track tables", Stop::Refusal, tables + 30},
      {"interrupted after its 30th line", Stop::Interrupt, 30},
      {"silent from its 500th line", Stop::Silence, 499},
      {"unplugged after its 200th line", Stop::LostDevice, 200},
      {"Ctrl-C inside the track tables", Stop::CtrlC, tables + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configuration blank;
    blank.HasRTC = true;
    ClearConfiguration(blank);
    sim.setRecord(blank);
    sim.options() = SimulatorOptions{};
    cfg = source;
    saveRecordAs("up.dat");
    IniDocument dvr = IniDocument::load(dir / "up.dat");
    dvr.WriteSetting("Version", "DVRWrite", "1");
    // Codes waiting to be programmed, as the unlock codes window saves them.
    dvr.WriteSetting("Unlock", "CurrentPortUnlock(2)", source.CurrentPortUnlock[2]);
    dvr.WriteSetting("Unlock", "NewPortUnlock(2)", "2468");
    dvr.WriteSetting("Unlock", "Lock", source.Lock);
    dvr.WriteSetting("Unlock", "NewLock", "7");
    dvr.save(dir / "up.dat");
    // The record as the program holds it once the file is opened.
    cfg = Configuration{};
    cfg.DatFilePath = (dir / "up.dat").string();
    ASSERT_EQ(FileLoad(cfg, ui, clock, dir / "error.log"), LoadResult::Loaded);
    TakeDvrChoice(cfg);
    const long before = sim.commandsSeen() + 1;  // the CR that opens the port counts
    CancelToken ctrlC;
    link.setCancelToken(&ctrlC);
    switch (c.how) {
      case Stop::Refusal: sim.options().nackAfter = before + c.atLine; break;
      case Stop::Silence:
        sim.options().silentAfter = before + c.atLine;
        link.setPollWaitMs(0);
        break;
      case Stop::Interrupt: ui.cancelAfterPolls = c.atLine; break;
      default: break;
    }
    ui.onProcessEvents = [&] {
      const bool reached = sim.commandsSeen() > before + c.atLine;
      if (reached && c.how == Stop::LostDevice) server.reset();
      if (reached && c.how == Stop::CtrlC) ctrlC.cancel();
    };
    Uploader up(cfg, link, ui);
    ui.answersById = {{QuestionId::UploadConfirmComplete, Answer::Yes}};
    ASSERT_FALSE(up.CompleteUpload());
    ui.onProcessEvents = nullptr;
    if (c.how == Stop::Silence) {
      // The wait for the unanswered line ends at once on the virtual clock, so on a busy
      // machine the line may still be on its way to the controller. Let it arrive while the
      // controller is still silent, or it would be answered and counted after the resume's
      // starting point.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (sim.commandsSeen() <= before + c.atLine && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const MessageBoxSpec told = ui.messages().back();
    EXPECT_EQ(told.title, c.how == Stop::Interrupt || c.how == Stop::CtrlC ? "Upload Interrupted" : "Update Error");
    EXPECT_NE(told.text.find("\"Update Changes Only\" will send the "), std::string::npos) << told.text;
    EXPECT_TRUE(std::filesystem::exists(dir / "up.dat.pending"));

    // The controller is healthy again; the program was closed and the file opened again.
    sim.options() = SimulatorOptions{};
    if (!server) {
      server = std::make_unique<SimulatorServer>(sim);
      device = server->devicePath();
    }
    link.setPollWaitMs(10);
    CancelToken never;
    link.setCancelToken(&never);
    ui.cancelAfterPolls = -1;
    ui.progressShow({});  // a fresh window: Interrupt no longer pressed
    cfg = Configuration{};
    cfg.DatFilePath = (dir / "up.dat").string();
    ASSERT_EQ(FileLoad(cfg, ui, clock, dir / "error.log"), LoadResult::Loaded);
    TakeDvrChoice(cfg);
    const long expected = PreviewUpload(cfg, link.settings(), false, false).commands;
    const size_t linesBefore = sim.lines().size();
    Uploader resume(cfg, link, ui);
    ASSERT_TRUE(resume.SelectiveUpdate()) << ui.messages()[ui.messages().size() - 2].text;
    EXPECT_EQ(ui.messages().back().text, "Update Complete");
    EXPECT_EQ(static_cast<long>(sim.lines().size() - linesBefore), expected) << "as the preview said";
    const Configuration got = sim.record();
    forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
      if (!carried(source, def, i, j)) return;
      // The codes waiting went out as the new codes.
      std::string want = def.ref(const_cast<Configuration&>(source), i, j);
      if (def.id == SettingId::CurrentPortUnlock && i == 2) want = "2468";
      if (def.id == SettingId::Lock) want = "7";
      EXPECT_EQ(def.ref(const_cast<Configuration&>(got), i, j), want) << datKey(def, i, j);
    });
    EXPECT_EQ(got.CurrentPortUnlock[2], "2468");
    EXPECT_EQ(got.Lock, "7");
    // Everything was taken: nothing is marked, nothing more goes out.
    EXPECT_EQ(CountUploadMarks(cfg), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "up.dat.pending"));
    const size_t mark = sim.lines().size();
    ASSERT_TRUE(resume.SelectiveUpdate());
    EXPECT_EQ(sim.lines().size(), mark);
  }
  link.setCancelToken(&processCancelToken());
}

TEST_F(SimUploadTest, ProgressReachesItsEndWithTheLastItem) {
  struct Case {
    bool hasRtc;
    long steps;
  };
  for (const Case c : {Case{false, 990}, Case{true, 1080}}) {
    cfg.HasRTC = c.hasRtc;
    FillDefaults(cfg);
    saveRecordAs("up.dat");
    EXPECT_EQ(Uploader::CompleteUploadSteps(cfg), c.steps);
    Uploader up(cfg, link, ui);
    ui.answersById = {{QuestionId::UploadConfirmComplete, Answer::Yes}};
    ASSERT_TRUE(up.CompleteUpload(true, false));
    long maximum = -1;
    std::vector<long> values;
    std::vector<std::string> labels;
    for (const auto& e : ui.events) {
      if (e.kind == UiEvent::Kind::ProgressShown) maximum = e.value;
      if (e.kind == UiEvent::Kind::ProgressValue) values.push_back(e.value);
      if (e.kind == UiEvent::Kind::ProgressLabel) labels.push_back(e.text);
    }
    EXPECT_EQ(maximum, c.steps);
    // One step per item, the last one filling the bar.
    ASSERT_EQ(static_cast<long>(values.size()), c.steps);
    for (long k = 0; k < c.steps; ++k) ASSERT_EQ(values[static_cast<size_t>(k)], k + 1);
    ASSERT_EQ(labels.size(), values.size() + 1);  // "0% Complete" first
    EXPECT_EQ(labels.front(), "0% Complete");
    EXPECT_EQ(labels[labels.size() - 2], "99% Complete");
    EXPECT_EQ(labels.back(), "100% Complete");
  }
}

// A value the checks refuse never goes out: the whole update is refused before the link is
// opened, the flags stay, and the user is told which settings hold what.
TEST_F(SimUploadTest, ARecordHoldingARefusedValueSendsNothing) {
  struct Case {
    const char* name;
    std::function<void(Configuration&)> spoil;
    const char* named;
  } const cases[] = {
      {"a control character", [](Configuration& c) { c.AutoDial[3] = "555\x01" "1212"; }, "AutoDial(3)"},
      {"a line break", [](Configuration& c) { c.TollRestrict[4] = "12\r\n[X]"; }, "TollRestrict(4)"},
      {"a number the tones cannot dial", [](Configuration& c) { c.AutoDial[9] = "555-1212"; }, "AutoDial(9)"},
      {"two terminators waiting", [](Configuration& c) { c.NewTerminator = "DD"; }, "NewTerminator"},
      {"a waiting unlock code", [](Configuration& c) { c.NewPortUnlock[1] = "12X3"; }, "NewPortUnlock(1)"},
      {"a waiting lock code holding the terminator", [](Configuration& c) { c.NewLock = "1D"; }, "NewLock"},
  };
  for (const Case& c : cases) {
    for (bool complete : {false, true}) {
      Configuration spoilt = cfg;
      spoilt.HangTime[1] = "20";
      spoilt.HangTimePending[1] = true;
      c.spoil(spoilt);
      const Configuration before = spoilt;
      ScriptedUi boxes;
      const size_t sent = sim.lines().size();
      Uploader up(spoilt, link, boxes);
      EXPECT_FALSE(complete ? up.CompleteUpload(false, false) : up.SelectiveUpdate()) << c.name;
      EXPECT_EQ(sim.lines().size(), sent) << c.name;
      EXPECT_TRUE(static_cast<const Settings&>(spoilt) == static_cast<const Settings&>(before) &&
                  static_cast<const PendingFlags&>(spoilt) == static_cast<const PendingFlags&>(before))
          << c.name;
      ASSERT_EQ(boxes.messages().size(), 1u) << c.name;
      EXPECT_EQ(boxes.messages()[0].title, "Upload Refused");
      EXPECT_NE(boxes.messages()[0].text.find(c.named), std::string::npos) << boxes.messages()[0].text;
      EXPECT_FALSE(port.isOpen());
    }
  }
}

TEST_F(SimUploadTest, SilenceFailsTheUpdateAndKeepsTheFlag) {
  link.setPollWaitMs(0);
  sim.options().silentAfter = 0;
  cfg.FanTime = "9";
  cfg.FanTimePending = true;
  Uploader up(cfg, link, ui);
  EXPECT_FALSE(up.SelectiveUpdate());
  EXPECT_TRUE(cfg.FanTimePending);
  EXPECT_GE(clock.nowMs, 8000);
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("did not receive a valid response"), std::string::npos);
}

TEST_F(SimUploadTest, InterruptStopsAfterTheCommandUnderWay) {
  setAllFlags(cfg);
  ui.cancelAfterPolls = 3;
  Uploader up(cfg, link, ui);
  ui.progressShow({"Send To Quell", "", 0, 10});
  EXPECT_FALSE(up.SelectiveUpdate());
  EXPECT_EQ(sim.lines().size(), 4u);
  EXPECT_TRUE(up.stoppedByUser());  // stopped, not failed
  EXPECT_EQ(ui.messages().back().title, "Upload Interrupted");  // a stop is no error
  // The stop was cleared at the end: with the Interrupt button up again, the same uploader
  // walks to its end.
  ui.progressShow({});
  ui.cancelAfterPolls = -1;
  EXPECT_TRUE(up.SelectiveUpdate());
  EXPECT_FALSE(up.stoppedByUser());
}

TEST_F(SimUploadTest, UnpluggedDeviceFailsWithAClearMessage) {
  setAllFlags(cfg);
  Uploader up(cfg, link, ui);
  // The far end goes away in the middle of the walk, as an unplugged adapter does.
  // Virtual time runs on while earlier answers are awaited (more so on a busy machine):
  // count from the moment the device goes.
  int64_t unpluggedAt = -1;
  ui.onProcessEvents = [this, &unpluggedAt] {
    if (server && sim.lines().size() >= 20) {
      server.reset();
      unpluggedAt = clock.nowMs;
    }
  };
  EXPECT_FALSE(up.SelectiveUpdate());
  EXPECT_FALSE(server);
  auto boxes = ui.messages();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[boxes.size() - 2].text.find("stopped working (was it unplugged?)"), std::string::npos);
  EXPECT_EQ(boxes.back().title, "Update Error");
  EXPECT_LT(clock.nowMs - unpluggedAt, 1000);  // told at once, not after a time-out
  EXPECT_FALSE(port.isOpen());
}

TEST(UploadDtmf, RecordedTonesDecodeToTheDryRunDigits) {
  test::TempDir dir;
  ScriptedUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  WavRecorder recorder(dir / "upload.wav");
  Configuration cfg;
  FillDefaults(cfg);
  cfg.ConfigurationLoaded = true;
  cfg.CurrentPortUnlock[2] = "2*#9";
  cfg.HangTime[2] = "15";
  cfg.HangTimePending[2] = true;
  cfg.CWID1[3] = "K 9";
  cfg.CWID1Pending[3] = true;
  cfg.TxEnable[3] = "0";
  cfg.TxEnablePending[3] = true;
  ControllerLink link(ui, clock, port, recorder, cfg);
  link.setComPort(0);
  link.setDTMFDelay(40);
  link.setTxTemp(200);
  link.setKeyingEnabled(false);
  std::string traced;
  UploadOptions opts;
  opts.persistCodes = false;
  opts.trace = [&](const std::string& kind, const std::string& text) {
    if (kind == "unlock") traced += cfg.CurrentPortUnlock[std::stoi(text)] + cfg.Terminator;
    if (kind == "lock") traced += cfg.Lock + cfg.Terminator;
    if (kind == "tones") traced += text + cfg.Terminator;
  };
  Uploader up(cfg, link, ui, opts);
  ASSERT_TRUE(up.SelectiveUpdate());
  // Port 2's unlock and hang time, port 3's transmitter switch, port 3's CW ID, each
  // group closed by the lock sequence, and the final lock sequence.
  EXPECT_EQ(traced, "2*#9D*100015DCD" "37306D3110DCD" "37306D*80025209DCD" "CD");
  EXPECT_EQ(test::playedDigits(recorder), traced);
  EXPECT_EQ(test::decodeDtmf(recorder.file()), traced);
}

}  // namespace
}  // namespace korvo
