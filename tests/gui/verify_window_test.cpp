// Verify from the desktop program, with the mouse: an upload to a controller that forgets
// three lines, "Verify after upload" finding them, "Mark for Update" and one "Update
// Changes Only" putting them right; and a verify from the Quell menu cancelled midway.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <set>

#include "app/verify_window.h"
#include "datfile/ini_file.h"
#include "gui/sim_fixture.h"
#include "link/controller_link.h"
#include "program/upload.h"

namespace korvo::test {
namespace {

class VerifyWindowTest : public SimulatedControllerTest {
 protected:
  void openChangedFile() {
    const auto file = writeConfig("changed.dat", [](Configuration& c) {
      c.HangTime[2] = "123";
      c.MacroCode[5] = "9876";
      c.CWSpeed[3] = "25";
    });
    openWithController(file);
    // The controller starts from the defaults: what it is not told, it does not hold.
    Configuration defaults;
    FillDefaults(defaults);
    sim.setRecord(defaults);
  }

  // The numbers of the command lines of a complete upload that carry these settings.
  std::set<long> linesCarrying(const std::vector<std::string>& starts) {
    ControllerSimulator probe;
    SimulatorServer probeServer(probe);
    Configuration copy = window->cfg();
    ScriptedUi quiet;
    ControllerLink link(quiet, clock, port, sound, copy);
    link.setComPort(1);
    const std::string device = probeServer.devicePath();
    link.setPortDevice([device](int) { return device; });
    EXPECT_TRUE(Uploader(copy, link, quiet).CompleteUpload(false, false));
    const auto lines = probe.lines();
    std::set<long> out;
    for (const std::string& s : starts)
      for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].rfind(s, 0) == 0) out.insert(static_cast<long>(k) + 1);
    return out;
  }

  struct Seen {
    std::vector<std::string> pages;                     // top-level rows
    std::vector<std::vector<std::string>> settings;     // place, in the file, in the controller
    std::string summary;
    bool markEnabled = false;
    bool treeShown = false;
  };
  static Seen look(QDialog* d) {
    Seen s;
    auto* tree = d->findChild<QTreeWidget*>("Differences");
    EXPECT_NE(tree, nullptr);
    s.treeShown = tree->isVisible();
    for (int p = 0; p < tree->topLevelItemCount(); ++p) {
      QTreeWidgetItem* page = tree->topLevelItem(p);
      s.pages.push_back(page->text(0).toStdString());
      for (int c = 0; c < page->childCount(); ++c)
        s.settings.push_back({page->child(c)->text(0).toStdString(), page->child(c)->text(1).toStdString(),
                              page->child(c)->text(2).toStdString()});
    }
    s.summary = d->findChild<QLabel*>("Summary")->text().toStdString();
    s.markEnabled = d->findChild<QPushButton*>("MarkForUpdate")->isEnabled();
    return s;
  }
};

TEST_F(VerifyWindowTest, UploadVerifyMarkUpdateAndVerifyAgain) {
  openChangedFile();
  sim.options().forget = linesCarrying({"2*1000", "1*205005", "3*8000"});
  ASSERT_EQ(sim.options().forget.size(), 3u);

  Seen first, afterMark, second;
  bool boxOffAtFirst = true;
  script->windows.push_back([&](QDialog* d) {
    auto* box = d->findChild<QCheckBox*>("VerifyAfterUpload");
    ASSERT_NE(box, nullptr);
    boxOffAtFirst = !box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::mouseClick(d->findChild<QPushButton*>("Complete"), Qt::LeftButton);
  });
  script->windows.push_back([&](QDialog* d) {
    first = look(d);
    QTest::mouseClick(d->findChild<QPushButton*>("MarkForUpdate"), Qt::LeftButton);
    afterMark = look(d);
    QTest::mouseClick(d->findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  script->answers = {Answer::Yes, Answer::Ok, Answer::Ok};
  trigger("mnuQuellUpload");

  EXPECT_TRUE(boxOffAtFirst) << "off until the user ticks it";
  EXPECT_EQ(ReadSetting(ui, "Update", "VerifyAfterUpload", window->settingsFile()), "1") << "remembered";
  std::string boxes;
  for (const auto& b : script->boxes) boxes += b.title + ": " + b.text + "\n";
  EXPECT_EQ(first.pages, (std::vector<std::string>{"Timers", "Macros", "IDs"})) << boxes;
  ASSERT_EQ(first.settings.size(), 3u);
  // In the pages' words.
  EXPECT_NE(first.settings[0][0].find("Port 2"), std::string::npos) << first.settings[0][0];
  EXPECT_NE(first.settings[0][0].find("Hang Timer"), std::string::npos) << first.settings[0][0];
  EXPECT_EQ(first.settings[0][1], "123");
  EXPECT_EQ(first.settings[0][2], "50");
  EXPECT_NE(first.settings[1][0].find("5"), std::string::npos) << first.settings[1][0];
  EXPECT_EQ(first.settings[1][1], "9876");
  EXPECT_NE(first.settings[2][0].find("Port 3"), std::string::npos) << first.settings[2][0];
  EXPECT_EQ(first.settings[2][1], "25");
  EXPECT_TRUE(first.markEnabled);
  EXPECT_FALSE(afterMark.markEnabled);
  EXPECT_NE(afterMark.summary.find("3 setting(s) marked"), std::string::npos) << afterMark.summary;
  EXPECT_TRUE(window->cfg().HangTimePending[2]);
  EXPECT_TRUE(window->cfg().MacroCodePending[5]);
  EXPECT_TRUE(window->cfg().CWSpeedPending[3]);

  // One selective update sends the three and nothing else; the verify that follows it
  // finds the controller as the file says.
  const size_t before = sim.lines().size();
  size_t sentByUpdate = 0;
  script->windows.push_back([&](QDialog* d) {
    EXPECT_TRUE(d->findChild<QCheckBox*>("VerifyAfterUpload")->isChecked());
    QTest::mouseClick(d->findChild<QPushButton*>("Update"), Qt::LeftButton);
  });
  script->windows.push_back([&](QDialog* d) {
    second = look(d);
    QTest::mouseClick(d->findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  script->answers = {Answer::Ok, Answer::Ok};
  const size_t linesBeforeVerify = [&] {
    trigger("mnuQuellUpload");
    return sim.lines().size();
  }();
  const auto all = sim.lines();
  for (size_t k = before; k < all.size(); ++k)
    if (all[k].size() > 2 && all[k][1] == '*') ++sentByUpdate;
  (void)linesBeforeVerify;
  EXPECT_EQ(sentByUpdate, 3u);
  EXPECT_TRUE(second.pages.empty());
  EXPECT_FALSE(second.treeShown);
  EXPECT_FALSE(second.markEnabled);
  EXPECT_NE(second.summary.find("every compared setting as the program has it"), std::string::npos) << second.summary;
  EXPECT_FALSE(port.isOpen());
}

TEST_F(VerifyWindowTest, CancelFromTheProgressWindowEndsTheConversation) {
  openChangedFile();
  std::string label;
  bool clicked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QProgressDialog* p = ui.progressDialog();
    if (!p || clicked || p->value() < 300) return;
    label = p->labelText().toStdString();
    auto* cancel = p->findChild<QPushButton*>();
    if (!cancel) return;
    clicked = true;
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  watch.start(2);
  // Ovix? No. Go on? Yes. Then the cancel message.
  script->answers = {Answer::No, Answer::Yes, Answer::Ok};
  trigger("mnuQuellVerify");
  watch.stop();
  EXPECT_TRUE(clicked);
  EXPECT_NE(label.find("s left"), std::string::npos) << label;
  EXPECT_EQ(script->withTitle(kConfirmVerifyTitle).size(), 1u) << script->titles();
  EXPECT_EQ(script->withTitle(kVerifyOvixTitle).size(), 1u);
  EXPECT_TRUE(script->windows.empty());
  EXPECT_FALSE(port.isOpen());
  for (int k = 0; k < 200 && sim.lines().back() != window->cfg().Lock + window->cfg().Terminator; ++k)
    QTest::qWait(10);
  EXPECT_EQ(sim.lines().back(), window->cfg().Lock + window->cfg().Terminator) << "ended locked";
}

// A controller that falls silent half-way through its memory: the time-out's own box, then
// the verify's, which says why under its own words; nothing else tells it again.
TEST_F(VerifyWindowTest, AControllerSilentHalfWayIsToldOnceWithTheReason) {
  openChangedFile();
  sim.options().transferSilentAfter = 2048;
  // Ovix? No. Go on? Yes. Then the time-out and the verify's failure.
  script->answers = {Answer::No, Answer::Yes, Answer::Ok, Answer::Ok};
  trigger("mnuQuellVerify");
  ASSERT_EQ(script->withTitle("Serial Timeout").size(), 1u) << script->titles();
  const auto failed = script->withTitle(kVerifyErrorTitle);
  ASSERT_EQ(failed.size(), 1u) << script->titles();
  EXPECT_EQ(failed[0].text,
            "The controller's memory could not be read.\n\nNothing was compared.\n\n"
            "Reason: no answer after line 2048.");
  EXPECT_TRUE(script->windows.empty()) << "no result window";
  EXPECT_FALSE(port.isOpen());
}

// The columns say what they show: the program's record, saved or not; with unsaved changes
// the window says they were compared. Differences that no flag can carry leave "Mark for
// Update" disabled.
TEST_F(VerifyWindowTest, ColumnsNameTheProgramsRecordAndUnmarkableDifferencesLeaveMarkDisabled) {
  const auto file = writeConfig("dvr.dat", [](Configuration& c) { c.DVRSeconds[3] = "12"; });
  openWithController(file);
  trigger("mnuDVRWrite");  // the upload writes the recorder's tables: they are compared
  ASSERT_TRUE(window->cfg().DVRWrite);
  Configuration held = sim.record();
  held.DVRSeconds[3] = "0";
  sim.setRecord(held);
  struct Seen {
    std::string header, summary, markTip;
    bool markEnabled = false;
    std::vector<std::string> places;
  };
  auto looked = [](QDialog* d, Seen& s) {
    auto* tree = d->findChild<QTreeWidget*>("Differences");
    s.header = tree->headerItem()->text(1).toStdString();
    s.summary = d->findChild<QLabel*>("Summary")->text().toStdString();
    auto* mark = d->findChild<QPushButton*>("MarkForUpdate");
    s.markEnabled = mark->isEnabled();
    s.markTip = mark->toolTip().toStdString();
    for (int p = 0; p < tree->topLevelItemCount(); ++p)
      for (int c = 0; c < tree->topLevelItem(p)->childCount(); ++c)
        s.places.push_back(tree->topLevelItem(p)->child(c)->toolTip(0).toStdString());
    QTest::mouseClick(d->findChild<QPushButton*>("Close"), Qt::LeftButton);
  };
  Seen saved, unsaved;
  script->windows.push_back([&](QDialog* d) { looked(d, saved); });
  script->answers = {Answer::No, Answer::Yes};
  trigger("mnuQuellVerify");
  EXPECT_EQ(saved.places, std::vector<std::string>{"DVRSeconds(3)"}) << script->titles();
  EXPECT_EQ(saved.header, "In the program (as saved)");
  EXPECT_EQ(saved.summary, "The controller does not hold 1 setting(s) as the program has them:");
  EXPECT_FALSE(saved.markEnabled) << "only a complete upload sends the recorder's tables";
  EXPECT_NE(saved.markTip.find("None of these settings can be marked"), std::string::npos) << saved.markTip;

  // An applied, unsaved change is what the window compares, and it says so.
  auto* timers = window->page(0);
  typeInto(timers->findChild<QLineEdit*>("HangTimer_1"), "60");
  QTest::mouseClick(timers->findChild<QPushButton*>("Apply"), Qt::LeftButton);
  ASSERT_FALSE(window->cfg().Saved);
  script->windows.push_back([&](QDialog* d) { looked(d, unsaved); });
  script->answers = {Answer::No, Answer::Yes};
  trigger("mnuQuellVerify");
  EXPECT_EQ(unsaved.places, (std::vector<std::string>{"HangTime(1)", "DVRSeconds(3)"})) << script->titles();
  EXPECT_EQ(unsaved.header, "In the program (not saved)");
  EXPECT_EQ(unsaved.summary,
            "The program holds changes not saved to the DAT file yet: they were compared, not the file.\nThe "
            "controller does not hold 2 setting(s) as the program has them:");
  EXPECT_TRUE(unsaved.markEnabled);
}

}  // namespace
}  // namespace korvo::test
