// The upload window while a complete upload runs. Interrupt Upload pressed with the mouse,
// over the cable to the simulated controller and by tones into a recording: the window
// stays within reach while the main window takes nothing, the walk ends after the command
// under way, what the controller did not take stays marked, and the user is told. Tones
// that cannot be recorded fail the upload in the same window.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "gui/sim_fixture.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "platform/wav_recorder.h"
#include "datfile/ini_file.h"
#include "program/upload_preview.h"

namespace korvo::test {
namespace {

class UploadRunTest : public SimulatedControllerTest {
 protected:
  // What the user met when pressing Interrupt.
  struct AtTheClick {
    bool interruptClickable = false;
    bool windowIsTheModalOne = false;
    bool statusShown = false;
    bool interruptOffAfterwards = false;
  };

  // Starts "Send Complete Config" and clicks Interrupt once the bar reaches `step`;
  // tries the main window's Open button on the way.
  AtTheClick interruptCompleteUploadAt(int step) {
    AtTheClick seen;
    script->windows.push_back([&, step](QDialog* d) {
      auto* bar = d->findChild<QProgressBar*>("ProgressBar1");
      auto* interrupt = d->findChild<QPushButton*>("Interrupt");
      ASSERT_TRUE(bar && interrupt);
      QObject::connect(bar, &QProgressBar::valueChanged, d, [&, d, step, interrupt](int value) {
        if (value != step) return;
        seen.interruptClickable = interrupt->isVisible() && interrupt->isEnabled();
        seen.windowIsTheModalOne = QApplication::activeModalWidget() == d;
        // The main window must not take a command meanwhile.
        auto* toolbar = window->findChild<QToolBar*>("Toolbar1");
        QTest::mouseClick(toolbar->widgetForAction(window->action("tbOpen")), Qt::LeftButton);
        QTest::mouseClick(interrupt, Qt::LeftButton);
        // The questions are answered as the walk goes on: wait for them without sending.
        for (int i = 0; i < 200 && !interrupt->isHidden() && interrupt->isEnabled(); ++i) QTest::qWait(5);
        seen.statusShown = d->findChild<QLabel*>("Status")->isVisible();
        seen.interruptOffAfterwards = !interrupt->isEnabled();
      });
      QTest::mouseClick(d->findChild<QPushButton*>("Complete"), Qt::LeftButton);
    });
    // Send Complete Configuration, Interrupt Update; then Upload Interrupted.
    script->answersById = {{QuestionId::UploadConfirmComplete, Answer::Yes}, {QuestionId::UploadInterrupt, Answer::Yes}};
    script->answers = {Answer::Ok};
    trigger("mnuQuellUpload");
    return seen;
  }

  void expectStoppedAndTold(const AtTheClick& seen) {
    EXPECT_TRUE(seen.interruptClickable) << "Interrupt Upload must be clickable during the run";
    EXPECT_TRUE(seen.windowIsTheModalOne) << "the upload window blocks the main window";
    EXPECT_TRUE(seen.statusShown);
    EXPECT_TRUE(seen.interruptOffAfterwards) << "asked once";
    std::vector<std::string> titles;
    for (const auto& b : script->boxes) titles.push_back(b.title);
    // An interrupt is no error: one box says what happened, what went out and what is left.
    EXPECT_EQ(titles, (std::vector<std::string>{"Send Complete Configuration", "Interrupt Update",
                                                "Upload Interrupted"}))
        << "no file dialog from the main window: " << script->titles();
    const auto told = script->withTitle("Upload Interrupted");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text.rfind("The upload was interrupted: the command under way was finished and nothing was "
                                 "sent after it",
                                 0),
              0u)
        << told[0].text;
    EXPECT_NE(told[0].text.find(" commands were "), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find("\"Update Changes Only\" will send the "), std::string::npos) << told[0].text;
    const Configuration& cfg = window->cfg();
    // Port 1's timers went before the click; port 3's and everything later did not.
    EXPECT_FALSE(cfg.HangTimePending[1]);
    EXPECT_TRUE(cfg.HangTimePending[3]);
    EXPECT_TRUE(cfg.MacroPending[40]);
    EXPECT_TRUE(cfg.CWID1Pending[3]);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the upload window is gone";
  }
};

TEST_F(UploadRunTest, SerialUploadStopsAfterTheCommandUnderWay) {
  startWithController();
  const size_t before = sim.lines().size();
  const AtTheClick seen = interruptCompleteUploadAt(16);
  expectStoppedAndTold(seen);
  const auto sent = linesSince(before);
  // The terminator, port 1's eleven timers, a few of port 2's: far from the thousand lines.
  EXPECT_GE(sent.size(), 16u);
  EXPECT_LE(sent.size(), 20u) << sent.size();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "1*21999"), 0) << "no reset";
  EXPECT_FALSE(window->link().port().isOpen());
}

TEST_F(UploadRunTest, ToneUploadStopsAndEndsWithTheLockSequence) {
  auto* recorder = new WavRecorder(dir.path() / "interrupted.wav");
  soundOverride.reset(recorder);
  startWithController();
  ControllerLink& link = window->link();
  link.setComPort(0);
  link.setDTMFDelay(40);
  link.setTxTemp(100);
  link.setKeyingEnabled(false);
  std::vector<std::string> planned;
  for (const auto& g : PreviewUpload(window->cfg(), link.settings(), true, false).groups)
    planned.insert(planned.end(), g.lines.begin(), g.lines.end());
  const AtTheClick seen = interruptCompleteUploadAt(16);
  expectStoppedAndTold(seen);
  const Configuration& cfg = window->cfg();
  const std::string played = playedDigits(*recorder);
  EXPECT_TRUE(WholeSequencesThenLock(played, planned, cfg.Lock + cfg.Terminator));
  const std::string lockSequence = cfg.Lock + cfg.Terminator;
  ASSERT_GT(played.size(), lockSequence.size());
  EXPECT_EQ(played.substr(played.size() - lockSequence.size()), lockSequence) << played;
  EXPECT_LT(played.size(), 400u) << "stopped early: " << played;
  EXPECT_EQ(played.find("*21999"), std::string::npos) << "no reset";
  EXPECT_EQ(decodeDtmf(recorder->file()), played);
}

// "Update Changes Only" stops the same way: Interrupt clicked as the first item goes out.
// The question does not hold the walk, so an item may still start while it is answered;
// none may start after the user said Yes.
TEST_F(UploadRunTest, SelectiveUpdateStopsAfterTheItemUnderWay) {
  auto* recorder = new WavRecorder(dir.path() / "selective.wav");
  soundOverride.reset(recorder);
  sim.options().pace9600 = true;  // the cable's own pace, so the walk cannot outrun the answer
  startWithController();
  Configuration& cfg = window->cfg();
  ControllerLink& link = window->link();
  link.setKeyingEnabled(false);
  const std::string t = cfg.Terminator;
  std::vector<std::string> itemLines;
  for (int p = 1; p <= 3; ++p) itemLines.push_back(std::to_string(p) + "*1000" + cfg.HangTime[p]);
  for (const int comPort : {1, 0}) {
    SCOPED_TRACE(comPort ? "serial" : "tones");
    link.setComPort(comPort);
    for (int p = 1; p <= 3; ++p) cfg.HangTimePending[p] = true;
    script->boxes.clear();
    const size_t before = sim.lines().size();
    size_t startedAtYes = 1;  // items under way or done when the user said Yes (by tones: the first)
    script->onBox = [&](const ShownBox& box) {
      if (box.question == QuestionId::UploadInterrupt && comPort) startedAtYes = sim.lines().size() - before + 1;
    };
    script->windows.push_back([](QDialog* d) {
      auto* interrupt = d->findChild<QPushButton*>("Interrupt");
      // Pressed at the walk's first look at the events, before its first item is done.
      QTimer::singleShot(0, interrupt, [interrupt] { QTest::mouseClick(interrupt, Qt::LeftButton); });
      QTest::mouseClick(d->findChild<QPushButton*>("Update"), Qt::LeftButton);
    });
    script->answersById = {{QuestionId::UploadInterrupt, Answer::Yes}};
    script->answers = {Answer::Ok};
    trigger("mnuQuellUpload");
    script->onBox = nullptr;
    std::vector<std::string> titles;
    for (const auto& b : script->boxes) titles.push_back(b.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Interrupt Update", "Upload Interrupted"}));
    // The items that went out are the first ones, the last of them the one under way at Yes.
    size_t sent = 0;
    if (comPort) {
      const auto lines = linesSince(before);
      sent = lines.size();
      EXPECT_EQ(lines, std::vector<std::string>(itemLines.begin(), itemLines.begin() + std::min<size_t>(sent, 3)));
    } else {
      // Each digit takes its time: the answer comes while port 1's item is played.
      EXPECT_EQ(playedDigits(*recorder), cfg.CurrentPortUnlock[1] + t + "*1000" + cfg.HangTime[1] + t + cfg.Lock + t);
      sent = 1;
    }
    EXPECT_GE(sent, 1u);
    EXPECT_LE(sent, startedAtYes) << "nothing starts after Yes";
    EXPECT_LT(sent, 3u) << "the walk stopped early";
    for (size_t p = 1; p <= 3; ++p) EXPECT_EQ(cfg.HangTimePending[p], p > sent) << "port " << p;
  }
}

// Interrupted, saved, the program closed and the file opened again: "Update Changes Only"
// sends exactly what the controller did not take, the codes and the track tables included,
// and the controller then holds the whole file.
TEST_F(UploadRunTest, ChangesOnlyAfterReopeningFinishesAnInterruptedUpload) {
  dat = writeConfig("resume.dat", [](Configuration& c) {
    c.DVRWrite = true;
    c.HangTime[3] = "42";
    c.CWID2[3] = "K 1 A B C";
    c.DVRTracks[4] = "9";
  });
  IniDocument doc = IniDocument::load(dat);
  doc.WriteSetting("Version", "DVRWrite", "1");
  doc.save(dat);
  openWithController(dat);
  Configuration defaults;
  FillDefaults(defaults);
  sim.setRecord(defaults);  // the controller holds none of the file's own values yet
  expectStoppedAndTold(interruptCompleteUploadAt(16));
  EXPECT_TRUE(window->cfg().Resume.DVRTracks && window->cfg().Resume.Lock) << "marked for the next update";
  script->boxes.clear();
  trigger("mnuFileSave");
  EXPECT_TRUE(std::filesystem::exists(dat.string() + ".pending"));

  window.reset();
  MainWindowTest::start();
  openFile(dat);
  window->link().setComPort(1);
  window->link().setPortDevice([this](int) { return device; });
  ASSERT_TRUE(window->cfg().Resume.DVRTracks) << "the marks came back with the file";
  script->boxes.clear();
  const long expected = PreviewUpload(window->cfg(), window->link().settings(), false, false).commands;
  const auto sent = selectiveUpdate();
  EXPECT_EQ(static_cast<long>(sent.size()), expected) << "exactly what the preview listed";
  EXPECT_GT(sent.size(), 900u);
  EXPECT_EQ(script->withTitle("Selective Update").size(), 1u);
  EXPECT_TRUE(script->withTitle("Update Error").empty());
  const Configuration got = sim.record();
  EXPECT_EQ(got.HangTime[3], "42");
  EXPECT_EQ(got.CWID2[3], "K 1 A B C");
  EXPECT_EQ(got.DVRTracks[4], "9");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "1*9010" + window->cfg().Lock), sent.end()) << "the lock code line";
  EXPECT_FALSE(std::filesystem::exists(dat.string() + ".pending")) << "nothing is left to send";
}

TEST_F(UploadRunTest, ToneUploadOntoAFullDiskFailsAndSaysSo) {
  soundOverride = std::make_unique<WavRecorder>("/dev/full");
  startWithController();
  ControllerLink& link = window->link();
  link.setComPort(0);
  link.setKeyingEnabled(false);
  script->windows.push_back([](QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>("Complete"), Qt::LeftButton);
  });
  script->answersById = {{QuestionId::UploadConfirmComplete, Answer::Yes}};
  trigger("mnuQuellUpload");
  std::vector<std::string> titles;
  for (const auto& b : script->boxes) titles.push_back(b.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Send Complete Configuration", "Sound Output Error", "Update Error"}));
  const auto told = script->withTitle("Sound Output Error");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text,
            "Cannot write the sound file /dev/full: No space left on device\n\nThe DTMF tones could not be played.");
  // The update's own words, then why, before what is left to send.
  const auto failed = script->withTitle("Update Error");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].text.find("to determine which updates were received.\n\nReason: sound output failed after line 0."
                                "\n\n\"Update Changes Only\" will send"),
            std::string::npos)
      << failed[0].text;
  EXPECT_TRUE(window->cfg().HangTimePending[1]) << "nothing was taken";
}

}  // namespace
}  // namespace korvo::test
