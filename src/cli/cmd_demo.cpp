// korvo-cli demo: the whole round trip without a controller. A simulated controller is
// programmed with the sample DAT file (a complete upload), read back (a download into a
// new DAT file), and the two configurations are compared setting by setting.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/commands.h"
#include "datfile/app_settings.h"
#include "datfile/dat_load.h"
#include "download/download_command.h"
#include "download/memory_coverage.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/sound_output.h"
#include "program/upload.h"
#include "sim/simulator.h"

namespace korvo::cli {
namespace {

namespace fs = std::filesystem;

struct DemoOptions {
  std::string sample, keep;
  bool pace = false, realTime = false;
};

class NoSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

// The sample that comes with the program: examples/sample.dat (or share/korvo/examples/
// sample.dat) beside or above the program's own folder, or in the current folder's tree.
std::string findSample() {
  std::error_code ec;
  std::vector<fs::path> starts;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) starts.push_back(self.parent_path());
  starts.push_back(fs::current_path(ec));
  for (fs::path dir : starts)
    for (int up = 0; up < 6 && !dir.empty(); ++up, dir = dir.parent_path()) {
      // A source tree, or an installed program (/usr/bin beside /usr/share/korvo).
      for (fs::path candidate : {dir / "examples" / "sample.dat", dir / "share" / "korvo" / "examples" / "sample.dat"})
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
      if (dir == dir.root_path()) break;
    }
  return {};
}

void say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

int runDemo(const DemoOptions& o, CliContext& ctx) {
  const std::string sample = o.sample.empty() ? findSample() : fs::absolute(o.sample).string();
  std::error_code ec;
  if (sample.empty() || !fs::is_regular_file(sample, ec)) {
    std::fprintf(stderr, "demo: no sample DAT file found (give --sample FILE)\n");
    return kExitFailed;
  }
  // A folder of its own stands in for the program's folder: the captures, the error log
  // and the downloaded DAT file go there, not among the user's files.
  fs::path work;
  bool removeWork = false;
  if (!o.keep.empty()) {
    work = fs::absolute(o.keep);
    fs::create_directories(work, ec);
  } else {
    std::string tmpl = (fs::temp_directory_path(ec) / "korvo-demo-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::fprintf(stderr, "demo: cannot make a working folder\n");
      return kExitFailed;
    }
    work = tmpl;
    removeWork = true;
  }
  struct Cleanup {
    fs::path dir;
    bool on;
    ~Cleanup() {
      std::error_code e;
      if (on) fs::remove_all(dir, e);
    }
  } cleanup{work, removeWork};

  VirtualClock virtualClock;
  SystemClock systemClock;
  // Skipped pauses are no reason for a wrong date: the downloaded file is named after the
  // wall clock.
  virtualClock.local = systemClock.localNow();
  Clock& clock = o.realTime ? static_cast<Clock&>(systemClock) : static_cast<Clock&>(virtualClock);
  TerminalUi& ui = ctx.ui;

  // 1. The sample, loaded with every check (and left as it is on disk).
  Configuration source;
  source.DatFilePath = sample;
  LoadOptions readOnly;
  readOnly.writeBack = false;
  say("Korvo demo: " + sample);
  if (FileLoad(source, ui, clock, errorLogPath(work), readOnly) != LoadResult::Loaded) {
    std::fprintf(stderr, "demo: the sample could not be loaded\n");
    return kExitFailed;
  }

  // 2. A simulated controller that knows nothing yet.
  SimulatorOptions simOptions;
  simOptions.pace9600 = o.pace;
  ControllerSimulator sim(simOptions);
  Configuration blank;
  blank.HasRTC = source.HasRTC;
  ClearConfiguration(blank);
  sim.setRecord(blank);
  SimulatorServer server(sim);
  const std::string device = server.devicePath();
  say("Simulated controller on " + device + (o.pace ? " (paced at 9600 baud)" : ""));
  if (!o.realTime) say("(prescribed pauses are skipped; --real-time keeps them)");

  PosixSerialPort port;
  NoSound sound;
  auto makeLink = [&](Configuration& rec) {
    auto link = std::make_unique<ControllerLink>(ui, clock, port, sound, rec);
    link->setComPort(1);
    link->setPortDevice([device](int) { return device; });
    return link;
  };

  // 3. A complete upload of the sample.
  say("Step 1 of 3: complete upload of the sample to the simulated controller");
  Configuration uploading = source;
  // The file's DVR setting, as its menu shows it: the track tables go out with the rest.
  uploading.DVRWrite = source.Menus.dvrWrite;
  auto upLink = makeLink(uploading);
  UploadOptions uploadOptions;
  uploadOptions.persistCodes = false;  // the sample file stays as it is
  Uploader uploader(uploading, *upLink, ui, uploadOptions);
  if (!uploader.CompleteUpload(false, false)) {
    std::fprintf(stderr, "demo: the upload failed\n");
    return kExitFailed;
  }
  say("  the controller took " + std::to_string(sim.commandsSeen()) + " commands");

  // 4. The download back into a new DAT file.
  say("Step 2 of 3: download from the simulated controller");
  Configuration downloaded;
  auto downLink = makeLink(downloaded);
  const CommandOutcome outcome =
      DownloadFromController(downloaded, *downLink, work, FixedDownloadChoices(source.HasRTC, true, false));
  if (outcome.end != CommandEnd::Loaded) {
    std::fprintf(stderr, "demo: the download failed\n");
    return kExitFailed;
  }
  say("  new DAT file: " + outcome.datPath + (removeWork ? " (removed at the end; --keep DIR keeps it)" : ""));

  // 5. What differs.
  say("Step 3 of 3: the sample against the downloaded configuration");
  const auto differences = CompareSettings(source, downloaded);
  int real = 0, expected = 0;
  for (const SettingDifference& d : differences) {
    if (d.notHeld) {
      ++expected;
      continue;
    }
    ++real;
    say("  DIFFERS  " + d.key + ": \"" + d.expected + "\" -> \"" + d.got + "\"");
  }
  if (expected) {
    say("  Not held by the controller's memories, so not read back:");
    for (const SettingDifference& d : differences)
      if (d.notHeld)
        say("    " + d.key + ": \"" + d.expected + "\" -> \"" + d.got + "\" (" + d.notHeld + ")");
  }
  if (real == 0)
    say("Result: no difference in any setting the controller's memories hold.");
  else
    say("Result: " + std::to_string(real) + " setting(s) differ.");
  return real == 0 ? kExitOk : kExitWarnings;
}

const bool registered = registerCommand(90, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<DemoOptions>();
  auto* cmd = app.add_subcommand(
      "demo", "Upload the sample DAT file to a simulated controller, download it back and show what differs");
  cmd->add_option("--sample", o->sample, "DAT file to use instead of examples/sample.dat")->check(CLI::ExistingFile);
  cmd->add_option("--keep", o->keep, "folder that keeps the captures and the downloaded DAT file");
  cmd->add_flag("--pace", o->pace, "the simulated controller answers at 9600 baud (about a minute longer)");
  cmd->add_flag("--real-time", o->realTime, "keep every prescribed pause of the upload and the download");
  cmd->callback([o, &ctx] { ctx.exitCode = runDemo(*o, ctx); });
});

}  // namespace
}  // namespace korvo::cli
