// The main memory capture against the simulated controller answering at 9600 baud: the
// time it takes, against the wire time of every character that crosses the line (goal:
// at most 1.05 times). A second run without pacing shows what the program adds per line.
#include <benchmark/benchmark.h>

#include "download/memory_map.h"
#include "download/transfers.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "platform/sound_output.h"
#include "sim/simulator.h"
#include "bench_support.h"

#include <chrono>
#include <filesystem>

namespace korvo {
namespace {

using NoSound = bench::SilentSound;

// A Ui that shows nothing: the benchmark measures the line, not a progress bar.
class NullUi : public ScriptedUi {
 public:
  void progressSetValue(long) override {}
  void processEvents() override {}
};

Configuration controllerRecord() {
  Configuration rec;
  rec.HasRTC = true;
  FillDefaults(rec);
  return rec;
}

// Milliseconds the characters of one capture spend on a 9600-baud line, both ways: the
// priming CR, the flush, the request and its first line, and for every further line the
// "OK" that asks for it; the last "OK" brings the end marker.
double captureWireMs(const EramImage& image) {
  size_t chars = 1 + 3 + 10;  // "\r", "OK\r", "1SendEram\r"
  for (size_t a = 0; a < image.size(); ++a) {
    chars += std::to_string(a).size() + 1 + std::to_string(image[a]).size() + 2;
    chars += 3;  // the "OK\r" that follows the line
  }
  chars += std::string(kEramEndMarker).size();
  return wireMs9600(chars);
}

void runCapture(benchmark::State& state, bool paced) {
  const Configuration rec = controllerRecord();
  SimulatorOptions so;
  so.pace9600 = paced;
  ControllerSimulator sim(so);
  sim.setRecord(rec);
  SimulatorServer server(sim);
  const std::string device = server.devicePath();
  const auto folder = std::filesystem::temp_directory_path() / ("korvo-download-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  NullUi ui;
  SystemClock clock;
  PosixSerialPort port;
  NoSound sound;
  Configuration cfg;
  ControllerLink link(ui, clock, port, sound, cfg);
  link.setComPort(1);
  link.setPortDevice([device](int) { return device; });
  DownloadTransfers transfers(link, cfg, CapturePaths::in(folder));

  const double wireMs = captureWireMs(EncodeEram(rec));
  double totalMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!transfers.QuellDownload().ok()) state.SkipWithError("the capture failed");
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::filesystem::remove_all(folder);
  const double perRun = totalMs / static_cast<double>(state.iterations());
  state.counters["lines"] = kEramSize;
  // The capture's own prescribed waits (50 ms after the flush, 100 ms after the request).
  state.counters["waits_ms"] = 150;
  if (paced) {
    state.counters["wire_ms"] = wireMs;
    state.counters["ratio_to_wire"] = perRun / wireMs;
    state.counters["ratio_without_waits"] = (perRun - 150) / wireMs;
  } else {
    state.counters["us_per_line"] = (perRun - 150) * 1000.0 / kEramSize;
  }
}

void BM_CaptureAt9600(benchmark::State& state) { runCapture(state, true); }
BENCHMARK(BM_CaptureAt9600)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CaptureUnpaced(benchmark::State& state) { runCapture(state, false); }
BENCHMARK(BM_CaptureUnpaced)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Decoding one capture of the sample's kind into the record (the file already read).
void BM_DecodeCapture(benchmark::State& state) {
  const std::string text = EramCaptureText(EncodeEram(controllerRecord()));
  for (auto _ : state) {
    Configuration cfg;
    if (DecodeEram(text, cfg)) state.SkipWithError("the decode failed");
    benchmark::DoNotOptimize(cfg);
  }
}
BENCHMARK(BM_DecodeCapture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvo

BENCHMARK_MAIN();
