// Setting the controller's clock: against the simulated controller on a pseudo-terminal and
// as recorded tones.
#include "program/clock_setting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/wav_recorder.h"
#include "sim/simulator.h"
#include "support/test_support.h"
#include "program/sim_link_fixture.h"

namespace korvo {
namespace {


// The local time put on the virtual clock here; the date and time lines sent are built from its
// fields.
constexpr LocalDateTime kWhen{2026, 3, 7, 21, 4, 9};

// The simulator fixture with its virtual clock set to kWhen once the base setup has run.
class SimClockTest : public test::SimLinkTest {
 protected:
  void SetUp() override {
    SimLinkTest::SetUp();
    clock.local = kWhen;
  }
};

TEST_F(SimClockTest, SetClockSendsDateThenTimeAndSaysDone) {
  const Configuration before = cfg;
  EXPECT_TRUE(SetClock(link));
  // Date line first, then time line: after 1*510 the date has 1 and then month, day and two-digit
  // year, the time has 0 and then hours, minutes and seconds.
  EXPECT_EQ(sim.lines(), (std::vector<std::string>{"1*5101030726", "1*5100210409"}));
  // The simulator keeps the six date digits followed by the six time digits.
  EXPECT_EQ(sim.clockSetting(), "030726210409");
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Done");
  EXPECT_EQ(boxes[0].text, "Clock and Calendar have been successfully set");
  EXPECT_EQ(boxes[0].buttons, Buttons::Ok);
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(link.commandError() || link.portOpenFailed());
  // The record is not touched.
  EXPECT_TRUE(static_cast<const Settings&>(cfg) == static_cast<const Settings&>(before));
}

TEST_F(SimClockTest, AFailedCommandIsNeverFollowedByDone) {
  struct Case {
    const char* name;
    // How many lines the simulator answers before it refuses or falls silent; in each case the
    // other field is -1.
    long nackAfter, silentAfter;
    std::vector<std::string> lines;
    const char* reason;
    const char* told;  // what was set and what was not
  };
  constexpr const char* kNothingSet = "The Clock and Calendar were NOT set";
  const Case cases[] = {
      {"date refused", 0, -1, {"1*5101030726"}, kNackReason, kNothingSet},
      {"time refused", 1, -1, {"1*5101030726", "1*5100210409"}, kNackReason,
       "The Calendar (date) was set, but the Clock (time) was NOT set"},
      {"date unanswered", -1, 0, {"1*5101030726"}, kNoAnswerReason, kNothingSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh simulator and server for each case, so its line list starts empty, with the link's
    // device pointed at the new server.
    ControllerSimulator fresh;
    fresh.options().nackAfter = c.nackAfter;
    fresh.options().silentAfter = c.silentAfter;
    SimulatorServer freshServer(fresh);
    device = freshServer.devicePath();
    // Cleared so that titles() and messages() see only this case's boxes.
    ui.events.clear();
    // A silent peer: let nine virtual seconds pass at once instead of waiting for it.
    link.setPollWaitMs(c.silentAfter >= 0 ? 0 : 10);
    EXPECT_FALSE(SetClock(link));
    // The unanswered line may still be on its way to the far end.
    for (int k = 0; k < 200 && fresh.lines().size() < c.lines.size(); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fresh.lines(), c.lines);
    // One communications error box, then the Set Clock box that says what was done.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Quell Communications Error", "Set Clock"}));
    auto boxes = ui.messages();
    ASSERT_EQ(boxes.size(), 2u);
    // rfind at position 0 checks that the error text starts with the reason.
    EXPECT_EQ(boxes[0].text.rfind(c.reason, 0), 0u);
    // A refused time still leaves the date set, so that case names both; the other two name
    // neither.
    EXPECT_EQ(boxes[1].text, c.told);
    EXPECT_EQ(boxes[1].icon, Icon::Exclamation);
    EXPECT_FALSE(port.isOpen());
    // SetClock clears the link's error flags before it returns, whatever went wrong.
    EXPECT_FALSE(link.commandError() || link.portOpenFailed());
  }
}

TEST_F(SimClockTest, APortThatDoesNotOpenShowsOnlyItsOwnMessage) {
  // A device path that does not exist, so opening the port fails before any line is sent.
  device = (dir / "no-such-tty").string();
  EXPECT_FALSE(SetClock(link));
  // Only the port's own box is shown: no communications error and no Set Clock box.
  EXPECT_EQ(titles(), std::vector<std::string>{"Serial Port Error"});
  EXPECT_FALSE(link.portOpenFailed());  // cleared at the end
  EXPECT_TRUE(sim.lines().empty());
}

TEST_F(SimClockTest, SendClockSettingAfterAFailureSendsNothing) {
  sim.options().nackAfter = 0;
  // The session is opened by hand and its first line is refused, since nackAfter is 0.
  LinkSession session(link);
  ASSERT_TRUE(session.open());
  EXPECT_FALSE(session.send("1*2000", {}));
  ASSERT_EQ(sim.lines().size(), 1u);
  ui.events.clear();
  // After a failed line on the session, SendClockSetting sends nothing and shows no box.
  EXPECT_FALSE(SendClockSetting(session));
  EXPECT_EQ(sim.lines().size(), 1u);
  EXPECT_TRUE(ui.messages().empty());
  session.close();
  EXPECT_FALSE(port.isOpen());
}

TEST(SetClockDtmf, PlaysDateAndTimeUnderPortOnesUnlockAndLocks) {
  test::TempDir dir;
  ScriptedUi ui;
  VirtualClock clock;
  clock.local = kWhen;
  PosixSerialPort port;
  WavRecorder recorder(dir / "clock.wav");
  Configuration cfg;
  FillDefaults(cfg);
  // Port 1's unlock code, which is the first thing heard in the tones.
  cfg.CurrentPortUnlock[1] = "1*#";
  ControllerLink link(ui, clock, port, recorder, cfg);
  link.setComPort(0);
  link.setDTMFDelay(40);
  link.setTxTemp(200);
  link.setKeyingEnabled(false);
  EXPECT_TRUE(SetClock(link));
  // Expected tones: the unlock code, each clock command without its leading port digit, then the
  // lock code C, each line ended by D.
  const std::string digits = "1*#D" "*5101030726D" "*5100210409D" "CD";
  EXPECT_EQ(test::playedDigits(recorder), digits);
  // Decoding the recorded file yields the same digits as the recorder's own list.
  EXPECT_EQ(test::decodeDtmf(recorder.file()), digits);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Done");
}

TEST(SetClockDtmf, ATransmitterThatCannotBeKeyedPlaysNothing) {
  test::TempDir dir;
  ScriptedUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  WavRecorder recorder(dir / "clock.wav");
  Configuration cfg;
  FillDefaults(cfg);
  ControllerLink link(ui, clock, port, recorder, cfg);
  link.setComPort(0);
  // Keying goes through port 5, whose device does not exist, so SetClock stops at the PTT port
  // error and no tone is recorded.
  link.setDTMFComPort(5);
  const std::string missing = (dir / "no-such-tty").string();
  link.setPortDevice([&](int) { return missing; });
  EXPECT_FALSE(SetClock(link));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Com Port for PTT Port Error");
  EXPECT_TRUE(recorder.segments.empty());
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace korvo
