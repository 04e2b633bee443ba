// A complete upload to the simulated controller answering at 9600-baud speed: the program's
// own cost per command beyond the wire time and the pauses the protocol prescribes.
#include <benchmark/benchmark.h>

#include <chrono>

#include "link/controller_link.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/scripted_ui.h"
#include "platform/sound_output.h"
#include "program/upload.h"
#include "sim/simulator.h"

namespace {

using namespace korvo;

class SilentSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

void BM_CompleteUploadPaced(benchmark::State& state) {
  double overheadPerCommandMs = 0, wallS = 0, floorS = 0;
  long commands = 0;
  for (auto _ : state) {
    SimulatorOptions so;
    so.pace9600 = true;
    ControllerSimulator sim(so);
    SimulatorServer server(sim);
    ScriptedUi ui;
    SystemClock clock;
    PosixSerialPort port;
    SilentSound sound;
    Configuration cfg;
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    ControllerLink link(ui, clock, port, sound, cfg);
    link.settings.ComPort = 1;
    const std::string device = server.devicePath();
    link.portDevice = [device](int) { return device; };
    Uploader up(cfg, link, ui, UploadOptions{false, {}});
    up.totalSteps = Uploader::CompleteUploadSteps(cfg);
    auto start = std::chrono::steady_clock::now();
    bool ok = up.fSendUpdate(true);
    auto end = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError("upload failed");
    auto lines = sim.lines();
    double wireMs = wireMs9600(1);  // the CR that primes the line
    for (const auto& l : lines) wireMs += wireMs9600(l.size() + 1) + wireMs9600(1);
    // Prescribed pauses: 50 ms per courtesy segment, 100 ms per toll entry.
    double pausesMs = 3 * 10 * 4 * 50.0 + 100 * 100.0;
    double wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    commands = static_cast<long>(lines.size());
    overheadPerCommandMs = (wallMs - wireMs - pausesMs) / static_cast<double>(commands);
    wallS = wallMs / 1000, floorS = (wireMs + pausesMs) / 1000;
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["wall_s"] = wallS;
  state.counters["wire_plus_pauses_s"] = floorS;
  state.counters["overhead_ms_per_cmd"] = overheadPerCommandMs;
}
BENCHMARK(BM_CompleteUploadPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
