#pragma once
// A simulated controller: takes the serial lines the program sends, applies each to a
// configuration record of its own and answers as the controller does ("+" accepted, "-"
// refused). It serves on a pseudo-terminal, so the program talks to it exactly as to a
// controller on a serial cable.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/configuration.h"

namespace korvo {

class PseudoTerminal;

// Applies one serial line (without its CR) to `rec`; false when the line is not a command
// the controller knows. The clock setting lands in `clock` when given.
bool ApplyControllerLine(Configuration& rec, const std::string& line, std::string* clock = nullptr);

struct SimulatorOptions {
  // Lines answered normally before the fault starts; -1: never.
  long nackAfter = -1;    // every later command is refused with "-"
  long silentAfter = -1;  // every later command goes unanswered
  // Answers take as long as they would at 9600 baud (the line in, the answer out).
  bool pace9600 = false;
  std::string firmwareVersion = "552";
  // Command lines (counted from 1 as commandsSeen counts them) that are answered "+" but
  // not stored: a controller that lost what it was told, for the verify to find.
  std::set<long> forget;
  // Pieces of a memory transfer (memory lines, option records) sent before the controller
  // falls silent in the middle of it; -1: never.
  long transferSilentAfter = -1;
};

class ControllerSimulator {
 public:
  explicit ControllerSimulator(SimulatorOptions options = {});
  // Starts from a record (usually loaded from a DAT file); defaults otherwise.
  void setRecord(const Configuration& rec);
  Configuration record() const;
  SimulatorOptions& options() { return options_; }

  // The answer to one line: "+", "-", "" (no answer), the version text, or the next piece
  // of a memory transfer.
  std::string handleLine(const std::string& line);

  // The voice recorder: "1*7002" t clears track t, "1*7001" t readies it, then the single
  // characters "G" and "S" (sent without a CR) start and stop the recording. True when `c`
  // is such a character now; `handleCharacter` takes it (it is answered with nothing).
  bool takesCharacter(char c) const;
  void handleCharacter(char c);
  // What the recorder did, in order: "clear 12", "ready 12", "record 12", "stop 12".
  std::vector<std::string> recorderLog() const;

  long commandsSeen() const { return commands_; }
  std::vector<std::string> lines() const;
  std::string clockSetting() const;
  void setLog(const std::filesystem::path& file);

 private:
  mutable std::mutex mutex_;
  SimulatorOptions options_;
  Configuration rec_;
  long commands_ = 0;
  std::vector<std::string> lines_;
  std::string clock_;
  std::unique_ptr<std::ofstream> log_;
  std::optional<std::string> recorderLine(const std::string& line);
  enum class Recorder { Idle, Ready, Recording };
  Recorder recorder_ = Recorder::Idle;
  int recorderTrack_ = 0;
  std::vector<std::string> recorderLog_;

  // Memory transfers: "1SendEram" (one "address,value" line per "OK"), "1SendAPEram" (one
  // record per "o") and "1SendRTCEram" (one record per "r"), each ended as the program's
  // capture expects. The lock sequence that closes a transfer is taken without an answer.
  enum class Serving { Nothing, Eram, Ap, Rtc };
  std::optional<std::string> serveTransfer(const std::string& line);
  std::string nextTransferPiece();
  Serving serving_ = Serving::Nothing;
  std::vector<std::string> transfer_;
  size_t next_ = 0;
};

// Serves a simulator on a pseudo-terminal from a thread of its own.
class SimulatorServer {
 public:
  explicit SimulatorServer(ControllerSimulator& sim);
  ~SimulatorServer();
  SimulatorServer(const SimulatorServer&) = delete;
  SimulatorServer& operator=(const SimulatorServer&) = delete;

  // The device path the program opens.
  std::string devicePath() const;
  // Adds a symbolic link to the device (replacing an earlier link of that name).
  void linkAs(const std::filesystem::path& link);
  void stop();

 private:
  void run();
  ControllerSimulator& sim_;
  std::unique_ptr<PseudoTerminal> pty_;
  std::filesystem::path link_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Wire time of `bytes` characters at 9600 baud, 8N1: ten bits each.
inline double wireMs9600(size_t bytes) { return static_cast<double>(bytes) * 10.0 * 1000.0 / 9600.0; }

}  // namespace korvo
