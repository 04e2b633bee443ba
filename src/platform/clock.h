#pragma once
// Time as the program sees it. Every pause and time-out goes through a Clock, so tests
// can run a nine-second time-out in no real time with VirtualClock.
#include <chrono>
#include <cstdint>

namespace korvo {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void sleepMs(int64_t ms) = 0;
  // A pause that a cancel does not cut short: the gaps of the closing lock sequence, which
  // the controller must hear as separate digits even after Ctrl-C.
  virtual void sleepWholeMs(int64_t ms) { sleepMs(ms); }
  // Milliseconds on a clock that never goes back.
  virtual int64_t monotonicMs() = 0;
  virtual LocalDateTime localNow() = 0;
};

class CancelToken;

class SystemClock : public Clock {
 public:
  SystemClock();
  // A sleep ends early once this is cancelled (the command line's Ctrl-C); the caller's own
  // checks then stop the work. nullptr: sleeps are never cut short.
  const CancelToken* cancel;
  void sleepMs(int64_t ms) override;
  void sleepWholeMs(int64_t ms) override;
  int64_t monotonicMs() override;
  LocalDateTime localNow() override;
};

// Sleeping advances time; nothing waits.
class VirtualClock : public Clock {
 public:
  int64_t nowMs = 0;
  LocalDateTime local{2026, 12, 13, 9, 5, 0};
  int64_t sleptMs = 0;  // total of all sleeps, for tests of prescribed pauses

  void sleepMs(int64_t ms) override {
    if (ms > 0) {
      nowMs += ms;
      sleptMs += ms;
    }
  }
  int64_t monotonicMs() override { return nowMs; }
  LocalDateTime localNow() override { return local; }
};

}  // namespace korvo
