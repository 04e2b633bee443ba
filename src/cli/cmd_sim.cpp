// korvo-cli sim: a simulated controller on a pseudo-terminal, for trying the program
// without a controller.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cli/commands.h"
#include "datfile/dat_load.h"
#include "datfile/ini_file.h"
#include "model/settings.h"
#include "platform/cancel.h"
#include "platform/clock.h"
#include "platform/printable.h"
#include "platform/silent_ui.h"
#include "sim/simulator.h"

namespace korvo::cli {
namespace {

struct SimOptions {
  std::string link, state, log;
  long nackAfter = -1, silentAfter = -1;
  std::vector<long> forget;
  bool pace = false;
};

volatile std::sig_atomic_t stopRequested = 0;

// Remembers the last box a load showed: the reason, should the load refuse the file.
class RefusalUi : public SilentUi {
 public:
  std::string last;
  Answer message(const MessageBoxSpec& box) override {
    last = box.title + ": " + box.text;
    return SilentUi::message(box);
  }
};

// A file the load refuses (lines ended by CR alone, firmware of another family) is no
// state either: the error says why. Nothing is written, not even the error log.
std::string refusalOf(const std::string& path, const IniDocument& doc) {
  Configuration rec;
  rec.DatFilePath = path;
  IniDocument copy = doc;
  RefusalUi ui;
  VirtualClock clock;
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("korvo-sim-" + std::to_string(::getpid()) + ".log");
  const LoadResult r = CheckDatDocument(rec, copy, ui, clock, log);
  std::error_code ec;
  std::filesystem::remove(log, ec);
  if (r == LoadResult::Loaded) return {};
  return "the load refuses " + PrintableText(path) + (ui.last.empty() ? "" : "\n" + toTerminalText(ui.last));
}

// The simulator starts from the file's values as they stand (a controller holds what it
// was given); keys the file lacks take their defaults.
Configuration stateFrom(const std::string& path) {
  Configuration rec;
  IniDocument doc = IniDocument::load(path);
  if (const std::string why = refusalOf(path, doc); !why.empty()) throw std::runtime_error(why);
  rec.HasRTC = doc.ReadSetting("Version", "HasRTC") == "1";
  FillDefaults(rec);
  forEachSettingValue(rec.HasRTC, false, [&](const SettingDef& def, int i, int j) {
    if (auto v = doc.find(def.section, datKey(def, i, j))) def.ref(rec, i, j) = *v;
  });
  // The file spells "every hour" as "0A".
  for (int i = 1; i <= 20; ++i)
    if (rec.Hours[i] == "0A") rec.Hours[i] = "99";
  return rec;
}

const bool registered = registerCommand(80, [](CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<SimOptions>();
  auto* cmd = app.add_subcommand("sim", "Run a simulated controller on a pseudo-terminal until interrupted");
  cmd->add_option("--link", o->link, "also reach the device through this symbolic link");
  cmd->add_option("--state", o->state, "DAT file the controller starts from (defaults otherwise)")
      ->check(CLI::ExistingFile);
  // -1, the value that means "never", is no count a user gives.
  cmd->add_option("--nack-after", o->nackAfter, "refuse every command after the first N")->check(CountCheck(0));
  cmd->add_option("--silent-after", o->silentAfter, "answer nothing after the first N commands")
      ->check(CountCheck(0));
  cmd->add_option("--forget", o->forget, "answer \"+\" to these command lines (counted from 1) but keep nothing of them")
      ->check(CountCheck(1));
  cmd->add_flag("--pace", o->pace, "answer as slowly as a 9600-baud line would");
  cmd->add_option("--log", o->log, "append every line received to this file");
  cmd->callback([o, &ctx] {
    SimulatorOptions so;
    so.nackAfter = o->nackAfter;
    so.silentAfter = o->silentAfter;
    so.pace9600 = o->pace;
    so.forget.insert(o->forget.begin(), o->forget.end());
    ControllerSimulator sim(so);
    try {
      if (!o->state.empty()) sim.setRecord(stateFrom(o->state));
      if (!o->log.empty()) sim.setLog(o->log);
      SimulatorServer server(sim);
      if (!o->link.empty()) server.linkAs(o->link);
      std::printf("%s\n", server.devicePath().c_str());
      if (!o->link.empty()) std::printf("%s\n", PrintableText(o->link).c_str());
      std::fflush(stdout);
      // Ctrl-C comes through the program's cancel token; SIGTERM is a plain stop.
      std::signal(SIGTERM, [](int) { stopRequested = 1; });
      const CancelToken& interrupt = processCancelToken();
      while (!stopRequested && interrupt.sleepMs(100)) {
      }
      server.stop();
      std::fprintf(stderr, "Simulated controller stopped after %ld commands.\n", sim.commandsSeen());
      ctx.exitCode = kExitOk;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Cannot run the simulated controller: %s\n", e.what());
      ctx.exitCode = kExitFailed;
    }
  });
});

}  // namespace
}  // namespace korvo::cli
