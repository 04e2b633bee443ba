#pragma once
// Each subcommand lives in its own file and registers itself here, so that adding one
// needs no edit elsewhere.
#include <CLI/CLI.hpp>
#include <functional>

#include "cli/terminal_ui.h"

namespace korvo::cli {

// Exit status: 0 success, 1 success with report entries or warnings, 2 refused or failed.
inline constexpr int kExitOk = 0;
inline constexpr int kExitWarnings = 1;
inline constexpr int kExitFailed = 2;
// Ended by Ctrl-C (128 + SIGINT, as shells report it).
inline constexpr int kExitInterrupted = 130;

// --port and --ptt take a device path or a port number of korvo.ini.
inline constexpr const char* kPortOptionHelp =
    "serial device cabled to the controller: a path (/dev/serial/by-id/..., /dev/ttyUSB0), a network port "
    "(rfc2217://HOST:PORT, tcp://HOST:PORT, with +tls) or a port number 1..8 of korvo.ini (korvo-cli ports lists them)";
inline constexpr const char* kPttOptionHelp =
    "serial device whose RTS or DTR keys the transmitter: a path, an RFC 2217 network port or a port number 1..8 of "
    "korvo.ini";

struct CliContext {
  TerminalUi ui;
  int exitCode = kExitOk;
};

// --delay and --key-up: whole milliseconds 0..60000; a text that is no number is told so.
CLI::Validator MillisecondsCheck();
// A digit gap below the shortest safe one (from --delay or korvo.ini) gets the word the
// interdigit delay menu gives it.
void warnIfShortDelay(Ui& ui, int delayMs);

// --out never replaces a file unasked: `--force` adds the flag that allows it, and
// outFileAllowed says on standard error why not and answers false when the file exists and
// --force was not given.
void addForceFlag(CLI::App* cmd, bool& force);
bool outFileAllowed(const char* command, const std::string& out, bool force);

// --firmware: a version in the form mnn ("5.52" is taken as "552", as the load takes it).
CLI::Validator FirmwareCheck();

// A count of commands: a whole number from `lowest` (at most nine digits).
CLI::Validator CountCheck(long lowest);

using CommandSetup = std::function<void(CLI::App& app, CliContext& ctx)>;
// `order` sorts the subcommands in --help.
bool registerCommand(int order, CommandSetup setup);

}  // namespace korvo::cli
