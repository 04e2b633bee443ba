// The configuration sheet of the sample file: the model, its HTML and CSV, and the whole PDF
// as `korvo-cli sheet` writes it, beside the load with every check of the same file. The
// goal is a sheet made well under a second; SheetPdfOverLoad reports the PDF's cost as a
// ratio to the load, measured in one loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "datfile/dat_load.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "sheet/sheet.h"
#include "support/scripted_ui.h"
#ifdef KORVO_HAVE_SHEET_PDF
#include <QGuiApplication>

#include "print/sheet_pdf.h"
#endif

namespace {

using namespace korvo;
namespace fs = std::filesystem;

const fs::path kSample = fs::path(KORVO_EXAMPLES_DIR) / "sample.dat";

fs::path scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("korvo-sheet-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

Configuration load() {
  Configuration cfg;
  cfg.DatFilePath = kSample.string();
  ScriptedUi ui;
  VirtualClock clock;
  LoadOptions readOnly;
  readOnly.writeBack = false;
  FileLoad(cfg, ui, clock, scratch() / "error.log", readOnly);
  return cfg;
}

void BM_LoadSample(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(load());
}
BENCHMARK(BM_LoadSample)->Unit(benchmark::kMillisecond);

void BM_SheetHtml(benchmark::State& state) {
  const Configuration cfg = load();
  for (auto _ : state) {
    const ConfigurationSheet sheet = MakeSheet(cfg, SheetHeaderFor(cfg, kSample, "2026-12-13 09:05"));
    benchmark::DoNotOptimize(SheetHtml(sheet));
  }
}
BENCHMARK(BM_SheetHtml)->Unit(benchmark::kMillisecond);

void BM_SheetCsv(benchmark::State& state) {
  const Configuration cfg = load();
  for (auto _ : state) benchmark::DoNotOptimize(SheetCsv(SheetRows(cfg)));
}
BENCHMARK(BM_SheetCsv)->Unit(benchmark::kMillisecond);

#ifdef KORVO_HAVE_SHEET_PDF
QGuiApplication& app() {
  static int argc = 3;
  static char a0[] = "sheet_bench", a1[] = "-platform", a2[] = "offscreen";
  static char* argv[] = {a0, a1, a2, nullptr};
  static QGuiApplication* instance = new QGuiApplication(argc, argv);
  return *instance;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The whole PDF from the loaded file, and in the same loop the load, for the ratio.
void BM_SheetPdf(benchmark::State& state) {
  app();
  const Configuration cfg = load();
  const std::string pdf = (scratch() / "sample.pdf").string();
  double pdfTime = 0, loadTime = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::string why;
    const bool ok = WriteSheet(cfg, SheetHeaderFor(cfg, kSample, "2026-12-13 09:05"), {}, pdf, Paper::A4, why);
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(load());
    auto t2 = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError(why.c_str());
    pdfTime += seconds(t1 - t0);
    loadTime += seconds(t2 - t1);
  }
  state.counters["PdfMs"] = pdfTime * 1000 / static_cast<double>(state.iterations());
  state.counters["SheetPdfOverLoad"] = loadTime > 0 ? pdfTime / loadTime : 0;
}
BENCHMARK(BM_SheetPdf)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
