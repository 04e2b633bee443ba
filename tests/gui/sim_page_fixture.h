#pragma once
// A main window with a configuration open whose serial link leads to the simulated
// controller, which starts out holding what the file holds: a page's Apply followed by a
// selective update shows exactly which lines its flags send.
#include <QDialog>
#include <QPushButton>
#include <QTabBar>

#include <memory>
#include <string>
#include <vector>

#include "datfile/dat_load.h"
#include "gui/gui_support.h"
#include "pages/page.h"
#include "platform/scripted_ui.h"
#include "sim/simulator.h"

namespace korvo::test {

class SimPageTest : public MainWindowTest {
 protected:
  // Opens `dat` with the simulator behind the link and shows page `tab`.
  void openWithSimulator(const std::filesystem::path& dat, int tab) {
    Configuration start;
    start.DatFilePath = dat.string();
    ScriptedUi quiet;
    ASSERT_EQ(FileLoad(start, quiet, clock, dir.path() / "sim-error.log"), LoadResult::Loaded);
    sim.setRecord(start);
    server = std::make_unique<SimulatorServer>(sim);
    device = server->devicePath();
    MainWindowTest::start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
    window->link().settings.ComPort = 1;
    window->link().portDevice = [this](int) { return device; };
    window->tabBar()->setCurrentIndex(tab);
    page = window->page(tab);
    ASSERT_NE(page, nullptr);
    script->boxes.clear();
    script->dialogTitles.clear();
    script->unscripted = 0;
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    server.reset();
  }

  template <class W>
  W* child(const QString& name) const {
    return page->findChild<W*>(name);
  }
  void apply() { child<QPushButton>("Apply")->click(); }
  void cancelChanges() { child<QPushButton>("CancelChanges")->click(); }
  int marker() const { return page->marker(); }

  // The lines the simulator took since `from`.
  std::vector<std::string> linesSince(size_t from) const {
    auto all = sim.lines();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  // Upload > "Update Changes Only"; the lines it sent.
  std::vector<std::string> selectiveUpdate() {
    const size_t before = sim.lines().size();
    script->windows.push_back([](QDialog* d) { d->findChild<QPushButton*>("Update")->click(); });
    trigger("mnuQuellUpload");
    return linesSince(before);
  }

  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  std::string device;
  Page* page = nullptr;
};

}  // namespace korvo::test
