// korvo-cli download, import and demo, run as a user runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "datfile/dat_load.h"
#include "download/download_command.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::runProgram;

class NoSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

const std::string kExamples = KORVO_EXAMPLES_DIR;

class DownloadCli : public ::testing::Test {
 protected:
  std::vector<std::string> env() { return {"KORVO_HOME=" + (dir / "home").string()}; }
  test::ProgramResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), KORVO_CLI_PATH);
    return runProgram(args, env());
  }
  test::TempDir dir;
};

TEST_F(DownloadCli, TheDefaultsGoUpAndComeBackWithoutADifference) {
  const std::string defaults = (dir / "defaults.dat").string(), back = (dir / "back.dat").string();
  ASSERT_EQ(cli({"defaults", "--rtc", "yes", "--out", defaults}).exitCode, 0);
  // The file as the program keeps it once opened and saved.
  ASSERT_EQ(cli({"check", defaults, "--save"}).exitCode, 0);
  ControllerSimulator sim;
  SimulatorServer server(sim);
  {
    // The complete upload runs here with a virtual clock: its prescribed pauses would
    // cost a quarter of a minute of real time.
    Configuration cfg;
    cfg.DatFilePath = defaults;
    ScriptedUi ui;
    VirtualClock clock;
    ASSERT_EQ(FileLoad(cfg, ui, clock, dir / "up.log"), LoadResult::Loaded);
    PosixSerialPort port;
    NoSound sound;
    ControllerLink link(ui, clock, port, sound, cfg);
    link.setComPort(1);
    const std::string device = server.devicePath();
    link.setPortDevice([device](int) { return device; });
    ASSERT_TRUE(Uploader(cfg, link, ui).CompleteUpload(false, false));
  }

  auto down = cli({"download", "--port", server.devicePath(), "--rtc", "--ap", "--out", back});
  ASSERT_EQ(down.exitCode, 0) << down.err;
  EXPECT_NE(down.out.find((dir / "home" / "Dwnld_").string()), std::string::npos);
  EXPECT_NE(down.out.find(back), std::string::npos);
  // The options answer the download's questions: none is asked.
  EXPECT_EQ(down.err.find("Confirm Download"), std::string::npos);
  EXPECT_NE(down.err.find("Your data has been downloaded and saved to file: "), std::string::npos);

  auto diff = cli({"diff", defaults, back});
  EXPECT_EQ(diff.exitCode, 0) << diff.out;
  EXPECT_EQ(diff.out, "");
}

TEST_F(DownloadCli, DownloadFailures) {
  auto r = cli({"download", "--port", "/dev/no-such-serial-port"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Serial Port Error"), std::string::npos);
  EXPECT_NE(r.err.find("Download Error"), std::string::npos);
  EXPECT_EQ(cli({"download"}).exitCode, 2);  // the port is required
}

TEST_F(DownloadCli, ImportOfTheSampleCaptures) {
  // The example captures as a Linux tool keeps them: LF line ends.
  for (const char* name : {"download.mem", "rtcdownload.mem", "apdownload.mem"}) {
    std::string text = test::readFile(kExamples + "/captures/" + name), lf;
    for (char c : text)
      if (c != '\r') lf += c;
    test::writeFile(dir / name, lf);
  }
  const std::string out = (dir / "imported.dat").string();
  auto r = cli({"import", (dir / "download.mem").string(), "--rtc-file", (dir / "rtcdownload.mem").string(),
                "--ap-file", (dir / "apdownload.mem").string(), "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The options name the files: no dialog is asked for.
  EXPECT_EQ(r.err.find("[file]"), std::string::npos);
  auto diff = cli({"diff", kExamples + "/sample.dat", out});
  // What the memories cannot hold, and the firmware version an import never asks for.
  EXPECT_EQ(diff.out,
            "FirmwareVersion: \"552\" -> \"\"\n"
            "DVRWrite: \"1\" -> \"\"\n"
            "Monthly(1): \"1\" -> \"0\"\n"
            "APTimeOut: \"200\" -> \"120\"\n"
            "DTMFMuteDigitSelect: \"2\" -> \"1\"\n"
            "RxEnable(1): \"0\" -> \"1\"\n");

  // A capture that lost a line is refused unless the user says to go on.
  std::string main = test::readFile(dir / "download.mem");
  const size_t at = main.find("\n1500,");
  ASSERT_NE(at, std::string::npos);
  main.erase(at + 1, main.find('\n', at + 1) - at);
  test::writeFile(dir / "lost.mem", main);
  auto lost = cli({"import", (dir / "lost.mem").string()});
  EXPECT_EQ(lost.exitCode, 2);
  EXPECT_NE(lost.err.find("Line 1501 of the memory file " + (dir / "lost.mem").string() +
                          " is marked as address 1501, but it stands at address 1500."),
            std::string::npos)
      << lost.err;
  EXPECT_NE(lost.err.find("--ignore-addresses"), std::string::npos);
  auto anyway = cli({"import", (dir / "lost.mem").string(), "--ignore-addresses"});
  EXPECT_NE(anyway.exitCode, 2) << anyway.err;

  EXPECT_EQ(cli({"import", (dir / "none.mem").string()}).exitCode, 2);
  test::writeFile(dir / "bad.mem", "0,57\n1,x\n");
  auto bad = cli({"import", (dir / "bad.mem").string()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("ERAM Decode Error"), std::string::npos);
}

TEST_F(DownloadCli, DemoShowsNoDifferenceForWhatTheMemoriesHold) {
  SystemClock wall;
  const std::string before = DownloadTimeStamp(wall.localNow());
  auto r = cli({"demo", "--keep", (dir / "demo").string()});
  const std::string after = DownloadTimeStamp(wall.localNow());
  // The downloaded file is named after the wall clock, not the demo's skipped pauses.
  std::string name;
  for (const auto& e : std::filesystem::directory_iterator(dir / "demo"))
    if (e.path().filename().string().rfind("Dwnld_", 0) == 0) name = e.path().filename().string();
  ASSERT_EQ(name.size(), std::string("Dwnld_yyyymmdd_hhmm.dat").size()) << name;
  const std::string stamp = name.substr(6, 13);
  EXPECT_TRUE(before <= stamp && stamp <= after) << before << " <= " << stamp << " <= " << after;
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Result: no difference in any setting the controller's memories hold."), std::string::npos);
  EXPECT_NE(r.out.find("RxEnable(1): \"0\" -> \"1\" (the receiver switches are not in the memory)"),
            std::string::npos);
}

// Ctrl-C while the controller is read, at several points (early in the main memory, late
// in it, in the clock board's memory), for the download and for verify: exit 130, no new
// DAT file, no question after the stop, and the last download's capture files as they were.
TEST_F(DownloadCli, AStoppedReadWritesNothingAndKeepsTheLastCaptures) {
  const auto home = dir / "home";
  std::filesystem::create_directories(home);
  const std::string dat = (dir / "file.dat").string();
  ASSERT_EQ(cli({"defaults", "--rtc", "yes", "--out", dat}).exitCode, 0);
  const std::string oldMain = "0,1\r\nan earlier capture\r\n", oldRtc = "T1 earlier\r\nComplete\r\n";
  struct Point {
    const char* what;
    bool verify;
    const char* capture;  // Ctrl-C once this capture has begun, and `laterMs` later
    int laterMs;
    bool paced;  // answering as slowly as a 9600-baud line (else the main memory is quick)
  };
  const Point points[] = {
      {"download, early in the main memory", false, "download.mem.part", 200, true},
      {"download, later in the main memory", false, "download.mem.part", 3000, true},
      {"download, in the clock board's memory", false, "rtcdownload.mem.part", 0, false},
      {"verify, in the main memory", true, "download.mem.part", 1500, true},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    test::writeFile(home / "download.mem", oldMain);
    test::writeFile(home / "rtcdownload.mem", oldRtc);
    ControllerSimulator sim;
    sim.options().pace9600 = p.paced;
    SimulatorServer server(sim);
    std::vector<std::string> args = {KORVO_CLI_PATH};
    if (p.verify)
      args.insert(args.end(), {"verify", dat, "--port", server.devicePath()});
    else
      args.insert(args.end(), {"download", "--port", server.devicePath(), "--rtc", "--ap"});
    test::Background run(args, env()[0], dir / "err");
    ASSERT_TRUE(run.started());
    test::waitForSize(home / p.capture, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(p.laterMs));
    run.interrupt();
    EXPECT_EQ(run.wait(), 130) << run.err();
    const std::string err = run.err();
    EXPECT_NE(("\n" + err).find(p.verify ? "\nverify: cancelled\n" : "\ndownload: cancelled\n"), std::string::npos) << err;
    EXPECT_NE(err.find("No DAT file was written, and the capture files of the last download were left as they were."),
              std::string::npos)
        << err;
    for (const char* asked : {"Download from Ovix", "Download Error", "Your data has been downloaded"})
      EXPECT_EQ(err.find(asked), std::string::npos) << asked << " after the stop:\n" << err;
    for (const auto& e : std::filesystem::directory_iterator(home)) {
      const std::string name = e.path().filename().string();
      EXPECT_NE(name.rfind("Dwnld_", 0), 0u) << name;
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
    EXPECT_TRUE(test::readFile(home / "download.mem") == oldMain) << "download.mem was replaced";
    EXPECT_TRUE(test::readFile(home / "rtcdownload.mem") == oldRtc) << "rtcdownload.mem was replaced";
    EXPECT_FALSE(std::filesystem::exists(home / "apdownload.mem"));
  }
}

}  // namespace
}  // namespace korvo
