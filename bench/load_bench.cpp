// The load with every check of a full configuration with the clock option (the most keys),
// beside the bare cost of reading the same file and splitting it into lines. The goal is a
// load at most 5 times the bare read; LoadOverRead reports that ratio measured in one loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"

namespace {

using namespace korvo;
namespace fs = std::filesystem;

struct Files {
  fs::path dir, dat, log;
  Files() {
    dir = fs::temp_directory_path() / ("korvo-load-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    dat = dir / "full-rtc.dat";
    log = dir / "error.log";
    // Every slot in use and filled, so that every check has work to do.
    Configuration cfg;
    cfg.HasRTC = true;
    FillDefaults(cfg);
    cfg.FirmwareVersion = CurrentFirmwareVersion();
    for (int n = 1; n <= 40; ++n) cfg.Macro[n] = "001 013 701 116 117 227 259 321 490 521 551 561 660 766 791";
    for (int n = 1; n <= 50; ++n) cfg.ShortMacro[n] = "701 702 703 704";
    for (int n = 1; n <= 70; ++n) cfg.MessageMacro[n] = "THIS IS Q U E L L DVR1 DVR19";
    for (int n = 1; n <= 50; ++n) cfg.DTMF[n] = "1 2 3 4 5 6 7 8 9 #";
    for (int m = 1; m <= 40; ++m) cfg.FreqString[m] = "1465202", cfg.CTCSS[m] = "10", cfg.CTCSSMode[m] = "0", cfg.RadioMode[m] = "4";
    for (int p = 1; p <= 3; ++p) cfg.VoiceID1[p] = cfg.VoiceID2[p] = cfg.VoiceID3[p] = "THIS IS THE(LONG) REPEATER Q U E L L";
    cfg.DatFilePath = dat.string();
    ScriptedUi ui;
    FileWrite(cfg, ui);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

size_t readAndSplit(const fs::path& file) {
  std::string text = readWholeFile(file);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t e = text.find('\n', start);
    if (e == std::string::npos) e = text.size();
    lines.emplace_back(text.data() + start, e - start);
    start = e + 1;
  }
  benchmark::DoNotOptimize(lines.data());
  return lines.size();
}

bool loadOnce(const Files& f) {
  Configuration cfg;
  cfg.DatFilePath = f.dat.string();
  ScriptedUi ui;
  VirtualClock clock;
  LoadCounts counts;
  bool clean = FileLoad(cfg, ui, clock, f.log, {}, &counts) == LoadResult::Loaded && counts.errors == 0 &&
               counts.warnings == 0;
  benchmark::DoNotOptimize(cfg);
  if (!clean) std::fputs(readWholeFile(f.log).c_str(), stderr);
  return clean;
}

void BM_RawReadAndSplitFullRtc(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) benchmark::DoNotOptimize(readAndSplit(f.dat));
}
BENCHMARK(BM_RawReadAndSplitFullRtc)->Unit(benchmark::kMicrosecond);

void BM_FileLoadFullRtc(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state)
    if (!loadOnce(f)) state.SkipWithError("the file did not load cleanly");
}
BENCHMARK(BM_FileLoadFullRtc)->Unit(benchmark::kMicrosecond);

// Both in the same loop, so that the ratio sees the same machine state.
void BM_LoadOverRead(benchmark::State& state) {
  const Files& f = files();
  using Clock = std::chrono::steady_clock;
  Clock::duration read{}, load{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(readAndSplit(f.dat));
    auto t1 = Clock::now();
    if (!loadOnce(f)) state.SkipWithError("the file did not load cleanly");
    auto t2 = Clock::now();
    read += t1 - t0;
    load += t2 - t1;
  }
  state.counters["ratio"] = read.count() ? static_cast<double>(load.count()) / static_cast<double>(read.count()) : 0;
}
BENCHMARK(BM_LoadOverRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
