/*
 * Accepts a WAV image exactly when ParseWavImage does; otherwise gives one fixed reason.
 */
#include "platform/sound_output.h"

#include "platform/wav_recorder.h"

namespace korvo {

bool SoundOutput::canPlay(const std::vector<uint8_t>& wav, std::string& why) const {
  if (ParseWavImage(wav)) return true;
  why = "it is not a PCM WAV file of 8 or 16 bits, mono or stereo.";
  return false;
}

}  // namespace korvo
