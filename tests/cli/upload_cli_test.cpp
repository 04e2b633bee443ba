#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "datfile/app_settings.h"
#include "datfile/ini_file.h"
#include "platform/pty.h"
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

// Tones as a new user makes them, recorded and decoded by multimon-ng: a fresh program
// folder must be heard digit for digit, equal digits back to back included; a gap of 0
// that the user set stays in force (and loses digits).
TEST(ToneUploadCli, FreshFolderIsHeardDigitForDigitAndAUserZeroIsKept) {
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no korvo.ini at all
    int gapMs;
    bool everyDigitHeard;
  } cases[] = {
      {"fresh folder", nullptr, 60, true},
      {"DTMFDelay=0 set by the user", "[Main]\r\nDTMFDelay=0\r\n", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string home = "KORVO_HOME=" + (dir / "home").string();
    std::filesystem::create_directories(dir / "home");
    if (c.ini) test::writeFile(dir / "home" / "korvo.ini", c.ini);
    const std::string dat = (dir / "sample.dat").string();
    std::filesystem::copy_file(std::string(KORVO_EXAMPLES_DIR) + "/sample.dat", dat);

    auto dry = runProgram({KORVO_CLI_PATH, "upload", dat, "--dtmf", "--dry-run"}, {home});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const size_t estimateAt = dry.out.rfind("Estimated: ");
    ASSERT_NE(estimateAt, std::string::npos) << "the dry run ends with its estimate";
    std::string sent;
    for (char ch : dry.out.substr(0, estimateAt))
      if (ch != '\n') sent += ch;
    size_t doubles = 0;
    for (size_t i = 1; i < sent.size(); ++i) doubles += sent[i] == sent[i - 1];
    ASSERT_GT(doubles, 50u) << "the file must hold equal digits back to back";

    const auto wav = dir / "up.wav";
    auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--dtmf", "--audio-out", wav.string()}, {home});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("upload: this transmission: " + dry.out.substr(estimateAt + 11)), std::string::npos)
        << "the same estimate, told before keying:\n" << r.err;
    const std::string heard = test::decodeDtmf(wav);
    if (c.everyDigitHeard)
      EXPECT_EQ(heard, sent);
    else
      EXPECT_LT(heard.size(), sent.size());
    EXPECT_FALSE(std::filesystem::exists(dir / "home" / "korvo.ini") && !c.ini) << "the tool writes no settings";

    // The recording opens with the key-up delay and the first gap in silence, then the tone.
    const std::string bytes = test::readFile(wav);
    const size_t quiet = static_cast<size_t>(8 * (kDefaultTxTempMs + c.gapMs)) * 4;
    ASSERT_GT(bytes.size(), 44 + quiet + 480 * 4);
    EXPECT_EQ(bytes.find_first_not_of('\0', 44), 44 + quiet + 4) << "silent until the first tone (whose frame 0 is 0)";
  }
}

TEST_F(UploadCli, CtrlCOfAToneUploadStillPlaysTheLockSequence) {
  // A real upload keying a transmitter runs in real time; it is stopped once the recording
  // holds a few tones.
  PseudoTerminal ptt;
  const auto wav = dir / "c.wav";
  std::vector<std::string> args = {KORVO_CLI_PATH, "upload", dat, "--dtmf", "--ptt", ptt.slavePath(),
                                   "--audio-out", wav.string(), "--no-reset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = {home};
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  const uintmax_t fewTones = 44 + 6 * 1920;
  std::error_code ec;
  for (int i = 0; i < 1200 && !(std::filesystem::exists(wav, ec) && std::filesystem::file_size(wav, ec) >= fewTones);
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const IniDocument doc = IniDocument::load(dat);
  const std::string lock = doc.ReadSetting("Unlock", "Lock") + doc.ReadSetting("Unlock", "Terminator");
  ASSERT_FALSE(lock.empty());
  const std::string heard = test::decodeDtmf(wav);
  ASSERT_GT(heard.size(), lock.size());
  EXPECT_EQ(heard.substr(heard.size() - lock.size()), lock) << heard;
}

TEST_F(UploadCli, TheFilesVoiceRecorderChoiceIsHonoured) {
  // The dry run and the upload itself send the voice recorder track tables exactly when
  // the file says DVRWrite=1, as the desktop program does.
  auto plain = runProgram({KORVO_CLI_PATH, "upload", dat, "--dry-run", "--no-reset"}, {home});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  IniDocument doc = IniDocument::load(dat);
  doc.WriteSetting("Version", "DVRWrite", "1");
  doc.save(dat);
  auto withTracks = runProgram({KORVO_CLI_PATH, "upload", dat, "--dry-run", "--no-reset"}, {home});
  ASSERT_EQ(withTracks.exitCode, 0) << withTracks.err;
  const auto lines = [](const std::string& out) { return std::count(out.begin(), out.end(), '\n'); };
  EXPECT_GT(lines(withTracks.out), lines(plain.out));

  ControllerSimulator sim;
  SimulatorServer server(sim);
  auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--port", server.devicePath(), "--no-reset"}, {home});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Every line the dry run listed went out (the estimate line aside).
  EXPECT_EQ(static_cast<long>(sim.lines().size()), static_cast<long>(lines(withTracks.out)) - 1);
}

}  // namespace
}  // namespace korvo
