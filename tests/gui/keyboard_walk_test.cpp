// A whole job by the keyboard alone, as a user without a mouse does it: open the sample
// file, change one value on each of the eleven pages, apply, save, send the changes to the
// controller, verify, quit. Every control is reached with the Tab key from the page's tab,
// every command by its shortcut or access key.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

class KeyboardWalkTest : public SimulatedControllerTest {
 protected:
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* at = QApplication::focusWidget();
    if (!at) at = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window.get();
    QTest::keyClick(at, k, mods);
  }
  // Presses Tab until the focus is in `target` (as a user listens to each control in turn).
  void tabTo(QWidget* target) {
    ASSERT_NE(target, nullptr);
    for (int k = 0; k < 400 && QApplication::focusWidget() != target; ++k) key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), target) << target->objectName().toStdString() << " is not reached by Tab";
  }
  // A button's access key, from wherever the focus is; the button shows itself pressed for
  // a moment before it acts, so this waits for it to act.
  static void pressKey(QWidget* in, QPushButton* button, Qt::Key k) {
    ASSERT_NE(button, nullptr);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at && in->isAncestorOf(at) ? at : in, k, Qt::AltModifier);
    ASSERT_TRUE(clicked.count() == 1 || clicked.wait(10000)) << button->objectName().toStdString();
  }
  // A menu command by the menu's access key and then the item's.
  void menuCommand(Qt::Key menuKey, const char* action) {
    // The offscreen platform leaves no window active after a window of the program closed.
    activate();
    key(menuKey, Qt::AltModifier);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << action;
    const QString text = window->action(action)->text();
    const int at = static_cast<int>(text.indexOf(QChar('&')));
    ASSERT_GE(at, 0) << text.toStdString();
    QTest::keyClick(menu, text[at + 1].toLower().toLatin1());
  }
};

TEST_F(KeyboardWalkTest, OpenEditEveryPageApplySaveUploadVerifyAndQuitWithKeysOnly) {
  const auto sample = dir.path() / "sample.dat";
  std::filesystem::copy_file(std::filesystem::path(KORVO_EXAMPLES_DIR) / "sample.dat", sample);
  // The controller holds the sample as it is.
  Configuration held;
  held.DatFilePath = sample.string();
  ScriptedUi quiet;
  ASSERT_EQ(FileLoad(held, quiet, clock, dir.path() / "sim-error.log"), LoadResult::Loaded);
  sim.setRecord(held);
  server = std::make_unique<SimulatorServer>(sim);
  device = server->devicePath();
  start();
  window->link().settings.ComPort = 1;
  window->link().portDevice = [this](int) { return device; };
  activate();

  script->texts.push_back(sample.string());
  key(Qt::Key_O, Qt::ControlModifier);
  activate();
  ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();

  // One change per page: (page, control, what the keys do).
  enum Edit { Type, Toggle };
  const struct {
    int tab;
    const char* control;
    Edit edit;
    const char* typed;
  } edits[] = {
      {0, "HangTimer_1", Type, "60"},
      {1, "Dur1Set_1", Type, "90"},
      {2, "MacroCodeSet_3", Type, "2468"},
      {3, "SayYearSet", Toggle, nullptr},
      {4, "RealLowSetting_1", Type, "20"},
      {5, "CWSpeedSet_1", Type, "20"},
      {6, "MessageSet_3", Type, "GOOD MORNING"},
      {7, "DTMFSet_3", Type, "123"},
      {8, "RemoteBasePrefixSet", Type, "B7"},
      {9, "PatchMuteSet", Toggle, nullptr},
      {10, "TxEnable_2", Toggle, nullptr},
  };
  const size_t before = sim.lines().size();
  for (const auto& e : edits) {
    SCOPED_TRACE(e.control);
    // The page by its shortcut (Ctrl+1 .. Ctrl+0), the last one as the next page.
    if (e.tab < 10)
      key(static_cast<Qt::Key>(Qt::Key_0 + (e.tab + 1) % 10), Qt::ControlModifier);
    else
      key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(window->currentTab(), e.tab) << script->titles();
    Page* page = window->page(e.tab);
    QWidget* control = page->findChild<QWidget*>(e.control);
    tabTo(control);
    ASSERT_FALSE(HasFatalFailure());
    if (e.edit == Type) {
      QTest::keyClicks(control, QString::fromLatin1(e.typed));
    } else {
      key(Qt::Key_Space);
    }
    EXPECT_TRUE(Page::isMarkedChanged(control));
    pressKey(page, page->findChild<QPushButton*>("Apply"), Qt::Key_A);
    EXPECT_EQ(page->marker(), -1) << "not applied: " << script->titles();
  }
  EXPECT_FALSE(window->cfg().Saved);
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(window->cfg().Saved) << script->titles();
  // The "Please wait" window of the save took the activation for a while.
  activate();

  // Quell > Upload, then "Update Changes Only" and "Close" by their access keys.
  script->windows.push_back([](QDialog* d) {
    pressKey(d, d->findChild<QPushButton*>("Update"), Qt::Key_U);
    pressKey(d, d->findChild<QPushButton*>("Close"), Qt::Key_C);
  });
  menuCommand(Qt::Key_Q, "mnuQuellUpload");
  activate();
  const std::vector<std::string> sent = linesSince(before);
  EXPECT_EQ(sent, (std::vector<std::string>{})) << script->titles();

  // Quell > Verify: the controller now holds the file; the result window closes by its key.
  script->answers = {Answer::Yes};
  script->windows.push_back([](QDialog* d) { pressKey(d, d->findChild<QPushButton*>("Close"), Qt::Key_C); });
  menuCommand(Qt::Key_Q, "mnuQuellVerify");
  activate();

  // Quit.
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(window->exited()) << script->titles();
  EXPECT_EQ(script->unscripted, 0) << script->titles();
}

}  // namespace
}  // namespace korvo::test
