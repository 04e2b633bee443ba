#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <thread>

#include "datfile/app_settings.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "datfile/dat_writer.h"
#include "support/scripted_ui.h"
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
  // Why, under the box's own words, and in the command line's own line: ten commands taken.
  EXPECT_NE(r.err.find("download from the controller (if possible) to determine which updates were received.\n\n"
                       "Reason: refused after line 10.\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\nupload: refused after line 10\n"), std::string::npos) << r.err;
  EXPECT_EQ(runProgram({KORVO_CLI_PATH, "upload", (dir / "none.dat").string(), "--dry-run"}, {home}).exitCode, 2);
  EXPECT_EQ(runProgram({KORVO_CLI_PATH, "upload", dat}, {home}).exitCode, 2);
  auto noPort = runProgram({KORVO_CLI_PATH, "upload", dat, "--port", "/dev/no-such-tty"}, {home});
  EXPECT_EQ(noPort.exitCode, 2);
  EXPECT_NE(noPort.err.find("\nupload: port not opened\n"), std::string::npos) << noPort.err;
}

// The load's and the upload's questions are answered by their ids: --any-firmware answers
// the two about other firmware and the upload's about none, --firmware the load's about
// none, --rtc the clock option's; the others take the safe answer. Each answer line names
// its question, whose title ("VERSION DIFFERENCE") heads four different ones.
TEST_F(UploadCli, QuestionsAreAnsweredByTheirIds) {
  struct Case {
    const char* what;
    std::optional<std::string> firmware, hasRtc;  // nullopt: the key removed
    std::vector<std::string> options;
    int exitCode;
    std::vector<std::string> answerLines;  // in the order asked
  };
  const std::string safe = " (no answer given: the safe choice)";
  const Case cases[] = {
      {"other firmware", "528", "1", {}, 2, {"-> No" + safe + " [load-other-firmware]"}},
      {"other firmware allowed", "528", "1", {"--any-firmware"}, 0,
       {"-> Yes [load-other-firmware]", "-> Yes [upload-other-firmware]"}},
      {"no firmware", std::nullopt, "1", {}, 2,
       {"-> No" + safe + " [load-no-firmware]", "-> No" + safe + " [upload-no-firmware]"}},
      {"no firmware allowed", std::nullopt, "1", {"--any-firmware"}, 0,
       {"-> No" + safe + " [load-no-firmware]", "-> Yes [upload-no-firmware]"}},
      {"no firmware typed in", std::nullopt, "1", {"--firmware", "552"}, 0, {"-> Yes [load-no-firmware]"}},
      {"clock option asked", "552", std::nullopt, {"--rtc", "yes"}, 0, {"-> Yes [load-rtc-installed]"}},
      {"clock option denied", "552", std::nullopt, {"--rtc", "no"}, 0, {"-> No [load-rtc-installed]"}},
      {"clock option unanswered", "552", std::nullopt, {}, 0, {"-> No" + safe + " [load-rtc-installed]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = (dir / (std::string(c.what) + ".dat")).string();
    IniDocument doc = IniDocument::load(dat);
    doc.WriteSetting("Version", "FirmwareVersion", c.firmware);
    doc.WriteSetting("Version", "HasRTC", c.hasRtc);
    doc.save(file);
    std::vector<std::string> args = {KORVO_CLI_PATH, "upload", file, "--dry-run"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = runProgram(args, {home});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::vector<std::string> answers;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);)
      if (line.rfind("-> ", 0) == 0 && line.back() == ']') answers.push_back(line);  // not an input box's echo
    EXPECT_EQ(answers, c.answerLines) << r.err;
    // Sent (as a dry run) exactly when every question allowed it.
    EXPECT_EQ(r.out.rfind("1*9020D\n", 0) == 0, c.exitCode == 0) << r.out;
  }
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

// The tone sequences of a dry run, one per line, without its closing estimate.
std::vector<std::string> plannedSequences(const std::string& dryRunOut) {
  std::vector<std::string> lines;
  std::istringstream in(dryRunOut);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Estimated: ", 0) != 0) lines.push_back(line);
  return lines;
}

// Ctrl-C of a real tone upload keying a transmitter, at many points: in the key-up delay,
// inside the unlock, command and lock sequences, in a tone and in the gap before one. What
// the recording holds, as multimon-ng hears it, is whole sequences of the dry run's list
// in order, then the lock sequence: never a cut command, never a terminator after a cut.
TEST_F(UploadCli, CtrlCAnywhereInAToneUploadLeavesOnlyWholeCommandsThenTheLock) {
  auto dry = runProgram({KORVO_CLI_PATH, "upload", dat, "--dtmf", "--dry-run", "--no-reset"}, {home});
  ASSERT_EQ(dry.exitCode, 0) << dry.err;
  const std::vector<std::string> planned = plannedSequences(dry.out);
  const IniDocument doc = IniDocument::load(dat);
  const std::string lock = doc.ReadSetting("Unlock", "Lock") + doc.ReadSetting("Unlock", "Terminator");
  constexpr uintmax_t kToneBytes = 1920, kGapBytes = 60 * 32, kKeyUpBytes = 300 * 32;
  struct Point {
    const char* where;
    uintmax_t bytes;  // how much of the recording is written when Ctrl-C comes
    int laterMs;      // and this much later
  };
  const uintmax_t digit = kGapBytes + kToneBytes;
  const Point points[] = {
      {"in the key-up delay", 44 + kKeyUpBytes / 2, 0},
      {"inside the first unlock sequence, in a tone", 44 + kKeyUpBytes + 2 * digit, 70},
      {"inside the first unlock sequence, in a gap", 44 + kKeyUpBytes + 4 * digit, 0},
      {"inside the terminator command", 44 + kKeyUpBytes + 8 * digit, 30},
      {"inside the first lock sequence", 44 + kKeyUpBytes + 13 * digit, 50},
      {"inside the port timers", 44 + kKeyUpBytes + 24 * digit, 90},
      {"inside a command's terminator", 44 + kKeyUpBytes + 28 * digit, 10},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.where);
    PseudoTerminal ptt;
    const auto wav = dir / "c.wav";
    std::filesystem::remove(wav);
    test::Background run({KORVO_CLI_PATH, "upload", dat, "--dtmf", "--ptt", ptt.slavePath(), "--audio-out", wav.string(),
                    "--no-reset"},
                   home, dir / "err");
    ASSERT_TRUE(run.started());
    test::waitForSize(wav, p.bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(p.laterMs));
    run.interrupt();
    EXPECT_EQ(run.wait(), 130) << run.err();
    EXPECT_NE(run.err().find("Upload Interrupted"), std::string::npos) << run.err();
    EXPECT_EQ(run.err().find("Update Error"), std::string::npos) << "a stop is no error: " << run.err();
    EXPECT_TRUE(test::WholeSequencesThenLock(test::decodeDtmf(wav), planned, lock));
  }
}

// A second Ctrl-C ends the program at once, and says what that may leave on the controller.
TEST_F(UploadCli, ASecondCtrlCEndsAtOnceAndSaysSo) {
  PseudoTerminal ptt;
  const auto wav = dir / "twice.wav";
  test::Background run({KORVO_CLI_PATH, "upload", dat, "--dtmf", "--ptt", ptt.slavePath(), "--audio-out", wav.string()},
                 home, dir / "err");
  ASSERT_TRUE(run.started());
  test::waitForSize(wav, 44 + 300 * 32 + 3 * 3840);
  run.interrupt();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  run.interrupt();
  EXPECT_EQ(run.wait(), 130);
  const std::string err = run.err();
  EXPECT_NE(err.find("Interrupted again (Ctrl-C)."), std::string::npos) << err;
  EXPECT_NE(err.find("The controller may hold a partial command and may be left unlocked."), std::string::npos)
      << err;
}

// A complete upload stopped by Ctrl-C, resumed with --changes-only by a later run: the
// dry run lists what is left (the code lines and the track tables among it), the run sends
// exactly that, and verify then finds the controller holding the whole file. The DAT file
// is left byte for byte as it was. (Refusals, silence and unplugging are resumed the same
// way in the upload's own tests.)
TEST_F(UploadCli, ChangesOnlyFinishesAStoppedUploadAndLeavesTheFileAsItWas) {
  // The controller starts from the defaults; the file differs early, late and in the tables.
  Configuration start;
  start.HasRTC = true;
  FillDefaults(start);
  Configuration file = start;
  file.FirmwareVersion = "552";
  file.HangTime[3] = "42";
  file.Macro[40] = "001 002 003";
  file.CWID2[3] = "K 1 A B C";
  file.DVRTracks[4] = "9";
  file.DatFilePath = dat;
  ScriptedUi quiet;
  ASSERT_TRUE(FileWrite(file, quiet));
  IniDocument doc = IniDocument::load(dat);
  doc.WriteSetting("Version", "DVRWrite", "1");
  doc.save(dat);
  const std::string before = test::readFile(dat);
  const std::string marks = dat + ".pending";
  auto complete = runProgram({KORVO_CLI_PATH, "upload", dat, "--dry-run", "--no-reset"}, {home});
  ASSERT_EQ(complete.exitCode, 0) << complete.err;
  const long all = static_cast<long>(plannedSequences(complete.out).size());

  ControllerSimulator sim;
  sim.setRecord(start);
  sim.options().pace9600 = true;
  SimulatorServer server(sim);
  test::Background run({KORVO_CLI_PATH, "upload", dat, "--port", server.devicePath(), "--no-reset"}, home,
                       dir / "err");
  ASSERT_TRUE(run.started());
  for (int i = 0; i < 3000 && sim.commandsSeen() < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  run.interrupt();
  EXPECT_EQ(run.wait(), 130) << run.err();
  EXPECT_NE(run.err().find("Upload Interrupted"), std::string::npos) << run.err();
  EXPECT_NE(run.err().find("\nupload: cancelled\n"), std::string::npos) << run.err();
  ASSERT_TRUE(std::filesystem::exists(marks));
  const long taken = static_cast<long>(sim.lines().size());

  auto rest = runProgram({KORVO_CLI_PATH, "upload", dat, "--changes-only", "--dry-run"}, {home});
  ASSERT_EQ(rest.exitCode, 0) << rest.err;
  const std::vector<std::string> left = plannedSequences(rest.out);
  EXPECT_GE(static_cast<long>(left.size()), all - taken) << "at least what was not taken";
  EXPECT_LE(static_cast<long>(left.size()), all - taken + 1) << "and at most the line under way besides";
  EXPECT_NE(std::find(left.begin(), left.end(), "1*9010" + doc.ReadSetting("Unlock", "Lock")), left.end());
  EXPECT_GE(std::count_if(left.begin(), left.end(), [](const std::string& l) { return l.rfind("1*909", 0) == 0; }),
            104)
      << "the track tables";

  sim.options() = SimulatorOptions{};
  const size_t sentBefore = sim.lines().size();
  auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--changes-only", "--port", server.devicePath()}, {home});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = sim.lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(sentBefore), lines.end()), left);
  EXPECT_FALSE(std::filesystem::exists(marks)) << "nothing is left to send";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "1*21999"), 0) << "no reset";

  auto verify = runProgram({KORVO_CLI_PATH, "verify", dat, "--port", server.devicePath()}, {home});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  EXPECT_EQ(test::readFile(dat), before) << "the DAT file is left as it was";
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
