// korvo-cli upload: programs the controller with a whole DAT file, or with what the file's
// marks say the controller has not taken yet (--changes-only), over the cable or by tones,
// or shows what would be sent.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/network_options.h"
#include "datfile/app_settings.h"
#include "datfile/dat_load.h"
#include "datfile/upload_marks.h"
#include "link/controller_link.h"
#include "link/link_settings.h"
#include "model/configuration.h"
#include "platform/alsa_sound.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/printable.h"
#include "platform/wav_recorder.h"
#include "program/upload.h"
#include "program/upload_preview.h"

namespace korvo::cli {
namespace {

struct UploadCliOptions {
  std::string file, port, ptt, pttLine, audioOut, firmware, rtc;
  bool dryRun = false, dtmf = false, noReset = false, anyFirmware = false, save = false, changesOnly = false;
  bool json = false;
  int delay = -1, keyUp = -1;  // this run's DTMFDelay and TxTemp; -1: korvo.ini's
  NetworkCliOptions net;
};

class SilentOutput : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

void printDryRunJson(const Configuration& cfg, const UploadPreview& preview, const LinkSettings& settings, bool complete,
                     bool reset) {
  json::Doc d = json::document("upload");
  d["file"] = json::path(cfg.DatFilePath);
  d["dryRun"] = true;
  d["changesOnly"] = !complete;
  d["link"] = preview.tones ? "tones" : "serial";
  d["reset"] = reset;
  json::Doc groups = json::Doc::array();
  for (const PreviewGroup& g : preview.groups) {
    json::Doc lines = json::Doc::array();
    for (size_t k = 0; k < g.lines.size(); ++k) {
      json::Doc line;
      line["text"] = json::text(g.lines[k]);
      line["note"] = k < g.notes.size() ? g.notes[k] : std::string();
      lines.push_back(std::move(line));
    }
    groups.push_back({{"title", g.title}, {"lines", std::move(lines)}});
  }
  d["groups"] = std::move(groups);
  d["commands"] = preview.commands;
  d["digits"] = preview.digits;
  d["estimatedMs"] = preview.wireMs;
  d["estimate"] = PreviewSummary(preview, settings);
  json::print(d);
}

int runUpload(const UploadCliOptions& o, CliContext& ctx) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(o.file, ec)) {
    std::fprintf(stderr, "upload: %s is not a file\n", PrintableText(o.file).c_str());
    return kExitFailed;
  }
  fs::path appDir;
  try {
    appDir = appFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "upload: %s\n", e.what());
    return kExitFailed;
  }

  // The file is loaded with every check, as the desktop program does before an upload.
  Configuration cfg;
  cfg.DatFilePath = fs::absolute(o.file, ec).string();
  SystemClock systemClock;
  // The load's answers and replacements stay in memory unless --save asks for them to be
  // written: an upload must not change the user's file behind its back. Codes the
  // controller accepts are still written at once by the upload itself.
  LoadOptions loadOptions;
  loadOptions.writeBack = o.save && !o.dryRun;
  // Other firmware is what --any-firmware allows, when loading and when sending; a file that
  // names none is sent on the same word. Whether to type a version in is --firmware's.
  if (o.anyFirmware)
    for (QuestionId q : {QuestionId::LoadOtherFirmware, QuestionId::UploadOtherFirmware, QuestionId::UploadNoFirmware})
      ctx.ui.answersById[q] = Answer::Yes;
  LoadUi loadUi;
  loadUi.quiet = ctx.ui.quiet;
  loadUi.answersById = ctx.ui.answersById;
  loadUi.answerFirmware(o.firmware);
  loadUi.answerRtc(o.rtc);
  LoadCounts counts;
  if (FileLoad(cfg, loadUi, systemClock, errorLogPath(appDir), loadOptions, &counts) != LoadResult::Loaded) {
    std::fprintf(stderr, "upload: %s was not loaded; nothing was sent\n", PrintableText(o.file).c_str());
    return kExitFailed;
  }
  // As in the desktop program, the file's DVRWrite decides whether the track tables go out.
  TakeDvrChoice(cfg);
  // What went out is what the load kept: a replaced value is a success worth a look.
  const bool reportEntries = counts.errors || counts.warnings;
  if (reportEntries)
    std::fprintf(stderr, "upload: the load replaced or warned about %d value(s); see %s\n",
                 counts.errors + counts.warnings, errorLogPath(appDir).c_str());
  if (!UploadPreconditions(cfg, ctx.ui)) {
    std::fprintf(stderr, "upload: refused (--any-firmware sends a file of other firmware)\n");
    return kExitFailed;
  }

  LinkSettings settings;
  try {
    settings = LoadLinkSettings(settingsFilePath(appDir));
  } catch (const std::exception&) {
  }
  auto inRange = [](int port) { return port >= 1 && port <= kSerialPortCount; };
  const bool serial = !o.dtmf;
  std::string device;
  bool keying = false;
  if (serial) {
    device = "(dry run)";
    if (!o.dryRun) {
      const PortArgument p = ResolvePortArgument(o.port, settingsFilePath(appDir));
      if (!p.error.empty()) {
        std::fprintf(stderr, "upload: --port %s\n", p.error.c_str());
        return kExitFailed;
      }
      if (p.port) settings.ComPort = p.port;
      device = p.device;
    }
    if (!inRange(settings.ComPort)) settings.ComPort = 1;
  } else {
    settings.ComPort = 0;
    if (!o.ptt.empty() && !o.dryRun) {
      keying = true;
      const PortArgument p = ResolvePortArgument(o.ptt, settingsFilePath(appDir));
      if (!p.error.empty()) {
        std::fprintf(stderr, "upload: --ptt %s\n", p.error.c_str());
        return kExitFailed;
      }
      if (p.port) settings.DTMFComPort = p.port;
      if (!inRange(settings.DTMFComPort)) settings.DTMFComPort = 1;
      device = p.device;
    }
    if (o.pttLine == "dtr") settings.WhichSend = 1;
    if (o.pttLine == "rts") settings.WhichSend = 2;
    if (o.delay >= 0) settings.DTMFDelay = o.delay;
    warnIfShortDelay(ctx.ui, settings.DTMFDelay);
    if (o.keyUp >= 0) settings.TxTemp = o.keyUp;
  }

  const bool complete = !o.changesOnly;
  const bool reset = complete && !o.noReset;
  // What would be sent, and how long it takes, by the same walk with nothing sent.
  if (o.dryRun) {
    const UploadPreview preview = PreviewUpload(cfg, settings, complete, reset);
    if (o.json) {
      printDryRunJson(cfg, preview, settings, complete, reset);
      return reportEntries ? kExitWarnings : kExitOk;
    }
    for (const auto& g : preview.groups)
      for (const auto& line : g.lines) std::printf("%s\n", PrintableText(line).c_str());
    std::printf("Estimated: %s\n", PreviewSummary(preview, settings).c_str());
    std::fflush(stdout);
    return reportEntries ? kExitWarnings : kExitOk;
  }
  if (!serial) {
    // Nobody hears an answer by radio: say up front how long the transmitter stays keyed.
    const UploadPreview preview = PreviewUpload(cfg, settings, complete, reset);
    std::fprintf(stderr, "upload: this transmission: %s\n", PreviewSummary(preview, settings).c_str());
  }

  std::unique_ptr<SoundOutput> sound;
  if (serial)
    sound = std::make_unique<SilentOutput>();
  else if (!o.audioOut.empty())
    sound = std::make_unique<WavRecorder>(o.audioOut);
  else
    sound = makeSystemSoundOutput();
  // Nothing real to wait for in a recording without a transmitter.
  VirtualClock virtualClock;
  const bool virtualTime = o.dtmf && !o.audioOut.empty() && !keying;
  Clock& clock = virtualTime ? static_cast<Clock&>(virtualClock) : static_cast<Clock&>(systemClock);

  SystemSerialPort port;
  port.options = networkPortOptions(o.net, settingsFilePath(appDir));
  ControllerLink link(ctx.ui, clock, port, *sound, cfg);
  link.setSettings(settings);
  link.setSettingsFile(settingsFilePath(appDir));
  link.setKeyingEnabled(keying);
  link.setPortDevice([device](int) { return device; });
  link.setPortName([device](int) { return device; });

  Uploader up(cfg, link, ctx.ui);
  const bool ok = complete ? up.CompleteUpload(false, reset) : up.SelectiveUpdate();
  std::fflush(stdout);
  if (!ok) {
    // What the line did: "no answer after line 25", "refused after line 25", "cancelled".
    if (up.failure()) std::fprintf(stderr, "upload: %s\n", PrintableText(FailureKindText(*up.failure())).c_str());
    if (CountUploadMarks(cfg) > 0)
      std::fprintf(stderr, "upload: \"korvo-cli upload %s --changes-only\" sends what the controller has not taken\n",
                   PrintableText(o.file).c_str());
    return kExitFailed;
  }
  if (complete && o.noReset) std::fprintf(stderr, "upload: --no-reset: the controller was not reset\n");
  return reportEntries ? kExitWarnings : kExitOk;
}

const bool registered = registerCommand(40, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<UploadCliOptions>();
  auto* cmd = app.add_subcommand("upload", "Program the controller with a whole DAT file (a complete upload), or "
                                           "with what it has not taken yet (--changes-only)");
  cmd->add_option("FILE", o->file, "the DAT file")->required();
  auto* port = cmd->add_option("--port", o->port, kPortOptionHelp);
  auto* dry = cmd->add_flag("--dry-run", o->dryRun,
                            "print what would be sent (serial lines, or with --dtmf the digits) and how long it takes");
  auto* dtmf = cmd->add_flag("--dtmf", o->dtmf, "program by DTMF tones through the sound output");
  auto* ptt = cmd->add_option("--ptt", o->ptt, kPttOptionHelp);
  auto* pttLine = cmd->add_option("--ptt-line", o->pttLine, "line that keys the transmitter (default: korvo.ini)")
                      ->check(CLI::IsMember({"rts", "dtr"}));
  auto* audio = cmd->add_option("--audio-out", o->audioOut, "write the tones to this WAV file instead of playing them");
  auto* delay = cmd->add_option("--delay", o->delay, "gap before every digit in ms (default: DTMFDelay of korvo.ini)")
                    ->check(MillisecondsCheck());
  auto* keyUp = cmd->add_option("--key-up", o->keyUp, "wait after keying the transmitter in ms (default: TxTemp of korvo.ini)")
                    ->check(MillisecondsCheck());
  auto* changesOnly = cmd->add_flag(
      "--changes-only", o->changesOnly,
      "send only what the file's marks (FILE.pending) say the controller has not taken: the rest of a stopped "
      "upload and the changes made since; no reset");
  auto* noReset = cmd->add_flag("--no-reset", o->noReset, "do not reset the controller afterwards");
  noReset->excludes(changesOnly);
  addNetworkOptions(cmd, o->net);
  cmd->add_flag("--any-firmware", o->anyFirmware, "send a file made for other firmware too");
  cmd->add_option("--firmware", o->firmware, "firmware version (mnn) for a file that has none")
      ->check(FirmwareCheck());
  cmd->add_option("--rtc", o->rtc, "answer for a file that does not say whether the controller has the clock option")
      ->check(CLI::IsMember({"yes", "no"}));
  auto* save = cmd->add_flag("--save", o->save, "write the load's answers (--firmware, --rtc) back to the file");
  auto* asJson = cmd->add_flag("--json", o->json, "with --dry-run: print what would be sent as one JSON document");
  asJson->needs(dry);
  save->excludes(dry);
  port->excludes(dtmf);
  port->excludes(dry);
  ptt->needs(dtmf);
  pttLine->needs(dtmf);
  audio->needs(dtmf);
  delay->needs(dtmf);
  keyUp->needs(dtmf);
  cmd->callback([o, &ctx] {
    if (o->port.empty() && !o->dtmf && !o->dryRun) {
      std::fprintf(stderr, "Give --port DEVICE, --dtmf or --dry-run.\n");
      ctx.exitCode = kExitFailed;
      return;
    }
    ctx.exitCode = runUpload(*o, ctx);
    if (o->json && ctx.exitCode != kExitOk) json::printFailure("upload");
  });
});

}  // namespace
}  // namespace korvo::cli
