#include <csignal>
#include <cstdio>
#include <map>

#include "cli/commands.h"
#include "model/version.h"

namespace korvo::cli {

static std::multimap<int, CommandSetup>& registry() {
  static std::multimap<int, CommandSetup> r;
  return r;
}

bool registerCommand(int order, CommandSetup setup) {
  registry().emplace(order, std::move(setup));
  return true;
}

}  // namespace korvo::cli

int main(int argc, char** argv) {
  using namespace korvo::cli;
  CLI::App app{"Korvo Programmer " + korvo::LongVersion() +
               ": checks, converts and transfers the configuration of a Quell repeater controller"};
  app.require_subcommand(1);
  app.set_version_flag("--version", korvo::LongVersion());
  CliContext ctx;
  for (auto& [order, setup] : registry()) setup(app, ctx);
  std::signal(SIGINT, [](int) { TerminalUi::interrupted = 1; });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : kExitFailed;
  }
  return ctx.exitCode;
}
