#pragma once
// The serial port over termios: the cable to the controller, or the line whose DTR or
// RTS keys the transmitter.
#include <string>

#include "platform/serial_port.h"

namespace korvo {

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort() = default;
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // Raw 9600 8N1, no flow control, non-blocking; the device is locked against a second
  // opener. DTR and RTS take the states last asked for (both raised at first).
  SerialOpenResult open(const std::string& device) override;
  // Waits until what was written has left, drops DTR and RTS and closes.
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  std::string device() const override { return device_; }
  bool write(const std::string& data) override;
  std::string readAll() override;
  size_t waiting() override;
  bool waitReadable(int ms) override;
  void setDtr(bool on) override;
  void setRts(bool on) override;
  bool failed() const override { return failed_; }

  // The line states asked for (a pseudo-terminal has no modem lines to show them).
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }

 private:
  void setLine(int bit, bool on);
  void drainOutput();
  int fd_ = -1;
  std::string device_;
  bool dtr_ = true;
  bool rts_ = true;
  bool failed_ = false;
};

// The one line that tells the user why `device` could not be opened (errno `err`).
std::string serialOpenErrorDetail(const std::string& device, int err);

}  // namespace korvo
