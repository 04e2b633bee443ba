// The unlock, lock and terminator window's logic, sending to the simulated controller on a
// pseudo-terminal and as recorded tones.
#include "program/unlock_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/wav_recorder.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "support/test_support.h"
#include "program/sim_link_fixture.h"

namespace korvo {
namespace {


// The user types into a New box; with `leave` the focus then leaves it.
struct Typing {
  UnlockCodesForm& form;
  // Forwards the text to the form's edit call for that box and returns what the form returns;
  // UnlockBox::None reaches no form call and yields false.
  bool change(UnlockBox box, const std::string& text) {
    switch (box) {
      case UnlockBox::PortUnlock1: return form.editPortUnlock(1, text);
      case UnlockBox::PortUnlock2: return form.editPortUnlock(2, text);
      case UnlockBox::PortUnlock3: return form.editPortUnlock(3, text);
      case UnlockBox::Lock: return form.editLock(text);
      case UnlockBox::Terminator: return form.editTerminator(text);
      case UnlockBox::None: break;
    }
    return false;
  }
  // Runs the focus-leaving check for that box and returns its verdict; UnlockBox::None has no
  // check and passes with true.
  bool leave(UnlockBox box) {
    switch (box) {
      case UnlockBox::PortUnlock1: return form.checkPortUnlock(1);
      case UnlockBox::PortUnlock2: return form.checkPortUnlock(2);
      case UnlockBox::PortUnlock3: return form.checkPortUnlock(3);
      case UnlockBox::Lock: return form.checkLock();
      case UnlockBox::Terminator: return form.checkTerminator();
      case UnlockBox::None: break;
    }
    return true;
  }
  // The edit's result is dropped on purpose: only the leave check decides, so an invalid entry
  // returns false even though the edit stored it.
  bool enter(UnlockBox box, const std::string& text) {
    change(box, text);
    return leave(box);
  }
};

// Each test starts from the default record saved to codes.dat and loaded into the window. Members
// are built in declaration order after the base's cfg, link and ui, so form can take them; typing
// comes after form because it binds to it.
class UnlockFormTest : public test::SimLinkTest {
 protected:
  void SetUp() override {
    SimLinkTest::SetUp();
    saveRecordAs("codes.dat");
    form.load();
  }

  // Re-reads the DAT file on every call, so it shows what reached the disk rather than what cfg
  // holds in memory.
  std::string fileKey(const std::string& key) {
    return IniDocument::load(cfg.DatFilePath).ReadSetting("Unlock", key);
  }

  UnlockCodesForm form{cfg, link, ui};
  Typing typing{form};
};

// From the defaults, port 2's unlock code in force is "27306", the lock "C" and the terminator
// "D". A saved NewTerminator turns only the terminator box red and becomes the effective
// terminator used for conflict checks.
TEST_F(UnlockFormTest, LoadShowsTheCodesInForceAndThePendingOnes) {
  cfg.NewTerminator = "#";
  form.load();
  EXPECT_EQ(form.view.currentPortUnlock[2], "27306");
  EXPECT_EQ(form.view.currentLock, "C");
  EXPECT_EQ(form.view.currentTerminator, "D");
  EXPECT_EQ(form.view.newTerminatorSet, "#");
  EXPECT_TRUE(form.view.terminatorRed);
  EXPECT_FALSE(form.view.lockRed);
  EXPECT_EQ(form.effectiveTerminator, "#");
  EXPECT_EQ(form.effectiveLock, "C");
  EXPECT_EQ(form.changeMarker, -1);

  // Typing stores the trimmed, upper-cased text; the box is red while it holds a value.
  EXPECT_TRUE(form.editPortUnlock(2, " 12ab "));
  EXPECT_EQ(form.newPortUnlock[2], "12AB");
  EXPECT_EQ(form.changeMarker, 1);
  EXPECT_FALSE(form.editLock("  "));
  EXPECT_EQ(form.changeMarker, 2);
  EXPECT_FALSE(form.editTerminator(""));
  EXPECT_EQ(form.changeMarker, 3);
}

struct InvalidCase {
  UnlockBox box;
  const char* text;
  const char* title;
  const char* message;
};

// The five cases cover an over-long unlock code, a non-DTMF character, an over-long lock, a
// two-character terminator and a character outside the DTMF set.
TEST_F(UnlockFormTest, AnInvalidCodeKeepsTheFocusAndStopsEveryButton) {
  const InvalidCase cases[] = {
      {UnlockBox::PortUnlock2, "123456789", "Unlock Code Port 2", "Unlock invalid.  Must be between 1 and 8 DTMF characters"},
      {UnlockBox::PortUnlock1, "12X", "Unlock Code Port 1", "Unlock invalid.  Must be between 1 and 8 DTMF characters"},
      {UnlockBox::Lock, "12345", "Lock Code", "Lock code invalid.  Must be between 1 and 4 DTMF characters"},
      {UnlockBox::Terminator, "##", "Terminator Code", "Terminator Digit invalid.  Must be a single DTMF character"},
      {UnlockBox::Terminator, "E", "Terminator Code", "Terminator Digit invalid.  Must be a single DTMF character"},
  };
  // The snapshots are compared only after every case has run, so together they show that no case
  // changed the record, the file or the controller.
  const Configuration before = cfg;
  const std::string fileBefore = test::readFile(cfg.DatFilePath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Reloading between cases clears the invalid text left in the previous case's box.
    form.load();
    ui.events.clear();
    const std::string effTerminator = form.effectiveTerminator, effLock = form.effectiveLock;
    // An invalid entry must not move the effective terminator or lock, or later conflict checks
    // would use the rejected value.
    EXPECT_FALSE(typing.enter(c.box, c.text));
    EXPECT_EQ(form.effectiveTerminator, effTerminator);
    EXPECT_EQ(form.effectiveLock, effLock);
    // Save, Send and Record each stop at the offending box and show its message again, so with the
    // leave check there are four boxes in all.
    EXPECT_EQ(form.save(), c.box);
    EXPECT_EQ(form.send(), c.box);
    EXPECT_EQ(form.record(), c.box);
    auto boxes = ui.messages();
    ASSERT_EQ(boxes.size(), 4u);  // the same box each time; no question asked
    for (const auto& b : boxes) {
      EXPECT_EQ(b.title, c.title);
      EXPECT_EQ(b.text, c.message);
      EXPECT_EQ(b.icon, Icon::Exclamation);
      EXPECT_EQ(b.buttons, Buttons::Ok);
    }
    EXPECT_NE(form.changeMarker, -1);
  }
  EXPECT_TRUE(static_cast<const Settings&>(cfg) == static_cast<const Settings&>(before));
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == static_cast<const PendingFlags&>(before));
  EXPECT_EQ(test::readFile(cfg.DatFilePath), fileBefore);
  EXPECT_TRUE(sim.lines().empty());
}

// "12d4" is upper-cased to "12D4" and so contains the terminator "D" in force; Send refuses it and
// stores nothing.
TEST_F(UnlockFormTest, AUnlockCodeHoldingTheTerminatorIsRefusedUnlessTheTerminatorChangesToo) {
  ASSERT_TRUE(typing.enter(UnlockBox::PortUnlock1, "12d4"));
  EXPECT_EQ(form.send(), UnlockBox::PortUnlock1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Unlock Code and Terminator Conflict");
  EXPECT_EQ(ui.messages()[0].text, "Port 1 Unlock Code cannot contain the Terminator Digit'D'");
  EXPECT_EQ(ui.messages()[0].icon, Icon::Exclamation);
  EXPECT_EQ(cfg.NewPortUnlock[1], "");
  EXPECT_FALSE(cfg.PortUnlockPending[1]);

  // With a new terminator that the code does not hold, the same code passes.
  ui.events.clear();
  // With "#" as the new terminator, the conflict check uses it instead of "D". Answering No then
  // stores both codes without sending them.
  ASSERT_TRUE(typing.enter(UnlockBox::Terminator, "#"));
  ui.answers = {Answer::No};
  EXPECT_EQ(form.send(), UnlockBox::None);
  EXPECT_EQ(titles(), (std::vector<std::string>{"UPDATE CONTROLLER", "CONTROLLER NOT UPDATED"}));
  EXPECT_EQ(cfg.NewPortUnlock[1], "12D4");
  EXPECT_EQ(cfg.NewTerminator, "#");
}

TEST_F(UnlockFormTest, ANewTerminatorMustNotOccurInACodeInForce) {
  // The terminator box is typed into and the button pressed without the box's own check
  // having run: the conflict is still seen, in a port's unlock code or in the lock code.
  const struct {
    const char* terminator;
    UnlockBox stop;
    const char* text;
  } cases[] = {
      {"7", UnlockBox::PortUnlock1, "Port 1 Unlock Code cannot contain the Terminator Digit'7'"},
      {"c", UnlockBox::Lock, "Lock Code cannot contain the Terminator Digit"},  // the lock in force is "C"
  };
  ASSERT_EQ(cfg.Lock, "C");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminator);
    form.load();
    ui.events.clear();
    // change without leave: checkTerminator never runs, so only the button's own check can catch
    // the conflict.
    typing.change(UnlockBox::Terminator, c.terminator);
    // Save stops at the box whose code holds the digit, not at the terminator box, and saves no
    // part of the new terminator.
    EXPECT_EQ(form.save(), c.stop);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, c.text);
    EXPECT_EQ(cfg.NewTerminator, "");
    EXPECT_EQ(fileKey("NewTerminator"), "");
  }
}

// Save checks the port codes before the lock, so an earlier valid code is stored before the lock's
// conflict stops the walk.
TEST_F(UnlockFormTest, ALockConflictStopsAfterTheCodesBeforeIt) {
  ASSERT_TRUE(typing.enter(UnlockBox::PortUnlock3, "3333"));
  ASSERT_TRUE(typing.enter(UnlockBox::Lock, "1d"));
  EXPECT_EQ(form.save(), UnlockBox::Lock);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Lock Code and Terminator Conflict");
  EXPECT_EQ(ui.messages()[0].text, "Lock Code cannot contain the Terminator Digit");
  EXPECT_EQ(ui.messages()[0].icon, Icon::Exclamation);
  // Port 3's code passed its checks before the stop and is saved; the lock is not.
  EXPECT_EQ(cfg.NewPortUnlock[3], "3333");
  EXPECT_EQ(fileKey("NewPortUnlock(3)"), "3333");
  EXPECT_EQ(cfg.NewLock, "");
  EXPECT_EQ(fileKey("NewLock"), "");
  // The marker still names the lock box, so the window still counts as edited.
  EXPECT_EQ(form.changeMarker, 2);
}

// Answering No to the send question leaves the typed code stored and pending, but with nothing
// sent.
TEST_F(UnlockFormTest, SendAnsweredNoKeepsTheCodePendingForTheNextCompleteUpload) {
  ASSERT_TRUE(typing.enter(UnlockBox::PortUnlock2, "2468"));
  ui.answers = {Answer::No};
  EXPECT_EQ(form.send(), UnlockBox::None);
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].icon, Icon::Question);
  EXPECT_EQ(boxes[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(boxes[0].defaultButton, Answer::Cancel);
  EXPECT_EQ(boxes[0].text,
            "Are you connected to the controller (serial mode)/ready to transmit updates (DTMF mode) at this time?"
            "\r\n\r\nYES, I am connected/ready to transmit and want to update the controller"
            "\r\nNO, I am not connected/not ready to transmit"
            "\r\nCANCEL, I do not want to update anything at this time"
            "\r\n\r\nDo not answer yes if you are not connected/not ready to transmit or you risk blocking further "
            "updates to the controller");
  EXPECT_EQ(boxes[1].icon, Icon::Information);
  EXPECT_EQ(boxes[1].text, "The controller was NOT updated");
  EXPECT_EQ(cfg.NewPortUnlock[2], "2468");
  EXPECT_TRUE(cfg.PortUnlockPending[2]);
  // Only the boxes the user filled are marked pending.
  EXPECT_FALSE(cfg.PortUnlockPending[1]);  // an empty box sends nothing
  EXPECT_EQ(cfg.CurrentPortUnlock[2], "27306");
  EXPECT_TRUE(sim.lines().empty());
  // Still edited: the window does not close.
  EXPECT_EQ(form.changeMarker, 1);
  EXPECT_FALSE(form.close());

  // The selective update never sends codes; the complete upload does, and records it.
  Uploader up(cfg, link, ui);
  // A selective update leaves the code pending; only the complete upload below sends it.
  ASSERT_TRUE(up.SelectiveUpdate());
  EXPECT_TRUE(sim.lines().empty());
  EXPECT_TRUE(cfg.PortUnlockPending[2]);
  ui.answers = {Answer::Yes};
  ASSERT_TRUE(up.CompleteUpload(true, false));
  auto lines = sim.lines();
  // The command is the port digit, "*9000", then the new code.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2*90002468"), lines.end());
  EXPECT_EQ(cfg.CurrentPortUnlock[2], "2468");
  EXPECT_EQ(cfg.NewPortUnlock[2], "");
  EXPECT_FALSE(cfg.PortUnlockPending[2]);
  EXPECT_EQ(fileKey("CurrentPortUnlock(2)"), "2468");
}

// Every code changed; the controller refuses the command at `refused` (-1: none).
TEST_F(UnlockFormTest, SerialSendRecordsExactlyTheCodesTheControllerTook) {
  // line is what the simulator should receive; awaited is the text the link's error message quotes
  // for that command.
  struct Code {
    UnlockBox box;
    const char* text;
    const char* line;
    const char* awaited;
  };
  const Code codes[] = {
      {UnlockBox::PortUnlock1, "1111", "1*90001111", "1*90001111"},
      {UnlockBox::PortUnlock2, "2222", "2*90002222", "2*90002222"},
      {UnlockBox::PortUnlock3, "3333", "3*90003333", "3*90003333"},
      {UnlockBox::Lock, "44", "1*901044", "1*901044"},
      {UnlockBox::Terminator, "#", "1*9020#", "*9020#"},  // named without its port digit
  };
  // Six runs: none refused, then each of the five commands refused in turn.
  for (int refused = -1; refused < 5; ++refused) {
    SCOPED_TRACE(refused);
    // A fresh record, file, simulator and window for each case.
    cfg = Configuration{};
    FillDefaults(cfg);
    cfg.DatFilePath = (dir / "codes.dat").string();
    ASSERT_TRUE(FileWrite(cfg, ui));
    ControllerSimulator fresh;
    SimulatorServer freshServer(fresh);
    // The fixture's port callback reads device on each open, so pointing it at the fresh server
    // routes this run's traffic to that simulator.
    device = freshServer.devicePath();
    // nackAfter tells the simulator which command index to refuse; -1 lets every command through.
    fresh.options().nackAfter = refused;
    form.load();
    ui.events.clear();
    for (const auto& c : codes) ASSERT_TRUE(typing.enter(c.box, c.text));
    ui.answers = {Answer::Yes};
    EXPECT_EQ(form.send(), UnlockBox::None);

    // Everything up to the refused command goes out; nothing after it.
    const size_t accepted = refused < 0 ? 5 : static_cast<size_t>(refused);
    const size_t sent = refused < 0 ? 5 : accepted + 1;
    std::vector<std::string> expectedLines;
    for (size_t k = 0; k < sent; ++k) expectedLines.push_back(codes[k].line);
    EXPECT_EQ(fresh.lines(), expectedLines);

    for (int p = 1; p <= 3; ++p) {
      const bool took = static_cast<size_t>(p - 1) < accepted;
      // Each port's new code is its own digit four times, such as "2222"; the default code in
      // force is the port digit followed by "7306".
      const std::string fresh3 = std::string(4, static_cast<char>('0' + p));
      EXPECT_EQ(cfg.CurrentPortUnlock[p], took ? fresh3 : std::to_string(p) + "7306") << p;
      EXPECT_EQ(cfg.NewPortUnlock[p], took ? "" : fresh3) << p;
      EXPECT_EQ(cfg.PortUnlockPending[p], !took) << p;
      EXPECT_EQ(fileKey("CurrentPortUnlock(" + std::to_string(p) + ")"), cfg.CurrentPortUnlock[p]);
      EXPECT_EQ(fileKey("NewPortUnlock(" + std::to_string(p) + ")"), "");  // Send stores nothing pending
      // The window shows the record again: a code still pending is back in its box.
      EXPECT_EQ(form.view.newPortUnlockSet[p], cfg.NewPortUnlock[p]);
    }
    // The lock is the fourth command, so it is taken only when more than three commands were
    // accepted (no refusal, or refused = 4); the terminator needs all five.
    EXPECT_EQ(cfg.Lock, accepted > 3 ? "44" : "C");
    EXPECT_EQ(cfg.LockPending, accepted <= 3);
    EXPECT_EQ(cfg.Terminator, accepted > 4 ? "#" : "D");
    EXPECT_EQ(cfg.TerminatorPending, accepted <= 4);
    EXPECT_EQ(fileKey("Lock"), cfg.Lock);
    EXPECT_EQ(fileKey("Terminator"), cfg.Terminator);

    // With no refusal the simulator's own record must also show the new codes; otherwise the
    // second message is the communications error that quotes the refused command.
    if (refused < 0) {
      EXPECT_EQ(titles(), std::vector<std::string>{"UPDATE CONTROLLER"});
      Configuration got = fresh.record();
      EXPECT_EQ(got.CurrentPortUnlock[3], "3333");
      EXPECT_EQ(got.Lock, "44");
      EXPECT_EQ(got.Terminator, "#");
    } else {
      auto boxes = ui.messages();
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1].title, "Quell Communications Error");
      EXPECT_NE(boxes[1].text.find(std::string("The command string send was: \r\n") + codes[refused].awaited + "\r\n"),
                std::string::npos);
    }
    // Even after a refusal the port is closed, the link's error flag is cleared and the window is
    // no longer counted as edited.
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(link.commandError());
    EXPECT_EQ(form.changeMarker, -1);
  }
}

TEST_F(UnlockFormTest, APortThatDoesNotOpenChangesNothing) {
  // No device exists at this path, so the port fails to open after the user answers Yes.
  device = (dir / "no-such-tty").string();
  ASSERT_TRUE(typing.enter(UnlockBox::PortUnlock2, "2222"));
  ui.answers = {Answer::Yes};
  form.send();
  // The code stays stored and pending, the code in force is untouched in memory and in the file,
  // and the next upload can still send it.
  EXPECT_EQ(titles(), (std::vector<std::string>{"UPDATE CONTROLLER", "Serial Port Error"}));
  EXPECT_EQ(cfg.CurrentPortUnlock[2], "27306");
  EXPECT_EQ(cfg.NewPortUnlock[2], "2222");
  EXPECT_TRUE(cfg.PortUnlockPending[2]);
  EXPECT_EQ(fileKey("CurrentPortUnlock(2)"), "27306");
}

// Save writes the new code to the record and the file but does not mark it pending, and it clears
// the change marker so the window may close.
TEST_F(UnlockFormTest, SaveStoresPendingCodesAndKeepsAnEarlierOneWhenTheBoxIsCleared) {
  cfg.Saved = false;  // other edits not yet saved: Save here does not count as saving them
  ASSERT_TRUE(typing.enter(UnlockBox::PortUnlock1, "4567"));
  EXPECT_EQ(form.save(), UnlockBox::None);
  EXPECT_EQ(cfg.NewPortUnlock[1], "4567");
  EXPECT_FALSE(cfg.PortUnlockPending[1]);
  EXPECT_EQ(fileKey("NewPortUnlock(1)"), "4567");
  EXPECT_EQ(fileKey("CurrentPortUnlock(1)"), "17306");
  EXPECT_EQ(form.view.newPortUnlockSet[1], "4567");
  EXPECT_TRUE(form.view.portUnlockRed[1]);
  EXPECT_EQ(form.changeMarker, -1);
  EXPECT_TRUE(form.close());

  // An emptied box does not erase a code saved earlier: Save keeps "4567" and shows it again in
  // the box.
  EXPECT_FALSE(form.editPortUnlock(1, ""));
  ASSERT_TRUE(form.checkPortUnlock(1));
  EXPECT_EQ(form.save(), UnlockBox::None);
  EXPECT_EQ(cfg.NewPortUnlock[1], "4567");
  EXPECT_EQ(fileKey("NewPortUnlock(1)"), "4567");
  EXPECT_EQ(form.view.newPortUnlockSet[1], "4567");
  EXPECT_FALSE(cfg.Saved);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(sim.lines().empty());
}

// Record takes the typed codes as already in force on the controller: nothing is sent and no
// terminator conflict is checked, and a saved NewLock is cleared.
TEST_F(UnlockFormTest, RecordTakesCodesMadeElsewhereWithoutSendingOrConflictCheck) {
  ASSERT_TRUE(typing.enter(UnlockBox::PortUnlock3, "3d3"));  // holds the terminator: not checked
  ASSERT_TRUE(typing.enter(UnlockBox::Lock, "9"));
  cfg.NewLock = "5";  // an earlier saved lock is superseded
  EXPECT_EQ(form.record(), UnlockBox::None);
  EXPECT_EQ(cfg.CurrentPortUnlock[3], "3D3");
  EXPECT_EQ(cfg.Lock, "9");
  EXPECT_EQ(cfg.NewLock, "");
  EXPECT_EQ(cfg.Terminator, "D");
  EXPECT_EQ(fileKey("CurrentPortUnlock(3)"), "3D3");
  EXPECT_EQ(fileKey("Lock"), "9");
  EXPECT_EQ(form.view.currentLock, "9");
  EXPECT_EQ(form.view.newLockSet, "");
  EXPECT_EQ(form.changeMarker, -1);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(sim.lines().empty());
}

// A code saved earlier does not count as an unapplied change; only an edit made since the last
// load, save, send, record or cancel does.
TEST_F(UnlockFormTest, CloseNeedsTheChangesSentSavedRecordedOrCancelled) {
  cfg.NewTerminator = "#";  // saved earlier
  form.load();
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(ui.messages().empty());

  typing.change(UnlockBox::Terminator, "*");
  EXPECT_FALSE(form.close());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Unapplied Changes");
  EXPECT_EQ(ui.messages()[0].text, "You have unapplied changes\r\n\r\nEither apply them or cancel them");
  EXPECT_EQ(ui.messages()[0].icon, Icon::Exclamation);

  ui.events.clear();
  ui.answers = {Answer::No};
  // Cancel answered No keeps the edit and the marker; answered Yes, it reloads the window from the
  // record.
  form.cancel();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "CANCEL UPDATE");
  EXPECT_EQ(ui.messages()[0].icon, Icon::Question);
  EXPECT_EQ(ui.messages()[0].buttons, Buttons::YesNo);
  EXPECT_EQ(ui.messages()[0].text,
            "This will cancel all changes that have not yet been sent to the controller\r\n\r\n"
            "YES to proceed, NO to continue editing the data");
  EXPECT_EQ(form.newTerminator, "*");
  EXPECT_EQ(form.changeMarker, 3);

  ui.answers = {Answer::Yes};
  form.cancel();
  // The code saved earlier comes back into its box.
  EXPECT_EQ(form.newTerminator, "#");
  EXPECT_EQ(form.view.newTerminatorSet, "#");
  EXPECT_EQ(form.changeMarker, -1);
  EXPECT_TRUE(form.close());
}

// typed lists the entries made, in order; digits is the exact DTMF string expected from the
// recording.
struct DtmfCase {
  const char* name;
  std::vector<std::pair<UnlockBox, std::string>> typed;
  std::string digits;
};

// Port 0 sends by tones into the WAV recorder, so each case checks the digit sequence rather than
// serial lines.
TEST(UnlockCodesDtmf, CodeChangesPlayUnderTheOldCodesAndLockWithTheNewOnes) {
  const DtmfCase cases[] = {
      // The new terminator, then the old one ends the command; the lock sequence still
      // ends with the old terminator; the closing lock sequence with the new one.
      {"terminator", {{UnlockBox::Terminator, "#"}}, "17306D" "*9020#D" "CD" "C#"},
      // Port 2 under its old code, then the lock under port 1; the lock played right
      // after the lock change is still the old one.
      {"port 2 and lock",
       {{UnlockBox::PortUnlock2, "2*#9"}, {UnlockBox::Lock, "5"}},
       "27306D" "*90002*#9D" "CD" "17306D" "*90105D" "CD" "5D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ScriptedUi ui;
    VirtualClock clock;
    PosixSerialPort port;
    WavRecorder recorder(dir / "codes.wav");
    Configuration cfg;
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    cfg.DatFilePath = (dir / "codes.dat").string();
    ASSERT_TRUE(FileWrite(cfg, ui));
    ControllerLink link(ui, clock, port, recorder, cfg);
    link.setComPort(0);
    link.setDTMFDelay(40);
    link.setTxTemp(200);
    link.setKeyingEnabled(false);
    UnlockCodesForm form(cfg, link, ui);
    Typing typing{form};
    form.load();
    for (const auto& [box, text] : c.typed) ASSERT_TRUE(typing.enter(box, text));
    ui.answers = {Answer::Yes};
    EXPECT_EQ(form.send(), UnlockBox::None);
    // The digits are checked twice: as recorded by the recorder, and decoded back from the WAV
    // file, so they reached the audio itself.
    EXPECT_EQ(test::playedDigits(recorder), c.digits);
    EXPECT_EQ(test::decodeDtmf(recorder.file()), c.digits);
    EXPECT_EQ(ui.messages().size(), 1u);  // the question only
    // After a complete send by tones, nothing typed is left pending.
    EXPECT_FALSE(cfg.PortUnlockPending[2] || cfg.LockPending || cfg.TerminatorPending);
    auto doc = IniDocument::load(cfg.DatFilePath);
    for (const auto& [box, text] : c.typed) {
      if (box == UnlockBox::Terminator) {
        EXPECT_EQ(cfg.Terminator, text);
        EXPECT_EQ(doc.ReadSetting("Unlock", "Terminator"), text);
      } else if (box == UnlockBox::Lock) {
        EXPECT_EQ(cfg.Lock, text);
        EXPECT_EQ(doc.ReadSetting("Unlock", "Lock"), text);
      } else {
        // Port 2 is the only port either case types into.
        EXPECT_EQ(cfg.CurrentPortUnlock[2], text);
        EXPECT_EQ(doc.ReadSetting("Unlock", "CurrentPortUnlock(2)"), text);
      }
    }
  }
}

}  // namespace
}  // namespace korvo
