// korvo-cli import: builds a DAT file from memory files captured under Linux, as the
// desktop program's import command does, and loads it with every check.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "datfile/app_settings.h"
#include "datfile/dat_writer.h"
#include "download/download_command.h"
#include "download/memory_map.h"
#include "model/configuration.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/printable.h"

namespace korvo::cli {
namespace {

// `main` is the required memory file; rtcFile and apFile go unchanged to FixedImportChoices, as do
// ignoreAddresses and the --out and --force handling used for the download.
struct ImportCliOptions {
  std::string main, rtcFile, apFile, out;
  bool ignoreAddresses = false, force = false;
  bool json = false;
};

// Runs the same way as runDownload, but takes the captured files in place of a serial link. It
// fails unless the import ends in CommandEnd::Loaded.
int runImport(const ImportCliOptions& o, CliContext& ctx) {
  if (!outFileAllowed("import", o.out, o.force)) return kExitFailed;
  std::filesystem::path appDir;
  try {
    appDir = appFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "import: %s\n", e.what());
    return kExitFailed;
  }
  TerminalUi& ui = ctx.ui;
  Configuration cfg;
  SystemClock clock;
  ImportChoices choices = FixedImportChoices(o.main, o.rtcFile, o.apFile, o.ignoreAddresses);
  // Prints each address mismatch and answers with --ignore-addresses; a refusal shows up as
  // outcome.addressesRefused.
  choices.loadMisplacedLines = [&o](const std::filesystem::path& file, const EramAddressMismatch& mismatch) {
    std::fprintf(stderr, "import: %s\n", PrintableText(AddressMismatchText(file, mismatch)).c_str());
    return o.ignoreAddresses;
  };
  // The DAT file is written into appDir and loaded into cfg; outcome.datPath names it.
  const CommandOutcome outcome = ImportMemoryFiles(cfg, ui, clock, appDir, choices);
  // Checked before the end state, because a refused line leaves the import short of Loaded and the
  // hint must still be printed.
  if (outcome.addressesRefused)
    std::fprintf(stderr, "import: a line of the memory file is out of place; --ignore-addresses imports it anyway\n");
  if (outcome.end != CommandEnd::Loaded) {
    std::fprintf(stderr, "import: %s\n",
                 outcome.end == CommandEnd::Written ? "the DAT file was written but not loaded" : "nothing was written");
    return kExitFailed;
  }
  if (!o.json) std::printf("%s\n", outcome.datPath.c_str());
  if (!o.out.empty()) {
    // The absolute path is stored in cfg, so the path printed and the one in the JSON document
    // match the file written.
    cfg.DatFilePath = std::filesystem::absolute(o.out).string();
    if (!FileWrite(cfg, ui)) return kExitFailed;
    if (!o.json) std::printf("%s\n", cfg.DatFilePath.c_str());
  }
  if (o.json) {
    json::printLoaded("import", outcome, cfg, o.out.empty() ? std::string() : cfg.DatFilePath);
  }
  std::fflush(stdout);
  // A file of no records decodes without error, yet leaves every setting of its option
  // board at its default: worth a word, never a silent success.
  for (const std::string& option : outcome.optionsWithoutRecords) {
    // Only the name "RTC" selects the clock wording and --rtc-file; every other name is reported
    // as the autopatch option with --ap-file.
    const bool rtc = option == "RTC";
    std::fprintf(stderr, "import: %s holds no record of the %s option: its settings are left at their defaults\n",
                 PrintableText(rtc ? o.rtcFile : o.apFile).c_str(), rtc ? "clock" : "autopatch");
  }
  if (outcome.counts.errors || outcome.counts.warnings)
    std::fprintf(stderr, "import: the load replaced or warned about %d value(s); see %s\n",
                 outcome.counts.errors + outcome.counts.warnings, errorLogPath(appDir).c_str());
  // An option file with no records raises the exit code to kExitWarnings, just as replaced values
  // or left-out boards do.
  return outcome.counts.errors || outcome.counts.warnings || outcome.optionsLeftOut ||
                 !outcome.optionsWithoutRecords.empty()
             ? kExitWarnings
             : kExitOk;
}

const bool registered = registerCommand(46, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<ImportCliOptions>();
  auto* cmd = app.add_subcommand("import",
                                 "Build a DAT file (Dwnld_yyyymmdd_hhmm.dat in the program's folder) from memory files "
                                 "captured under Linux, and load it");
  // CLI::ExistingFile rejects a missing main file before the callback runs; --rtc-file and
  // --ap-file get no such check here.
  cmd->add_option("MAIN", o->main, "the main memory file (one \"address,value\" line per byte)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("--rtc-file", o->rtcFile, "the real-time-clock option's memory file (lines ended by LF)");
  cmd->add_option("--ap-file", o->apFile, "the autopatch (Ovix) option's memory file (lines ended by LF)");
  cmd->add_option("--out", o->out, "also save the loaded configuration to this DAT file");
  addForceFlag(cmd, o->force);
  cmd->add_flag("--ignore-addresses", o->ignoreAddresses,
                "import even when a line's address label does not match its place (a line lost or doubled)");
  cmd->add_flag("--json", o->json, "print the outcome and the load's report as one JSON document");
  cmd->callback([o, &ctx] {
    // The main path is made absolute before runImport, so every later step sees the same full
    // path.
    o->main = std::filesystem::absolute(o->main).string();
    ctx.exitCode = runImport(*o, ctx);
    if (o->json && ctx.exitCode != kExitOk && ctx.exitCode != kExitWarnings) json::printFailure("import");
  });
});

}  // namespace
}  // namespace korvo::cli
