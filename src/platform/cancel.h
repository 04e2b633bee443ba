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
  // Readable once cancelled, for waits on several things at once; -1 when unavailable.
  int fd() const { return readFd_; }

 private:
  std::atomic<bool> cancelled_{false};
  int readFd_ = -1;
  int writeFd_ = -1;
};

// The token of this process: what the command line cancels on Ctrl-C. The desktop program
// never cancels it, so it costs nothing there.
CancelToken& processCancelToken();

}  // namespace korvo
