#include <gtest/gtest.h>

#include "link/link_test_helpers.h"
#include "sim/simulator.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::runProgram;

class UploadCli : public ::testing::Test {
 protected:
  void SetUp() override {
    home = "KORVO_HOME=" + (dir / "home").string();
    dat = (dir / "new.dat").string();
    auto r = runProgram({KORVO_CLI_PATH, "defaults", "--rtc", "yes", "--out", dat}, {home});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  test::TempDir dir;
  std::string home, dat;
};

TEST_F(UploadCli, DryRunPrintsEveryLineAndTouchesNothing) {
  std::string before = test::readFile(dat);
  auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--dry-run"}, {home});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1*9020D\n", 0), 0u);
  EXPECT_NE(r.out.find("\n2*100050\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n1*21999\n"), std::string::npos);
  EXPECT_EQ(test::readFile(dat), before);

  auto tones = runProgram({KORVO_CLI_PATH, "upload", dat, "--dry-run", "--dtmf", "--no-reset"}, {home});
  ASSERT_EQ(tones.exitCode, 0) << tones.err;
  // The terminator first, under port 1's unlock and the lock sequence.
  EXPECT_EQ(tones.out.rfind("17306D\n*9020DD\nCD\n", 0), 0u);
  EXPECT_EQ(tones.out.find("*21999"), std::string::npos);
}

TEST_F(UploadCli, UploadsToTheSimulatedController) {
  ControllerSimulator sim;
  SimulatorServer server(sim);
  auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--port", server.devicePath()}, {home});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(sim.commandsSeen(), 1000);
  EXPECT_NE(r.err.find("Complete Upload Is Done"), std::string::npos);
}

TEST_F(UploadCli, RefusalAndMissingFile) {
  ControllerSimulator sim;
  sim.options().nackAfter = 10;
  SimulatorServer server(sim);
  auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--port", server.devicePath()}, {home});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Korvo receive a NACK from the Quell"), std::string::npos);
  EXPECT_NE(r.err.find("Update Error"), std::string::npos);
  EXPECT_EQ(runProgram({KORVO_CLI_PATH, "upload", (dir / "none.dat").string(), "--dry-run"}, {home}).exitCode, 2);
  EXPECT_EQ(runProgram({KORVO_CLI_PATH, "upload", dat}, {home}).exitCode, 2);
  EXPECT_EQ(runProgram({KORVO_CLI_PATH, "upload", dat, "--port", "/dev/no-such-tty"}, {home}).exitCode, 2);
}

}  // namespace
}  // namespace korvo
