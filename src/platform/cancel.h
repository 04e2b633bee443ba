#pragma once
// A request to stop what is under way, made from anywhere (a signal handler included) and
// seen by every blocking wait that watches it: clock sleeps, the acknowledgement poll, the
// tones. The core never looks at signals; the command line turns Ctrl-C into cancel().
#include <atomic>
#include <cstdint>

namespace korvo {

class CancelToken {
 public:
  CancelToken();
  ~CancelToken();
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  // Safe inside a signal handler.
  void cancel() noexcept;
  bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
  // Sleeps `ms`, or less when cancelled before or meanwhile; false when cancelled.
  bool sleepMs(int64_t ms) const;
  // Asks whoever ends a stuck program after a cancel to wait `ms` more from now: the
  // closing lock sequence is still being played. Safe from any thread.
  void extendGrace(int64_t ms) const noexcept;
  // The steady-clock millisecond before which the program is still finishing up; 0: none asked.
  int64_t graceUntilMs() const noexcept { return graceUntil_.load(std::memory_order_relaxed); }
  // Readable once cancelled, for waits on several things at once; -1 when unavailable.
  int fd() const { return readFd_; }

 private:
  std::atomic<bool> cancelled_{false};
  mutable std::atomic<int64_t> graceUntil_{0};
  int readFd_ = -1;
  int writeFd_ = -1;
};

// The token of this process: what the command line cancels on Ctrl-C. The desktop program
// never cancels it, so it costs nothing there.
CancelToken& processCancelToken();

}  // namespace korvo
