#pragma once
// What the benchmarks that talk to the simulator share: a sound output that plays nothing,
// and the sample file loaded with every check, the file itself left alone.
#include <filesystem>
#include <string>
#include <vector>

#include "datfile/dat_load.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/sound_output.h"
#include "platform/ui.h"

namespace korvo::bench {

class SilentSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

// Loads examples/sample.dat into `cfg`; its report goes to a scratch log named `logName`,
// removed again. False when the load refused the file.
inline bool LoadSample(Configuration& cfg, Ui& ui, Clock& clock, const std::string& logName) {
  cfg.DatFilePath = KORVO_EXAMPLES_DIR "/sample.dat";
  LoadOptions readOnly;
  readOnly.writeBack = false;
  const auto log = std::filesystem::temp_directory_path() / logName;
  const bool loaded = FileLoad(cfg, ui, clock, log, readOnly) == LoadResult::Loaded;
  std::error_code ec;
  std::filesystem::remove(log, ec);
  return loaded;
}

}  // namespace korvo::bench
