/*
 * Real time for the program: sleeps that the process cancel token can cut short, sleeps it cannot,
 * a steady millisecond count and local wall-clock time.
 */
#include "platform/clock.h"

#include <ctime>
#include <thread>

#include "platform/cancel.h"

namespace korvo {

SystemClock::SystemClock() : cancel(&processCancelToken()) {}

void SystemClock::sleepMs(int64_t ms) {
  // Zero or negative pauses return at once, without touching the token.
  if (ms <= 0) return;
  if (cancel)
    cancel->sleepMs(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::sleepWholeMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t SystemClock::monotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalDateTime SystemClock::localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace korvo
