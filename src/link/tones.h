#pragma once
// DTMF tone pairs as small in-memory WAV images, played synchronously.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo {

class SoundOutput;

// One tone of a mix; the synthesiser fills in the phase step per sample.
struct ToneEntry {
  double frequency = 0;
  double amplitude = 0;
  double phaseStep = 0;
};

// The format of the sound being built.
struct SoundFormat {
  int32_t sampleRate = 0;
  int bitsPerSample = 16;  // 8 or 16
  // 0 mono; 1 stereo, both channels; 2 stereo, left only; 3 stereo, right only
  int channelMode = 0;
  double leftVolume = 0;
  double rightVolume = 0;
  int channels = 1;
  int bytesPerSample = 2;
};

// A complete RIFF WAV image (44-byte header, then the frames) and the format it was built with.
struct SoundBuffer {
  std::vector<uint8_t> bytes;
  SoundFormat format;
};

inline constexpr double kDtmfToneSeconds = 0.06;
inline constexpr double kDtmfToneAmplitude = 0.25;

// The keypad's two frequencies (low, high) for a digit code: "0".."9", "*", "#", "A".."D"
// or "11".."16"; nullopt for anything else (lower case included).
std::optional<std::pair<int, int>> DtmfTonePair(std::string_view code);

// Stores the format and writes the 44-byte header, the two size fields still zero.
void BuildWaveHeader(SoundBuffer& buffer, int32_t sampleRate, int bitsPerSample, int channelMode,
                     double leftVolume, double rightVolume);
// Computes the phase steps, appends the frames of the mixed tones and fills in the sizes.
void SynthesizeTones(SoundBuffer& buffer, std::vector<ToneEntry>& tones, double duration);
// Plays the image to its end; true when the output accepted it.
bool PlayWave(SoundOutput& out, const SoundBuffer& buffer);
void StopSound(SoundOutput& out);
// The image of two mixed tones as a DTMF digit uses them (8000 Hz, 16 bits, stereo).
SoundBuffer TonePairImage(int f1, int f2, double duration);
// Builds and plays two mixed tones; true when the output accepted the sound.
bool PlayTonePair(SoundOutput& out, int f1, int f2, double duration);

}  // namespace korvo
