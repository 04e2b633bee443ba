#pragma once
// A main window cabled to the simulated controller (on a pseudo-terminal), holding a DAT
// file of defaults that the controller holds too; for page tests that follow an Apply
// through the selective update to the lines the controller heard.
#include <QDialog>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "datfile/dat_load.h"
#include "gui/gui_support.h"
#include "support/scripted_ui.h"
#include "sim/simulator.h"

namespace korvo::test {

class SimulatedControllerTest : public MainWindowTest {
 protected:
  // Loads a file of defaults (with or without the clock option) into the window and the
  // controller, and points the serial link at the controller.
  void startWithController(bool hasRtc = false) {
    dat = writeDefaults("controller.dat", hasRtc);
    openWithController(dat);
  }
  // The same for a file of the test's own.
  void openWithController(const std::filesystem::path& file) {
    startHolding(file);
    if (HasFatalFailure()) return;
    openFile(file);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
    script->boxes.clear();
    script->dialogTitles.clear();
    script->unscripted = 0;
  }
  // The controller holds `file`; the window is shown with the serial link pointed at the
  // controller, and nothing open yet.
  void startHolding(const std::filesystem::path& file) {
    Configuration start;
    start.DatFilePath = file.string();
    ScriptedUi quiet;
    ASSERT_EQ(FileLoad(start, quiet, clock, dir.path() / "sim-error.log"), LoadResult::Loaded);
    sim.setRecord(start);
    server = std::make_unique<SimulatorServer>(sim);
    device = server->devicePath();
    MainWindowTest::start();
    window->link().setComPort(1);
    window->link().setPortDevice([this](int) { return device; });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    server.reset();
  }

  std::vector<std::string> linesSince(size_t from) const {
    auto all = sim.lines();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  // Runs "Update Changes Only" from the upload window; answers the lines it sent.
  std::vector<std::string> selectiveUpdate() {
    const size_t before = sim.lines().size();
    script->windows.push_back([](QDialog* d) {
      auto* b = d->findChild<QPushButton*>("Update");
      ASSERT_NE(b, nullptr);
      b->click();
    });
    trigger("mnuQuellUpload");
    return linesSince(before);
  }

  std::filesystem::path dat;
  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  std::string device;
};

}  // namespace korvo::test
