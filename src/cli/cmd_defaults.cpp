// korvo-cli defaults: a complete DAT file holding every setting's default.
#include <cstdio>

#include "cli/commands.h"
#include "datfile/dat_writer.h"
#include "model/settings.h"
#include "model/version.h"

namespace korvo::cli {
namespace {

// An empty rtc means --rtc was not given.
struct DefaultsOptions {
  std::string out;
  std::string rtc;
  bool force = false;
};

const bool registered = registerCommand(10, [](CLI::App& app, CliContext& ctx) {
  auto opts = std::make_shared<DefaultsOptions>();
  auto* cmd = app.add_subcommand("defaults", "Write a DAT file holding every setting's default (a new controller)");
  cmd->add_option("--out", opts->out, "DAT file to write")->required();
  addForceFlag(cmd, opts->force);
  cmd->add_option("--rtc", opts->rtc, "the controller has the real-time-clock option")
      ->check(CLI::IsMember({"yes", "no"}));
  cmd->callback([opts, &ctx] {
    // The output path is checked before anything is built; a refusal ends with kExitFailed.
    if (!outFileAllowed("defaults", opts->out, opts->force)) {
      ctx.exitCode = kExitFailed;
      return;
    }
    Configuration cfg;
    // A missing --rtc falls back to "no" and says so on stderr; HasRTC is then true only for
    // "yes".
    if (opts->rtc.empty()) {
      std::fprintf(stderr, "No --rtc given: writing a file for a controller without the real-time-clock option.\n");
      opts->rtc = "no";
    }
    cfg.HasRTC = opts->rtc == "yes";
    FillDefaults(cfg);
    cfg.FirmwareVersion = CurrentFirmwareVersion();
    // FileWrite writes to cfg.DatFilePath, so the path must be set before the call.
    cfg.DatFilePath = opts->out;
    ctx.exitCode = FileWrite(cfg, ctx.ui) ? kExitOk : kExitFailed;
  });
});

}  // namespace
}  // namespace korvo::cli
