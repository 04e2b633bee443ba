#pragma once
// The port a user names: a serial device path opens the device, a network port
// (rfc2217://, tcp://, either with +tls) connects to the network serial server. One of
// these serves each program, so every operation reaches the controller either way.
#include <functional>
#include <string>

#include "platform/network_serial.h"
#include "platform/posix_serial.h"

namespace korvo {

class SystemSerialPort : public SerialPort {
 public:
  // Asked at every opening of a network port, so a changed korvo.ini counts at once;
  // unset: `options` as they stand.
  std::function<NetworkPortOptions()> networkOptions;
  NetworkPortOptions options;

  SerialOpenResult open(const std::string& device) override;
  void close() override { active().close(); }
  bool isOpen() const override { return active().isOpen(); }
  std::string device() const override { return active().device(); }
  bool write(const std::string& data) override { return active().write(data); }
  std::string readAll() override { return active().readAll(); }
  size_t waiting() override { return active().waiting(); }
  bool waitReadable(int ms) override { return active().waitReadable(ms); }
  // Asked before an open (the keying lines), they go to both kinds: the open decides.
  void setDtr(bool on) override;
  void setRts(bool on) override;
  bool failed() const override { return active().failed(); }
  std::string failureDetail() const override { return active().failureDetail(); }
  double roundTripMs() const override { return active().roundTripMs(); }

 private:
  SerialPort& active() { return network_ ? static_cast<SerialPort&>(net_) : posix_; }
  const SerialPort& active() const { return network_ ? static_cast<const SerialPort&>(net_) : posix_; }
  PosixSerialPort posix_;
  NetworkSerialPort net_;
  bool network_ = false;
};

}  // namespace korvo
