#pragma once
// The simulated controller behind a page: a page's Apply followed by a selective update
// shows exactly which lines its flags send.
#include <QPushButton>
#include <QTabBar>

#include "gui/sim_fixture.h"
#include "pages/page.h"

namespace korvo::test {

class SimPageTest : public SimulatedControllerTest {
 protected:
  // Opens `file` with the simulator behind the link and shows page `tab`.
  void openWithSimulator(const std::filesystem::path& file, int tab) {
    openWithController(file);
    if (HasFatalFailure()) return;
    window->tabBar()->setCurrentIndex(tab);
    page = window->page(tab);
    ASSERT_NE(page, nullptr);
    script->boxes.clear();
  }

  template <class W>
  W* child(const QString& name) const {
    return page->findChild<W*>(name);
  }
  void apply() { child<QPushButton>("Apply")->click(); }
  void cancelChanges() { child<QPushButton>("CancelChanges")->click(); }
  int marker() const { return page->marker(); }

  Page* page = nullptr;
};

}  // namespace korvo::test
