// What a screen reader hears of the pages and windows, read from the widgets as the
// accessibility bridge reads them: names in the pages' words, ranges, labels as buddies,
// the changed and refused states; and the keyboard reaching every page and menu item.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <map>
#include <set>

#include "gui/gui_support.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

// The name and description the accessibility bridge hands on.
std::string nameOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name).toStdString() : "";
}
std::string descriptionOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Description).toStdString() : "";
}

bool isFocusableControl(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) &&
         (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
          qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
          qobject_cast<const QTabBar*>(w));
}

class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    start();
    openFile(writeDefaults("a11y.dat"));
    ASSERT_TRUE(window->cfg().ConfigurationLoaded);
  }
};

TEST_F(AccessibilityTest, DeclaredControlsAreNamedInThePagesWordsWithTheirRanges) {
  const struct {
    int tab;
    const char* object;
    const char* name;
    const char* description;
  } cases[] = {
      {0, "HangTimer_2", "Port 2 Hang Timer", "0 to 255 1/10 seconds"},
      {0, "TimeOutTimer_3", "Port 3 Timeout Timer", "0 to 32767 seconds"},
      {0, "TOTResetSet_1", "Port 1 TOT Reset", ""},
      {0, "AuxTimer_2", "Aux Audio Timers 2", "0 to 32767 seconds"},
      {0, "FanSelect", "All Xmt Activity", ""},
      {2, "MacroCodeSet_7", "Macro 7 Code", "1 to 8 DTMF digits"},
      {7, "DTMFSet_7", "DTMF Memory 7", ""},
      {6, "MessageSet_12", "Message Macro 12", ""},
      {10, "TxEnable_2", "Port 2 Transmitter Enable", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    auto* w = window->page(c.tab)->findChild<QWidget*>(c.object);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(nameOf(w), c.name);
    EXPECT_EQ(descriptionOf(w), c.description);
  }
  // A caption is the buddy of its box: its access key and the screen reader lead there.
  auto* hang = window->page(0)->findChild<QWidget*>("HangTimer_1");
  bool labelled = false;
  for (QLabel* l : window->page(0)->findChildren<QLabel*>()) labelled = labelled || l->buddy() == hang;
  EXPECT_TRUE(labelled);
}

TEST_F(AccessibilityTest, EveryFocusableControlOfEveryPageHasANameOfItsOwn) {
  for (int tab = 0; tab < kPageCount; ++tab) {
    Page* p = window->page(tab);
    std::map<std::string, int> names;
    for (QWidget* w : p->findChildren<QWidget*>()) {
      if (!isFocusableControl(w) || w->window() != p->window()) continue;
      const std::string n = nameOf(w);
      EXPECT_FALSE(n.empty()) << p->info().formName << ": " << w->metaObject()->className() << " "
                              << w->objectName().toStdString();
      ++names[n];
    }
    for (const auto& [n, count] : names)
      EXPECT_EQ(count, 1) << p->info().formName << ": '" << n << "' names " << count << " controls";
  }
}

TEST_F(AccessibilityTest, AChangedOrRefusedBoxSaysSoAsWellAsInRed) {
  clickTab(0);
  auto* hang = window->page(0)->findChild<QLineEdit*>("HangTimer_1");
  typeInto(hang, "77");
  EXPECT_TRUE(Page::isMarkedChanged(hang));
  EXPECT_EQ(descriptionOf(hang), "Changed, not applied. 0 to 255 1/10 seconds");
  typeInto(hang, "300");
  leaveBox(hang);
  ASSERT_FALSE(script->withTitle("Port 1: Hang Timer").empty()) << script->titles();
  EXPECT_EQ(descriptionOf(hang),
            "Refused: Invalid Hang Timer, must be whole number between 0 and 255. Changed, not applied. 0 to 255 "
            "1/10 seconds");
  typeInto(hang, "50");
  leaveBox(hang);
  // The access key pushes Apply (shown pressed for a moment first).
  auto* apply = window->page(0)->findChild<QPushButton*>("Apply");
  QSignalSpy applied(apply, &QPushButton::clicked);
  QTest::keyClick(hang, Qt::Key_A, Qt::AltModifier);
  ASSERT_TRUE(applied.count() == 1 || applied.wait(5000));
  EXPECT_EQ(window->page(0)->marker(), -1) << script->titles();
  EXPECT_EQ(descriptionOf(hang), "0 to 255 1/10 seconds");
}

TEST_F(AccessibilityTest, TheKeyboardReachesEveryPage) {
  activate();
  window->tabBar()->setFocus(Qt::TabFocusReason);
  // The next and previous page, both pairs of keys, round the ends.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int expected;
  } steps[] = {
      {Qt::Key_PageDown, Qt::ControlModifier, 1},
      {Qt::Key_Tab, Qt::ControlModifier, 2},
      {Qt::Key_PageUp, Qt::ControlModifier, 1},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
      {Qt::Key_PageUp, Qt::ControlModifier, 10},
      {Qt::Key_PageDown, Qt::ControlModifier, 0},
      {Qt::Key_5, Qt::ControlModifier, 4},
      {Qt::Key_0, Qt::ControlModifier, 9},
      {Qt::Key_1, Qt::ControlModifier, 0},
  };
  for (const auto& s : steps) {
    QTest::keyClick(QApplication::focusWidget(), s.key, s.mods);
    EXPECT_EQ(window->currentTab(), s.expected) << QKeySequence(s.key | s.mods).toString().toStdString();
  }
  // From a box inside a page's own tabs as well.
  auto* hang = window->page(0)->findChild<QLineEdit*>("HangTimer_1");
  hang->setFocus(Qt::TabFocusReason);
  QTest::keyClick(hang, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window->currentTab(), 1);
  // The Page menu by its access key, then the page's own (Port Switches, the last one).
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
  auto* menu = window->findChild<QMenu*>("mnuPage");
  ASSERT_TRUE(menu->isVisible());
  const QString caption = window->action("mnuPage_10")->text();
  const int at = static_cast<int>(caption.indexOf(QChar('&')));
  ASSERT_GE(at, 0) << caption.toStdString();
  QTest::keyClick(menu, caption[at + 1].toLatin1());
  EXPECT_EQ(window->currentTab(), 10);
  // The Tab key goes on from the tabs into the page in front.
  for (int k = 0; k < 5 && !window->page(10)->isAncestorOf(QApplication::focusWidget()); ++k)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(window->page(10)->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(AccessibilityTest, EveryFixedMenuItemHasAnAccessKeyOfItsOwnInItsMenu) {
  std::function<void(QMenu*)> check = [&](QMenu* menu) {
    std::set<QChar> keys;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || a->text().isEmpty()) continue;
      if (a->menu()) check(a->menu());
      // Paths and devices (recent files, ports) are named by what they hold.
      const QString n = a->objectName();
      if (n.startsWith("mnuFilesList") || n.startsWith("mnuCom_") || n.startsWith("mnuDTMFCom_") ||
          n.startsWith("mnuSerialDevice") || n.startsWith("mnuPttDevice"))
        continue;
      const QString t = a->text();
      const int at = static_cast<int>(t.indexOf(QChar('&')));
      ASSERT_GE(at, 0) << t.toStdString();
      EXPECT_TRUE(keys.insert(t[at + 1].toLower()).second)
          << menu->title().toStdString() << ": " << t.toStdString() << " shares its key";
    }
  };
  // The menu bar's own titles are one menu for Alt: each needs a key no other title takes.
  std::set<QChar> titleKeys;
  for (QAction* top : window->menuBar()->actions()) {
    if (!top->menu()) continue;
    const QString t = top->text();
    const int at = static_cast<int>(t.indexOf(QChar('&')));
    ASSERT_GE(at, 0) << t.toStdString();
    EXPECT_TRUE(titleKeys.insert(t[at + 1].toLower()).second) << "menu bar: " << t.toStdString() << " shares its key";
    check(top->menu());
  }
  // Alt and a letter on a page must push the page's button, not open a menu that shares it
  // (Alt+C is Cancel Changes on every page).
  for (int tab = 0; tab < 11; ++tab)
    for (QAbstractButton* b : window->page(tab)->findChildren<QAbstractButton*>()) {
      const QString t = b->text();
      const int at = static_cast<int>(t.indexOf(QChar('&')));
      if (at < 0 || at + 1 >= t.size()) continue;
      EXPECT_FALSE(titleKeys.count(t[at + 1].toLower()))
          << "page " << tab << ": " << t.toStdString() << " shares its key with a menu title";
    }
}

}  // namespace
}  // namespace korvo::test
