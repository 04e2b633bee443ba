/*
 * Builds DTMF digits as in-memory PCM WAV images and plays them. DtmfTonePair maps a digit code to
 * its row and column frequencies. BuildWaveHeader must run before SynthesizeTones: the header
 * writes the format and a 44-byte header, then the synthesiser appends the frames and fills in the
 * two size fields. PlayTonePair keeps a small per-thread cache of finished images, so repeated
 * digits are not rebuilt.
 */
#include "link/tones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sound_output.h"

namespace korvo {

namespace {

// Little-endian, as the RIFF header fields are stored.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The keypad matrix: rows are the low group, columns the high group.
constexpr int kLow[4] = {697, 770, 852, 941};
constexpr int kHigh[4] = {1209, 1336, 1477, 1633};
struct Key {
  std::string_view code;
  int row, column;
};
// Each of A-D, * and # also has a numeric code, 13 to 16 and 11 and 12, that maps to the same key.
constexpr Key kKeys[] = {
    {"1", 0, 0}, {"2", 0, 1}, {"3", 0, 2}, {"A", 0, 3}, {"13", 0, 3},
    {"4", 1, 0}, {"5", 1, 1}, {"6", 1, 2}, {"B", 1, 3}, {"14", 1, 3},
    {"7", 2, 0}, {"8", 2, 1}, {"9", 2, 2}, {"C", 2, 3}, {"15", 2, 3},
    {"*", 3, 0}, {"11", 3, 0}, {"0", 3, 1}, {"#", 3, 2}, {"12", 3, 2}, {"D", 3, 3}, {"16", 3, 3},
};

}  // namespace

std::optional<std::pair<int, int>> DtmfTonePair(std::string_view code) {
  for (const auto& k : kKeys)
    if (k.code == code) return std::pair{kLow[k.row], kHigh[k.column]};
  return std::nullopt;
}

void BuildWaveHeader(SoundBuffer& buffer, int32_t sampleRate, int bitsPerSample, int channelMode,
                     double leftVolume, double rightVolume) {
  SoundFormat& f = buffer.format;
  f.sampleRate = sampleRate;
  f.bitsPerSample = bitsPerSample;
  f.channelMode = channelMode;
  f.leftVolume = leftVolume;
  f.rightVolume = rightVolume;
  // Any mode other than 0 is stereo, including the two one-sided modes.
  f.channels = channelMode == 0 ? 1 : 2;
  f.bytesPerSample = bitsPerSample == 8 ? 1 : 2;

  auto& b = buffer.bytes;
  b.assign(44, 0);
  std::memcpy(b.data(), "RIFF", 4);
  std::memcpy(b.data() + 8, "WAVE", 4);
  std::memcpy(b.data() + 12, "fmt ", 4);
  put32(b, 16, 16);
  put16(b, 20, 1);
  put16(b, 22, static_cast<uint16_t>(f.channels));
  put32(b, 24, static_cast<uint32_t>(sampleRate));
  // The byte rate, followed at 32 by the block alignment: bytes per frame times the rate, 2 × 2 ×
  // 8000 = 32000 for the digit image.
  put32(b, 28, static_cast<uint32_t>(f.bytesPerSample * f.channels * sampleRate));
  put16(b, 32, static_cast<uint16_t>(f.bytesPerSample * f.channels));
  put16(b, 34, static_cast<uint16_t>(bitsPerSample));
  std::memcpy(b.data() + 36, "data", 4);
}

void SynthesizeTones(SoundBuffer& buffer, std::vector<ToneEntry>& tones, double duration) {
  const SoundFormat& f = buffer.format;
  const double pi = 4 * std::atan(1.0);
  const double t = 1.0 / f.sampleRate;
  for (auto& tone : tones) tone.phaseStep = 2 * pi * tone.frequency * t;

  // Rounded to the nearest, ties to even, as the sizes have always been computed.
  const long frames = std::max(0L, std::lrint(duration / t));
  const long dataSize = std::lrint(static_cast<double>(frames) * f.channels * f.bitsPerSample / 8);
  auto& b = buffer.bytes;
  // Cutting back to the header drops any frames from an earlier call, so a buffer can be
  // synthesised again.
  b.resize(44);
  b.reserve(44 + static_cast<size_t>(dataSize));
  put32(b, 40, static_cast<uint32_t>(dataSize));
  put32(b, 4, static_cast<uint32_t>(dataSize + 36));

  const double fullScale = f.bitsPerSample == 16 ? 32767 : 127;
  auto sample = [&](double volume, double s) {
    // Clamped so that a mix louder than full scale clips instead of wrapping round.
    double v = std::clamp(std::floor(volume * s * fullScale), f.bitsPerSample == 16 ? -32768.0 : -127.0, fullScale);
    if (f.bitsPerSample == 16) {
      auto word = static_cast<uint16_t>(static_cast<int16_t>(v));
      b.push_back(static_cast<uint8_t>(word));
      b.push_back(static_cast<uint8_t>(word >> 8));
    } else {
      // 8-bit WAV samples are unsigned, so the signed value is shifted up by 127.
      b.push_back(static_cast<uint8_t>(static_cast<int>(v) + 127));
    }
  };
  auto silent = [&] {
    for (int i = 0; i < f.bytesPerSample; ++i) b.push_back(0);
  };
  for (long n = 0; n < frames; ++n) {
    double s = 0;
    // The phase comes from the frame index each time rather than being accumulated, so no rounding
    // error builds up over long tones.
    for (const auto& tone : tones) s += tone.amplitude * std::sin(static_cast<double>(n) * tone.phaseStep);
    switch (f.channelMode) {
      case 0: sample(f.leftVolume, s); break;
      case 1: sample(f.leftVolume, s); sample(f.rightVolume, s); break;
      // Modes 2 and 3 write zero bytes into the unused channel so that each frame keeps two
      // samples.
      case 2: sample(f.leftVolume, s); silent(); break;
      default: silent(); sample(f.rightVolume, s); break;
    }
  }
}

bool PlayWave(SoundOutput& out, const SoundBuffer& buffer) { return out.play(buffer.bytes); }

void StopSound(SoundOutput& out) { out.stop(); }

SoundBuffer TonePairImage(int f1, int f2, double duration) {
  // 0 Hz would make no sound at all; 1 Hz is as silent but keeps the length.
  if (f1 == 0) f1 = 1;
  if (f2 == 0) f2 = 1;
  std::vector<ToneEntry> tones{{static_cast<double>(f1), kDtmfToneAmplitude, 0},
                               {static_cast<double>(f2), kDtmfToneAmplitude, 0}};
  SoundBuffer buffer;
  BuildWaveHeader(buffer, 8000, 16, 1, 0.5, 0.5);
  SynthesizeTones(buffer, tones, duration);
  return buffer;
}

bool PlayTonePair(SoundOutput& out, int f1, int f2, double duration) {
  // Any sound still playing is stopped first, so tones never overlap.
  StopSound(out);
  // A programming run plays the same sixteen tones thousands of times: each is built once.
  struct Made {
    int f1, f2;
    double duration;
    SoundBuffer buffer;
  };
  thread_local std::vector<Made> made;
  for (const Made& m : made)
    if (m.f1 == f1 && m.f2 == f2 && m.duration == duration) return PlayWave(out, m.buffer);
  SoundBuffer buffer = TonePairImage(f1, f2, duration);
  // Once 64 images are kept, further pairs are built for each play and not stored.
  if (made.size() < 64) made.push_back({f1, f2, duration, buffer});
  return PlayWave(out, buffer);
}

}  // namespace korvo
