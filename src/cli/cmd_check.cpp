// korvo-cli check: loads a DAT file with every check the desktop program makes and prints
// the validation report.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "platform/printable.h"
#include "datfile/app_settings.h"
#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "platform/app_folder.h"
#include "platform/clock.h"

namespace korvo::cli {
namespace {

// An empty firmware or rtc means the option was not given.
struct CheckOptions {
  std::string file;
  std::string firmware;
  std::string rtc;
  bool save = false;
  bool json = false;
};

// Returns kExitFailed for a missing or non-regular file, an unknown log path, a refused or failed
// load, or a failed save. It returns kExitWarnings when there are findings and kExitOk otherwise.
int check(const CheckOptions& opts, LoadUi& ui) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined counts as missing instead of
  // throwing.
  if (!fs::exists(opts.file, ec)) {
    std::fprintf(stderr, "check: %s does not exist\n", PrintableText(opts.file).c_str());
    return kExitFailed;
  }
  // A pipe would wait for a writer for ever, a device or a folder is no DAT file.
  if (const std::string why = notARegularFile(opts.file); !why.empty()) {
    std::fprintf(stderr, "check: %s cannot be checked: %s\n", PrintableText(opts.file).c_str(), why.c_str());
    return kExitFailed;
  }
  fs::path logPath;
  try {
    // The log path is resolved before loading, so a missing program folder stops the run before
    // anything is read.
    logPath = errorLogPath(appFolder());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "check: %s\n", e.what());
    return kExitFailed;
  }

  // The answers are given to the UI before the load, which may ask for them.
  ui.answerFirmware(opts.firmware);
  ui.answerRtc(opts.rtc);

  Configuration cfg;
  cfg.DatFilePath = fs::absolute(opts.file, ec).string();
  // If the path cannot be made absolute, it is kept as it was given.
  if (ec) cfg.DatFilePath = opts.file;
  LoadOptions loadOptions;
  loadOptions.writeBack = opts.save;
  // The notice goes to stderr so that stdout holds only the report or the JSON.
  if (!opts.save)
    std::fprintf(stderr,
                 "check: %s is left as it is; answers and replacements stay in memory (--save writes them)\n",
                 opts.file.c_str());

  SystemClock clock;
  LoadCounts counts;
  LoadResult result = FileLoad(cfg, ui, clock, logPath, loadOptions, &counts);
  if (result == LoadResult::Refused) {
    std::fprintf(stderr, "check: the load was refused; nothing was checked\n");
    return kExitFailed;
  }
  // A failed load returns without a message of its own here.
  if (result == LoadResult::Failed) return kExitFailed;
  // The firmware answer is used only when the load asked for it; otherwise the user is told it was
  // ignored.
  if (!opts.firmware.empty() && !ui.firmwareAsked)
    std::fprintf(stderr, "check: --firmware not used: the file has a firmware version\n");

  // This run's own report: error.log may already hold another run's, when two share the
  // program folder.
  if (!opts.json) {
    // The text report is printed only without --json; with --json it goes into the "report" field.
    const std::string report = toTerminalText(counts.report);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
  }

  if (opts.save) {
    // The report is printed before saving, so a failed save still leaves it on stdout.
    if (!FileWrite(cfg, ui)) return kExitFailed;
    std::fprintf(stderr, "check: the checked record was saved to %s\n", PrintableText(opts.file).c_str());
  }

  // Any one of errors, warnings, a lock-code clash or a missing firmware version makes the result
  // "findings" and the exit code kExitWarnings.
  const bool findings = counts.errors > 0 || counts.warnings > 0 || cfg.LockTerminatorClash || cfg.FirmwareVersion.empty();
  if (opts.json) {
    json::Doc d = json::document("check");
    d["file"] = json::path(cfg.DatFilePath);
    d["result"] = findings ? "findings" : "clean";
    d["firmware"] = json::text(cfg.FirmwareVersion);
    d["clockOption"] = cfg.HasRTC;
    d["errors"] = counts.errors;
    d["warnings"] = counts.warnings;
    d["lockEqualsTerminator"] = cfg.LockTerminatorClash;
    d["saved"] = opts.save;
    d["entries"] = json::reportEntries(counts.entries);
    d["report"] = json::text(counts.report);
    json::print(d);
  }
  // The summary goes to stderr in both modes.
  std::fprintf(stderr, "check: %d error(s), %d warning(s) in the report%s%s\n", counts.errors, counts.warnings,
               cfg.LockTerminatorClash ? "; the lock code equals the terminator" : "",
               cfg.FirmwareVersion.empty() ? "; the file has no firmware version" : "");
  return findings ? kExitWarnings : kExitOk;
}

const bool registered = registerCommand(20, [](CLI::App& app, CliContext& ctx) {
  // The options live in a shared_ptr so that the parser's targets and the callback still exist
  // after this lambda returns.
  auto opts = std::make_shared<CheckOptions>();
  auto* cmd = app.add_subcommand("check", "Load a DAT file with every check and print the validation report");
  cmd->add_option("FILE", opts->file, "DAT file to check")->required();
  cmd->add_option("--firmware", opts->firmware, "firmware version (mnn) for a file that has none")
      ->check(FirmwareCheck());
  cmd->add_option("--rtc", opts->rtc, "answer for a file that does not say whether the controller has the clock option")
      ->check(CLI::IsMember({"yes", "no"}));
  cmd->add_flag("--save", opts->save, "write the answers and the checked record back to the file");
  cmd->add_flag("--json", opts->json, "print the outcome and the report as one JSON document");
  // Each run builds a fresh LoadUi and copies only the quiet setting from the context.
  cmd->callback([opts, &ctx] {
    LoadUi ui;
    ui.quiet = ctx.ui.quiet;
    ctx.exitCode = check(*opts, ui);
    // Under --json a failed run still prints a failure document.
    if (opts->json && ctx.exitCode == kExitFailed) json::printFailure("check");
  });
});

}  // namespace
}  // namespace korvo::cli
