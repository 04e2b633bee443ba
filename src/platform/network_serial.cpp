#include "platform/network_serial.h"

#include <gensio/gensio.h>
#include <gensio/gensio_err.h>
#include <gensio/gensio_os_funcs_public.h>
#include <gensio/sergensio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string_view>
#include <cstdarg>
#include <utility>
#include <vector>

#include "platform/network_address.h"

namespace korvo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a write may wait for room before the connection counts as failed, as on a cable.
constexpr int kWriteStallMs = 2000;
// How long a close waits for the server to take what was written and to end the connection.
constexpr int kCloseMs = 2000;

void quietLog(gensio_os_funcs*, gensio_log_levels, const char*, va_list) {}

// One set of operating-system functions for the process: the program has one thread,
// and every wait below runs this set's event loop on it.
gensio_os_funcs* osFuncs() {
  static gensio_os_funcs* funcs = [] {
    // A connection the server dropped must fail a write, not end the program.
    struct sigaction old {};
    if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    gensio_os_funcs* o = nullptr;
    // No wake-up signal: only this one thread ever uses the library.
    if (gensio_default_os_hnd(0, &o) != 0) return static_cast<gensio_os_funcs*>(nullptr);
    // The library's own log lines would land on the terminal; its errors come back as values.
    gensio_os_funcs_set_vlog(o, quietLog);
    return o;
  }();
  return funcs;
}

int64_t msSince(SteadyClock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t0).count();
}

// A request to the server (a line setting, a modem line) and its confirmation.
struct Request {
  bool done = false;
  int err = 0;
  unsigned int value = 0;
};

void requestDone(sergensio*, int err, unsigned int value, void* data) {
  auto* r = static_cast<Request*>(data);
  r->done = true;
  r->err = err;
  r->value = value;
}

// "5 s", "0.3 s".
std::string secondsText(int ms) {
  char buf[32];
  if (ms % 1000 == 0)
    std::snprintf(buf, sizeof buf, "%d s", ms / 1000);
  else
    std::snprintf(buf, sizeof buf, "%.1f s", ms / 1000.0);
  return buf;
}

}  // namespace

bool SafeCaPath(const std::string& path) {
  if (path.empty()) return false;
  for (char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("/._-+~@").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

struct NetworkSerialPort::Impl {
  gensio_os_funcs* o = osFuncs();
  gensio* io = nullptr;
  sergensio* sio = nullptr;
  NetworkAddress address;
  std::string deviceText;
  std::string caFile;
  std::string input;
  bool failed = false;
  std::string failure;
  bool dtr = true, rts = true;
  bool linesAsked = false;  // DTR or RTS was set for this opening: the transmitter is keyed
  bool linesDriven = false;
  double roundTrip = 0;
  bool openDone = false;
  int openErr = 0;
  bool closeDone = false;
  std::string certReason;
  // Kept until the connection is freed: a late confirmation must land somewhere.
  std::vector<std::unique_ptr<Request>> requests;

  std::string where() const { return "Network port " + HostPortText(address); }

  // Runs the event loop until `ready` holds or `ms` have passed.
  template <typename Ready>
  bool serviceUntil(Ready ready, int ms) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!ready()) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now()).count();
      if (left <= 0) return ready();
      gensio_time t{left / 1000000, static_cast<int32_t>((left % 1000000) * 1000)};
      gensio_os_funcs_service(o, &t);
    }
    return true;
  }
  // Whatever has arrived is taken in, without waiting.
  void servicePending() {
    for (int i = 0; i < 64; ++i) {
      gensio_time t{0, 0};
      if (gensio_os_funcs_service(o, &t) != 0) break;
    }
  }

  void lose(int err) {
    if (failed) return;
    failed = true;
    if (err == GE_REMCLOSE)
      failure = where() + ": the server closed the connection (was the network serial server stopped?).";
    else
      failure = where() + ": the connection was lost (" + gensio_err_to_str(err) + ").";
  }

  // Sends one request and waits for the server to confirm it; false when it did not.
  template <typename Send>
  bool confirm(Send send, unsigned int* value, int ms) {
    requests.push_back(std::make_unique<Request>());
    Request* r = requests.back().get();
    if (send(r) != 0) return false;
    if (!serviceUntil([&] { return r->done || failed; }, ms)) return false;
    if (!r->done || r->err != 0) return false;
    if (value) *value = r->value;
    return true;
  }

  // Drives DTR (or RTS) and waits for the server to confirm the state.
  bool driveLine(bool dtrLine, bool on, int ms) {
    const unsigned int wanted =
        dtrLine ? (on ? SERGENSIO_DTR_ON : SERGENSIO_DTR_OFF) : (on ? SERGENSIO_RTS_ON : SERGENSIO_RTS_OFF);
    unsigned int got = 0;
    linesDriven = true;
    return confirm([&](Request* r) { return dtrLine ? sergensio_dtr(sio, wanted, requestDone, r)
                                                    : sergensio_rts(sio, wanted, requestDone, r); },
                   &got, ms) &&
           got == wanted;
  }

  void freeConnection() {
    if (!io) return;
    closeDone = false;
    if (gensio_close(io, [](gensio*, void* d) { static_cast<Impl*>(d)->closeDone = true; }, this) == 0)
      serviceUntil([&] { return closeDone; }, kCloseMs);
    gensio_free(io);
    io = nullptr;
    sio = nullptr;
    requests.clear();
  }

  // The server's certificate has been checked against the trusted authorities; its name
  // must also be the host's, or any certificate that authority signed would do.
  int checkCertificate(int err, const char* const* aux) {
    if (err != 0) {
      certReason = (aux && aux[0]) ? aux[0] : gensio_err_to_str(err);
      return GE_AUTHREJECT;
    }
    std::string pem(16384, '\0');
    gensiods len = pem.size();
    if (gensio_control(io, GENSIO_CONTROL_DEPTH_FIRST, true, GENSIO_CONTROL_CERT, pem.data(), &len) != 0) {
      certReason = "the certificate could not be read to check the name it is made out to";
      return GE_AUTHREJECT;
    }
    pem.resize(std::min<size_t>(len, pem.size()));
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    if (bio) BIO_free(bio);
    if (!cert) {
      certReason = "the certificate could not be read to check the name it is made out to";
      return GE_AUTHREJECT;
    }
    const bool ip = address.ipv6() || address.host.find_first_not_of("0123456789.") == std::string::npos;
    const bool match = ip ? X509_check_ip_asc(cert, address.host.c_str(), 0) == 1
                          : X509_check_host(cert, address.host.c_str(), address.host.size(), 0, nullptr) == 1;
    X509_free(cert);
    if (match) return 0;
    certReason = "the certificate is not made out to " + address.host;
    return GE_AUTHREJECT;
  }

  static int onEvent(gensio* io, void* data, int event, int err, unsigned char* buf, gensiods* buflen,
                     const char* const* aux) {
    auto* self = static_cast<Impl*>(data);
    switch (event) {
      case GENSIO_EVENT_READ:
        if (err) {
          self->lose(err);
          gensio_set_read_callback_enable(io, false);
          return 0;
        }
        if (buf && buflen) self->input.append(reinterpret_cast<const char*>(buf), *buflen);
        return 0;
      case GENSIO_EVENT_WRITE_READY:
        gensio_set_write_callback_enable(io, false);
        return 0;
      case GENSIO_EVENT_POSTCERT_VERIFY:
        return self->checkCertificate(err, aux);
      default:
        return GE_NOTSUP;
    }
  }

  std::string openFailureText(int err, int timeoutMs) const {
    const std::string head = where() + ": ";
    if (!certReason.empty())
      return head + "the server's certificate was refused: " + certReason + " (checked against " +
             (caFile.empty() ? std::string("the system's trust store") : "the CA file " + caFile) + ").";
    switch (err) {
      case GE_CONNREFUSE:
        return head + "the connection was refused (is the network serial server running, and on this port?).";
      case GE_TIMEDOUT:
        return head + "no connection within " + secondsText(timeoutMs) +
               " (is the host on the network, and does a firewall let the port through?).";
      case GE_HOSTDOWN:
        return head + "the host cannot be reached (is the network up?).";
      case GE_NOTFOUND:
      case GE_UNKNOWN_NAME_ERROR:
      case GE_NAME_ERROR:
      case GE_NAME_INVALID:
        return head + "the host " + address.host + " was not found (is the name right?).";
      case GE_NAME_SERVER_FAILURE:
      case GE_NAME_NET_NOT_UP:
        return head + "the name " + address.host + " could not be looked up (" + gensio_err_to_str(err) + ").";
      case GE_CERTNOTFOUND:
      case GE_CERTINVALID:
      case GE_CERTEXPIRED:
      case GE_CERTREVOKED:
      case GE_AUTHREJECT:
        return head + "the server's certificate was refused (" + gensio_err_to_str(err) + ").";
      default:
        return head + "the connection failed (" + gensio_err_to_str(err) + ").";
    }
  }
};

NetworkSerialPort::NetworkSerialPort(NetworkPortOptions opts) : options(std::move(opts)), impl_(std::make_unique<Impl>()) {}

NetworkSerialPort::~NetworkSerialPort() { close(); }

bool NetworkSerialPort::isOpen() const { return impl_->io != nullptr; }
std::string NetworkSerialPort::device() const { return impl_->deviceText; }
bool NetworkSerialPort::failed() const { return impl_->failed; }
std::string NetworkSerialPort::failureDetail() const { return impl_->failure; }
double NetworkSerialPort::roundTripMs() const { return impl_->roundTrip; }

SerialOpenResult NetworkSerialPort::open(const std::string& device) {
  if (isOpen()) close();  // lines asked for before this opening stay asked for
  Impl& p = *impl_;
  p.failed = false;
  p.failure.clear();
  p.certReason.clear();
  p.input.clear();
  p.deviceText = device;
  SerialOpenResult result;
  std::string error;
  auto parsed = ParseNetworkAddress(device, &error);
  if (!parsed) {
    result.errorNumber = EINVAL;
    result.detail = error;
    return result;
  }
  p.address = *parsed;
  p.caFile = options.caFile;
  if (!p.o) {
    result.errorNumber = EIO;
    result.detail = p.where() + ": the network library could not be started.";
    return result;
  }
  auto fail = [&](std::string detail) {
    p.freeConnection();
    p.failed = false;
    p.failure.clear();
    result.ok = false;
    result.errorNumber = EIO;
    result.detail = detail;
    p.linesAsked = false;
    return result;
  };

  // The stack of the connection, from the top: Telnet with the com-port control, TLS, TCP.
  // The host went through ParseNetworkAddress, so it holds nothing that could change it.
  std::string spec = p.address.rfc2217 ? "telnet(rfc2217)," : "";
  if (p.address.tls) {
    if (!p.caFile.empty()) {
      if (!SafeCaPath(p.caFile))
        return fail(p.where() + ": the CA file's path " + p.caFile +
                    " holds characters the connection cannot carry; give a path of letters, digits and / . _ - + ~ @ "
                    "only.");
      spec += "ssl(CA=" + p.caFile + "),";
    } else {
      spec += "ssl,";
    }
  }
  // Every line is a few bytes awaiting its answer: none may sit waiting for a full packet.
  spec += "tcp(nodelay)," + std::string(p.address.ipv6() ? "ipv6," : "") + p.address.host + "," + std::to_string(p.address.port);

  const auto t0 = SteadyClock::now();
  int rv = str_to_gensio(spec.c_str(), p.o, &Impl::onEvent, &p, &p.io);
  if (rv != 0) {
    p.io = nullptr;
    return fail(p.openFailureText(rv, options.connectTimeoutMs));
  }
  p.openDone = false;
  p.openErr = 0;
  rv = gensio_open(
      p.io,
      [](gensio*, int err, void* d) {
        auto* self = static_cast<Impl*>(d);
        self->openDone = true;
        self->openErr = err;
      },
      &p);
  if (rv != 0) return fail(p.openFailureText(rv, options.connectTimeoutMs));
  if (!p.serviceUntil([&] { return p.openDone; }, options.connectTimeoutMs))
    return fail(p.openFailureText(GE_TIMEDOUT, options.connectTimeoutMs));
  if (p.openErr != 0) return fail(p.openFailureText(p.openErr, options.connectTimeoutMs));
  const int64_t openMs = msSince(t0);
  gensio_set_read_callback_enable(p.io, true);

  if (p.address.rfc2217) {
    p.sio = gensio_to_sergensio(p.io);
    if (!p.sio) return fail(p.where() + ": the connection offers no RFC 2217 com-port control.");
    // The controller's line: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
    // control. The first request's answer also measures the round trip.
    const int ms = options.confirmTimeoutMs;
    // Each request waits for its confirmation: the quickest of them is the round trip (a
    // slower one may have waited on the server's own packet timing).
    double quickest = -1;
    auto confirmed = [&](auto send, unsigned int wanted) {
      unsigned int v = 0;
      const auto t1 = SteadyClock::now();
      const bool ok = p.confirm(send, &v, ms) && v == wanted;
      const double took =
          static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - t1).count()) /
          1000.0;
      if (ok && (quickest < 0 || took < quickest)) quickest = took;
      return ok;
    };
    const bool settings =
        confirmed([&](Request* r) { return sergensio_baud(p.sio, kSerialBaud, requestDone, r); }, kSerialBaud) &&
        confirmed([&](Request* r) { return sergensio_datasize(p.sio, 8, requestDone, r); }, 8) &&
        confirmed([&](Request* r) { return sergensio_parity(p.sio, SERGENSIO_PARITY_NONE, requestDone, r); },
                  SERGENSIO_PARITY_NONE) &&
        confirmed([&](Request* r) { return sergensio_stopbits(p.sio, 1, requestDone, r); }, 1) &&
        confirmed([&](Request* r) { return sergensio_flowcontrol(p.sio, SERGENSIO_FLOWCONTROL_NONE, requestDone, r); },
                  SERGENSIO_FLOWCONTROL_NONE);
    p.roundTrip = quickest < 0 ? 0 : quickest;
    if (p.failed) return fail(p.failure);
    if (!settings)
      return fail(p.where() +
                  ": the server did not confirm the line settings 9600 8N1 without flow control (is it a Telnet "
                  "port with RFC 2217? A raw port is named tcp://).");
  } else {
    // No request to time: the connection's own exchange (TLS takes one more) stands for it.
    p.roundTrip = static_cast<double>(openMs) / (p.address.tls ? 2.0 : 1.0);
  }

  if (p.linesAsked) {
    // Keying a transmitter: both lines must be confirmed, or nothing may be played.
    if (!p.sio)
      return fail(p.where() + ": a raw tcp:// port carries no modem lines, so it cannot key a transmitter (name "
                              "the server's RFC 2217 port, rfc2217://).");
    const int ms = options.confirmTimeoutMs;
    if (!p.driveLine(true, p.dtr, ms) || !p.driveLine(false, p.rts, ms)) {
      if (p.failed) return fail(p.failure);
      return fail(p.where() +
                  ": the server did not confirm control of the DTR and RTS lines, so it cannot key a transmitter "
                  "(a server in front of a pseudo-terminal, or one set to ignore modem lines, never confirms them).");
    }
  }
  if (p.failed) return fail(p.failure);
  result.ok = true;
  return result;
}

void NetworkSerialPort::forgetLines() { impl_->linesAsked = false; }

void NetworkSerialPort::close() {
  Impl& p = *impl_;
  if (!p.io) return;
  // A keyed transmitter is released before the connection goes, whatever the server
  // does with the lines when it closes the device.
  if (p.linesDriven && p.sio && !p.failed) {
    const int ms = std::min(options.confirmTimeoutMs, 1000);
    p.driveLine(true, false, ms);
    p.driveLine(false, false, ms);
  }
  p.freeConnection();
  p.linesAsked = false;
  p.linesDriven = false;
}

bool NetworkSerialPort::write(const std::string& data) {
  Impl& p = *impl_;
  if (!p.io || p.failed) return false;
  size_t done = 0;
  const auto t0 = SteadyClock::now();
  while (done < data.size()) {
    gensiods count = 0;
    int rv = gensio_write(p.io, &count, data.data() + done, data.size() - done, nullptr);
    if (rv != 0) {
      p.lose(rv);
      return false;
    }
    done += count;
    if (done >= data.size()) break;
    if (msSince(t0) > kWriteStallMs) {
      p.failed = true;
      p.failure = p.where() + ": the server takes nothing more (the connection is stalled).";
      return false;
    }
    gensio_set_write_callback_enable(p.io, true);
    gensio_time t{0, 10 * 1000 * 1000};
    gensio_os_funcs_service(p.o, &t);
    if (p.failed) return false;
  }
  // Let the bytes go out now rather than at the next wait.
  p.servicePending();
  return !p.failed;
}

std::string NetworkSerialPort::readAll() {
  Impl& p = *impl_;
  if (!p.io) return {};
  p.servicePending();
  return std::exchange(p.input, {});
}

size_t NetworkSerialPort::waiting() {
  Impl& p = *impl_;
  if (!p.io) return 0;
  p.servicePending();
  return p.input.size();
}

bool NetworkSerialPort::waitReadable(int ms) {
  Impl& p = *impl_;
  if (!p.io) return false;
  if (!p.input.empty()) return true;
  p.serviceUntil([&] { return !p.input.empty() || p.failed; }, ms < 0 ? 24 * 3600 * 1000 : ms);
  return !p.input.empty();
}

void NetworkSerialPort::setDtr(bool on) { setLine(true, on); }
void NetworkSerialPort::setRts(bool on) { setLine(false, on); }

void NetworkSerialPort::setLine(bool dtrLine, bool on) {
  Impl& p = *impl_;
  (dtrLine ? p.dtr : p.rts) = on;
  if (!p.io) {
    p.linesAsked = true;  // confirmed when the port opens
    return;
  }
  if (p.sio) p.driveLine(dtrLine, on, options.confirmTimeoutMs);
}

}  // namespace korvo
