// korvo-cli verify: reads the controller back over the serial cable and compares what it
// holds with a DAT file, setting by setting. The DAT file is not changed; the read-back is
// kept as a "Dwnld_" file in the program's folder.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/network_options.h"
#include "datfile/app_settings.h"
#include "datfile/dat_load.h"
#include "download/verify.h"
#include "link/controller_link.h"
#include "link/link_settings.h"
#include "model/configuration.h"
#include "pages/page_words.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/printable.h"
#include "platform/sound_output.h"

namespace korvo::cli {
namespace {

// The options that the parser fills in. They are held through a shared_ptr so that they outlive
// the setup lambda and reach the callback. rtc and ap are passed on as the ReadBackChoices.
struct VerifyCliOptions {
  std::string file, port;
  NetworkCliOptions net;
  bool rtc = false, ap = false;
  bool json = false;
};

// The link needs a sound output, but verify only reads over the cable. So play reports success
// without playing anything.
class NoSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

// The column widths come from the widest printable key and the widest file value plus 2 for its
// quotes, and are never narrower than the headers. For example, key "HangTime(2)" makes w1 = 11,
// and file value "5" needs 3, so w2 stays 12.
void printTable(const std::vector<VerifyDifference>& rows) {
  size_t w1 = 7, w2 = 12;  // "Setting", "In the file"
  for (const auto& d : rows) {
    w1 = std::max(w1, PrintableText(d.key).size());
    w2 = std::max(w2, PrintableText(d.inFile).size() + 2);
  }
  std::printf("%-*s  %-*s  %s\n", static_cast<int>(w1), "Setting", static_cast<int>(w2), "In the file",
              "In the controller");
  for (const auto& d : rows)
    std::printf("%-*s  %-*s  %s\n", static_cast<int>(w1), PrintableText(d.key).c_str(), static_cast<int>(w2),
                ("\"" + PrintableText(d.inFile) + "\"").c_str(), ("\"" + PrintableText(d.inController) + "\"").c_str());
}

// The differences in the words of the pages that show them, as the desktop program's
// verify window names them.
void printJson(const VerifyCliOptions& o, const Configuration& record, const VerifyOutcome& outcome) {
  json::Doc d = json::document("verify");
  d["file"] = json::path(record.DatFilePath);
  d["result"] = outcome.comparison.differences.empty() ? "agree" : "differ";
  json::Doc rows = json::Doc::array();
  for (const VerifyDifference& diff : outcome.comparison.differences) {
    json::Doc row;
    json::nameSetting(row, diff.id, diff.i, diff.j);
    const PageWords w = WordsFor(diff.id, diff.i, diff.j);
    // "page" is null when WordsFor gives a negative tab, meaning no page shows that setting.
    row["page"] = w.tab >= 0 ? json::Doc(w.page) : json::Doc(nullptr);
    row["place"] = w.place;
    row["inFile"] = json::text(diff.inFile);
    row["inController"] = json::text(diff.inController);
    // The shown forms give each value as its page displays it, next to the raw text from the file
    // and the controller.
    row["inFileShown"] = json::text(w.shown(diff.inFile));
    row["inControllerShown"] = json::text(w.shown(diff.inController));
    rows.push_back(std::move(row));
  }
  d["differences"] = std::move(rows);
  json::Doc left = json::Doc::array();
  for (const NotCompared& n : outcome.comparison.notCompared) left.push_back({{"settings", n.settings}, {"why", n.why}});
  d["notCompared"] = std::move(left);
  d["readBack"] = json::path(outcome.backupPath);
  // These are the choices the read-back actually used, as the outcome reports them. They can
  // differ from --rtc and --ap.
  d["rtcMemoryRead"] = outcome.choices.rtc;
  d["autopatchMemoryRead"] = outcome.choices.ap;
  json::print(d);
}

// The program folder is needed first: the error log, korvo.ini and the read-back file all live
// there. Without it the exit is 2.
int runVerify(const VerifyCliOptions& o, CliContext& ctx) {
  std::filesystem::path appDir;
  try {
    appDir = appFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verify: %s\n", e.what());
    return kExitFailed;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(o.file, ec)) {
    std::fprintf(stderr, "verify: %s is not a file\n", PrintableText(o.file).c_str());
    return kExitFailed;
  }
  SystemClock clock;

  // The file as the upload would send it: every value checked, the file left as it is.
  Configuration record;
  record.DatFilePath = std::filesystem::absolute(o.file).string();
  LoadOptions readOnly;
  readOnly.writeBack = false;
  // With writeBack false the DAT file stays unchanged. Any question the load raises goes to
  // ctx.ui. If the load fails, the command ends before any port is opened.
  if (FileLoad(record, ctx.ui, clock, errorLogPath(appDir), readOnly) != LoadResult::Loaded) {
    std::fprintf(stderr, "verify: %s could not be loaded\n", PrintableText(o.file).c_str());
    return kExitFailed;
  }

  LinkSettings settings;
  // If korvo.ini is missing or unreadable, the link defaults are used.
  try {
    settings = LoadLinkSettings(settingsFilePath(appDir));
  } catch (const std::exception&) {
  }
  // The cable link on the device given; the port number only names it in messages.
  const PortArgument p = ResolvePortArgument(o.port, settingsFilePath(appDir));
  if (!p.error.empty()) {
    std::fprintf(stderr, "verify: --port %s\n", p.error.c_str());
    return kExitFailed;
  }
  // A port number given in --port replaces korvo.ini's. An out-of-range number becomes 1; for
  // example, ComPort 0 becomes 1.
  if (p.port) settings.ComPort = p.port;
  if (settings.ComPort < 1 || settings.ComPort > kSerialPortCount) settings.ComPort = 1;
  SystemSerialPort port;
  // Network ports (rfc2217, tcp, tls) take their options from the command line and korvo.ini.
  port.options = networkPortOptions(o.net, settingsFilePath(appDir));
  NoSound sound;
  ControllerLink link(ctx.ui, clock, port, sound, record);
  link.setSettings(settings);
  link.setSettingsFile(settingsFilePath(appDir));
  const std::string device = p.device;
  // Both callbacks ignore the port number and return the device resolved from --port. The link
  // therefore opens exactly that device.
  link.setPortDevice([device](int) { return device; });
  link.setPortName([device](int) { return device; });

  ReadBackChoices choices;
  choices.rtc = o.rtc;
  choices.ap = o.ap;
  // VerifyAgainstController reads the controller back, saves the read-back in appDir, and compares
  // it with the loaded record.
  const VerifyOutcome outcome = VerifyAgainstController(record, link, appDir, choices);
  if (outcome.end == VerifyEnd::Failed || outcome.end == VerifyEnd::Cancelled) {
    std::fprintf(stderr, "verify: %s\n", PrintableText(outcome.problem).c_str());
    // What the line did: "no answer after line 2048", "device lost", "cancelled".
    if (outcome.failure) std::fprintf(stderr, "verify: %s\n", PrintableText(FailureKindText(*outcome.failure)).c_str());
    // A cancellation gives 130 only when the user cancelled the progress. Any other cancellation,
    // and every failure, gives 2.
    return outcome.end == VerifyEnd::Cancelled && ctx.ui.progressCancelled() ? kExitInterrupted : kExitFailed;
  }
  const auto& rows = outcome.comparison.differences;
  if (o.json) {
    printJson(o, record, outcome);
  } else {
    // The table appears only when something differs. The not-compared line and the read-back path
    // are always printed.
    if (!rows.empty()) printTable(rows);
    std::printf("%s\n", PrintableText(NotComparedLine(outcome.comparison.notCompared)).c_str());
    std::printf("Read back saved as %s\n", PrintableText(outcome.backupPath).c_str());
    std::fflush(stdout);
  }
  // An empty difference list exits 0 and any difference exits 1, matching the exit codes in the
  // help text.
  if (rows.empty()) {
    std::fprintf(stderr, "verify: the controller holds every compared setting as the file says\n");
    return kExitOk;
  }
  std::fprintf(stderr, "verify: %zu setting(s) differ\n", rows.size());
  return kExitWarnings;
}

// Order 47 lists verify after upload (40) in --help.
const bool registered = registerCommand(47, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<VerifyCliOptions>();
  auto* cmd = app.add_subcommand(
      "verify", "Read the controller back over the serial cable and list every setting it does not hold as the DAT "
                "file says (exit 0: all agree, 1: some differ, 2: failed)");
  cmd->add_option("FILE", o->file, "DAT file to compare with (not changed)")->required();
  cmd->add_option("--port", o->port, kPortOptionHelp)->required();
  addNetworkOptions(cmd, o->net);
  cmd->add_flag("--rtc", o->rtc, "read the real-time-clock option's memory too (always when the file has it)");
  cmd->add_flag("--ap", o->ap, "read the autopatch (Ovix) option's memory too");
  cmd->add_flag("--json", o->json, "print the comparison as one JSON document");
  cmd->callback([o, &ctx] {
    ctx.exitCode = runVerify(*o, ctx);
    // A warnings exit has already printed its document. Only failures add the "failed" document,
    // and printFailure adds nothing if a document was already printed.
    if (o->json && ctx.exitCode != kExitOk && ctx.exitCode != kExitWarnings) json::printFailure("verify");
  });
});

}  // namespace
}  // namespace korvo::cli
