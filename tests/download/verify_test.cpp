// Verify: the read-back of the controller compared with the record, against the simulated
// controller on a pseudo-terminal.
#include "download/verify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/setting_specs.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "platform/sound_output.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "support/test_support.h"

namespace korvo {
namespace {

class NoSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

std::set<std::string> keysOf(const std::vector<VerifyDifference>& ds) {
  std::set<std::string> keys;
  for (const auto& d : ds) keys.insert(d.key);
  return keys;
}

std::string namedSettings(const std::vector<NotCompared>& ns) {
  std::string all;
  for (const auto& n : ns) all += n.settings + ";";
  return all;
}

// The controller's thread takes a line a moment after it was written.
std::string lastLineHeard(const ControllerSimulator& sim, const std::string& awaited = "CD") {
  for (int k = 0; k < 200; ++k) {
    auto lines = sim.lines();
    if (!lines.empty() && lines.back() == awaited) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto lines = sim.lines();
  return lines.empty() ? std::string() : lines.back();
}

// The comparison alone: held settings that differ are listed with both values; what the
// memories cannot hold, or a board that was not read, is named instead of compared.
TEST(Verify, ComparisonListsHeldDifferencesAndNamesTheRest) {
  Configuration file;
  file.HasRTC = false;
  FillDefaults(file);
  file.CWTone2[2] = "0";
  Configuration back = file;
  back.HangTime[2] = "77";          // held: differs
  back.MacroCode[3] = "1234";       // held: differs
  back.RxEnable[1] = file.RxEnable[1] == "1" ? "0" : "1";  // never in the memory
  back.AutoDial[5] = "5551234";     // the autopatch board was not read
  back.CWTone2[2] = "0000";         // no second tone, as the memory gives it back
  back.NewLock = "9999";            // a code change not yet sent

  back.DVRTracks[2] = "7";          // the recorder's own, unless the upload writes it
  // An empty slot reads back as "NONE STORED", and equals only that.
  file.DTMF[3] = "";
  back.DTMF[3] = "NONE STORED";     // the same
  file.Macro[6] = "NONE STORED";
  back.Macro[6] = "001 013";        // held: differs
  file.MessageMacro[2] = "GOOD MORNING";
  back.MessageMacro[2] = "NONE STORED";  // held: differs
  const VerifyComparison c = CompareWithReadBack(file, back, ReadBackChoices{});
  EXPECT_EQ(keysOf(c.differences),
            (std::set<std::string>{"HangTime(2)", "MacroCode(3)", "Macro(6)", "MessageMacro(2)"}));
  for (const auto& d : c.differences)
    if (d.key == "HangTime(2)") {
      EXPECT_EQ(d.inFile, file.HangTime[2]);
      EXPECT_EQ(d.inController, "77");
      EXPECT_EQ(d.id, SettingId::HangTime);
      EXPECT_EQ(d.i, 2);
    }
  const std::string named = namedSettings(c.notCompared);
  for (const char* n : {"RxEnable(1..3)", "AutoDial(1..200)", "NewLock", "AnswerCode", "Monthly(1..20)",
                        "DVRTracks(1..20)"})
    EXPECT_NE(named.find(n), std::string::npos) << n << " in " << named;
  EXPECT_EQ(named.find("CWTone2"), std::string::npos) << "compared by meaning: " << named;
  const std::string line = NotComparedLine(c.notCompared);
  EXPECT_NE(line.find("the autopatch (Ovix) board's memory was not read"), std::string::npos) << line;

  // With the autopatch board read, its settings are compared.
  ReadBackChoices ap;
  ap.ap = true;
  const VerifyComparison withAp = CompareWithReadBack(file, back, ap);
  EXPECT_EQ(keysOf(withAp.differences),
            (std::set<std::string>{"HangTime(2)", "MacroCode(3)", "Macro(6)", "MessageMacro(2)", "AutoDial(5)"}));
  // Written by the upload, the track tables are compared.
  file.DVRWrite = true;
  EXPECT_TRUE(keysOf(CompareWithReadBack(file, back, ap).differences).count("DVRTracks(2)"));
}

// A controller on the cable that forgets three of the lines of a complete upload: verify
// names exactly the three settings; marked for update, one selective update sends them and
// nothing else, and the next verify finds every setting as the file says.
class VerifyWithController : public ::testing::Test {
 protected:
  void SetUp() override {
    record.HasRTC = false;
    FillDefaults(record);
    record.HangTime[2] = "123";
    record.MacroCode[5] = "9876";
    record.CWSpeed[3] = "25";
    record.DatFilePath = (dir / "file.dat").string();
    ASSERT_TRUE(FileWrite(record, ui));
    ASSERT_EQ(FileLoad(record, ui, clock, dir / "error.log"), LoadResult::Loaded);
    ui.events.clear();
  }

  std::unique_ptr<ControllerLink> linkTo(SimulatorServer& server) {
    auto link = std::make_unique<ControllerLink>(ui, clock, port, sound, record);
    link->setComPort(1);
    const std::string device = server.devicePath();
    link->setPortDevice([device](int) { return device; });
    return link;
  }

  test::TempDir dir;
  test::PeerUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  NoSound sound;
  Configuration record;
};

TEST_F(VerifyWithController, FindsTheForgottenLinesAndAgreesAfterTheirUpdate) {
  // Which lines carry the three settings: a first upload to a controller that forgets nothing.
  std::vector<std::string> lines;
  {
    ControllerSimulator probe;
    SimulatorServer server(probe);
    auto link = linkTo(server);
    Configuration copy = record;
    ASSERT_TRUE(Uploader(copy, *link, ui).CompleteUpload(false, false));
    lines = probe.lines();
  }
  std::set<long> forget;
  for (const char* start : {"2*1000", "1*205005", "3*8000"})
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k].rfind(start, 0) == 0) forget.insert(static_cast<long>(k) + 1);
  ASSERT_EQ(forget.size(), 3u);

  ControllerSimulator sim;
  sim.options().forget = forget;
  SimulatorServer server(sim);
  auto link = linkTo(server);
  ASSERT_TRUE(Uploader(record, *link, ui).CompleteUpload(false, false));

  const std::filesystem::path home = dir / "home";
  std::filesystem::create_directories(home);
  VerifyOutcome first = VerifyAgainstController(record, *link, home, {});
  ASSERT_EQ(first.end, VerifyEnd::Differ) << first.problem;
  EXPECT_EQ(keysOf(first.comparison.differences),
            (std::set<std::string>{"HangTime(2)", "MacroCode(5)", "CWSpeed(3)"}));
  ASSERT_FALSE(first.backupPath.empty());
  EXPECT_TRUE(std::filesystem::exists(first.backupPath));
  EXPECT_EQ(std::filesystem::path(first.backupPath).filename().string().rfind("Dwnld_", 0), 0u);
  // The conversation ended locked, and the port is closed.
  EXPECT_EQ(lastLineHeard(sim), record.Lock + record.Terminator);
  EXPECT_FALSE(port.isOpen());

  EXPECT_EQ(MarkForUpdate(record, first.comparison.differences), 3);
  const size_t before = sim.lines().size();
  ASSERT_TRUE(Uploader(record, *link, ui).SelectiveUpdate());
  const std::vector<std::string> all = sim.lines();
  const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
  ASSERT_EQ(sent.size(), 3u) << "exactly the three marked items";
  std::set<long> forgottenAgain;
  for (const std::string& line : sent)
    for (long n : forget)
      if (lines[static_cast<size_t>(n - 1)] == line) forgottenAgain.insert(n);
  EXPECT_EQ(forgottenAgain, forget) << "the very lines that were lost";

  VerifyOutcome second = VerifyAgainstController(record, *link, home, {});
  EXPECT_EQ(second.end, VerifyEnd::Agree) << second.problem;
  EXPECT_TRUE(second.comparison.differences.empty());
  EXPECT_NE(second.backupPath, first.backupPath) << "a second read-back keeps the first";
}

// The controller holds a value the program refuses (a CW speed of 99): the load of the
// read-back puts the default in its place, which is what the file holds; the difference is
// still listed, with the controller's own value.
TEST_F(VerifyWithController, AValueTheLoadReplacesIsStillADifference) {
  ASSERT_EQ(record.CWSpeed[2], "20");
  Configuration held = record;
  held.CWSpeed[2] = "99";
  ControllerSimulator sim;
  sim.setRecord(held);
  SimulatorServer server(sim);
  auto link = linkTo(server);
  const std::filesystem::path home = dir / "home";
  std::filesystem::create_directories(home);
  const VerifyOutcome out = VerifyAgainstController(record, *link, home, {});
  ASSERT_EQ(out.end, VerifyEnd::Differ) << out.problem;
  ASSERT_EQ(keysOf(out.comparison.differences), std::set<std::string>{"CWSpeed(2)"});
  EXPECT_EQ(out.comparison.differences[0].inFile, "20");
  EXPECT_EQ(out.comparison.differences[0].inController, "99");
}

TEST_F(VerifyWithController, CancelEndsLockedAndClosed) {
  ControllerSimulator sim;
  sim.setRecord(record);
  SimulatorServer server(sim);
  auto link = linkTo(server);
  TransferOptions options;
  long seen = 0;
  const ProgressCallback window = ProgressOnUi(ui);
  options.progress = [&](const ProgressReport& r) {
    if (r.stage == ProgressReport::Stage::Step) {
      seen = r.value;
      // The time left goes beside the bar whenever it changes.
      if (!r.label.empty()) EXPECT_NE(r.label.find(" left"), std::string::npos) << r.label;
    }
    window(r);
  };
  options.stopRequested = [&] { return seen >= 100; };
  const std::filesystem::path home = dir / "home";
  std::filesystem::create_directories(home);
  VerifyOutcome out = VerifyAgainstController(record, *link, home, {}, options);
  EXPECT_EQ(out.end, VerifyEnd::Cancelled);
  ASSERT_TRUE(out.failure);
  EXPECT_EQ(out.failure->link.kind, LinkFailureKind::Cancelled);
  EXPECT_TRUE(out.backupPath.empty());
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(lastLineHeard(sim), record.Lock + record.Terminator) << "the file's lock code closes the line";
  // The progress window said how long it would take.
  bool timeLeftShown = false;
  for (const UiEvent& e : ui.events)
    if (e.text.find("s left") != std::string::npos) timeLeftShown = true;
  EXPECT_TRUE(timeLeftShown);
}

// A controller that falls silent half-way through its memory, and one whose line is cut
// there: the verify fails, says which and after how many lines, and leaves nothing behind:
// no read-back file, no capture part, the port closed.
TEST_F(VerifyWithController, AReadBackBrokenOffHalfWaySaysHowAndKeepsNothing) {
  struct Case {
    const char* name;
    bool cut;  // else silent
    LinkFailureKind kind;
    const char* box;  // the title of the box the user saw about it
  };
  const Case cases[] = {
      {"silent after 2048 lines", false, LinkFailureKind::NoAnswer, "Serial Timeout"},
      {"line cut after about 2048 lines", true, LinkFailureKind::DeviceLost, kSystemErrorTitle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.events.clear();
    ControllerSimulator sim;
    sim.setRecord(record);
    if (!c.cut) sim.options().transferSilentAfter = 2048;
    auto server = std::make_unique<SimulatorServer>(sim);
    auto link = linkTo(*server);
    // The flush, the request, then one acknowledgement per line.
    if (c.cut)
      ui.onProcessEvents = [&] {
        if (server && sim.lines().size() >= 2050) server.reset();
      };
    const std::filesystem::path home = dir / (c.cut ? "home-cut" : "home-silent");
    std::filesystem::create_directories(home);
    const VerifyOutcome out = VerifyAgainstController(record, *link, home, {});
    ui.onProcessEvents = nullptr;
    EXPECT_EQ(out.end, VerifyEnd::Failed);
    EXPECT_EQ(out.problem, "The controller's memory could not be read.");
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->link.kind, c.kind);
    if (c.cut) {
      EXPECT_GT(out.failure->afterLine, 2000);
      EXPECT_LT(out.failure->afterLine, 2100);
      EXPECT_EQ(FailureKindText(*out.failure), "device lost after line " + std::to_string(out.failure->afterLine));
    } else {
      EXPECT_EQ(out.failure->afterLine, 2048);
      EXPECT_EQ(FailureKindText(*out.failure), "no answer after line 2048");
    }
    // Told once, in the box that saw it.
    EXPECT_EQ(out.failure->link.title, c.box);
    int told = 0;
    for (const auto& box : ui.messages()) told += box.title == c.box;
    EXPECT_EQ(told, 1) << c.box;
    EXPECT_TRUE(out.backupPath.empty());
    EXPECT_TRUE(out.comparison.differences.empty());
    for (const auto& e : std::filesystem::directory_iterator(home)) {
      const std::string name = e.path().filename().string();
      EXPECT_NE(name.rfind("Dwnld_", 0), 0u) << name;
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
    EXPECT_FALSE(port.isOpen());
  }
}

// About 48 s for the main memory at 9600 baud.
TEST(Verify, WireTimeOfTheReadBack) {
  Configuration rec;
  FillDefaults(rec);
  const double s = ReadBackWireSeconds(rec, {});
  EXPECT_GT(s, 40);
  EXPECT_LT(s, 60);
  ReadBackChoices rtc;
  rtc.rtc = true;
  rec.HasRTC = true;
  EXPECT_GT(ReadBackWireSeconds(rec, rtc), s);
  EXPECT_EQ(TimeLeftText(42.4), "about 42 s left");
  EXPECT_EQ(TimeLeftText(0.2), "about 1 s left");
  EXPECT_EQ(TimeLeftText(150), "about 3 min left");
}

}  // namespace
}  // namespace korvo
