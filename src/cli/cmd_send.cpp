// korvo-cli send: one command line by hand, over the cable or as tones by radio.
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/network_options.h"
#include "link/controller_link.h"
#include "link/conversation_failure.h"
#include "link/link_settings.h"
#include "link/manual_send.h"
#include "model/configuration.h"
#include "platform/alsa_sound.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/printable.h"
#include "platform/wav_recorder.h"

namespace korvo::cli {
namespace {

// `port` selects the cable path and `dtmf` the tone path, and the command line refuses to take
// both. `ptt`, `pttLine`, `audioOut`, `delay` and `keyUp` apply only to tones.
struct SendOptions {
  std::string line;
  std::string port;
  NetworkCliOptions net;
  bool dtmf = false;
  std::string ptt;
  std::string pttLine;
  std::string audioOut;
  int delay = -1, keyUp = -1;  // this run's DTMFDelay and TxTemp; -1: korvo.ini's
};

int runSend(const SendOptions& opts, CliContext& ctx) {
  // Typed as on the window's box: letters upper-cased, anything but the DTMF characters refused.
  std::string line;
  // Each character passes through ManualSendKeyChar, so "12ab" becomes "12AB". The first refused
  // character ends the run before korvo.ini is read or any port is opened.
  for (char c : opts.line) {
    auto k = ManualSendKeyChar(c);
    if (!k) {
      std::fprintf(stderr, "'%s' cannot be sent: a line holds only 0-9, *, #, A-D.\n",
                   PrintableText(std::string(1, c)).c_str());
      return kExitFailed;
    }
    line += *k;
  }
  // Nothing to send is no success: no port is opened for it.
  if (line.empty()) {
    std::fprintf(stderr, "The line is empty: nothing was sent.\n");
    return kExitFailed;
  }

  LinkSettings settings;
  std::filesystem::path settingsFile;
  // If appFolder throws, settingsFile stays an empty path, and ResolvePortArgument and
  // networkPortOptions are given that empty path.
  try {
    settingsFile = settingsFilePath(appFolder());
    settings = LoadLinkSettings(settingsFile);
  } catch (const std::exception&) {
    // no program folder: the defaults serve
  }
  auto inRange = [](int port) { return port >= 1 && port <= kSerialPortCount; };
  std::string device;
  // Keying stays on for the cable path; it is turned off only on the tone path when no --ptt is
  // given, and then device stays empty.
  bool keying = true;
  if (!opts.port.empty()) {
    const PortArgument p = ResolvePortArgument(opts.port, settingsFile);
    if (!p.error.empty()) {
      std::fprintf(stderr, "send: --port %s\n", p.error.c_str());
      return kExitFailed;
    }
    // The number names the port in messages; the device is the one given.
    if (p.port) settings.ComPort = p.port;
    // An out-of-range number falls back to 1; the device actually used is still p.device.
    if (!inRange(settings.ComPort)) settings.ComPort = 1;
    device = p.device;
  } else {
    settings.ComPort = 0;
    if (opts.ptt.empty()) {
      keying = false;
    } else {
      const PortArgument p = ResolvePortArgument(opts.ptt, settingsFile);
      if (!p.error.empty()) {
        std::fprintf(stderr, "send: --ptt %s\n", p.error.c_str());
        return kExitFailed;
      }
      if (p.port) settings.DTMFComPort = p.port;
      if (!inRange(settings.DTMFComPort)) settings.DTMFComPort = 1;
      device = p.device;
    }
    // --ptt-line dtr sets WhichSend to 1 and rts sets it to 2; with neither, korvo.ini's value
    // stays.
    if (opts.pttLine == "dtr") settings.WhichSend = 1;
    if (opts.pttLine == "rts") settings.WhichSend = 2;
    // The -1 defaults keep korvo.ini's values, while --delay 0 sets 0. The warning is checked
    // after the override, so it judges the delay that will really be used.
    if (opts.delay >= 0) settings.DTMFDelay = opts.delay;
    warnIfShortDelay(ctx.ui, settings.DTMFDelay);
    if (opts.keyUp >= 0) settings.TxTemp = opts.keyUp;
  }

  // With --audio-out the tones go to a WAV file; otherwise the system's sound output is used, on
  // the cable path too.
  std::unique_ptr<SoundOutput> sound;
  if (!opts.audioOut.empty())
    sound = std::make_unique<WavRecorder>(opts.audioOut);
  else
    sound = makeSystemSoundOutput();
  // Tones into a file with no transmitter to key: nothing real to wait for.
  SystemClock systemClock;
  VirtualClock virtualClock;
  // The virtual clock is used only for tones into a file with nothing keyed. For example, --dtmf
  // --audio-out x.wav uses it, but adding --ptt brings back the real clock for the key-up wait.
  Clock& clock = (opts.dtmf && !opts.audioOut.empty() && !keying) ? static_cast<Clock&>(virtualClock)
                                                                    : static_cast<Clock&>(systemClock);
  SystemSerialPort port;
  port.options = networkPortOptions(opts.net, settingsFile);
  Configuration record;
  ControllerLink link(ctx.ui, clock, port, *sound, record);
  link.setSettings(settings);
  link.setSettingsFile(settingsFile);
  link.setKeyingEnabled(keying);
  link.setPortDevice([device](int) { return device; });
  link.setPortName([device](int) { return device; });

  // SendManualLine fills `failure` when it can say how the line failed; without one, only the exit
  // code reports it.
  std::optional<LinkFailure> failure;
  if (!SendManualLine(link, line, &failure)) {
    // What the line did: "refused", "no answer", "port not opened", "cancelled".
    if (failure) std::fprintf(stderr, "send: %s\n", PrintableText(FailureKindText({*failure})).c_str());
    return kExitFailed;
  }
  std::fprintf(stderr, opts.dtmf ? "The line was played as tones.\n" : "The controller accepted the line.\n");
  return kExitOk;
}

const bool registered = registerCommand(60, [](CLI::App& app, CliContext& ctx) {
  auto opts = std::make_shared<SendOptions>();
  auto* cmd = app.add_subcommand("send", "Send one command line to the controller by hand, as typed "
                                         "(the port digit included; by radio, the unlock code and terminators too)");
  cmd->add_option("LINE", opts->line, "the command line: 0-9, *, #, A-D")->required();
  auto* port = cmd->add_option("--port", opts->port, kPortOptionHelp);
  addNetworkOptions(cmd, opts->net);
  auto* dtmf = cmd->add_flag("--dtmf", opts->dtmf, "send by DTMF tones through the sound output");
  auto* ptt = cmd->add_option("--ptt", opts->ptt,
                              std::string(kPttOptionHelp) + " (without it nothing is keyed)");
  auto* pttLine = cmd->add_option("--ptt-line", opts->pttLine, "line that keys the transmitter (default: korvo.ini)")
                      ->check(CLI::IsMember({"rts", "dtr"}));
  auto* audio = cmd->add_option("--audio-out", opts->audioOut, "write the tones to this WAV file instead of playing them");
  auto* delay = cmd->add_option("--delay", opts->delay, "gap before every digit in ms (default: DTMFDelay of korvo.ini)")
                    ->check(MillisecondsCheck());
  auto* keyUp = cmd->add_option("--key-up", opts->keyUp, "wait after keying the transmitter in ms (default: TxTemp of korvo.ini)")
                    ->check(MillisecondsCheck());
  // These rules bind the tone options to --dtmf and keep --port and --dtmf apart, so the callback
  // only has to catch a run that gives neither.
  delay->needs(dtmf);
  keyUp->needs(dtmf);
  port->excludes(dtmf);
  ptt->needs(dtmf);
  pttLine->needs(dtmf);
  audio->needs(dtmf);
  cmd->callback([opts, &ctx] {
    if (opts->port.empty() && !opts->dtmf) {
      std::fprintf(stderr, "Give either --port DEVICE or --dtmf.\n");
      ctx.exitCode = kExitFailed;
      return;
    }
    ctx.exitCode = runSend(*opts, ctx);
  });
});

}  // namespace
}  // namespace korvo::cli
