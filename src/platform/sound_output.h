#pragma once
// Sound output: plays one in-memory WAV image and returns when it has played.
#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Plays the image to the end; false with `lastError()` set when no sound could be made.
  virtual bool play(const std::vector<uint8_t>& wav) = 0;
  // Stops a sound that is playing.
  virtual void stop() = 0;
  // Silence of the given length, for recorders that must keep the pauses; real output
  // hears silence by doing nothing.
  virtual void silence(int ms) {}
  virtual std::string lastError() const { return {}; }
  // Whether the output can play this image; false with the reason in `why`. Asked before
  // a sound starts something that cannot be undone (a recording on the controller). The
  // base takes any PCM WAV image of 8 or 16 bits, mono or stereo.
  virtual bool canPlay(const std::vector<uint8_t>& wav, std::string& why) const;
};

}  // namespace korvo
