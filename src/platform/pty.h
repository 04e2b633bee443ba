#pragma once
// A pseudo-terminal whose far end plays the controller: the program opens `slavePath()`
// as its serial device, and the holder of this object reads and writes the other side.
// Used by the tests and the simulated controller.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvo {

class PseudoTerminal {
 public:
  // Throws KorvoError when no pseudo-terminal can be had.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The device path the program opens, e.g. /dev/pts/3.
  const std::string& slavePath() const { return slavePath_; }
  int masterFd() const { return master_; }
  // The program's end as this object holds it open, for looking at the line settings.
  int slaveFd() const { return slave_; }

  // Sends bytes to the program; false when the line failed.
  bool write(std::string_view data);
  // Everything the program has written and this side not yet read; never blocks.
  std::string read();
  // Waits up to `ms` (-1: without limit) for something to read.
  bool waitReadable(int ms);
  // Reads until `terminator` has arrived or `ms` have passed without it; returns all read,
  // the terminator included.
  std::string readUntil(char terminator, int ms);

 private:
  int master_ = -1;
  // Held open so the line survives the program closing and reopening its port.
  int slave_ = -1;
  std::string slavePath_;
};

// Plays the controller in a thread of its own: every line the program writes (ended by
// CR) goes to `answer`, and whatever that returns is written back at once.
class PtyLinePeer {
 public:
  using Answer = std::function<std::string(const std::string& line)>;
  PtyLinePeer(PseudoTerminal& pty, Answer answer);
  ~PtyLinePeer();
  PtyLinePeer(const PtyLinePeer&) = delete;
  PtyLinePeer& operator=(const PtyLinePeer&) = delete;

  // The lines received so far, without their CR.
  std::vector<std::string> lines() const;
  // Everything received so far, exactly as it came.
  std::string received() const;

 private:
  void run();
  PseudoTerminal& pty_;
  Answer answer_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace korvo
