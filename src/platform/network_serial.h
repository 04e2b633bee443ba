#pragma once
// A serial device reached through a network serial server beside the controller (ser2net
// and its like): Telnet with the RFC 2217 com-port control, or raw bytes, either over TLS.
// The network library gensio does the protocol work; this class fits it to the SerialPort
// seam, so everything that talks over a cable talks through the network unchanged.
#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace korvo {

struct NetworkPortOptions {
  // Certificates that may sign the server's (a file, or a folder ending in "/");
  // empty: the system's trust store.
  std::string caFile;
  // The longest a connection may take to come up (name lookup, TCP, TLS, Telnet).
  int connectTimeoutMs = 5000;
  // The longest the server may take to confirm a line setting or a modem line.
  int confirmTimeoutMs = 2000;
};
inline constexpr int kDefaultConnectTimeoutMs = 5000;
// The CA file's path goes into the network library's description of the connection, where
// a comma or a bracket would change its meaning: only plain path characters are taken.
bool SafeCaPath(const std::string& path);

class NetworkSerialPort : public SerialPort {
 public:
  explicit NetworkSerialPort(NetworkPortOptions options = {});
  ~NetworkSerialPort() override;
  NetworkSerialPort(const NetworkSerialPort&) = delete;
  NetworkSerialPort& operator=(const NetworkSerialPort&) = delete;

  NetworkPortOptions options;

  // Connects; over RFC 2217 sets 9600 8N1 without flow control. When DTR or RTS was asked
  // for before the open (the transmitter is to be keyed), the server must confirm both
  // lines, else the open fails and says so: a port that cannot key must not seem to.
  SerialOpenResult open(const std::string& device) override;
  // Lets what was written leave, releases DTR and RTS where they were driven, and closes.
  void close() override;
  bool isOpen() const override;
  std::string device() const override;
  bool write(const std::string& data) override;
  std::string readAll() override;
  size_t waiting() override;
  bool waitReadable(int ms) override;
  void setDtr(bool on) override;
  void setRts(bool on) override;
  bool failed() const override;
  std::string failureDetail() const override;
  double roundTripMs() const override;
  // DTR or RTS asked for while closed no longer count for the next opening.
  void forgetLines();

 private:
  void setLine(bool dtrLine, bool on);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvo
