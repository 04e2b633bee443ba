// Every page fits the window: with a client area of 1024x700 (a 1024x768 screen less a
// title bar and a panel) Apply and Cancel Changes are whole and in sight while the fields
// scroll; in a large window the buttons sit right under the fields, and nothing scrolls.
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

class PageLayoutTest : public SimulatedControllerTest {};

TEST_F(PageLayoutTest, ApplyAndCancelChangesAreInSightAndUnderTheFieldsAtEverySize) {
  startWithController(true);  // the clock option: every tab of every page in use
  for (const QSize size : {QSize(1024, 700), QSize(1280, 900), QSize(1600, 1000)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    window->resize(size);
    for (int tab = 0; tab < kPageCount; ++tab) {
      clickTab(tab);
      ASSERT_EQ(window->currentTab(), tab) << script->titles();
      QApplication::processEvents();
      Page* p = window->page(tab);
      SCOPED_TRACE(p->info().formName);
      auto* scroll = p->findChild<QScrollArea*>("PageScroll");
      ASSERT_NE(scroll, nullptr);
      for (const char* name : {"Apply", "CancelChanges"}) {
        auto* b = p->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr);
        const QRect shown(b->mapTo(window.get(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(b->isVisible() && window->rect().contains(shown)) << name;
        // Nothing covers it: a click on its middle reaches it.
        EXPECT_EQ(window->childAt(shown.center()), b) << name;
      }
      auto* apply = p->findChild<QPushButton*>("Apply");
      const int fieldsEnd = scroll->mapTo(p, QPoint(0, scroll->height())).y();
      EXPECT_LT(apply->mapTo(p, QPoint(0, 0)).y() - fieldsEnd, 20) << "the buttons sit right under the fields";
      if (size.height() >= 1000) {
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "a large window shows the page whole";
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "a large window shows the page whole";
      }
    }
  }
}

}  // namespace
}  // namespace korvo::test
