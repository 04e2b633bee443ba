#pragma once
// The computer's sound output. With ALSA it plays through an ALSA device ("default");
// a build without ALSA gets an output that says so instead of playing.
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_output.h"

struct _snd_pcm;

namespace korvo {

#ifdef KORVO_HAVE_ALSA
class AlsaSoundOutput : public SoundOutput {
 public:
  explicit AlsaSoundOutput(std::string device = "default");
  ~AlsaSoundOutput() override;
  AlsaSoundOutput(const AlsaSoundOutput&) = delete;
  AlsaSoundOutput& operator=(const AlsaSoundOutput&) = delete;

  // Plays the image and returns once it has been heard. False, with one line in
  // `lastError()`, when there is no sound device or the image is not PCM WAV.
  bool play(const std::vector<uint8_t>& wav) override;
  void stop() override;
  std::string lastError() const override { return lastError_; }
  // Also asks the device whether it takes the image's format.
  bool canPlay(const std::vector<uint8_t>& wav, std::string& why) const override;

 private:
  void closeDevice();
  std::string device_;
  _snd_pcm* pcm_ = nullptr;
  unsigned rate_ = 0, channels_ = 0, bits_ = 0;
  std::string lastError_;
};
#endif

// Stands in where the build has no sound support.
class NoSoundOutput : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return false; }
  void stop() override {}
  std::string lastError() const override {
    return "No sound output: this build of the program has no sound support (ALSA).";
  }
  bool canPlay(const std::vector<uint8_t>&, std::string& why) const override {
    why = lastError();
    return false;
  }
};

// The sound output a user hears: ALSA's "default" device where available.
inline std::unique_ptr<SoundOutput> makeSystemSoundOutput() {
#ifdef KORVO_HAVE_ALSA
  return std::make_unique<AlsaSoundOutput>();
#else
  return std::make_unique<NoSoundOutput>();
#endif
}

}  // namespace korvo
