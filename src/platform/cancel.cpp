/*
 * Pairs a cancel flag with a non-blocking pipe. cancel sets the flag and writes a byte, which
 * wakes sleepMs's poll and anyone polling fd(). Nothing here reads the byte, so the pipe stays
 * readable from then on. extendGrace only ever moves its deadline later.
 */
#include "platform/cancel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace korvo {

CancelToken::CancelToken() {
  int fds[2];
  // If pipe2 fails, both descriptors stay -1. cancel then only sets the flag, and sleepMs checks
  // it every 5 ms.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    readFd_ = fds[0];
    writeFd_ = fds[1];
  }
}

CancelToken::~CancelToken() {
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
}

void CancelToken::cancel() noexcept {
  cancelled_.store(true, std::memory_order_relaxed);
  if (writeFd_ >= 0) {
    const char byte = 1;
    ssize_t ignored = ::write(writeFd_, &byte, 1);  // a full pipe is woken already
    (void)ignored;
  }
}

void CancelToken::extendGrace(int64_t ms) const noexcept {
  using namespace std::chrono;
  const int64_t until = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + ms;
  int64_t seen = graceUntil_.load(std::memory_order_relaxed);
  // Only raises the deadline. For example, with graceUntil_ at 5000 and a call that computes 4000,
  // the value stays 5000.
  while (seen < until && !graceUntil_.compare_exchange_weak(seen, until, std::memory_order_relaxed)) {
  }
}

bool CancelToken::sleepMs(int64_t ms) const {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(ms);
  while (!cancelled()) {
    const int64_t left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return true;
    if (readFd_ < 0) {
      // No pipe: look at the flag every few milliseconds instead.
      std::this_thread::sleep_for(milliseconds(std::min<int64_t>(left, 5)));
      continue;
    }
    pollfd p{readFd_, POLLIN, 0};
    // Each poll waits at most 60000 ms, and the loop then rechecks the flag and the deadline.
    // EINTR retries at once; other errors sleep up to 5 ms first.
    int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 60000)));
    if (r < 0 && errno != EINTR) std::this_thread::sleep_for(milliseconds(std::min<int64_t>(left, 5)));
  }
  return false;
}

CancelToken& processCancelToken() {
  // Never destroyed: a signal or a watching thread may still reach it while the program ends.
  static CancelToken* token = new CancelToken();
  return *token;
}

}  // namespace korvo
