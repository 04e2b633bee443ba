#include "platform/posix_serial.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace korvo {

namespace {
// How long a write may wait for room in the output queue before the line counts as failed.
constexpr int kWriteStallMs = 2000;
// The longest a close waits for written characters to leave (a full 1024-character
// buffer takes about a second at 9600 baud).
constexpr int kDrainMs = 2000;

bool noModemLines(int err) { return err == ENOTTY || err == EINVAL; }

// The name of the group that owns the device, or its number when it has no name; empty
// when the device cannot be looked at.
std::string deviceGroup(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return {};
  std::vector<char> buf(4096);
  group g{};
  group* found = nullptr;
  while (::getgrgid_r(st.st_gid, &g, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  return found ? std::string(found->gr_name) : std::to_string(st.st_gid);
}
}  // namespace

std::string serialOpenErrorDetail(const std::string& device, int err) {
  if (device.empty())
    return "No device is set for this port number (korvo.ini, section Ports, keys Com1 to Com8).";
  std::string head = "Device " + device + ": ";
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return head + "no such device (is the cable or the USB adapter plugged in?).";
    case EACCES:
    case EPERM: {
      // The group that may open the device is whatever group owns it: dialout on
      // Debian, uucp on some other systems.
      const std::string group = deviceGroup(device);
      if (group.empty() || group == "root")
        return head + "permission denied; only its owner may open it (ask the administrator for access).";
      return head + "permission denied; your user must be in the " + group + " group (sudo usermod -a -G " + group +
             " $USER, then log in again).";
    }
    case EBUSY:
    case EWOULDBLOCK:
      return head + "in use by another program.";
    case ENOTTY:
      return head + "not a serial device.";
    default:
      return head + std::strerror(err) + ".";
  }
}

PosixSerialPort::~PosixSerialPort() { close(); }

SerialOpenResult PosixSerialPort::open(const std::string& device) {
  close();
  failed_ = false;
  auto fail = [&](int err) {
    SerialOpenResult r;
    r.errorNumber = err;
    r.detail = serialOpenErrorDetail(device, err);
    return r;
  };
  if (device.empty()) return fail(ENODEV);
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  auto closeAndFail = [&](int err) {
    ::close(fd);
    return fail(err);
  };
  if (!::isatty(fd)) return closeAndFail(ENOTTY);
  // Another program holding the port would garble both conversations.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return closeAndFail(errno == EWOULDBLOCK ? EBUSY : errno);
  ::ioctl(fd, TIOCEXCL);  // refuse later opens by programs that do not lock

  termios t{};
  if (::tcgetattr(fd, &t) != 0) return closeAndFail(errno);
  ::cfmakeraw(&t);
  t.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, B9600) != 0 || ::cfsetospeed(&t, B9600) != 0) return closeAndFail(errno);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) return closeAndFail(errno);
  // Stale input only: flushing the output too would throw away what this program wrote
  // just before its last close and the controller has not read yet (a lock sequence).
  ::tcflush(fd, TCIFLUSH);

  fd_ = fd;
  device_ = device;
  setLine(TIOCM_DTR, dtr_);
  setLine(TIOCM_RTS, rts_);
  if (failed_) {
    int err = EIO;
    close();
    return fail(err);
  }
  SerialOpenResult ok;
  ok.ok = true;
  return ok;
}

void PosixSerialPort::close() {
  if (fd_ < 0) return;
  drainOutput();
  // HUPCL drops the lines on the last close; say it outright in case the device is shared.
  int bits = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIC, &bits);
  ::close(fd_);
  fd_ = -1;
}

void PosixSerialPort::drainOutput() {
  // Whatever was written last (the lock sequence, a reset) must leave the computer before
  // the lines drop. tcdrain could wait for ever on a stuck adapter: watch the queue instead.
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(kDrainMs);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return;
    if (queued <= 0) break;
    if (steady_clock::now() >= deadline) return;
    ::usleep(1000);
  }
  ::tcdrain(fd_);  // the last few characters still in the adapter
}

void PosixSerialPort::setLine(int bit, bool on) {
  if (fd_ < 0) return;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && !noModemLines(errno)) failed_ = true;
}

void PosixSerialPort::setDtr(bool on) {
  dtr_ = on;
  setLine(TIOCM_DTR, on);
}

void PosixSerialPort::setRts(bool on) {
  rts_ = on;
  setLine(TIOCM_RTS, on);
}

bool PosixSerialPort::write(const std::string& data) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      int r = ::poll(&p, 1, kWriteStallMs);
      if (r > 0 && (p.revents & POLLOUT)) continue;
      if (r < 0 && errno == EINTR) continue;
    }
    failed_ = true;
    return false;
  }
  return true;
}

std::string PosixSerialPort::readAll() {
  std::string out;
  if (fd_ < 0) return out;
  char buf[1024];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing waiting reads as 0 bytes (VMIN 0) or EAGAIN; any other error means the device
    // went away. A hang-up reads as 0 too: waitReadable is what notices it.
    if (n < 0 && errno != EAGAIN) failed_ = true;
    break;
  }
  return out;
}

size_t PosixSerialPort::waiting() {
  if (fd_ < 0) return 0;
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0) return 0;
  return n > 0 ? static_cast<size_t>(n) : 0;
}

bool PosixSerialPort::waitReadable(int ms) {
  if (fd_ < 0) return false;
  using namespace std::chrono;
  auto deadline = steady_clock::now() + milliseconds(ms);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int left = ms < 0 ? -1 : static_cast<int>(std::max<long long>(0, duration_cast<milliseconds>(deadline - steady_clock::now()).count()));
    int r = ::poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    // A hung-up line reads as "readable" for ever: report it at once rather than spin on it.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      failed_ = true;
      return false;
    }
    return (p.revents & POLLIN) != 0;
  }
}

}  // namespace korvo
