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

#include "app/verify_window.h"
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
    // The keys go to the window in front once it is active.
    QTRY_VERIFY_WITH_TIMEOUT(in->window()->isActiveWindow(), 5000);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at && in->isAncestorOf(at) ? at : in, k, Qt::AltModifier);
    ASSERT_TRUE(clicked.count() == 1 || clicked.wait(10000)) << button->objectName().toStdString();
  }
  // A menu command by the menu's access key and then the item's.
  void menuCommand(Qt::Key menuKey, const char* action) {
    // The window that closed last handed the keyboard back to the main window.
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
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
  startHolding(sample);
  ASSERT_FALSE(HasFatalFailure());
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

  // Quell > Upload, then "Update Changes Only" by its access key; the update's report is
  // read and closed.
  script->answers = {Answer::Ok};
  script->windows.push_back([](QDialog* d) {
    pressKey(d, d->findChild<QPushButton*>("Update"), Qt::Key_U);
    // Escape closes the window as its close box does.
    QTRY_VERIFY_WITH_TIMEOUT(d->isActiveWindow(), 5000);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  menuCommand(Qt::Key_Q, "mnuQuellUpload");
  activate();
  // Exactly the eleven changes, one line each, in the upload's order of groups.
  EXPECT_EQ(linesSince(before), (std::vector<std::string>{
                                    "1*100060",                   // Timers: port 1 hang time 60
                                    "1*3101250*90*440*0*",        // Courtesy tone 1 of port 1, segment 1 90 ms
                                    "1*800020",                   // IDs: port 1 CW speed 20
                                    "1*51020",                    // Scheduler: say the year, off
                                    "1*20641*1*20*10*1500*511*",  // Analog: channel 1 actual low 20
                                    "1*2060B7",                   // remote base prefix B7
                                    "1*2050032468",               // macro 3's code 2468
                                    "1*210303122157",             // message 3 "GOOD MORNING"
                                    "1*210503123",                // DTMF memory 3 "123"
                                    "12701",                      // autopatch muting on
                                    "22111",                      // port 2 transmitter enabled
                                }))
      << script->titles();
  const size_t afterUpload = sim.lines().size();

  // Quell > Verify: the controller now holds the file; the result window closes by its key.
  script->answers = {Answer::No, Answer::Yes};
  bool agreed = false;
  script->windows.push_back([&agreed](QDialog* d) {
    agreed = static_cast<VerifyWindow*>(d)->outcome().end == VerifyEnd::Agree;
    pressKey(d, d->findChild<QPushButton*>("Close"), Qt::Key_C);
  });
  menuCommand(Qt::Key_Q, "mnuQuellVerify");
  EXPECT_TRUE(agreed) << script->titles();
  // The read-back asks for the main and clock memories and the firmware version
  // (acknowledging each line it takes) and sends nothing else.
  std::vector<std::string> asked;
  for (const std::string& line : linesSince(afterUpload))
    if (line != "OK") asked.push_back(line);
  EXPECT_EQ(asked, (std::vector<std::string>{"1SendEram", "1SendRTCEram", "r", "r", "r", "CD", "1GetVersion", "CD"}))
      << script->titles();

  // Quit (Ctrl+X is Exit's own shortcut).
  QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(window->exited()) << script->titles();
  EXPECT_EQ(script->unscripted, 0) << script->titles();
}

}  // namespace
}  // namespace korvo::test
