// korvo-cli verify, run as a user runs it, against the simulated controller.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "sim/simulator.h"
#include "link/link_test_helpers.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::linesOf;
using test::runProgram;

// `korvo-cli sim` running beside the test, reached through a link; stopped at the end.
class SimProcess {
 public:
  SimProcess(const std::vector<std::string>& options, const std::filesystem::path& link, const std::string& home)
      : link_(link), run_(arguments(options, link), "KORVO_HOME=" + home, "/dev/null") {
    // Ready once its device is linked.
    for (int k = 0; k < 500 && run_.started() && !std::filesystem::exists(link); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SimProcess() {
    if (!run_.started()) return;
    run_.signal(SIGTERM);
    run_.wait();
  }
  bool running() const { return run_.started() && std::filesystem::exists(link_); }

 private:
  static std::vector<std::string> arguments(const std::vector<std::string>& options,
                                            const std::filesystem::path& link) {
    std::vector<std::string> args{KORVO_CLI_PATH, "sim", "--link", link.string()};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  std::filesystem::path link_;
  test::Background run_;
};

class VerifyCli : public ::testing::Test {
 protected:
  void SetUp() override {
    a = (dir / "a.dat").string();
    b = (dir / "b.dat").string();
    ASSERT_EQ(cli({"defaults", "--rtc", "no", "--out", a}).exitCode, 0);
    ASSERT_EQ(cli({"check", a, "--save"}).exitCode, 0);
  }
  test::ProgramResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), KORVO_CLI_PATH);
    return runProgram(args, {"KORVO_HOME=" + (dir / "home").string()});
  }
  Configuration load(const std::string& path) {
    Configuration c;
    c.DatFilePath = path;
    ScriptedUi ui;
    VirtualClock clock;
    EXPECT_EQ(FileLoad(c, ui, clock, dir / "test.log"), LoadResult::Loaded);
    return c;
  }
  test::TempDir dir;
  std::string a, b;
};

// Another file's configuration in the controller: verify lists exactly those settings in
// which diff finds the two files different and which the memories hold; the others diff
// finds are named as not compared.
TEST_F(VerifyCli, ListsWhatDiffFindsAmongTheHeldSettings) {
  Configuration other = load(a);
  other.HangTime[2] = "77";
  other.MacroCode[4] = "4321";
  other.TxEnable[3] = other.TxEnable[3] == "1" ? "0" : "1";
  other.CWSpeed[1] = "30";
  other.VoiceID1[1] = "ONE TWO";
  other.RxEnable[2] = other.RxEnable[2] == "1" ? "0" : "1";  // not in the memory
  other.AutoDial[7] = "5551212";                            // on the autopatch board, not read
  other.DatFilePath = b;
  ScriptedUi ui;
  ASSERT_TRUE(FileWrite(other, ui));

  // The simulated controller started from the other file.
  const std::string device = (dir / "quell").string();
  SimProcess sim({"--state", b}, device, (dir / "simhome").string());
  ASSERT_TRUE(sim.running());
  const std::string before = test::readFile(a);
  auto v = cli({"verify", a, "--port", device});
  ASSERT_EQ(v.exitCode, 1) << v.err;
  EXPECT_EQ(test::readFile(a), before) << "the DAT file is not changed";

  std::set<std::string> listed;
  std::string notCompared, saved;
  const auto out = linesOf(v.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].rfind("Setting", 0), 0u) << v.out;
  for (size_t k = 1; k < out.size(); ++k) {
    if (out[k].rfind("Not compared", 0) == 0) notCompared = out[k];
    else if (out[k].rfind("Read back saved as ", 0) == 0) saved = out[k].substr(19);
    else if (notCompared.empty()) listed.insert(out[k].substr(0, out[k].find(' ')));
  }
  std::set<std::string> differing;
  for (const std::string& line : linesOf(cli({"diff", a, b}).out)) differing.insert(line.substr(0, line.find(':')));

  for (const char* k : {"HangTime(2)", "MacroCode(4)", "TxEnable(3)", "CWSpeed(1)", "VoiceID1(1)"})
    EXPECT_TRUE(listed.count(k)) << k << "\n" << v.out;
  for (const std::string& k : listed) EXPECT_TRUE(differing.count(k)) << k << " listed, but diff finds it equal";
  for (const std::string& k : differing) {
    if (listed.count(k)) continue;
    const std::string name = k.substr(0, k.find('('));
    EXPECT_NE(notCompared.find(name), std::string::npos) << k << " differs, is not listed and not named: " << notCompared;
  }
  for (const char* k : {"RxEnable(2)", "AutoDial(7)"}) EXPECT_TRUE(differing.count(k)) << k;

  // The read-back is kept as a download's DAT file, and is what the controller holds.
  ASSERT_EQ(saved.rfind((dir / "home" / "Dwnld_").string(), 0), 0u) << v.out;
  auto same = cli({"diff", b, saved});
  for (const std::string& line : linesOf(same.out)) {
    const std::string key = line.substr(0, line.find(':'));
    EXPECT_EQ(listed.count(key), 0u) << line;
  }

  // The file the controller holds verifies clean, the port given by its number in korvo.ini.
  test::writeFile(dir / "home" / "korvo.ini", "[Ports]\r\nCom2=" + device + "\r\n");
  auto clean = cli({"verify", b, "--port", "2"});
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out.rfind("Not compared", 0), 0u) << "no table when nothing differs";
}

// The read-back broken off: a controller that falls silent half-way through its memory, one
// whose line is cut there, a port that does not open. The command line says which, in a
// line of its own, exits with 2, and marks and writes nothing: the DAT file as it was, no
// marks beside it, no read-back file.
TEST_F(VerifyCli, AReadBackBrokenOffSaysWhichAndMarksNothing) {
  enum How { Silent, Cut, NoPort };
  struct Case {
    const char* name;
    How how;
    const char* said;
  };
  const Case cases[] = {
      {"silent half-way", Silent, "verify: no answer after line 2048\n"},
      {"line cut half-way", Cut, "verify: device lost after line "},
      {"no such port", NoPort, "verify: port not opened\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = test::readFile(a);
    ControllerSimulator sim;
    if (c.how == Silent) sim.options().transferSilentAfter = 2048;
    auto server = std::make_unique<SimulatorServer>(sim);
    const std::string device = c.how == NoPort ? (dir / "no-such-device").string() : server->devicePath();
    // The flush, the request, then one acknowledgement per line: cut after about 2048 lines.
    std::atomic<bool> ended{false};
    std::thread cutter;
    if (c.how == Cut)
      cutter = std::thread([&] {
        while (!ended && sim.lines().size() < 2050) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.reset();
      });
    const auto v = cli({"verify", a, "--port", device});
    ended = true;
    if (cutter.joinable()) cutter.join();
    EXPECT_EQ(v.exitCode, 2) << v.err;
    EXPECT_NE(v.err.find(c.said), std::string::npos) << v.err;
    EXPECT_TRUE(v.out.empty()) << v.out;
    EXPECT_EQ(test::readFile(a), before) << "the DAT file is not changed";
    EXPECT_FALSE(std::filesystem::exists(a + ".pending")) << "nothing is marked";
    if (std::filesystem::exists(dir / "home"))
      for (const auto& e : std::filesystem::directory_iterator(dir / "home"))
        EXPECT_NE(e.path().filename().string().rfind("Dwnld_", 0), 0u) << e.path();
  }
}

TEST_F(VerifyCli, Failures) {
  auto noPort = cli({"verify", a, "--port", (dir / "no-such-device").string()});
  EXPECT_EQ(noPort.exitCode, 2);
  EXPECT_NE(noPort.err.find("verify: "), std::string::npos);
  EXPECT_EQ(cli({"verify", (dir / "missing.dat").string(), "--port", "/dev/null"}).exitCode, 2);
  EXPECT_EQ(cli({"verify", a}).exitCode, 2);  // the port is required
  EXPECT_EQ(cli({"sim", "--forget", "0"}).exitCode, 2);  // command lines count from 1
  EXPECT_FALSE(std::filesystem::exists(dir / "home" / "Dwnld_")) << "nothing to keep";
}

// A value holding control bytes reaches the terminal escaped.
TEST_F(VerifyCli, FileTextIsPrintedSafely) {
  Configuration weird = load(a);
  weird.MessageMacro[3] = "ONE\x1b[2JTWO";
  ControllerSimulator sim;
  sim.setRecord(load(a));
  SimulatorServer server(sim);
  // Written by hand: the writer would not store such a value.
  std::string text = test::readFile(a);
  const std::string key = "MessageMacro(3)=";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  text.replace(at + key.size(), text.find('\n', at) - at - key.size(), "ONE \x1b[2J TWO\r");
  test::writeFile(b, text);
  auto v = cli({"verify", b, "--port", server.devicePath()});
  EXPECT_EQ(v.out.find('\x1b'), std::string::npos) << v.out;
  EXPECT_EQ(v.err.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace korvo
