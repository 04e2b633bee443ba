/*
 * Opens a raw pseudo-terminal pair and drives its master side. Reads drain everything waiting
 * without blocking, writes poll and retry when the queue is full, and readUntil loops read and
 * wait against one deadline. PtyLinePeer runs a thread that polls the master in 20 ms slices and
 * appends all input to a mutex-guarded log. It splits that input at CR and writes back each reply
 * the answer function gives. Its destructor sets the stop flag and joins the thread.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/errors.h"

namespace korvo {

PseudoTerminal::PseudoTerminal() {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
    throw KorvoError(errno, std::string("Cannot open a pseudo-terminal: ") + std::strerror(errno));
  slavePath_ = name;
  // Raw from the start: no echo and no line editing, whatever the program does later.
  termios t{};
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(master_, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      // A full second with no room, or a poll error, counts as a failed line.
      if (::poll(&p, 1, 1000) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

std::string PseudoTerminal::read() {
  std::string out;
  char buf[1024];
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN (drained), end of file and any other error all end the read with whatever was
    // gathered so far.
    break;
  }
  return out;
}

bool PseudoTerminal::waitReadable(int ms) {
  pollfd p{master_, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN);
}

std::string PseudoTerminal::readUntil(char terminator, int ms) {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + milliseconds(ms);
  std::string out;
  for (;;) {
    out += read();
    if (out.find(terminator) != std::string::npos) return out;
    // The time left is recomputed on every pass, so interrupted or short waits still end at the
    // deadline. A wait that times out leads to one last read before the return.
    auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return out;
    waitReadable(static_cast<int>(left));
  }
}

PtyLinePeer::PtyLinePeer(PseudoTerminal& pty, Answer answer)
    : pty_(pty), answer_(std::move(answer)), thread_([this] { run(); }) {}

PtyLinePeer::~PtyLinePeer() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> PtyLinePeer::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string PtyLinePeer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void PtyLinePeer::run() {
  std::string pending;
  while (!stop_) {
    // A short wait so that the destructor is never kept waiting long.
    if (!pty_.waitReadable(20)) continue;
    std::string data = pty_.read();
    {
      std::lock_guard lock(mutex_);
      received_ += data;
    }
    pending += data;
    size_t cr;
    // A line split across reads stays in pending until its CR arrives. An LF sent after the CR
    // stays at the front of the next line.
    while ((cr = pending.find('\r')) != std::string::npos) {
      std::string line = pending.substr(0, cr);
      pending.erase(0, cr + 1);
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
      // The answer runs outside the lock, so lines() and received() never wait on it.
      std::string reply = answer_ ? answer_(line) : std::string();
      if (!reply.empty()) pty_.write(reply);
    }
  }
}

}  // namespace korvo
