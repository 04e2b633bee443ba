#pragma once
// A network serial port named where a serial device is accepted: "rfc2217://HOST:PORT"
// (Telnet with the com-port control), "tcp://HOST:PORT" (raw bytes), and both over TLS
// ("rfc2217+tls://", "tcp+tls://"). HOST is a name, an IPv4 address or an IPv6 address
// in brackets.
#include <optional>
#include <string>

namespace korvo {

struct NetworkAddress {
  bool rfc2217 = true;  // false: raw bytes, the server's own line settings apply
  bool tls = false;
  std::string host;     // without brackets
  int port = 0;
  bool ipv6() const { return host.find(':') != std::string::npos; }
  bool operator==(const NetworkAddress&) const = default;
};

// Whether the text names a network port at all (it has a scheme), right or wrong.
bool IsNetworkDevice(const std::string& text);
// The address, or nullopt with `error` saying what is wrong with the text.
std::optional<NetworkAddress> ParseNetworkAddress(const std::string& text, std::string* error = nullptr);
// The text that names the address, as stored in korvo.ini: "rfc2217+tls://[::1]:3001".
std::string NetworkDeviceText(const NetworkAddress& address);
// "host:port" ("[::1]:3001" for IPv6), as the menus and the messages show it.
std::string HostPortText(const NetworkAddress& address);
// "RFC 2217", "raw TCP", with ", TLS" behind when encrypted.
std::string NetworkKindText(const NetworkAddress& address);

}  // namespace korvo
