#pragma once
// Shared pieces of the link tests: a Ui that lets the far end act between polls, a port
// that logs what was asked of the real one, reading back a recorded tone sequence, and
// running programs (korvo-cli, multimon-ng) without a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/tones.h"
#include "support/scripted_ui.h"
#include "platform/serial_port.h"
#include "platform/wav_recorder.h"
#include "support/test_support.h"

extern char** environ;

namespace korvo::test {

// A ScriptedUi whose event-loop turns run `onProcessEvents`, so a test can answer the
// program at a chosen moment, and which keeps the preset text of every input box.
class PeerUi : public ScriptedUi {
 public:
  std::function<void()> onProcessEvents;
  std::vector<std::string> inputPresets;

  void processEvents() override {
    ScriptedUi::processEvents();
    if (onProcessEvents) onProcessEvents();
  }
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override {
    inputPresets.push_back(initial);
    return ScriptedUi::input(title, prompt, initial);
  }
};

// Passes everything to a real port and logs the calls that change the line.
class RecordingPort : public SerialPort {
 public:
  explicit RecordingPort(SerialPort& real) : real_(real) {}
  std::vector<std::string> log;

  SerialOpenResult open(const std::string& device) override {
    log.push_back("open " + device);
    return real_.open(device);
  }
  void close() override {
    log.push_back("close");
    real_.close();
  }
  bool isOpen() const override { return real_.isOpen(); }
  std::string device() const override { return real_.device(); }
  bool write(const std::string& data) override { return real_.write(data); }
  std::string readAll() override { return real_.readAll(); }
  size_t waiting() override { return real_.waiting(); }
  bool waitReadable(int ms) override { return real_.waitReadable(ms); }
  void setDtr(bool on) override {
    log.push_back(on ? "DTR on" : "DTR off");
    real_.setDtr(on);
  }
  void setRts(bool on) override {
    log.push_back(on ? "RTS on" : "RTS off");
    real_.setRts(on);
  }
  bool failed() const override { return real_.failed(); }

 private:
  SerialPort& real_;
};

inline const std::string kDtmfKeys = "0123456789*#ABCD";

// The digits a recording holds, told apart by comparing every sound with each key's image.
// A sound that matches no key shows as '?'.
inline std::string playedDigits(const WavRecorder& recorder) {
  std::string bytes = readFile(recorder.file());
  std::map<std::string, char> images;
  for (char k : kDtmfKeys) {
    auto pair = DtmfTonePair(std::string(1, k));
    auto img = TonePairImage(pair->first, pair->second, kDtmfToneSeconds).bytes;
    images[std::string(img.begin() + 44, img.end())] = k;
  }
  std::string out;
  size_t pos = 44;
  for (const auto& seg : recorder.segments) {
    size_t size = static_cast<size_t>(seg.frames) * 4;
    if (seg.sound) {
      auto it = images.find(bytes.substr(pos, size));
      out += it == images.end() ? '?' : it->second;
    }
    pos += size;
  }
  return out;
}

struct ProgramResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs a program with its output captured; `env` entries are added to the environment and
// win over the caller's own (a KORVO_HOME set where the tests run must not reach the program).
inline ProgramResult runProgram(const std::vector<std::string>& args,
                                const std::vector<std::string>& env = {}) {
  TempDir dir;
  std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore(env.begin(), env.end());
  auto given = [&env](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const auto& e : env)
      if (e.compare(0, name.size(), name) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!given(*e)) envStore.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ProgramResult r;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.err = "cannot start " + args[0];
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

inline constexpr const char* kMultimon = "/usr/bin/multimon-ng";

// The digits multimon-ng hears in a WAV file. A missing decoder is a failed test, never a
// skipped one: scripts/setup.sh installs it.
inline std::string decodeDtmf(const std::filesystem::path& wav) {
  if (::access(kMultimon, X_OK) != 0) {
    ADD_FAILURE() << kMultimon << " is missing (install the multimon-ng package)";
    return "<no decoder>";
  }
  auto r = runProgram({kMultimon, "-q", "-t", "wav", "-a", "DTMF", wav.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string digits;
  const std::string tag = "DTMF: ";
  for (size_t p = r.out.find(tag); p != std::string::npos; p = r.out.find(tag, p + 1))
    if (p + tag.size() < r.out.size()) digits += r.out[p + tag.size()];
  return digits;
}

// A program started in the background, its standard error kept in a file, to be stopped
// with SIGINT as a user's Ctrl-C stops it.
class Background {
 public:
  Background(std::vector<std::string> args, const std::string& home, std::filesystem::path errFile)
      : err_(std::move(errFile)) {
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
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    started_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Background() {
    if (started_ && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return started_; }
  void signal(int sig) const { kill(pid_, sig); }
  void interrupt() const { signal(SIGINT); }
  // The exit status; -1 when it did not exit by itself.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string err() const { return readFile(err_); }

 private:
  std::filesystem::path err_;
  pid_t pid_ = 0;
  bool started_ = false, waited_ = false;
};

// Waits until `file` has grown to `bytes` (or a minute has passed).
inline void waitForSize(const std::filesystem::path& file, uintmax_t bytes) {
  std::error_code ec;
  for (int i = 0; i < 6000 && !(std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) >= bytes);
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Whether `heard` is what a stopped tone conversation may have sent: whole sequences of
// `planned` (the unlock, command and lock sequences as the dry run lists them) from the first
// on, then the lock sequence unless the last of them was one. Never a sequence cut short.
inline ::testing::AssertionResult WholeSequencesThenLock(const std::string& heard,
                                                         const std::vector<std::string>& planned,
                                                         const std::string& lock) {
  std::string prefix;
  for (size_t k = 0; k <= planned.size(); ++k) {
    const bool endsLocked = k == 0 || planned[k - 1] == lock;
    if (heard == prefix && endsLocked) return ::testing::AssertionSuccess() << k << " sequences";
    if (heard == prefix + lock && !endsLocked) return ::testing::AssertionSuccess() << k << " sequences and the lock";
    if (k == planned.size() || heard.compare(0, prefix.size(), prefix) != 0) break;
    prefix += planned[k];
  }
  return ::testing::AssertionFailure() << "heard \"" << heard << "\": not whole planned sequences then \"" << lock
                                       << "\"";
}

}  // namespace korvo::test
