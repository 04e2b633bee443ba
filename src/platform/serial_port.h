#pragma once
// The serial line to the controller, or the line whose RTS/DTR keys the transmitter.
#include <cstddef>
#include <string>

namespace korvo {

// The controller's line: 9600 baud, and 8N1 puts ten bits on the wire for each character.
inline constexpr int kSerialBaud = 9600;
inline double SerialWireMs(size_t characters) {
  return static_cast<double>(characters) * 10.0 * 1000.0 / kSerialBaud;
}

struct SerialOpenResult {
  bool ok = false;
  int errorNumber = 0;     // errno of the failed open
  std::string detail;      // one line naming the device and the cause, for the user
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the device at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
  virtual SerialOpenResult open(const std::string& device) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual std::string device() const = 0;
  // Writes all of `data`; false when the line failed (device unplugged, say).
  virtual bool write(const std::string& data) = 0;
  // Everything waiting, without blocking; empty when nothing is there.
  virtual std::string readAll() = 0;
  virtual size_t waiting() = 0;
  // Waits up to `ms` for data to arrive; true when something is waiting.
  virtual bool waitReadable(int ms) = 0;
  // Line states asked for while the port is closed take effect when it opens.
  virtual void setDtr(bool on) = 0;
  virtual void setRts(bool on) = 0;
  // True once the device has gone away (read or write error since the open).
  virtual bool failed() const = 0;
  // Why the port failed, in one line for the user, where it knows more than "failed"
  // (a network port names its host and port and what the connection did).
  virtual std::string failureDetail() const { return {}; }
  // The round trip to the far end measured when the port last opened, in ms: every line
  // that waits for its answer waits this long beyond its wire time. 0 on a cable.
  virtual double roundTripMs() const { return 0; }
};

}  // namespace korvo
