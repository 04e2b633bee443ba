#pragma once
// A real ser2net on the loopback in front of a device (the simulator's pseudo-terminal),
// started and ended by the test, and a throw-away certificate authority made with openssl
// for its TLS ports.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvo::test {

// A program run to its end without a shell; true when it exited 0.
bool runQuietly(const std::vector<std::string>& args);

// ca.pem signs server.pem (made out to 127.0.0.1 and localhost); other-ca.pem signs
// nothing here, and elsewhere.pem is signed by ca.pem for another host only.
struct TestCertificates {
  explicit TestCertificates(const std::filesystem::path& dir);
  bool ok = false;
  std::filesystem::path caFile, otherCaFile, serverKey, serverCert, elsewhereKey, elsewhereCert;
};

struct Ser2netPort {
  bool rfc2217 = true;
  // TLS with this key and certificate when both are set.
  std::filesystem::path key, cert;
};

class Ser2netServer {
 public:
  // Serves `device` (9600 8N1, modem lines ignored) on a free port of 127.0.0.1.
  Ser2netServer(const std::filesystem::path& dir, const std::string& device, Ser2netPort kind = {});
  ~Ser2netServer();
  Ser2netServer(const Ser2netServer&) = delete;
  Ser2netServer& operator=(const Ser2netServer&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // rfc2217://127.0.0.1:PORT, tcp://..., with +tls as the kind says.
  std::string url() const;
  // The server's own log (ser2net's standard error), for failure messages.
  std::string log() const;
  // Kills the server outright (a crash, a power cut at the site).
  void kill();
  // Stops and continues it: a server that no longer answers, with its connections open.
  void pause();
  void resume();

 private:
  std::filesystem::path dir_;
  Ser2netPort kind_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A free TCP port of 127.0.0.1 at the moment of asking.
int FreeLoopbackPort();

// A listener that takes no connection: its backlog is full, so a connect waits for ever.
class BlackHole {
 public:
  BlackHole();
  ~BlackHole();
  int port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

// Passes bytes between the program and a server, each way after `delayMs`: a long
// network in front of the server.
class DelayingProxy {
 public:
  DelayingProxy(int targetPort, int delayMs);
  ~DelayingProxy();
  int port() const { return port_; }

 private:
  struct State;
  State* state_;
  int port_ = 0;
};

}  // namespace korvo::test
