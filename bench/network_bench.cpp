// The upload through a network serial server: a complete paced upload of
// examples/sample.dat through a real ser2net on the loopback against the same upload on the
// pseudo-terminal directly (goal: at most 1.02 times its time), and a selective update
// through a proxy that delays every byte 50 ms each way, against the upload preview's
// estimate from the round trip measured when the port opened (goal: within 5 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdlib.h>

#include "datfile/dat_load.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/sound_output.h"
#include "platform/system_serial.h"
#include "program/upload.h"
#include "program/upload_preview.h"
#include "sim/simulator.h"
#include "support/scripted_ui.h"
#include "support/ser2net_server.h"
#include "bench_support.h"

namespace {

using namespace korvo;
using korvo::bench::SilentSound;

// A folder for ser2net's files, gone with the object.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvo-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct Run {
  bool ok = false;
  double wallMs = 0;
  double estimateMs = 0;
  double roundTripMs = 0;
  long commands = 0;
};

// One upload of the sample to a paced simulator, reached through `reach` (given the
// simulator's device, it answers the device to open). `selective`: only the macros.
template <class Reach>
Run upload(bool selective, Reach reach) {
  Run run;
  SimulatorOptions so;
  so.pace9600 = true;
  ControllerSimulator sim(so);
  SimulatorServer server(sim);
  ScriptedUi ui;
  SystemClock clock;
  SystemSerialPort port;
  SilentSound sound;
  Configuration cfg;
  if (!korvo::bench::LoadSample(cfg, ui, clock, "korvo-network-bench-error.log")) return run;
  ControllerLink link(ui, clock, port, sound, cfg);
  link.setComPort(1);
  const std::string device = reach(server.devicePath());
  if (device.empty()) return run;
  link.setPortDevice([device](int) { return device; });
  if (selective) {
    for (int m = 1; m <= 40; ++m) cfg.MacroPending[m] = cfg.MacroCodePending[m] = true;
    for (int m = 1; m <= 50; ++m) cfg.ShortMacroPending[m] = cfg.ShortMacroCodePending[m] = true;
  }
  run.roundTripMs = MeasureRoundTrip(link);
  const UploadPreview estimate = PreviewUpload(cfg, link.settings(), !selective, false, run.roundTripMs);
  Uploader up(cfg, link, ui, UploadOptions{false, {}});
  if (!selective) up.countProgress(Uploader::CompleteUploadSteps(cfg));
  const auto start = std::chrono::steady_clock::now();
  run.ok = selective ? up.SelectiveUpdate() : up.fSendUpdate(true);
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.estimateMs = estimate.wireMs;
  run.commands = static_cast<long>(sim.lines().size());
  return run;
}

void BM_CompleteUploadThroughSer2netVsPty(benchmark::State& state) {
  Run direct, network;
  for (auto _ : state) {
    direct = upload(false, [](const std::string& pty) { return pty; });
    ScratchDir dir;
    std::unique_ptr<korvo::test::Ser2netServer> ser2net;
    network = upload(false, [&](const std::string& pty) {
      ser2net = std::make_unique<korvo::test::Ser2netServer>(dir.path, pty);
      return ser2net->running() ? ser2net->url() : std::string();
    });
    if (!direct.ok || !network.ok) state.SkipWithError("an upload failed");
  }
  state.counters["commands"] = static_cast<double>(network.commands);
  state.counters["pty_s"] = direct.wallMs / 1000;
  state.counters["ser2net_s"] = network.wallMs / 1000;
  state.counters["ratio"] = network.wallMs / direct.wallMs;
  state.counters["round_trip_ms"] = network.roundTripMs;
}
BENCHMARK(BM_CompleteUploadThroughSer2netVsPty)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SelectiveUpdateThroughA50msProxy(benchmark::State& state) {
  Run run;
  for (auto _ : state) {
    ScratchDir dir;
    std::unique_ptr<korvo::test::Ser2netServer> ser2net;
    std::unique_ptr<korvo::test::DelayingProxy> proxy;
    run = upload(true, [&](const std::string& pty) {
      ser2net = std::make_unique<korvo::test::Ser2netServer>(dir.path, pty);
      if (!ser2net->running()) return std::string();
      proxy = std::make_unique<korvo::test::DelayingProxy>(ser2net->port(), 50);
      return "rfc2217://127.0.0.1:" + std::to_string(proxy->port());
    });
    if (!run.ok) state.SkipWithError("the update failed");
  }
  state.counters["commands"] = static_cast<double>(run.commands);
  state.counters["round_trip_ms"] = run.roundTripMs;
  state.counters["estimate_s"] = run.estimateMs / 1000;
  state.counters["measured_s"] = run.wallMs / 1000;
  state.counters["error_pct"] = 100.0 * std::fabs(run.estimateMs - run.wallMs) / run.wallMs;
}
BENCHMARK(BM_SelectiveUpdateThroughA50msProxy)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
