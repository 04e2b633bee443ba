// korvo-cli download: reads the controller's memory over the serial cable into a new DAT
// file, as the desktop program's download command does, and loads it with every check.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/network_options.h"
#include "datfile/app_settings.h"
#include "datfile/dat_writer.h"
#include "download/download_command.h"
#include "download/memory_map.h"
#include "link/controller_link.h"
#include "link/link_settings.h"
#include "model/configuration.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/printable.h"
#include "platform/sound_output.h"

namespace korvo::cli {
namespace {

// The --port text, the optional --out path, the network options, and the flags that become the
// fixed answers of the download; `force` only goes to outFileAllowed.
struct DownloadCliOptions {
  std::string port, out;
  NetworkCliOptions net;
  bool rtc = false, ap = false, ignoreAddresses = false, force = false;
  bool json = false;
};

// ControllerLink needs a sound output, but a cable download plays no tones, so this one discards
// them and reports success.
class NoSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

// Checks --out, finds the program folder, builds the link settings from korvo.ini and --port, runs
// the download, and turns its outcome into an exit code. Only CommandEnd::Loaded can succeed;
// replaced or warned values or left-out option boards make it kExitWarnings.
int runDownload(const DownloadCliOptions& o, CliContext& ctx) {
  // Refused before the controller is read, not after.
  if (!outFileAllowed("download", o.out, o.force)) return kExitFailed;
  std::filesystem::path appDir;
  try {
    appDir = appFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "download: %s\n", e.what());
    return kExitFailed;
  }
  LinkSettings settings;
  // A korvo.ini that cannot be read is passed over, and the default LinkSettings serve.
  try {
    settings = LoadLinkSettings(settingsFilePath(appDir));
  } catch (const std::exception&) {
  }
  // The cable link on the device given; the port number only names it in messages.
  const PortArgument p = ResolvePortArgument(o.port, settingsFilePath(appDir));
  if (!p.error.empty()) {
    std::fprintf(stderr, "download: --port %s\n", p.error.c_str());
    return kExitFailed;
  }
  // When the argument gives no port number, ComPort keeps korvo.ini's value.
  if (p.port) settings.ComPort = p.port;
  // Any ComPort outside 1..kSerialPortCount, whether from korvo.ini or the argument, becomes 1;
  // the device opened is still p.device.
  if (settings.ComPort < 1 || settings.ComPort > kSerialPortCount) settings.ComPort = 1;

  Configuration cfg;
  SystemClock clock;
  SystemSerialPort port;
  port.options = networkPortOptions(o.net, settingsFilePath(appDir));
  NoSound sound;
  ControllerLink link(ctx.ui, clock, port, sound, cfg);
  link.setSettings(settings);
  link.setSettingsFile(settingsFilePath(appDir));
  const std::string device = p.device;
  // Both callbacks ignore the number they are given, so whatever ComPort holds, the link opens and
  // names the device resolved from --port.
  link.setPortDevice([device](int) { return device; });
  link.setPortName([device](int) { return device; });

  // The command line already said yes to the download and which options are fitted.
  DownloadChoices choices = FixedDownloadChoices(o.rtc, o.ap, o.ignoreAddresses);
  // Asked for each line whose address label does not match its place: the mismatch is printed, and
  // the answer is --ignore-addresses. Without the flag the capture is refused and
  // outcome.addressesRefused is set.
  choices.loadMisplacedLines = [&o](const std::filesystem::path& file, const EramAddressMismatch& mismatch) {
    std::fprintf(stderr, "download: %s\n", PrintableText(AddressMismatchText(file, mismatch)).c_str());
    return o.ignoreAddresses;
  };
  const CommandOutcome outcome = DownloadFromController(cfg, link, appDir, choices);
  switch (outcome.end) {
    case CommandEnd::Stopped:
    case CommandEnd::Failed:
      // What the line did: "no answer after line 2048", "device lost", "cancelled".
      if (outcome.failure)
        std::fprintf(stderr, "download: %s\n", PrintableText(FailureKindText(*outcome.failure)).c_str());
      // A stop by the user ends here with its own message, before the address hint and the generic
      // line.
      if (outcome.stoppedByUser) {
        std::fprintf(stderr, "download: stopped; %s\n", kNothingWrittenText);
        return kExitFailed;
      }
      if (outcome.addressesRefused)
        std::fprintf(stderr, "download: a line of the capture is out of place; --ignore-addresses loads it anyway\n");
      std::fprintf(stderr, "download: nothing was written\n");
      return kExitFailed;
    // The DAT file exists but its load did not finish, which still counts as failure; the path is
    // printed so the file can be found.
    case CommandEnd::Written:
      std::fprintf(stderr, "download: %s was written but not loaded\n", outcome.datPath.c_str());
      return kExitFailed;
    case CommandEnd::Loaded:
      break;
  }
  if (!o.json) std::printf("%s\n", outcome.datPath.c_str());
  if (!o.out.empty()) {
    // The configuration as loaded (checked, defaults in place of bad values), as Save As
    // would store it.
    cfg.DatFilePath = std::filesystem::absolute(o.out).string();
    // A failed save to --out fails the run, even though the capture was written and loaded.
    if (!FileWrite(cfg, ctx.ui)) return kExitFailed;
    if (!o.json) std::printf("%s\n", cfg.DatFilePath.c_str());
  }
  if (o.json) {
    json::printLoaded("download", outcome, cfg, o.out.empty() ? std::string() : cfg.DatFilePath);
  }
  // stdout is flushed before the stderr summary, so the paths come out first when both streams
  // share a terminal.
  std::fflush(stdout);
  if (outcome.counts.errors || outcome.counts.warnings)
    std::fprintf(stderr, "download: the load replaced or warned about %d value(s); see %s\n",
                 outcome.counts.errors + outcome.counts.warnings, errorLogPath(appDir).c_str());
  if (outcome.optionsLeftOut)
    std::fprintf(stderr, "download: %d option board(s) left out\n", outcome.optionsLeftOut);
  // For example, a clean load with one option board left out still returns kExitWarnings.
  return outcome.counts.errors || outcome.counts.warnings || outcome.optionsLeftOut ? kExitWarnings : kExitOk;
}

const bool registered = registerCommand(45, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<DownloadCliOptions>();
  auto* cmd = app.add_subcommand(
      "download", "Read the controller's memory over the serial cable into a new DAT file (Dwnld_yyyymmdd_hhmm.dat "
                  "in the program's folder) and load it");
  cmd->add_option("--port", o->port, kPortOptionHelp)->required();
  addNetworkOptions(cmd, o->net);
  cmd->add_flag("--rtc", o->rtc, "the controller has the real-time-clock option: read its memory too");
  cmd->add_flag("--ap", o->ap, "the controller has the autopatch (Ovix) option: read its memory too");
  cmd->add_option("--out", o->out, "also save the loaded configuration to this DAT file");
  addForceFlag(cmd, o->force);
  cmd->add_flag("--ignore-addresses", o->ignoreAddresses,
                "load the capture even when a line's address label does not match its place");
  cmd->add_flag("--json", o->json, "print the outcome and the load's report as one JSON document");
  cmd->callback([o, &ctx] {
    ctx.exitCode = runDownload(*o, ctx);
    // A run that ends with warnings keeps its printLoaded document; only a failure gets the JSON
    // failure document.
    if (o->json && ctx.exitCode != kExitOk && ctx.exitCode != kExitWarnings) json::printFailure("download");
  });
});

}  // namespace
}  // namespace korvo::cli
