#pragma once
// A sound output that plays nothing: it appends every sound, and the silence of every
// pause, to one WAV file, so a tone sequence can be checked, decoded or sent elsewhere.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound_output.h"

namespace korvo {

// The format and samples of an in-memory PCM WAV image.
struct WavImage {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;  // bytes of whole frames
  size_t frameBytes() const { return static_cast<size_t>(channels) * bitsPerSample / 8; }
  size_t frames() const { return frameBytes() ? dataSize / frameBytes() : 0; }
};
// nullopt unless `wav` is a RIFF WAVE image of 8- or 16-bit PCM, mono or stereo.
std::optional<WavImage> ParseWavImage(const std::vector<uint8_t>& wav);

// The most sample data one WAV file can describe: its RIFF size field (data + 36) is 32 bits.
inline constexpr uint64_t kWavMaxDataBytes = 0xFFFFFFFFull - 36;

class WavRecorder : public SoundOutput {
 public:
  // The file is created (replacing any earlier one) with the first sound or pause.
  // `maxDataBytes` is the size the recording refuses to grow past (smaller only in tests).
  explicit WavRecorder(std::filesystem::path file, uint64_t maxDataBytes = kWavMaxDataBytes);
  ~WavRecorder() override;
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Appends the image's samples. Every image must share the format of the first; a
  // recording that began with a pause takes 8000 Hz, 16 bits, stereo. Once a write has
  // failed (a full disk, a limit reached) every later sound fails too: a recording with a
  // hole in it would be a wrong transmission.
  bool play(const std::vector<uint8_t>& wav) override;
  void stop() override { ++stops; }
  // A pause that cannot be written fails the next sound.
  void silence(int ms) override;
  std::string lastError() const override { return lastError_; }
  // A recording keeps one format: once begun, only images of that format go in.
  bool canPlay(const std::vector<uint8_t>& wav, std::string& why) const override;

  const std::filesystem::path& file() const { return file_; }
  // True once something could not be written; `lastError()` says what.
  bool failed() const { return failed_; }
  // True once this recording created its file (it then replaced any earlier one).
  bool created() const { return created_; }

  // What was recorded, in order, for checks of timing.
  struct Segment {
    bool sound;       // false: a pause
    uint32_t frames;
  };
  std::vector<Segment> segments;
  int stops = 0;

 private:
  bool begin(uint32_t rate, uint16_t channels, uint16_t bits);
  bool append(const uint8_t* data, size_t size);
  bool fits(uint64_t size);
  bool fail(const std::string& what);
  std::filesystem::path file_;
  uint64_t maxDataBytes_;
  std::FILE* out_ = nullptr;
  bool failed_ = false;
  bool created_ = false;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0, bits_ = 0;
  uint64_t dataBytes_ = 0;
  std::string lastError_;
};

}  // namespace korvo
