#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <thread>

#include "cli/commands.h"
#include "model/version.h"
#include "platform/cancel.h"
#include "platform/printable.h"

namespace korvo::cli {

static std::multimap<int, CommandSetup>& registry() {
  static std::multimap<int, CommandSetup> r;
  return r;
}

bool registerCommand(int order, CommandSetup setup) {
  registry().emplace(order, std::move(setup));
  return true;
}

namespace {

// Said when the program ends before the conversation could: the command under way may be
// cut and the lock sequence may not have been played.
constexpr char kEndedAtOnce[] =
    "\nEnded at once: the command under way may not have been sent whole and the lock sequence "
    "may not have been played.\nThe controller may hold a partial command and may be left unlocked. "
    "Check it, or send the file again (an upload that was stopped is resumed with --changes-only).\n";

void sayEndedAtOnce(const char* first, size_t size) {
  ssize_t ignored = ::write(STDERR_FILENO, first, size);
  ignored = ::write(STDERR_FILENO, kEndedAtOnce, sizeof kEndedAtOnce - 1);
  (void)ignored;
}

// Ctrl-C: the first asks every wait to stop after the command under way (ports are closed,
// the controller locked and the transmitter released on the way out); a second one ends
// the program at once, and says what that may have left behind.
void onInterrupt(int) {
  korvo::CancelToken& token = korvo::processCancelToken();
  if (token.cancelled()) {
    static const char text[] = "\nInterrupted again (Ctrl-C).";
    sayEndedAtOnce(text, sizeof text - 1);
    ::_exit(kExitInterrupted);
  }
  token.cancel();
}

// The last resort: should some wait not see the request (a device that blocks), the
// program still ends within a second. The kernel closes the ports then, and closing a
// serial port drops its DTR and RTS lines.
void watchForStuckInterrupt() {
  std::thread([] {
    korvo::CancelToken& token = korvo::processCancelToken();
    while (!token.cancelled()) {
      pollfd p{token.fd(), POLLIN, 0};
      if (token.fd() < 0 || ::poll(&p, 1, -1) < 0) ::usleep(50000);
    }
    ::usleep(900000);
    // The closing lock sequence may still be on the air; a second Ctrl-C still ends at once.
    for (;;) {
      using namespace std::chrono;
      const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
      const int64_t left = token.graceUntilMs() - now;
      if (left <= 0) break;
      ::usleep(static_cast<useconds_t>(std::min<int64_t>(left, 100) * 1000));
    }
    static const char text[] = "Interrupted: the command did not stop in time and was ended.";
    sayEndedAtOnce(text, sizeof text - 1);
    ::_exit(kExitInterrupted);
  }).detach();
}

// The first word when it is no option and no command: named, with the commands there are.
std::string unknownCommand(const CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return {};
  const std::string word = argv[1];
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->check_name(word)) return {};
    names += (names.empty() ? "" : ", ") + sub->get_name();
  }
  return "\"" + korvo::PrintableText(word) + "\" is no korvo-cli command; the commands are: " + names;
}

}  // namespace

}  // namespace korvo::cli

int main(int argc, char** argv) {
  using namespace korvo::cli;
  CLI::App app{"Korvo Programmer " + korvo::LongVersion() +
               ": checks, converts and transfers the configuration of a Quell repeater controller"};
  app.require_subcommand(1);
  app.set_version_flag("--version", korvo::LongVersion());
  CliContext ctx;
  for (auto& [order, setup] : registry()) setup(app, ctx);
  struct sigaction sa {};
  sa.sa_handler = onInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  watchForStuckInterrupt();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version print as the library prints them; an error is told here, with
    // whatever was typed escaped, so that no option can put control bytes on the terminal.
    if (e.get_exit_code() == 0) return app.exit(e);
    if (const std::string unknown = unknownCommand(app, argc, argv); !unknown.empty()) {
      std::fprintf(stderr, "%s\n", unknown.c_str());
      return kExitFailed;
    }
    std::fprintf(stderr, "%s\nRun with --help for more information.\n", korvo::PrintableText(e.what()).c_str());
    return kExitFailed;
  }
  if (korvo::processCancelToken().cancelled()) {
    // The command's ports were closed as it returned.
    std::fprintf(stderr, "Interrupted (Ctrl-C): stopped; every port the command opened is closed and the "
                         "transmitter is released.\n");
    return kExitInterrupted;
  }
  return ctx.exitCode;
}
