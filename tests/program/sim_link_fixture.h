#pragma once
// The program's side of a cable to the simulated controller: a real pseudo-terminal, a
// real serial port on it, a virtual clock and a recording Ui, with a record of defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datfile/dat_writer.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/sound_output.h"
#include "sim/simulator.h"
#include "support/test_support.h"

namespace korvo::test {

class SilentSound : public SoundOutput {
 public:
  int played = 0;
  bool play(const std::vector<uint8_t>&) override {
    ++played;
    return true;
  }
  void stop() override {}
};

class SimLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<SimulatorServer>(sim);
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    cfg.FirmwareVersion = "552";
    link.setComPort(1);
    device = server->devicePath();
    link.setPortDevice([this](int) { return device; });
  }

  // Saves the record as the DAT file that accepted codes are written into.
  void saveRecordAs(const std::string& name) {
    cfg.DatFilePath = (dir / name).string();
    ASSERT_TRUE(FileWrite(cfg, ui));
    ui.events.clear();
  }

  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& b : ui.messages()) out.push_back(b.title);
    return out;
  }

  TempDir dir;
  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  std::string device;
  PeerUi ui;
  VirtualClock clock;
  // Opens a device path as the programs do, or a network port.
  SystemSerialPort port;
  SilentSound sound;
  Configuration cfg;
  ControllerLink link{ui, clock, port, sound, cfg};
};

}  // namespace korvo::test
