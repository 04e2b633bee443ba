// Verify against the simulated controller answering at 9600 baud: the time a verify takes
// against the read-back's time on the wire with the pauses the transfers prescribe (goal:
// at most 1.03 times), and a complete upload followed by a verify against the upload alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "datfile/dat_load.h"
#include "download/memory_map.h"
#include "download/option_memories.h"
#include "download/verify.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "platform/sound_output.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "bench_support.h"

namespace korvo {
namespace {

using NoSound = bench::SilentSound;

// Shows nothing: the benchmark measures the line, not a progress bar.
class NullUi : public ScriptedUi {
 public:
  void progressSetValue(long) override {}
  void progressSetLabel(const std::string&) override {}
  void processEvents() override {}
};

// Characters that cross the line in a read-back of `rec` (main memory, the clock board
// when it has one, the version), and the pauses the transfers prescribe (milliseconds).
struct ReadBackCost {
  double wireMs = 0;
  double waitsMs = 0;
};

ReadBackCost readBackCost(const Configuration& rec, const std::string& version) {
  ReadBackCost c;
  size_t chars = 1 + 3 + 10;  // priming CR, "OK\r" flush, "1SendEram\r"
  const EramImage image = EncodeEram(rec);
  for (size_t a = 0; a < image.size(); ++a)
    chars += std::to_string(a).size() + 1 + std::to_string(image[a]).size() + 2 + 3;  // line, "OK\r"
  chars += std::string(kEramEndMarker).size();
  c.waitsMs += 50 + 100;
  const std::string lock = rec.Lock + rec.Terminator + "\r";
  if (rec.HasRTC) {
    chars += 1 + 13;  // priming CR, "1SendRTCEram\r"
    size_t passes = 0;
    for (const std::string& r : EncodeRtcRecords(rec)) chars += r.size() + 2 + 2, ++passes;  // record, "r\r"
    chars += std::string(kRtcEndRecord).size() + 2 + lock.size();
    c.waitsMs += 250.0 * static_cast<double>(passes) + 100;
  }
  chars += 1 + 12 + version.size() + 3 + lock.size();  // priming CR, "1GetVersion\r", the answer
  c.waitsMs += 100 + 100;
  c.wireMs = SerialWireMs(chars);
  return c;
}

Configuration sample(Ui& ui, Clock& clock) {
  Configuration cfg;
  korvo::bench::LoadSample(cfg, ui, clock, "korvo-verify-bench-error.log");
  return cfg;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// One complete upload of the sample, then a verify of it; reported apart.
void BM_UploadThenVerifyPaced(benchmark::State& state) {
  double uploadS = 0, verifyS = 0;
  ReadBackCost cost;
  for (auto _ : state) {
    SimulatorOptions so;
    so.pace9600 = true;
    ControllerSimulator sim(so);
    SimulatorServer server(sim);
    NullUi ui;
    SystemClock clock;
    PosixSerialPort port;
    NoSound sound;
    Configuration cfg = sample(ui, clock);
    if (!cfg.ConfigurationLoaded) state.SkipWithError("sample not loaded");
    cfg.DVRWrite = true;  // the voice recorder's tables go up too, so that all of it can agree
    ControllerLink link(ui, clock, port, sound, cfg);
    link.setComPort(1);
    const std::string device = server.devicePath();
    link.setPortDevice([device](int) { return device; });
    const auto home = std::filesystem::temp_directory_path() / ("korvo-verify-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);

    Uploader up(cfg, link, ui, UploadOptions{false, {}});
    auto start = std::chrono::steady_clock::now();
    if (!up.CompleteUpload(false, false)) state.SkipWithError("upload failed");
    uploadS = secondsSince(start);

    start = std::chrono::steady_clock::now();
    const VerifyOutcome out = VerifyAgainstController(cfg, link, home, {});
    verifyS = secondsSince(start);
    if (out.end != VerifyEnd::Agree) state.SkipWithError("the verify found differences or failed");
    cost = readBackCost(sim.record(), sim.options().firmwareVersion + "\r\n+");
    std::filesystem::remove_all(home);
  }
  state.counters["upload_s"] = uploadS;
  state.counters["verify_s"] = verifyS;
  state.counters["readback_wire_s"] = cost.wireMs / 1000.0;
  state.counters["readback_waits_s"] = cost.waitsMs / 1000.0;
  state.counters["verify_to_wire_and_waits"] = verifyS * 1000.0 / (cost.wireMs + cost.waitsMs);
  state.counters["upload_plus_verify_to_upload"] = (uploadS + verifyS) / uploadS;
}
BENCHMARK(BM_UploadThenVerifyPaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The comparison alone, after the read-back: what verify adds beyond the transfers.
void BM_CompareWithReadBack(benchmark::State& state) {
  NullUi ui;
  SystemClock clock;
  const Configuration cfg = sample(ui, clock);
  Configuration back = cfg;
  back.HangTime[2] = "77";
  for (auto _ : state) benchmark::DoNotOptimize(CompareWithReadBack(cfg, back, {true, false}));
}
BENCHMARK(BM_CompareWithReadBack)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvo

BENCHMARK_MAIN();
