// korvo-cli tones: the DTMF tones of a digit string, written to a WAV file.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "link/link_settings.h"
#include "link/manual_send.h"
#include "model/configuration.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/printable.h"
#include "platform/wav_recorder.h"

namespace korvo::cli {
namespace {

struct TonesOptions {
  std::string digits;
  std::string out;
  int delay = -1;
};

int runTones(const TonesOptions& opts, CliContext& ctx) {
  if (opts.digits.empty()) {
    std::fprintf(stderr, "No digits given.\n");
    return kExitFailed;
  }
  for (char c : opts.digits)
    if (!ManualSendKeyChar(c)) {
      std::fprintf(stderr, "'%s' is not a DTMF digit (0-9, *, #, A-D).\n", PrintableText(std::string(1, c)).c_str());
      return kExitFailed;
    }
  LinkSettings settings;
  try {
    settings = LoadLinkSettings(settingsFilePath(appFolder()));
  } catch (const std::exception&) {
    // no program folder: the defaults serve
  }
  if (opts.delay >= 0) settings.DTMFDelay = opts.delay;
  warnIfShortDelay(ctx.ui, settings.DTMFDelay);

  bool played = false, created = false;
  {
    // Nothing real is timed: the tones go to a file, so the pauses cost no waiting.
    VirtualClock clock;
    PosixSerialPort port;  // never opened
    WavRecorder recorder(opts.out);
    Configuration record;
    ControllerLink link(ctx.ui, clock, port, recorder, record);
    link.setSettings(settings);
    played = LinkSession(link).playDigits(opts.digits);
    created = recorder.created();
  }
  if (!played) {
    // Part of the tones would be a wrong transmission if someone played the file. Only a
    // file is removed: a device given as --out (/dev/full) stays.
    std::error_code ec;
    const bool removed = created && std::filesystem::is_regular_file(std::filesystem::symlink_status(opts.out, ec)) &&
                         std::filesystem::remove(opts.out, ec);
    std::fprintf(stderr, "The tones could not all be written; %s\n",
                 removed ? "the unfinished WAV file was removed" : "nothing usable was written");
    return kExitFailed;
  }
  std::fprintf(stderr, "%zu tones, %d ms apart, written to %s\n", opts.digits.size(), settings.DTMFDelay,
               PrintableText(opts.out).c_str());
  return kExitOk;
}

const bool registered = registerCommand(70, [](CLI::App& app, CliContext& ctx) {
  auto opts = std::make_shared<TonesOptions>();
  auto* cmd = app.add_subcommand("tones", "Write the DTMF tones of DIGITS to a WAV file, as the radio link plays them");
  cmd->add_option("DIGITS", opts->digits, "digits to play: 0-9, *, #, A-D")->required();
  cmd->add_option("--out", opts->out, "WAV file to write")->required();
  cmd->add_option("--delay", opts->delay, "pause before every digit in ms (default: DTMFDelay of korvo.ini)")
      ->check(MillisecondsCheck());
  cmd->callback([opts, &ctx] { ctx.exitCode = runTones(*opts, ctx); });
});

}  // namespace
}  // namespace korvo::cli
