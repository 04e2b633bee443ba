// korvo-cli under the faults users meet: a pipe where a file was expected, an upload that
// must leave the file alone, runs that share one program folder, and Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "datfile/ini_file.h"
#include "model/version.h"
#include "platform/pty.h"
#include "support/test_support.h"

// The process environment; each child gets a copy of it, with KORVO_HOME replaced by the test's
// own.
extern char** environ;

namespace korvo {
namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::readFile;
using test::TempDir;
using test::writeFile;

// A korvo-cli run in the background, its output in files of `dir`.
class Child {
 public:
  // Spawns at once. Standard input is /dev/null, so a run that would read input gets end of file
  // instead of waiting. Output goes to dir/name.out and dir/name.err, truncated on each spawn, so
  // a Child that reuses a name starts with empty files. pid_ stays -1 when the spawn fails.
  Child(const fs::path& dir, const std::string& name, const fs::path& home, const std::vector<std::string>& args)
      : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 are opened in the child before the program starts; the files are
    // created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the program path. The argv pointers point into the strings of `all`, which must
    // outlive posix_spawn.
    std::vector<std::string> all{KORVO_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // KORVO_HOME comes first, then every inherited variable except an inherited KORVO_HOME, so the
    // child sees exactly one home.
    std::vector<std::string> envStore{"KORVO_HOME=" + home.string()};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("KORVO_HOME=", 0) != 0) envStore.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, KORVO_CLI_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // A child that was never reaped by wait() is killed and reaped here, so a test that stops on a
  // failed assertion leaves no process behind. After a timeout status_ is -1 and the child is
  // already gone.
  ~Child() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status (128 + signal for a killed program), or -1 when it did not end within
  // `ms` (it is then killed).
  int wait(int ms) {
    // The status is kept, so a second wait returns the same value without calling waitpid again.
    if (status_ != kRunning) return status_;
    const auto deadline = steady_clock::now() + Ms(ms);
    for (;;) {
      int st = 0;
      // Polls without blocking every 2 ms so the deadline can be kept. ended_ is taken at the
      // first poll that sees the exit, so it lags the real exit by a few milliseconds at most.
      pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        ended_ = steady_clock::now();
        // A child killed by SIGINT (2) gives 128 + 2 = 130, the same value as a program that
        // itself exits with 130.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
      }
      // A run past its deadline is killed and reaped. -1 cannot be mistaken for a real status,
      // which is 0 to 255 or 128 plus a signal number.
      if (steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        status_ = -1;
        return status_;
      }
      std::this_thread::sleep_for(Ms(2));
    }
  }
  void signal(int sig) { ::kill(pid_, sig); }
  steady_clock::time_point ended() const { return ended_; }
  std::string out() const { return readFile(out_); }
  std::string err() const { return readFile(err_); }

 private:
  // -2 marks "not yet reaped". It differs from -1 (timed out) and from every real status.
  static constexpr int kRunning = -2;
  pid_t pid_ = -1;
  int status_ = kRunning;
  fs::path out_, err_;
  // Set only when wait() sees the exit; it stays default-constructed after a timeout.
  steady_clock::time_point ended_;
};

// Waits up to `ms` for `ready`.
bool waitFor(const std::function<bool()>& ready, int ms) {
  // `ready` is checked before the deadline, so a condition that already holds returns true at
  // once. A false result means the condition still failed after the deadline passed.
  const auto deadline = steady_clock::now() + Ms(ms);
  while (!ready()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(Ms(5));
  }
  return true;
}

class CliFaults : public ::testing::Test {
 protected:
  // Each test starts with a fresh clean.dat written by `defaults --rtc yes` into the fixture's
  // home. An ASSERT failure here stops the test before its body runs.
  void SetUp() override {
    Child d(dir.path(), "defaults", home, {"defaults", "--rtc", "yes", "--out", clean.string()});
    ASSERT_EQ(d.wait(20000), 0) << d.err();
  }
  // A copy of the clean file, edited.
  fs::path variant(const std::string& name, const std::function<std::string(std::string)>& edit) {
    // The edit receives the whole text of clean.dat; its result is written under the fixture's
    // temporary folder.
    fs::path p = dir / name;
    writeFile(p, edit(readFile(clean)));
    return p;
  }
  // dir is declared before home and clean, so it is constructed first and both paths can be built
  // from it.
  TempDir dir;
  fs::path home = dir / "home";
  fs::path clean = dir / "clean.dat";
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced. A missing `from` records a non-fatal failure and
  // returns the text unchanged, so an edit that no longer matches the sample fails instead of
  // passing silently.
  size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

std::string withoutCr(std::string s) {
  // Turns CR LF line ends into LF, e.g. "A=1\r\nB=2\r\n" becomes "A=1\nB=2\n".
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// ---------------------------------------------------------------------------------------

struct NonFileCase {
  const char* name;
  std::function<fs::path(const fs::path& dir)> scene;
  const char* why;
};

// Each scene makes a path that is no regular file; `why` is the text expected on standard error.
// Opening the named pipe for reading would wait for a writer, and /dev/zero reads without end. The
// ten-second limit in the test is what catches a run that tries either.
const NonFileCase kNonFiles[] = {
    {"Pipe",
     [](const fs::path& d) {
       ::mkfifo((d / "pipe.dat").c_str(), 0644);
       return d / "pipe.dat";
     },
     "cannot be checked: it is a named pipe"},
    {"Folder",
     [](const fs::path& d) {
       fs::create_directory(d / "folder.dat");
       return d / "folder.dat";
     },
     "cannot be checked: it is a folder"},
    {"DeviceBehindALink",
     [](const fs::path& d) {
       fs::create_symlink("/dev/zero", d / "zero.dat");
       return d / "zero.dat";
     },
     "cannot be checked: it is a device"},
};

class CheckOnNonFile : public ::testing::TestWithParam<NonFileCase> {};

TEST_P(CheckOnNonFile, ReturnsAtOnceWithTheReason) {
  TempDir dir;
  const fs::path p = GetParam().scene(dir.path());
  // The home folder is never created for this run.
  Child check(dir.path(), "check", dir / "home", {"check", p.string()});
  // Exit status 2 is expected for each of the three cases, with nothing on standard output.
  ASSERT_EQ(check.wait(10000), 2) << "a check that waits is killed after ten seconds";
  EXPECT_NE(check.err().find(GetParam().why), std::string::npos) << check.err();
  EXPECT_EQ(check.out(), "");
}

// The name lambda gives each instance its case name, e.g.
// Files/CheckOnNonFile.ReturnsAtOnceWithTheReason/Pipe.
INSTANTIATE_TEST_SUITE_P(Files, CheckOnNonFile, ::testing::ValuesIn(kNonFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

struct UploadFileCase {
  const char* name;
  std::function<std::string(std::string)> edit;
  std::vector<std::string> options;
  // Empty: the file must stay byte for byte; else pieces the file must hold afterwards.
  std::vector<std::string> written;
};

// The first five cases must leave the file byte for byte: the clean file, LF line ends, HasRTC
// supplied by --rtc, the firmware supplied by --firmware, and the old CommandPrefix key. Only
// --save, or a new lock code the upload sent, may change it. In that case the code moves to Lock
// and NewLock is emptied.
const UploadFileCase kUploadFileCases[] = {
    {"CleanFile", [](std::string s) { return s; }, {}, {}},
    {"LineFeedLineEnds", [](std::string s) { return withoutCr(s); }, {}, {}},
    {"NoClockAnswerGivenByRtc", [](std::string s) { return replaced(s, "HasRTC=1\r\n", ""); }, {"--rtc", "yes"}, {}},
    {"NoFirmwareGivenByFirmware",
     [](std::string s) { return replaced(s, "FirmwareVersion=" + CurrentFirmwareVersion() + "\r\n", ""); },
     {"--firmware", CurrentFirmwareVersion()},
     {}},
    {"OldCommandPrefix",
     [](std::string s) { return replaced(s, "DTMFRegenPrefix=40962\r\n", "CommandPrefix=40962\r\n"); },
     {},
     {}},
    {"SaveWritesTheAnswers", [](std::string s) { return replaced(s, "HasRTC=1\r\n", ""); }, {"--rtc", "yes", "--save"},
     {"HasRTC=1\r\n"}},
    {"AnAcceptedNewCodeIsWrittenAtOnce", [](std::string s) { return replaced(s, "NewLock=\r\n", "NewLock=4321\r\n"); },
     {},
     {"Lock=4321\r\nNewLock=\r\n"}},
};

class UploadAndTheFile : public CliFaults, public ::testing::WithParamInterface<UploadFileCase> {};

TEST_P(UploadAndTheFile, ChangesTheFileOnlyWithAcceptedCodesOrWhenAsked) {
  const UploadFileCase& c = GetParam();
  // Built from the fixture's clean file with the case's edit.
  const fs::path dat = variant("upload.dat", c.edit);
  const std::string before = readFile(dat);
  // By tones into a recording: the whole complete upload, codes included, in no real time.
  std::vector<std::string> args{"upload", dat.string(), "--dtmf", "--audio-out", (dir / "tones.wav").string()};
  args.insert(args.end(), c.options.begin(), c.options.end());
  Child up(dir.path(), "upload", home, args);
  // The arguments play the upload into tones.wav, so no port or controller is involved.
  ASSERT_EQ(up.wait(60000), 0) << up.err();
  const std::string after = readFile(dat);
  if (c.written.empty()) {
    EXPECT_EQ(after, before);
  } else {
    // Only the pieces are searched for; the rest of the file is not compared.
    for (const auto& piece : c.written) EXPECT_NE(after.find(piece), std::string::npos) << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, UploadAndTheFile, ::testing::ValuesIn(kUploadFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

TEST_F(CliFaults, ConcurrentChecksSharingOneFolderEachPrintTheirOwnReport) {
  // HangTime(1)=999 is reported as an error, so a check of bad.dat must end with status 1.
  const fs::path bad = variant("bad.dat", [](std::string s) { return replaced(s, "HangTime(1)=50", "HangTime(1)=999"); });
  // Twenty pairs, each pair run at the same time with the same home. The Child names a and b are
  // reused, so every pair truncates the previous pair's output files.
  for (int pair = 0; pair < 20; ++pair) {
    Child a(dir.path(), "a", home, {"check", clean.string()});
    Child b(dir.path(), "b", home, {"check", bad.string()});
    ASSERT_EQ(a.wait(20000), 0) << a.err();
    ASSERT_EQ(b.wait(20000), 1) << b.err();
    const std::string aOut = a.out(), bOut = b.out();
    // Each report must name its own file and never the other run's file. A clean report must also
    // hold no asterisk separator, which marks a report entry.
    EXPECT_NE(aOut.find("Load of file: " + clean.string() + "\n"), std::string::npos) << "pair " << pair;
    EXPECT_EQ(aOut.find(bad.string()), std::string::npos) << "pair " << pair << ":\n" << aOut;
    EXPECT_EQ(aOut.find("*****"), std::string::npos) << "pair " << pair << ":\n" << aOut;
    EXPECT_NE(bOut.find("Load of file: " + bad.string() + "\n"), std::string::npos) << "pair " << pair;
    EXPECT_EQ(bOut.find(clean.string()), std::string::npos) << "pair " << pair << ":\n" << bOut;
    EXPECT_NE(bOut.find("DAT item: HangTime(1)\nValue received was '999'"), std::string::npos)
        << "pair " << pair << ":\n" << bOut;
  }
  // error.log is still written, by one run or the other.
  EXPECT_EQ(readFile(home / "error.log").rfind("RESULTS OF dat EDIT/VALIDATION\r\n", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Ctrl-C during an upload. The far end is the simulated controller gone silent (cable), or
// a transmitter keyed through a pseudo-terminal with long digit gaps (tones).

struct CtrlCCase {
  const char* name;
  bool tones;
};

class CtrlCDuringUpload : public CliFaults, public ::testing::WithParamInterface<CtrlCCase> {};

TEST_P(CtrlCDuringUpload, EndsPromptlyWithStatus130AndThePortClosed) {
  // Only one of sim and keyingLine is made, depending on the link. Both are declared before up, so
  // up is destroyed first.
  std::unique_ptr<Child> sim;
  std::unique_ptr<PseudoTerminal> keyingLine;
  const fs::path simLog = dir / "sim.log", wav = dir / "tones.wav";
  std::vector<std::string> args{"upload", clean.string()};
  std::function<bool()> busy;
  if (GetParam().tones) {
    // The transmitter is keyed through this pseudo-terminal; its slave path is passed as --ptt.
    keyingLine = std::make_unique<PseudoTerminal>();
    fs::create_directories(home);
    // A DTMFDelay of 100 ms in korvo.ini makes the upload play slowly enough to still be running
    // when SIGINT arrives.
    writeFile(home / "korvo.ini", "[Main]\r\nDTMFDelay=100\r\n");
    args.insert(args.end(), {"--dtmf", "--ptt", keyingLine->slavePath(), "--audio-out", wav.string()});
    // More than 20000 bytes in tones.wav is taken as the sign that a few digits have been played.
    busy = [&] { return fs::exists(wav) && fs::file_size(wav) > 20000; };  // a few digits played
  } else {
    // The simulator answers five commands and then stays silent; it logs each line it receives to
    // sim.log and uses a home of its own.
    sim = std::make_unique<Child>(dir.path(), "sim", dir / "simhome",
                                  std::vector<std::string>{"sim", "--silent-after", "5", "--log", simLog.string()});
    // The first line the sim command prints is the device path; reading it must wait until that
    // line is complete.
    ASSERT_TRUE(waitFor([&] { return sim->out().find('\n') != std::string::npos; }, 10000)) << sim->err();
    const std::string device = sim->out().substr(0, sim->out().find('\n'));
    args.insert(args.end(), {"--port", device});
    // The sixth command is the one nobody answers.
    busy = [&] {
      // sim.log holds one line per command received, so six lines means the sixth command, which
      // gets no answer, has arrived.
      const std::string sent = readFile(simLog);
      return std::count(sent.begin(), sent.end(), '\n') >= 6;
    };
  }
  Child up(dir.path(), "upload", home, args);
  ASSERT_TRUE(waitFor(busy, 20000)) << up.err();
  std::this_thread::sleep_for(Ms(200));  // well into the wait
  // A snapshot of the log, compared after the exit to show nothing more was sent. The tones link
  // has no log.
  const std::string sentBefore = GetParam().tones ? "" : readFile(simLog);

  // The time is measured from just before SIGINT to the poll that sees the exit. Status 130 is
  // accepted whether the program exits with 130 itself or dies by the signal.
  const auto pressed = steady_clock::now();
  up.signal(SIGINT);
  ASSERT_EQ(up.wait(10000), 130) << up.err();
  const auto took = std::chrono::duration_cast<Ms>(up.ended() - pressed).count();
  // Adds the measured time to the test's XML report.
  RecordProperty("ms_from_ctrl_c_to_exit", std::to_string(took));
  // Over the cable the wait for an answer ends at once. By tones the command under way is
  // played to its end and the lock sequence follows: at most a short command of these first
  // groups and the lock, at 160 ms a digit.
  EXPECT_LT(took, GetParam().tones ? 3500 : 1000);
  EXPECT_NE(up.err().find("Interrupted (Ctrl-C): stopped; every port the command opened is closed and the "
                          "transmitter is released."),
            std::string::npos)
      << up.err();
  // That message would mean the program had to fall back to its last resort to stop.
  EXPECT_EQ(up.err().find("did not stop in time"), std::string::npos) << "the last resort was needed";
  if (!GetParam().tones) {
    EXPECT_EQ(readFile(simLog), sentBefore);  // nothing was sent after Ctrl-C
    // The simulated controller is a korvo-cli command too.
    sim->signal(SIGINT);
    EXPECT_EQ(sim->wait(10000), 130) << sim->err();
  }
}

// The instances are named Cable (simulated controller) and Tones (keyed transmitter).
INSTANTIATE_TEST_SUITE_P(BothLinks, CtrlCDuringUpload,
                         ::testing::Values(CtrlCCase{"Cable", false}, CtrlCCase{"Tones", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvo
