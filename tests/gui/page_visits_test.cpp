// Looking is not editing: a user who clicks into a box of every page and then walks the
// eleven tabs with the mouse, forwards and back, is never held by a question, finds no
// page edited, and has nothing to send afterwards.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

class PageVisitsTest : public SimulatedControllerTest {
 protected:
  void visit(int tab) {
    clickTab(tab);
    ASSERT_EQ(window->currentTab(), tab) << "held on " << window->currentTab() << ": " << script->titles();
  }
  // A box of the visible page that holds a value (an empty slot entered is an edit of its
  // own, by the rules of the pages).
  QLineEdit* someBox(Page* p) {
    for (QLineEdit* e : p->findChildren<QLineEdit*>())
      if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && e->focusPolicy() != Qt::NoFocus &&
          e->text() != "NONE STORED" && !e->text().isEmpty())
        return e;
    return nullptr;
  }
  // Chooses another item of a list as a user does: a click opens it, the arrow keys move,
  // Return takes the item.
  void pickAnother(QComboBox* list) {
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
  }
  // What a page shows as edited: its marker, or any control in the changed colour.
  std::string editsOf(Page* p) {
    std::string out;
    if (p->marker() != -1) out += "marker " + std::to_string(p->marker()) + " ";
    for (QWidget* w : p->findChildren<QWidget*>())
      if (Page::isMarkedChanged(w)) out += w->objectName().toStdString() + " ";
    return out;
  }
};

TEST_F(PageVisitsTest, ClickingIntoEveryPageAndThroughAllTabsBothWaysEditsNothing) {
  // A message of its own, so that the Messages page has a box with a value to click into;
  // message 1 stays empty, the slot the window's own focus used to blank.
  dat = writeConfig("visits.dat", [](Configuration& c) { c.MessageMacro[5] = "GOOD MORNING"; });
  openWithController(dat);
  ASSERT_FALSE(HasFatalFailure());

  for (int tab = 0; tab < kPageCount; ++tab) {
    visit(tab);
    ASSERT_FALSE(HasFatalFailure());
    Page* p = window->page(tab);
    if (QLineEdit* box = someBox(p)) {
      QTest::mouseClick(box, Qt::LeftButton);
      ASSERT_EQ(QApplication::focusWidget(), box) << p->info().formName;
    } else {
      // A page of check boxes and lists: the Tab key carries the focus into it.
      for (int k = 0; k < 10 && !p->isAncestorOf(QApplication::focusWidget()); ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_TRUE(p->isAncestorOf(QApplication::focusWidget())) << p->info().formName;
    }
  }
  for (int tab = kPageCount - 1; tab >= 0; --tab) {
    visit(tab);
    ASSERT_FALSE(HasFatalFailure());
  }
  for (int tab = 0; tab < kPageCount; ++tab) {
    visit(tab);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  for (int tab = 0; tab < kPageCount; ++tab)
    EXPECT_EQ(editsOf(window->page(tab)), "") << window->page(tab)->info().formName;
  EXPECT_EQ(window->cfg().MessageMacro[1], "NONE STORED");

  // Apply on a page only looked at stores nothing either.
  visit(6);
  QTest::mouseClick(window->page(6)->findChild<QWidget*>("Apply"), Qt::LeftButton);
  EXPECT_TRUE(selectiveUpdate().empty());
  EXPECT_TRUE(window->cfg().Saved);
}

// Lists that colour themselves but leave the marker alone (the macros' port restrictions
// and receiver macros, the IDs' extras) still count as edits when the user leaves.
TEST_F(PageVisitsTest, AListThatLeavesTheMarkerAloneStillHoldsTheUserOnItsPage) {
  startWithController();
  struct ListEdit {
    int tab, innerTab;
    const char* list;
    const char* title;
  };
  const ListEdit cases[] = {
      {2, 6, "PortToAllow", "Unapplied Macro Changes"},
      {2, 6, "RcvMacroActiveSet", "Unapplied Macro Changes"},
      {2, 6, "RcvMacroInactiveSet", "Unapplied Macro Changes"},
      {5, 1, "ID3ExtrasSet_2", "Unapplied ID Changes"},
  };
  for (const ListEdit& c : cases) {
    SCOPED_TRACE(c.list);
    visit(c.tab);
    ASSERT_FALSE(HasFatalFailure());
    Page* p = window->page(c.tab);
    QTabBar* inner = p->tabs()->tabBar();
    QTest::mouseClick(inner, Qt::LeftButton, {}, inner->tabRect(c.innerTab).center());
    auto* list = p->findChild<QComboBox*>(c.list);
    ASSERT_NE(list, nullptr);
    const int before = list->currentIndex();
    pickAnother(list);
    ASSERT_NE(list->currentIndex(), before);
    EXPECT_TRUE(Page::isMarkedChanged(list));
    EXPECT_EQ(p->marker(), -1) << "the marker is left alone";
    script->boxes.clear();
    clickTab(0);
    EXPECT_EQ(window->currentTab(), c.tab) << "the edit is not lost unasked";
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, c.title);
    script->answers = {Answer::Yes};
    QTest::mouseClick(p->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
    EXPECT_FALSE(Page::isMarkedChanged(list));
    visit(0);
    ASSERT_FALSE(HasFatalFailure());
  }
}

}  // namespace
}  // namespace korvo::test
