// The windows that talk to the controller (upload, manual send, DTMF dialer), with the
// simulated controller on a pseudo-terminal at the far end of the serial line.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <QTreeWidget>

#include <sstream>

#include "app/upload_preview_window.h"
#include "datfile/dat_load.h"
#include "datfile/ini_file.h"
#include "gui/gui_support.h"
#include "model/version.h"
#include "support/scripted_ui.h"
#include "sim/simulator.h"

namespace korvo::test {
namespace {

// Fixture for the windows that talk to the controller. SetUp loads the default file into a
// Configuration, gives the simulator that same record, starts the simulator server and the main
// window, opens the file and points the link's port at the server's device. Each test then starts
// with a loaded configuration that the controller already holds, and with empty box and
// dialog-title lists.
class ControllerWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("controller.dat");
    // The controller starts out holding what the file holds.
    Configuration start;
    start.DatFilePath = dat.string();
    ScriptedUi quiet;
    // The load goes through its own ScriptedUi, so any prompt it raises is kept out of the test's
    // script; the test stops here if the file does not load.
    ASSERT_EQ(FileLoad(start, quiet, clock, dir.path() / "sim-error.log"), LoadResult::Loaded);
    // The simulator's record starts equal to the file, so any line a test sends changes only what
    // that test touched.
    sim.setRecord(start);
    server = std::make_unique<SimulatorServer>(sim);
    device = server->devicePath();
    // The main window starts only after the server exists, so the device path is known before any
    // port is chosen.
    MainWindowTest::start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded);
    // Tests that want the DTMF/radio path set the port back to 0 (see the radio-refusal and dialer
    // tests); 1 keeps the serial path.
    window->link().setComPort(1);
    // The lambda reads the member `device` on each call rather than copying it now, so a test that
    // changes `device` later, as the failed-download test does, sends the next open to the new
    // path.
    window->link().setPortDevice([this](int) { return device; });
    // Boxes and dialog titles raised during setup are dropped, so each test counts only its own.
    script->boxes.clear();
    script->dialogTitles.clear();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // The server is destroyed only after the base teardown has run, so its device is still there
    // for anything that teardown closes.
    server.reset();
  }

  // Returns the lines the simulator received from index `from` on; `from` is clamped to the count,
  // so an index past the end gives an empty list instead of running off the vector.
  std::vector<std::string> linesSince(size_t from) const {
    auto all = sim.lines();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  // Ports are numbered from 1 and the tabs from 0, so port 2 selects tab 1; Apply stores the typed
  // value and marks that port's hang time pending.
  void setHangTime(int port, const char* value) {
    auto* timers = window->page(0);
    auto* tabs = timers->findChild<QTabWidget*>("SSTab1");
    tabs->setCurrentIndex(port - 1);
    typeInto(timers->findChild<QLineEdit*>(QStringLiteral("HangTimer_%1").arg(port)), value);
    QTest::mouseClick(timers->findChild<QPushButton*>("Apply"), Qt::LeftButton);
  }
  // Opens the upload window from the menu and presses one of its buttons.
  void uploadWith(const char* button) {
    // The handler is queued before the menu is triggered and runs when the modal dialog appears;
    // an ASSERT inside the lambda ends only the lambda, not the test.
    script->windows.push_back([button](QDialog* d) {
      auto* b = d->findChild<QPushButton*>(button);
      ASSERT_NE(b, nullptr);
      b->click();
    });
    trigger("mnuQuellUpload");
  }

  std::filesystem::path dat;
  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  std::string device;
};

TEST_F(ControllerWindowTest, SelectiveUpdateSendsExactlyTheOneChangedLine) {
  // Port 2 is now the only pending change, so a selective update has exactly one line to send.
  setHangTime(2, "75");
  ASSERT_TRUE(window->cfg().HangTimePending[2]);
  // Lines are counted from here so that traffic from setup is not compared.
  const size_t before = sim.lines().size();
  uploadWith("Update");
  EXPECT_EQ(linesSince(before), std::vector<std::string>{"2*100075"});
  EXPECT_FALSE(window->cfg().HangTimePending[2]);
  EXPECT_EQ(sim.record().HangTime[2], "75");
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Selective Update");
  EXPECT_EQ(script->boxes[0].text, "Update Complete");
  EXPECT_EQ(script->boxes[0].icon, Icon::Information);
  EXPECT_FALSE(window->link().port().isOpen()) << "the port is closed after the update";
  EXPECT_TRUE(window->isEnabled());
}

// The preview lists what the update then sends, touches no flag and sends nothing itself.
TEST_F(ControllerWindowTest, PreviewListsExactlyTheLineTheUpdateThenSends) {
  setHangTime(2, "75");
  // Only the PendingFlags part of the configuration is copied, and later compared, because those
  // flags are what an update would clear.
  const PendingFlags flagsBefore = window->cfg();
  const size_t before = sim.lines().size();
  std::vector<std::string> selective, complete;
  std::string selectiveSummary, completeSummary;
  bool flagsKept = false, nothingSent = false;
  // The two handlers run in queue order: the first for the upload window, the second for the
  // preview, which opens modally inside the Preview click, so Close is pressed only after the
  // preview has been read and rejected.
  script->windows.push_back([](QDialog* d) {
    d->findChild<QPushButton*>("Preview")->click();  // the preview runs modally within
    d->findChild<QPushButton*>("Close")->click();
  });
  script->windows.push_back([&](QDialog* d) {
    auto* preview = qobject_cast<UploadPreviewWindow*>(d);
    ASSERT_NE(preview, nullptr);
    // Flattens one tab's tree into a list, with each group written as its bracketed title followed
    // by the texts of its child lines.
    auto read = [&](int tab) {
      std::vector<std::string> out;
      QTreeWidget* tree = preview->lines(tab);
      for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        out.push_back("[" + group->text(0).toStdString() + "]");
        for (int j = 0; j < group->childCount(); ++j) out.push_back(group->child(j)->text(0).toStdString());
      }
      return out;
    };
    selective = read(0);
    selectiveSummary = preview->summary(0)->text().toStdString();
    preview->tabs()->setCurrentIndex(1);
    complete = read(1);
    completeSummary = preview->summary(1)->text().toStdString();
    // The flags and the port are checked while the preview is still open, before anything else
    // could change them.
    flagsKept = static_cast<const PendingFlags&>(window->cfg()) == flagsBefore;
    nothingSent = sim.lines().size() == before && !window->link().port().isOpen();
    preview->reject();
  });
  trigger("mnuQuellUpload");
  EXPECT_EQ(selective, (std::vector<std::string>{"[Port timers, port 2  (1)]", "2*100075"}));
  EXPECT_EQ(selectiveSummary, "1 command, about 11 ms on the wire (9600 baud and the prescribed pauses)");
  // The complete tab lists the whole walk, so only its size, its first group and its last line are
  // pinned.
  ASSERT_GT(complete.size(), 1000u);
  EXPECT_EQ(complete.front(), "[Terminator  (1)]");
  EXPECT_EQ(complete.back(), "1*21999");
  EXPECT_NE(completeSummary.find(" on the wire (9600 baud"), std::string::npos) << completeSummary;
  EXPECT_TRUE(flagsKept) << "every pending flag as it was";
  EXPECT_TRUE(nothingSent);
  EXPECT_TRUE(window->cfg().HangTimePending[2]);

  uploadWith("Update");
  // selective[1] is the one command under the group header; the update sends that same text and
  // nothing more.
  EXPECT_EQ(linesSince(before), std::vector<std::string>{selective[1]});
}

TEST_F(ControllerWindowTest, CompleteUploadShowsProgressAndResetsTheController) {
  setHangTime(1, "61");
  int highest = -1, maximum = -1;
  QString percent;
  // Follow the window's bar through its own signal, so every step is seen however busy
  // the machine is (the window empties the bar again when the walk is done).
  script->windows.push_back([&](QDialog* d) {
    auto* bar = d->findChild<QProgressBar*>("ProgressBar1");
    auto* label = d->findChild<QLabel*>("PercentProgress");
    // The lambda captures by reference and is tied to the dialog as context, so it stops when the
    // dialog goes away.
    if (bar && label)
      QObject::connect(bar, &QProgressBar::valueChanged, d, [&, bar, label](int value) {
        // Later, smaller values are ignored, among them the window emptying the bar at the end, so
        // `highest` keeps the peak and `maximum` and `percent` are taken at it.
        if (value <= highest) return;
        highest = value;
        maximum = bar->maximum();
        percent = label->text();
      });
    d->findChild<QPushButton*>("Complete")->click();
  });
  // Answers are used in the order the boxes appear; this Yes goes to the first box.
  script->answers = {Answer::Yes};  // "Send Complete Configuration"
  trigger("mnuQuellUpload");
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Send Complete Configuration");
  EXPECT_EQ(script->boxes[1].title, "Complete Upload");
  EXPECT_EQ(script->boxes[1].text, "Complete Upload Is Done. The Quell will now reset.\n\nPLEASE WAIT UNTIL THE RESET IS COMPLETE");
  EXPECT_EQ(maximum, 990) << "one step per item of the walk without the clock option";
  EXPECT_EQ(highest, 990) << "the bar ends full, at the last item";
  EXPECT_TRUE(percent.endsWith("% Complete")) << percent.toStdString();
  // The reset is written without waiting for an answer: give the controller time to read it.
  for (int i = 0; i < 500 && sim.lines().back() != "1*21999"; ++i) QTest::qWait(10);
  EXPECT_EQ(sim.lines().back(), "1*21999") << "the reset ends it";
  EXPECT_EQ(sim.record().HangTime[1], "61");
  EXPECT_FALSE(window->cfg().HangTimePending[1]);
}

TEST_F(ControllerWindowTest, InterruptAsksAndThenWaits) {
  // Yes confirms the interrupt, and Ok closes the Wait box that follows.
  script->answers = {Answer::Yes, Answer::Ok};
  uploadWith("Interrupt");
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Interrupt Update");
  EXPECT_EQ(script->boxes[0].text, "Are you sure you want to interrupt the update?");
  EXPECT_EQ(script->boxes[0].icon, Icon::None);
  EXPECT_EQ(script->boxes[0].buttons, (std::vector<Answer>{Answer::Yes, Answer::No}));
  EXPECT_EQ(script->boxes[1].title, "Wait");
  EXPECT_EQ(script->boxes[1].text, "Please wait while I finish the current operation");
}

TEST_F(ControllerWindowTest, UploadRefusedForAnotherFirmwareUnlessConfirmed) {
  // The file's firmware version is changed so it differs from what the upload expects, which makes
  // the upload ask first.
  window->cfg().FirmwareVersion = "541";
  // Answering No declines the upload, so only the version box appears and the dialog-title count
  // stays at one.
  script->answers = {Answer::No};
  trigger("mnuQuellUpload");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "VERSION DIFFERENCE");
  EXPECT_EQ(script->boxes[0].icon, Icon::Critical);
  EXPECT_EQ(script->boxes[0].defaultButton, Answer::No);
  EXPECT_EQ(script->dialogTitles.size(), 1u) << "no upload window: " << script->titles();
}

TEST_F(ControllerWindowTest, UploadWindowKeepsItsPlaceInKorvoIni) {
  script->windows.push_back([](QDialog* d) {
    // The size is changed before Close so that closing writes it to korvo.ini, and the second
    // opening reads it back.
    d->resize(500, 300);
    d->findChild<QPushButton*>("Close")->click();
  });
  trigger("mnuQuellUpload");
  const auto ini = IniDocument::load(home / "korvo.ini");
  EXPECT_EQ(ini.ReadSetting("Update", "Window Width"), "500");
  EXPECT_EQ(ini.ReadSetting("Update", "Window Height"), "300");
  QSize restored;
  script->windows.push_back([&](QDialog* d) {
    restored = d->size();
    d->findChild<QPushButton*>("Close")->click();
  });
  trigger("mnuQuellUpload");
  EXPECT_EQ(restored, QSize(500, 300));
}

TEST_F(ControllerWindowTest, ManualSendTypesOnlyDtmfCharactersAndSendsTheLine) {
  const size_t before = sim.lines().size();
  std::string typedShown;
  script->windows.push_back([&](QDialog* d) {
    auto* box = d->findChild<QLineEdit*>("ManualSendData");
    // The x is refused with a beep and the lower-case a is shown in upper case, which gives "1*A".
    QTest::keyClicks(box, "1x*a");
    typedShown = box->text().toStdString();
    box->clear();
    QTest::keyClicks(box, "2*100033");
    // Return sends the line and empties the box, as the check below requires.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->text().isEmpty());
    d->findChild<QPushButton*>("Close")->click();
  });
  trigger("MnuManualData");
  EXPECT_EQ(typedShown, "1*A");
  EXPECT_EQ(ui.beeps, 2) << "one for the x, one after Enter";
  EXPECT_EQ(linesSince(before), std::vector<std::string>{"2*100033"});
  EXPECT_EQ(sim.record().HangTime[2], "33");
  EXPECT_FALSE(window->link().port().isOpen());
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  // Closing the window stored its width in korvo.ini under Manualsend.
  EXPECT_NE(IniDocument::load(home / "korvo.ini").find("Manualsend", "Window Width"), std::nullopt);
}

// A paste is taken whole under the typing rule or refused whole with the reason; every
// line sent says what became of it, the controller's "+" above all.
TEST_F(ControllerWindowTest, ManualSendTakesPastesAndSaysWhatBecameOfEachLine) {
  const size_t before = sim.lines().size();
  std::vector<std::string> statuses, shownAfterPaste;
  // Each paste goes through the clipboard and Ctrl+V, and the box text is recorded after every
  // paste, so a refused paste shows up as an empty entry.
  auto pasteInto = [&](QLineEdit* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    shownAfterPaste.push_back(box->text().toStdString());
  };
  script->windows.push_back([&](QDialog* d) {
    auto* box = d->findChild<QLineEdit*>("ManualSendData");
    auto* status = d->findChild<QLabel*>("SendStatus");
    // A paste of two lines is refused whole, even though each line is valid on its own.
    pasteInto(box, QStringLiteral("1*21999\n2*100033\n"));
    pasteInto(box, QStringLiteral("2*1000 33 x"));
    // The refusal shows the character that cannot be sent as "?".
    pasteInto(box, QStringLiteral("2*1000\u20AC"));
    // A single line with a trailing newline is taken and shown without the newline.
    pasteInto(box, QStringLiteral("2*100033\n"));
    QTest::keyClick(box, Qt::Key_Return);
    statuses.push_back(status->text().toStdString());
    // From here the simulator answers "-", so the next line is sent but refused, and the record
    // keeps 33.
    sim.options().nackAfter = 0;
    QTest::keyClicks(box, "2*100044");
    QTest::mouseClick(d->findChild<QPushButton*>("cmdSend"), Qt::LeftButton);
    statuses.push_back(status->text().toStdString());
    // The refused send also emptied the box, so this click finds nothing to send and reports it
    // without writing to the port.
    QTest::mouseClick(d->findChild<QPushButton*>("cmdSend"), Qt::LeftButton);
    statuses.push_back(status->text().toStdString());
    d->findChild<QPushButton*>("Close")->click();
  });
  script->answers = {Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok};
  trigger("MnuManualData");
  EXPECT_EQ(shownAfterPaste, (std::vector<std::string>{"", "", "", "2*100033"}));
  const auto refusals = script->withTitle("Manual Send Data");
  ASSERT_EQ(refusals.size(), 3u) << script->titles();
  EXPECT_EQ(refusals[0].text,
            "The pasted text holds 2 lines: the box takes one command line, sent on its own.  Nothing was pasted.");
  EXPECT_EQ(refusals[1].text,
            "The pasted text holds what cannot be sent (blank, x): a command line holds only 0-9, *, #, A-D.  "
            "Nothing was pasted.");
  EXPECT_EQ(refusals[2].text,
            "The pasted text holds what cannot be sent (?): a command line holds only 0-9, *, #, A-D.  Nothing was "
            "pasted.");
  // The refused line still went out on the wire; only the record is unchanged.
  EXPECT_EQ(linesSince(before), (std::vector<std::string>{"2*100033", "2*100044"}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"Sent 2*100033: the controller answered \"+\" (accepted).",
                                                "Not accepted: the controller answered 2*100044 with \"-\" (refused).",
                                                "Nothing was sent: the line is empty."}));
  EXPECT_EQ(sim.record().HangTime[2], "33");
}

// The dialer's Tx with no port chosen for keying names no "COM0": it says what to choose
// and where.
TEST_F(ControllerWindowTest, DialerTxWithoutAKeyingPortSaysWhereToChooseOne) {
  // Both the controller port and the keying port are 0, so Tx has no port to key.
  window->link().setComPort(0);
  window->link().setDTMFComPort(0);
  script->windows.push_back([](QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>("TxSet"), Qt::LeftButton);
    d->findChild<QPushButton*>("Exit")->click();
  });
  script->answers = {Answer::Ok};
  trigger("MnuTestPad");
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Com Port for PTT Port Error");
  EXPECT_EQ(script->boxes[0].text,
            "No port is chosen for keying the transmitter.\n\nChoose the serial port whose RTS or DTR line keys the "
            "transmitter: Configure Korvo --> Use DTMF --> Use Com# for PTT.");
  EXPECT_EQ(script->boxes[0].text.find("COM0"), std::string::npos);
}

TEST_F(ControllerWindowTest, DialerPlaysItsKeysAndCollectsThem) {
  std::string collected;
  int plays = 0;
  script->windows.push_back([&](QDialog* d) {
    // These three buttons put "*0#" into the number box and play one tone each.
    for (const char* key : {"cmdNum_11", "cmdNum_0", "cmdNum_12"}) d->findChild<QPushButton*>(key)->click();
    plays = sound.plays;
    QTest::keyClick(d, 'b');  // lower case: no tone, but it is written down
    EXPECT_EQ(sound.plays, plays);
    // Shift+B plays a tone, raising the count from 3 to 4, and is written as "B" next to the
    // silent "b".
    QTest::keyClick(d, 'B', Qt::ShiftModifier);
    collected = d->findChild<QLineEdit*>("txtNum")->text().toStdString();
    d->findChild<QPushButton*>("Exit")->click();
  });
  trigger("MnuTestPad");
  EXPECT_EQ(plays, 3);
  EXPECT_EQ(sound.plays, 4);
  EXPECT_EQ(collected, "*0#bB");
}

TEST_F(ControllerWindowTest, DownloadFromTheMenuLoadsTheControllersMemory) {
  // The controller holds a hang time the file does not.
  Configuration held = sim.record();
  held.HangTime[3] = "123";
  sim.setRecord(held);
  // Yes confirms the download, No answers the RTC question, No answers the Ovix one, and Ok closes
  // the Quell box.
  script->answers = {Answer::Yes, Answer::No, Answer::No, Answer::Ok};
  trigger("mnuQuellDownload");
  ASSERT_GE(script->boxes.size(), 4u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Confirm Download");
  EXPECT_EQ(script->boxes[1].title, "Download from RTC");
  EXPECT_EQ(script->boxes[1].text, "Download Complete! Do you have the RTC (Real Time Clock) Option installed?");
  EXPECT_EQ(script->boxes[1].defaultButton, Answer::No);
  EXPECT_EQ(script->boxes[2].title, "Download from Ovix");
  EXPECT_EQ(script->boxes[3].title, "Download from Quell");

  const Configuration& cfg = window->cfg();
  // The file name is built from the test clock's local time.
  const auto result = home / "Dwnld_20261213_0905.dat";
  ASSERT_TRUE(cfg.ConfigurationLoaded) << script->titles();
  EXPECT_EQ(cfg.DatFilePath, result.string());
  EXPECT_TRUE(std::filesystem::exists(result));
  EXPECT_EQ(cfg.HangTime[3], "123");
  EXPECT_EQ(cfg.FirmwareVersion, "552");
  EXPECT_EQ(window->recentFiles().front(), result.string());
  EXPECT_NE(window->windowTitle().toStdString().find("Dwnld_20261213_0905.dat"), std::string::npos);
  EXPECT_TRUE(window->tabBar()->isEnabled());
  EXPECT_EQ(window->tabBar()->currentIndex(), 0);
  ASSERT_NE(window->page(0), nullptr);
  EXPECT_TRUE(window->page(0)->isVisible());
  EXPECT_EQ(window->page(0)->findChild<QLineEdit*>("HangTimer_3")->text(), "123");
  EXPECT_EQ(ui.progressDialog(), nullptr) << "the progress window is gone";
  EXPECT_FALSE(window->link().port().isOpen());

  // The capture it left is a memory file the import reads the same way.
  Configuration downloaded = cfg;
  // Moving the test clock's minute to 6 gives the import a file name different from the
  // download's, so both can be found in the recent files.
  clock.local.minute = 6;
  script->boxes.clear();
  // The file dialog is answered with the capture the download left in the home folder.
  script->texts = {(home / "download.mem").string()};
  script->answers = {Answer::No, Answer::No, Answer::Ok};
  trigger("mnuImportLinux");
  ASSERT_TRUE(cfg.ConfigurationLoaded) << script->titles();
  EXPECT_EQ(cfg.DatFilePath, (home / "Dwnld_20261213_0906.dat").string());
  EXPECT_EQ(cfg.HangTime[3], "123");
  EXPECT_EQ(cfg.FirmwareVersion, "") << "the import asks no version";
  EXPECT_EQ(window->recentFiles()[0], cfg.DatFilePath);
  EXPECT_EQ(window->recentFiles()[1], result.string());
}

// The download writes every value in the one form the pages and a save write: a macro
// number 7 is "07" in the downloaded file as in a saved one.
TEST_F(ControllerWindowTest, ADownloadedFileIsWrittenAsASaveWritesIt) {
  Configuration held = sim.record();
  held.AlarmLowMacroNum[2] = "07";
  held.InActivityMacro[1] = "05";
  held.P2MessageNum[3] = "09";
  held.GeneralTimerMacro[1] = "02";
  held.MeterMacro[4] = "03";
  held.MacroToRun[6] = "08";
  sim.setRecord(held);
  script->answers = {Answer::Yes, Answer::No, Answer::No, Answer::Ok};
  trigger("mnuQuellDownload");
  ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
  // The path is copied before the save below changes DatFilePath.
  const std::filesystem::path downloaded = window->cfg().DatFilePath;
  const IniDocument file = IniDocument::load(downloaded);
  EXPECT_EQ(file.ReadSetting("Alarms", "AlarmLowMacroNum(2)"), "07");
  EXPECT_EQ(file.ReadSetting("Timers", "InActivityMacro(1)"), "05");

  // Saved again as it loaded: not one value is written in another form. (A key the memory
  // does not hold is written empty by the download and gets its default from the load.)
  const auto saved = dir.path() / "saved.dat";
  script->texts = {saved.string()};
  trigger("mnuFileSaveAs");
  // The two files are compared line by line: the saved one must have the same lines in the same
  // order, with none missing and none extra.
  std::istringstream a(readText(downloaded)), b(readText(saved));
  std::string lineA, lineB;
  int compared = 0;
  while (std::getline(a, lineA)) {
    ASSERT_TRUE(std::getline(b, lineB)) << "the saved file ends before " << lineA;
    // Skips every line whose next-to-last character is '=', that is a one-character value, or an
    // empty value followed by a carriage return left by getline; these lines are not compared and
    // do not count toward the total.
    if (lineA.size() > 1 && lineA[lineA.size() - 2] == '=') continue;
    EXPECT_EQ(lineB, lineA);
    ++compared;
  }
  EXPECT_FALSE(std::getline(b, lineB)) << "the saved file goes on with " << lineB;
  // More than 1000 compared lines shows the comparison covered the whole file, not a short prefix.
  EXPECT_GT(compared, 1000);
}

TEST_F(ControllerWindowTest, AFailedDownloadLeavesACaptionThatNamesNoFile) {
  ASSERT_NE(window->windowTitle().toStdString().find("controller.dat"), std::string::npos);
  // The port lambda reads this path on the next open, and nothing exists there, so the open fails.
  device = (dir.path() / "no-such-tty").string();
  script->answers = {Answer::Yes};
  trigger("mnuQuellDownload");
  const auto failed = script->withTitle("Download Error");
  ASSERT_EQ(failed.size(), 1u) << script->titles();
  // Why, in a line of its own under the box's words.
  const std::string why = "\n\nReason: port not opened.";
  // rfind equals size minus the reason's length only if the text ends with the reason.
  EXPECT_EQ(failed[0].text.rfind(why), failed[0].text.size() - why.size()) << failed[0].text;
  EXPECT_FALSE(window->cfg().ConfigurationLoaded);
  // After the failure the caption is the bare version string, with no file name.
  EXPECT_EQ(window->windowTitle().toStdString(), KorvoVersion()) << "no file is loaded any more";
  EXPECT_FALSE(window->tabBar()->isEnabled());
}

TEST_F(ControllerWindowTest, DownloadIsRefusedByRadio) {
  // With port 0 the download is refused before any port is touched, and the open file stays
  // loaded.
  window->link().setComPort(0);
  trigger("mnuQuellDownload");
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Unable to download in DTMF Mode");
  EXPECT_TRUE(window->cfg().ConfigurationLoaded) << "the open file stays";
  EXPECT_NE(window->page(0), nullptr);
}

TEST_F(ControllerWindowTest, ImportCancelledOnlyBeeps) {
  // A nullopt answer cancels the file dialog; the import then beeps once and leaves the loaded
  // file as it was.
  script->texts = {std::nullopt};
  trigger("mnuImportLinux");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(window->cfg().ConfigurationLoaded);
  EXPECT_EQ(window->cfg().DatFilePath, dat.string());
}

}  // namespace
}  // namespace korvo::test
