/*
 * Support code that starts external programs with their output silenced, and uses them to make a
 * throw-away certificate authority with openssl and to run ser2net on a loopback port. The server
 * start writes a YAML config, spawns ser2net, and reads the kernel's TCP table until the port
 * listens, moving to a new port when the start fails. BlackHole fills a listener's backlog so that
 * later connects hang. DelayingProxy runs a thread that serves one client at a time and passes
 * each direction through a queue that holds bytes back for `delayMs`.
 */
#include "support/ser2net_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace korvo::test {

namespace {

// Standard input and output go to /dev/null, and standard error goes to `errFile` (created or
// truncated, mode 0600) or to /dev/null when it is empty. The program is found through PATH and
// gets this process's environment. Returns -1 when the spawn fails.
pid_t spawnQuietly(const std::vector<std::string>& args, const std::filesystem::path& errFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string err = errFile.empty() ? std::string("/dev/null") : errFile.string();
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether something listens on 127.0.0.1:port, read from the kernel's table rather than
// by connecting (a probe connection would be a client of the server too).
bool listening(int port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  char want[32];
  // For port 8080 this gives "0100007F:1F90": the loopback address as the kernel's table writes
  // it, then the port as four hex digits.
  std::snprintf(want, sizeof want, "0100007F:%04X", port);
  // The first line of the table is a header.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // "0A" is the listening state, so an open connection from that same local address does not
    // count.
    if (local == want && state == "0A") return true;
  }
  return false;
}

// The address keeps port 0, so the kernel picks a free port, which `getsockname` reads back. On
// failure -1 is returned and `*port` is left unchanged.
int listenOnLoopback(int backlog, int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// A non-blocking connect usually returns before it completes, so its error is ignored and the
// socket is returned anyway. Only a failed blocking connect gives -1.
int connectLoopback(int port, bool blocking) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && blocking) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

// The call waits for the child. A child ended by a signal, or one that exits nonzero, gives false.
bool runQuietly(const std::vector<std::string>& args) {
  pid_t pid = spawnQuietly(args, {});
  if (pid < 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TestCertificates::TestCertificates(const std::filesystem::path& dir) {
  caFile = dir / "ca.pem";
  otherCaFile = dir / "other-ca.pem";
  serverKey = dir / "server.key";
  serverCert = dir / "server.pem";
  elsewhereKey = dir / "elsewhere.key";
  elsewhereCert = dir / "elsewhere.pem";
  const std::string ca = caFile.string(), caKey = (dir / "ca.key").string();
  auto selfSigned = [&](const std::string& key, const std::string& cert, const std::string& name) {
    return runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=" + name});
  };
  auto signedBy = [&](const std::string& key, const std::string& cert, const std::string& name,
                      const std::string& altNames) {
    const std::string csr = cert + ".csr", ext = cert + ".ext";
    std::ofstream(ext) << "subjectAltName=" << altNames << "\n";
    return runQuietly({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", csr, "-subj", "/CN=" + name}) &&
           runQuietly({"openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out",
                       cert, "-days", "2", "-extfile", ext});
  };
  // The chain stops at the first failing step and leaves `ok` false. The CA must exist before
  // `signedBy` runs, because that step signs with `ca` and `caKey`.
  ok = selfSigned(caKey, ca, "Korvo Test CA") &&
       selfSigned((dir / "other-ca.key").string(), otherCaFile.string(), "Another Test CA") &&
       signedBy(serverKey.string(), serverCert.string(), "127.0.0.1", "IP:127.0.0.1,DNS:localhost") &&
       signedBy(elsewhereKey.string(), elsewhereCert.string(), "elsewhere.example", "DNS:elsewhere.example");
}

// The port is free only until the listener closes, since another process may take it next. This is
// why the server constructor retries. Gives 0 when listening fails.
int FreeLoopbackPort() {
  int port = 0;
  int fd = listenOnLoopback(1, &port);
  if (fd >= 0) ::close(fd);
  return port;
}

Ser2netServer::Ser2netServer(const std::filesystem::path& dir, const std::string& device, Ser2netPort kind)
    : dir_(dir), kind_(kind) {
  // Up to five ports are tried. An attempt whose child exited, or whose child was killed for not
  // listening, leaves `pid_` at -1, and the next attempt runs.
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = FreeLoopbackPort();
    const bool tls = !kind.key.empty() && !kind.cert.empty();
    std::string accepter = kind.rfc2217 ? "telnet(rfc2217)," : "";
    if (tls) accepter += "ssl(key=" + kind.key.string() + ",cert=" + kind.cert.string() + "),";
    accepter += "tcp,127.0.0.1," + std::to_string(port_);
    // The config is named by its port, so each attempt writes its own file.
    const auto yaml = dir / ("ser2net-" + std::to_string(port_) + ".yaml");
    std::ofstream(yaml) << "connection: &controller\n"
                        << "  accepter: " << accepter << "\n"
                        << "  connector: serialdev," << device << ",9600n81,local\n"
                        // Each answer is one character awaited: passed on at once, as
                        // the README advises for a controller.
                        << "  options:\n"
                        << "    chardelay: false\n";
    pid_ = spawnQuietly({"ser2net", "-n", "-d", "-c", yaml.string(), "-P", (dir / "ser2net.pid").string()},
                        dir / "ser2net.log");
    // A spawn failure is not retried, and `running()` reports false.
    if (pid_ < 0) return;
    // Until it listens, or gave up (a port taken meanwhile): try another port then.
    for (int i = 0; i < 500 && !listening(port_); ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0 && !listening(port_)) kill();
  }
}

Ser2netServer::~Ser2netServer() { kill(); }

std::string Ser2netServer::url() const {
  const bool tls = !kind_.key.empty() && !kind_.cert.empty();
  return std::string(kind_.rfc2217 ? "rfc2217" : "tcp") + (tls ? "+tls" : "") + "://127.0.0.1:" +
         std::to_string(port_);
}

std::string Ser2netServer::log() const {
  // When the log file does not exist, the result is an empty string.
  std::ifstream in(dir_ / "ser2net.log");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Ser2netServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Resetting `pid_` makes later calls, including the destructor's, do nothing.
  pid_ = -1;
}

void Ser2netServer::pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void Ser2netServer::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

BlackHole::BlackHole() {
  // Backlog 0 and no `accept` ever: four non-blocking connects fill the queue. A filler may be -1,
  // which the destructor skips.
  listener_ = listenOnLoopback(0, &port_);
  // Fill the queue of connections waiting to be taken: later connects hear nothing back.
  for (int i = 0; i < 4; ++i) fillers_.push_back(connectLoopback(port_, false));
}

BlackHole::~BlackHole() {
  for (int fd : fillers_)
    if (fd >= 0) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
}

// The state lives on the heap and the thread holds only this pointer. The destructor stops and
// joins the thread before it deletes the state.
struct DelayingProxy::State {
  int listener = -1;
  int target = 0;
  int delayMs = 0;
  std::atomic<bool> stop{false};
  std::thread thread;

  // Everything read from `from` is written to `to` `delayMs` later, in order.
  void pump(int from, int to, std::atomic<bool>& done) {
    using Clock = std::chrono::steady_clock;
    std::deque<std::pair<Clock::time_point, std::string>> queue;
    bool open = true;
    // The loop ends on `stop`, on `done` set from outside or by a failed send, or once the source
    // has closed and the queue is empty.
    while (!stop && !done && (open || !queue.empty())) {
      int wait = 50;
      if (!queue.empty()) {
        auto due = std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().first - Clock::now()).count();
        // Poll sleeps until the front entry is due, capped at 50 ms so the stop flags are checked
        // often. Due in 120 ms gives 50; already overdue gives 0.
        wait = static_cast<int>(std::max<long long>(0, std::min<long long>(due, 50)));
      }
      pollfd p{from, static_cast<short>(open ? POLLIN : 0), 0};
      ::poll(&p, 1, wait);
      if (open && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[4096];
        ssize_t n = ::read(from, buf, sizeof buf);
        // End of stream or a read error closes the source, but bytes already queued are still
        // delivered on time.
        if (n > 0)
          queue.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs), std::string(buf, static_cast<size_t>(n)));
        else
          open = false;
      }
      while (!queue.empty() && queue.front().first <= Clock::now()) {
        const std::string& bytes = queue.front().second;
        // `MSG_NOSIGNAL` makes a closed peer give an error instead of SIGPIPE, and the error ends
        // this direction.
        if (::send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
          done = true;
          break;
        }
        queue.pop_front();
      }
    }
    ::shutdown(to, SHUT_WR);
    done = true;
  }

  // Only one client is served at a time; later connects wait in the listener's backlog of 4 until
  // the current pair closes.
  void run() {
    while (!stop) {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      int one = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      int server = connectLoopback(target, true);
      if (server < 0) {
        ::close(client);
        continue;
      }
      std::atomic<bool> doneUp{false}, doneDown{false};
      std::thread up([&] { pump(client, server, doneUp); });
      // Server-to-client runs on this thread and client-to-server on `up`.
      pump(server, client, doneDown);
      // When the server side ends, the client-to-server pump is told to stop and is joined before
      // either socket closes, so no thread still uses them.
      doneUp = true;
      up.join();
      ::close(client);
      ::close(server);
    }
  }
};

DelayingProxy::DelayingProxy(int targetPort, int delayMs) : state_(new State) {
  state_->target = targetPort;
  state_->delayMs = delayMs;
  state_->listener = listenOnLoopback(4, &port_);
  state_->thread = std::thread([s = state_] { s->run(); });
}

DelayingProxy::~DelayingProxy() {
  // `run` and both pumps see `stop` within one 50 ms poll, so the join returns promptly.
  state_->stop = true;
  state_->thread.join();
  ::close(state_->listener);
  delete state_;
}

}  // namespace korvo::test
