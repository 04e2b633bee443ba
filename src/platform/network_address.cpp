/*
 * Parses and prints network serial port names: a scheme picks RFC 2217 or raw TCP, with or without
 * TLS, followed by a host (bracketed for IPv6) and a port. ParseNetworkAddress checks each part in
 * turn and stops at the first fault, writing the reason through the optional error pointer. The
 * printers rebuild the same text from a NetworkAddress, bracketing any host that holds a colon.
 */
#include "platform/network_address.h"

#include <arpa/inet.h>

#include <array>

namespace korvo {

namespace {

struct Scheme {
  const char* prefix;
  bool rfc2217;
  bool tls;
};
// Each prefix ends in "://", so none is a prefix of another and the first match is the only one.
constexpr std::array<Scheme, 4> kSchemes{{
    {"rfc2217://", true, false},
    {"rfc2217+tls://", true, true},
    {"tcp://", false, false},
    {"tcp+tls://", false, true},
}};

bool setError(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// A host name of letters, digits, hyphens and dots only: the name goes into the network
// library's own description of the connection, where a comma or a bracket would change
// what it connects to.
bool validHostName(const std::string& host) {
  // 253 characters is the upper bound taken; a leading dot or hyphen is refused.
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool validIpv6(const std::string& host) {
  in6_addr a{};
  // inet_pton returns 1 only for a well-formed address; 0 and -1 both count as failure.
  return ::inet_pton(AF_INET6, host.c_str(), &a) == 1;
}

}  // namespace

bool IsNetworkDevice(const std::string& text) { return text.find("://") != std::string::npos; }

std::optional<NetworkAddress> ParseNetworkAddress(const std::string& text, std::string* error) {
  NetworkAddress a;
  std::string rest;
  bool known = false;
  for (const Scheme& s : kSchemes) {
    const std::string prefix = s.prefix;
    if (text.compare(0, prefix.size(), prefix) != 0) continue;
    a.rfc2217 = s.rfc2217;
    a.tls = s.tls;
    rest = text.substr(prefix.size());
    known = true;
    break;
  }
  const std::string forms = "rfc2217://HOST:PORT, tcp://HOST:PORT, rfc2217+tls://HOST:PORT or tcp+tls://HOST:PORT";
  if (!known) {
    setError(error, "\"" + text + "\" is no network port: give " + forms);
    return std::nullopt;
  }
  size_t colon;
  // "[::1]:3001" gives host "::1", and the port's colon must sit right after the bracket.
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) {
      setError(error, "\"" + text + "\": the IPv6 address has no closing bracket");
      return std::nullopt;
    }
    a.host = rest.substr(1, close - 1);
    if (!validIpv6(a.host)) {
      setError(error, "\"" + text + "\": \"" + a.host + "\" is no IPv6 address");
      return std::nullopt;
    }
    colon = close + 1;
    if (colon >= rest.size() || rest[colon] != ':') {
      setError(error, "\"" + text + "\" names no port: give " + forms);
      return std::nullopt;
    }
  } else {
    // The last colon splits host from port: "box:80" gives host "box" and port "80"; an
    // unbracketed IPv6 host then fails the host-name check.
    colon = rest.rfind(':');
    if (colon == std::string::npos) {
      setError(error, "\"" + text + "\" names no port: give " + forms);
      return std::nullopt;
    }
    a.host = rest.substr(0, colon);
    if (!validHostName(a.host)) {
      setError(error, "\"" + text + "\": \"" + a.host +
                          "\" is no host name (letters, digits, hyphens and dots; an IPv6 address goes in brackets)");
      return std::nullopt;
    }
  }
  const std::string port = rest.substr(colon + 1);
  long n = 0;
  // At most five digits keep n small before the range test: "065535" is refused, while "00080"
  // gives 80.
  bool digits = !port.empty() && port.size() <= 5;
  for (char c : port) {
    if (c < '0' || c > '9') digits = false;
    else n = n * 10 + (c - '0');
  }
  if (!digits || n < 1 || n > 65535) {
    setError(error, "\"" + text + "\": \"" + port + "\" is no TCP port (1 to 65535)");
    return std::nullopt;
  }
  a.port = static_cast<int>(n);
  return a;
}

std::string HostPortText(const NetworkAddress& a) {
  // A host with a colon is IPv6 and gets its brackets back, so the text parses again.
  return (a.ipv6() ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port);
}

std::string NetworkDeviceText(const NetworkAddress& a) {
  return std::string(a.rfc2217 ? "rfc2217" : "tcp") + (a.tls ? "+tls" : "") + "://" + HostPortText(a);
}

std::string NetworkKindText(const NetworkAddress& a) {
  return std::string(a.rfc2217 ? "RFC 2217" : "raw TCP") + (a.tls ? ", TLS" : "");
}

}  // namespace korvo
