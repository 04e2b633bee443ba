// Saving and reading back a full configuration (clock option: the most keys), beside the
// bare cost of reading the same file and splitting it into lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"
#include "support/scripted_ui.h"

namespace {

using namespace korvo;

// Computes the scratch path once, through a static initialised by a lambda, and creates the
// korvo-bench folder in the temp directory on the first call. Every benchmark here writes and
// reads this same file, and nothing removes it afterwards.
std::filesystem::path benchFile() {
  static std::filesystem::path p = [] {
    auto dir = std::filesystem::temp_directory_path() / "korvo-bench";
    std::filesystem::create_directories(dir);
    return dir / "full-rtc.dat";
  }();
  return p;
}

// HasRTC is set before FillDefaults so that the defaults also cover the clock option's keys.
// DatFilePath points FileWrite at the scratch file.
Configuration fullRecord() {
  Configuration cfg;
  cfg.HasRTC = true;
  FillDefaults(cfg);
  cfg.FirmwareVersion = CurrentFirmwareVersion();
  cfg.DatFilePath = benchFile().string();
  return cfg;
}

void BM_FileWriteFullRtc(benchmark::State& state) {
  Configuration cfg = fullRecord();
  ScriptedUi ui;
  for (auto _ : state) {
    // Clearing the scripted ui's events each pass keeps whatever FileWrite records there from
    // piling up across iterations.
    ui.events.clear();
    if (!FileWrite(cfg, ui)) state.SkipWithError("FileWrite failed");
  }
}
BENCHMARK(BM_FileWriteFullRtc)->Unit(benchmark::kMicrosecond);

void BM_ReadBackKeyByKey(benchmark::State& state) {
  Configuration cfg = fullRecord();
  ScriptedUi ui;
  // The file is written once, outside the timed loop, so the loop below measures reading alone.
  FileWrite(cfg, ui);
  for (auto _ : state) {
    auto doc = IniDocument::load(benchFile());
    Configuration back;
    back.HasRTC = true;
    // Each setting definition visited is read from its section under the key datKey builds from
    // the indices i and j, and it is stored into back through def.ref.
    forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
      def.ref(back, i, j) = doc.ReadSetting(def.section, datKey(def, i, j));
    });
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_ReadBackKeyByKey)->Unit(benchmark::kMicrosecond);

void BM_RawReadAndSplit(benchmark::State& state) {
  Configuration cfg = fullRecord();
  ScriptedUi ui;
  FileWrite(cfg, ui);
  for (auto _ : state) {
    std::ifstream in(benchFile(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::vector<std::string_view> lines;
    size_t start = 0;
    // For "a\nb\n" this yields "a" and "b" with no empty last line, because start reaches the
    // size. The views point into text and are valid only while text lives.
    while (start < text.size()) {
      size_t e = text.find('\n', start);
      if (e == std::string::npos) e = text.size();
      lines.emplace_back(text.data() + start, e - start);
      start = e + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_RawReadAndSplit)->Unit(benchmark::kMicrosecond);

}  // namespace



namespace {
// Parsing alone, without the per-key lookups of ReadBackKeyByKey, separates the parse cost from
// the lookup cost.
void BM_ParseOnly(benchmark::State& state) {
  Configuration cfg = fullRecord();
  ScriptedUi ui;
  FileWrite(cfg, ui);
  for (auto _ : state) {
    auto doc = IniDocument::load(benchFile());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
