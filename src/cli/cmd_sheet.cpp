// korvo-cli sheet: the configuration sheet of a DAT file, every setting in the pages' words
// and order, as a PDF to print, an HTML page or a CSV table with one row per setting.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "datfile/app_settings.h"
#include "datfile/dat_load.h"
#include "model/configuration.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/printable.h"
#include "sheet/sheet.h"
#ifdef KORVO_HAVE_SHEET_PDF
#include "print/sheet_pdf.h"
#endif

namespace korvo::cli {
namespace {

// `file` is the DAT file and `out` the sheet; `paper` is "a4", "letter" or empty. `firmware` and
// `rtc` are answers for files that lack them.
struct SheetCliOptions {
  std::string file, out, paper, firmware, rtc;
  bool showCodes = false, everyRow = false;
};

// Refuses a path that is not a regular file or an --out of unknown kind, loads the DAT file
// read-only with every check, and writes the sheet. Values replaced or warned about during the
// load make it kExitWarnings.
int runSheet(const SheetCliOptions& o, LoadUi& ui) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code form reports a missing path or a directory as false instead of throwing.
  if (!fs::is_regular_file(o.file, ec)) {
    std::fprintf(stderr, "sheet: %s is not a file\n", PrintableText(o.file).c_str());
    return kExitFailed;
  }
#ifdef KORVO_HAVE_SHEET_PDF
  if (SheetFileKindOf(o.out) == SheetFileKind::Unknown) {
    std::fprintf(stderr, "sheet: --out must end in .pdf, .html or .csv\n");
    return kExitFailed;
  }
#else
  // In a build without KORVO_HAVE_SHEET_PDF the function always returns here, and the remaining
  // steps are not compiled in.
  std::fprintf(stderr, "sheet: this build makes no sheet (it was built without Qt)\n");
  return kExitFailed;
#endif
  fs::path appDir;
  try {
    appDir = appFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sheet: %s\n", e.what());
    return kExitFailed;
  }

  // The values as every other command sees them: loaded with every check, the file left as it is.
  ui.answerFirmware(o.firmware);
  ui.answerRtc(o.rtc);
  Configuration cfg;
  cfg.DatFilePath = fs::absolute(o.file, ec).string();
  LoadOptions readOnly;
  // With writeBack off, the load leaves the DAT file as it is, even when it replaces bad values.
  readOnly.writeBack = false;
  SystemClock clock;
  LoadCounts counts;
  if (FileLoad(cfg, ui, clock, errorLogPath(appDir), readOnly, &counts) != LoadResult::Loaded) {
    std::fprintf(stderr, "sheet: %s could not be loaded; nothing was written\n", PrintableText(o.file).c_str());
    return kExitFailed;
  }
  if (counts.errors || counts.warnings)
    std::fprintf(stderr, "sheet: the load replaced or warned about %d value(s); the sheet shows the values as loaded\n",
                 counts.errors + counts.warnings);

#ifdef KORVO_HAVE_SHEET_PDF
  SheetOptions options;
  options.showCodes = o.showCodes;
  // By default empty slots and memories are folded into one line; --every-row turns folding off.
  options.fold = !o.everyRow;
  // An empty --paper falls to LocalePaper, which the help text ties to LC_PAPER.
  const Paper paper = o.paper == "letter" ? Paper::Letter : o.paper == "a4" ? Paper::A4 : LocalePaper();
  std::string why;
  // On failure WriteSheet explains why in `why`, which is printed as it stands.
  if (!WriteSheet(cfg, SheetHeaderFor(cfg, o.file, SheetTimeText(clock.localNow())), options, o.out, paper, why)) {
    std::fprintf(stderr, "sheet: %s was not written: %s\n", PrintableText(o.out).c_str(), why.c_str());
    return kExitFailed;
  }
#endif
  if (!o.showCodes) std::fprintf(stderr, "sheet: the unlock and lock codes are left off (--show-codes prints them)\n");
  std::fprintf(stderr, "sheet: written to %s\n", PrintableText(o.out).c_str());
  // The sheet is written even when the load replaced values, but the exit code still reports the
  // warnings.
  return counts.errors || counts.warnings ? kExitWarnings : kExitOk;
}

const bool registered = registerCommand(25, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<SheetCliOptions>();
  auto* cmd = app.add_subcommand(
      "sheet", "Make the configuration sheet of a DAT file: every setting in the pages' words and order, as PDF, "
               "HTML or CSV (one row per setting)");
  cmd->add_option("FILE", o->file, "DAT file (not changed)")->required();
  cmd->add_option("--out", o->out, "the sheet: FILE.pdf, FILE.html or FILE.csv")->required();
  cmd->add_option("--paper", o->paper, "paper of the PDF (default: the locale's, LC_PAPER)")
      ->check(CLI::IsMember({"a4", "letter"}));
  cmd->add_flag("--show-codes", o->showCodes, "print the unlock and lock codes too (left off by default)");
  cmd->add_flag("--every-row", o->everyRow,
                "list every element, also the empty slots and memories that the sheet folds into one line");
  cmd->add_option("--firmware", o->firmware, "firmware version (mnn) for a file that has none");
  cmd->add_option("--rtc", o->rtc, "answer for a file that does not say whether the controller has the clock option")
      ->check(CLI::IsMember({"yes", "no"}));
  cmd->callback([o, &ctx] {
    // A fresh LoadUi per run, taking only `quiet` from the shared terminal UI, so the firmware and
    // clock answers stay with this command.
    LoadUi ui;
    ui.quiet = ctx.ui.quiet;
    ctx.exitCode = runSheet(*o, ui);
  });
});

}  // namespace
}  // namespace korvo::cli
