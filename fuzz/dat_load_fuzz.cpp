// Feeds arbitrary bytes to FileLoad as a DAT file. Every box is answered by a script
// chosen by the last byte. Besides crashes, hangs and sanitizer reports, it checks what
// the load promises: a record it loaded holds only valid values, so saving it and loading
// it again reports no error and gives the same record.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using namespace korvo;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "dat_load_fuzz: %s\n", what);
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path& work = fuzz::WorkDir::path("korvo-fuzz-");
  static const fs::path dat = work / "input.dat", saved = work / "saved.dat", log = work / "error.log";
  {
    std::ofstream out(dat, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const uint8_t script = size ? data[size - 1] : 0;
  ScriptedUi ui;
  for (int k = 0; k < 8; ++k) ui.answers.push_back((script >> (k % 3)) & 1 ? Answer::Yes : Answer::No);
  if (script & 8) ui.inputs.push_back(std::string("5.52"));
  if (script & 16) ui.inputs.push_back(std::string(" "));
  if (script & 32) ui.inputs.push_back(std::string("528"));
  LoadOptions options;
  options.writeBack = (script & 64) != 0;

  VirtualClock clock;
  Configuration cfg;
  cfg.DatFilePath = dat.string();
  cfg.LoadFromDownload = (script & 128) != 0;
  if (FileLoad(cfg, ui, clock, log, options) != LoadResult::Loaded) return 0;

  cfg.DatFilePath = saved.string();
  fs::remove(saved);
  if (!FileWrite(cfg, ui)) fail("the checked record could not be saved");

  ScriptedUi ui2;
  for (int k = 0; k < 8; ++k) ui2.answers.push_back(Answer::Yes);
  Configuration again;
  again.DatFilePath = saved.string();
  LoadCounts counts;
  if (FileLoad(again, ui2, clock, log, {}, &counts) != LoadResult::Loaded) fail("the saved record did not load");
  if (counts.errors != 0) fail("the saved record has values to replace");
  if (static_cast<const Settings&>(again) != static_cast<const Settings&>(cfg)) fail("the record changed");
  if (again.HasRTC != cfg.HasRTC || again.FirmwareVersion != cfg.FirmwareVersion) fail("the header changed");
  return 0;
}
