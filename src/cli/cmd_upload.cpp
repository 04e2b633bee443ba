// korvo-cli upload: programs the controller with a whole DAT file, over the cable or by
// tones, or shows what would be sent.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "datfile/app_settings.h"
#include "datfile/dat_load.h"
#include "link/controller_link.h"
#include "link/link_settings.h"
#include "model/configuration.h"
#include "platform/alsa_sound.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/wav_recorder.h"
#include "program/upload.h"

namespace korvo::cli {
namespace {

struct UploadCliOptions {
  std::string file, port, ptt, pttLine, audioOut, firmware, rtc;
  bool dryRun = false, dtmf = false, noReset = false, anyFirmware = false, save = false;
};

// A serial line that takes every command at once: what a dry run talks to.
class AcceptingPort : public SerialPort {
 public:
  SerialOpenResult open(const std::string& device) override {
    device_ = device;
    open_ = true;
    return {true, 0, ""};
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  std::string device() const override { return device_; }
  bool write(const std::string& data) override {
    for (char c : data) {
      if (c != '\r') {
        line_ += c;
        continue;
      }
      if (!line_.empty()) answers_ += '+';
      line_.clear();
    }
    return true;
  }
  std::string readAll() override { return std::exchange(answers_, {}); }
  size_t waiting() override { return answers_.size(); }
  bool waitReadable(int) override { return !answers_.empty(); }
  void setDtr(bool) override {}
  void setRts(bool) override {}
  bool failed() const override { return false; }

 private:
  bool open_ = false;
  std::string device_, line_, answers_;
};

class SilentOutput : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

int runUpload(const UploadCliOptions& o, CliContext& ctx) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(o.file, ec)) {
    std::fprintf(stderr, "upload: %s is not a file\n", o.file.c_str());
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
  if (o.anyFirmware) ctx.ui.answersByTitle[kVersionDifferenceTitle] = Answer::Yes;
  LoadUi loadUi;
  loadUi.quiet = ctx.ui.quiet;
  loadUi.answersByTitle = ctx.ui.answersByTitle;
  loadUi.answerFirmware(o.firmware);
  loadUi.answerRtc(o.rtc);
  LoadCounts counts;
  if (FileLoad(cfg, loadUi, systemClock, errorLogPath(appDir), loadOptions, &counts) != LoadResult::Loaded) {
    std::fprintf(stderr, "upload: %s was not loaded; nothing was sent\n", o.file.c_str());
    return kExitFailed;
  }
  if (counts.errors || counts.warnings)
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
    if (!inRange(settings.ComPort)) settings.ComPort = 1;
    device = o.dryRun ? "(dry run)" : o.port;
  } else {
    settings.ComPort = 0;
    if (!o.ptt.empty() && !o.dryRun) {
      keying = true;
      if (!inRange(settings.DTMFComPort)) settings.DTMFComPort = 1;
      device = o.ptt;
    }
    if (o.pttLine == "dtr") settings.WhichSend = 1;
    if (o.pttLine == "rts") settings.WhichSend = 2;
  }

  std::unique_ptr<SoundOutput> sound;
  if (o.dryRun || serial)
    sound = std::make_unique<SilentOutput>();
  else if (!o.audioOut.empty())
    sound = std::make_unique<WavRecorder>(o.audioOut);
  else
    sound = makeSystemSoundOutput();
  // Nothing real to wait for in a dry run or a recording without a transmitter.
  VirtualClock virtualClock;
  const bool virtualTime = o.dryRun || (o.dtmf && !o.audioOut.empty() && !keying);
  Clock& clock = virtualTime ? static_cast<Clock&>(virtualClock) : static_cast<Clock&>(systemClock);

  PosixSerialPort realPort;
  AcceptingPort acceptingPort;
  SerialPort& port = o.dryRun ? static_cast<SerialPort&>(acceptingPort) : static_cast<SerialPort&>(realPort);
  ControllerLink link(ctx.ui, clock, port, *sound, cfg);
  link.settings = settings;
  link.settingsFile = settingsFilePath(appDir);
  link.keyingEnabled = keying;
  link.portDevice = [device](int) { return device; };

  UploadOptions uo;
  uo.persistCodes = !o.dryRun;
  if (o.dryRun) {
    ctx.ui.quiet = true;
    uo.trace = [&cfg, serial](const std::string& kind, const std::string& text) {
      if (serial) {
        if (kind == "line") std::printf("%s\n", text.c_str());
        return;
      }
      if (kind == "unlock") std::printf("%s%s\n", cfg.CurrentPortUnlock[std::stoi(text)].c_str(), cfg.Terminator.c_str());
      if (kind == "lock") std::printf("%s%s\n", cfg.Lock.c_str(), cfg.Terminator.c_str());
      if (kind == "tones") std::printf("%s%s\n", text.c_str(), cfg.Terminator.c_str());
    };
  }
  Uploader up(cfg, link, ctx.ui, uo);
  bool ok = up.CompleteUpload(false, !o.noReset);
  std::fflush(stdout);
  if (!ok) return kExitFailed;
  if (o.noReset) std::fprintf(stderr, "upload: --no-reset: the controller was not reset\n");
  return kExitOk;
}

const bool registered = registerCommand(40, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<UploadCliOptions>();
  auto* cmd = app.add_subcommand("upload", "Program the controller with a whole DAT file (a complete upload)");
  cmd->add_option("FILE", o->file, "the DAT file")->required();
  auto* port = cmd->add_option("--port", o->port, "serial device cabled to the controller, e.g. /dev/ttyUSB0");
  auto* dry = cmd->add_flag("--dry-run", o->dryRun, "print what would be sent (serial lines, or with --dtmf the digits)");
  auto* dtmf = cmd->add_flag("--dtmf", o->dtmf, "program by DTMF tones through the sound output");
  auto* ptt = cmd->add_option("--ptt", o->ptt, "serial device whose RTS or DTR keys the transmitter");
  auto* pttLine = cmd->add_option("--ptt-line", o->pttLine, "line that keys the transmitter (default: korvo.ini)")
                      ->check(CLI::IsMember({"rts", "dtr"}));
  auto* audio = cmd->add_option("--audio-out", o->audioOut, "write the tones to this WAV file instead of playing them");
  cmd->add_flag("--no-reset", o->noReset, "do not reset the controller afterwards");
  cmd->add_flag("--any-firmware", o->anyFirmware, "send a file made for other firmware too");
  cmd->add_option("--firmware", o->firmware, "firmware version (mnn) for a file that has none");
  cmd->add_option("--rtc", o->rtc, "answer for a file that does not say whether the controller has the clock option")
      ->check(CLI::IsMember({"yes", "no"}));
  auto* save = cmd->add_flag("--save", o->save, "write the load's answers (--firmware, --rtc) back to the file");
  save->excludes(dry);
  port->excludes(dtmf);
  port->excludes(dry);
  ptt->needs(dtmf);
  pttLine->needs(dtmf);
  audio->needs(dtmf);
  cmd->callback([o, &ctx] {
    if (o->port.empty() && !o->dtmf && !o->dryRun) {
      std::fprintf(stderr, "Give --port DEVICE, --dtmf or --dry-run.\n");
      ctx.exitCode = kExitFailed;
      return;
    }
    ctx.exitCode = runUpload(*o, ctx);
  });
});

}  // namespace
}  // namespace korvo::cli
