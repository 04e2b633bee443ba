// A complete upload of examples/sample.dat to the simulated controller answering at 9600-baud
// speed: the program's own cost per command beyond the wire time and the pauses the protocol
// prescribes, both as the upload preview estimates them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "link/controller_link.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "platform/sound_output.h"
#include "datfile/dat_load.h"
#include "program/upload.h"
#include "program/upload_preview.h"
#include "sim/simulator.h"
#include "bench_support.h"

namespace {

using namespace korvo;
using korvo::bench::SilentSound;

// Each iteration builds a fresh paced simulator, link and uploader, so no state carries over. Only
// the last iteration's figures reach the counters.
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
    if (!korvo::bench::LoadSample(cfg, ui, clock, "korvo-upload-bench-error.log")) state.SkipWithError("sample not loaded");
    ControllerLink link(ui, clock, port, sound, cfg);
    link.setComPort(1);
    const std::string device = server.devicePath();
    link.setPortDevice([device](int) { return device; });
    // The estimate is computed from the same loaded record and link settings before the upload
    // changes anything. Its wireMs covers the wire time plus the pauses the protocol prescribes.
    const UploadPreview estimate = PreviewUpload(cfg, link.settings(), true, false);
    Uploader up(cfg, link, ui, UploadOptions{false, {}});
    // Gives the uploader the number of steps a complete upload of cfg takes, for its progress
    // count.
    up.countProgress(Uploader::CompleteUploadSteps(cfg));
    auto start = std::chrono::steady_clock::now();
    bool ok = up.fSendUpdate(true);
    auto end = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError("upload failed");
    const double wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    commands = static_cast<long>(sim.lines().size());
    // sim.lines() holds every command line the simulator received. It must match the preview's
    // count, or the per-command overhead below would be divided by a count that does not
    // correspond to the estimate.
    if (commands != estimate.commands) state.SkipWithError("the preview and the upload disagree");
    // For example, a wall time of 120000 ms against an estimate of 110000 ms over 2000 commands
    // gives 5 ms of program cost per command.
    overheadPerCommandMs = (wallMs - estimate.wireMs) / static_cast<double>(commands);
    wallS = wallMs / 1000, floorS = estimate.wireMs / 1000;
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["wall_s"] = wallS;
  state.counters["estimated_s"] = floorS;
  state.counters["overhead_ms_per_cmd"] = overheadPerCommandMs;
}
BENCHMARK(BM_CompleteUploadPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
