/*
 * Reads in-memory PCM WAV images and records sound to a WAV file. ParseWavImage walks a RIFF
 * image's chunks to find its format and samples. WavRecorder opens its file on the first sound or
 * pause, writes a 44-byte header, and after each append rewrites the two size fields so the file
 * stays readable. begin, fits and append are the shared steps of play and silence; fail latches
 * failed_, after which begin refuses every later sound or pause.
 */
#include "platform/wav_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvo {

namespace {

// Little-endian reads; p[3] is widened before its shift so the top byte cannot land in an int's
// sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::optional<WavImage> ParseWavImage(const std::vector<uint8_t>& wav) {
  const uint8_t* b = wav.data();
  size_t n = wav.size();
  // A RIFF header needs 12 bytes: the tag, a 32-bit size, and the WAVE form type.
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return std::nullopt;
  WavImage img;
  bool haveFormat = false;
  size_t pos = 12;
  // Each chunk has an 8-byte head (four-letter id, 32-bit size); the loop stops when no whole head
  // remains.
  while (pos + 8 <= n) {
    const uint8_t* chunk = b + pos;
    uint32_t size = le32(chunk + 4);
    size_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fmt body must hold 16 bytes, read at fixed offsets: format tag 0, channels 2, rate 4,
      // bits 14.
      if (size < 16 || body + 16 > n) return std::nullopt;
      if (le16(b + body) != 1) return std::nullopt;  // PCM only
      img.channels = le16(b + body + 2);
      img.sampleRate = le32(b + body + 4);
      img.bitsPerSample = le16(b + body + 14);
      if ((img.channels != 1 && img.channels != 2) || (img.bitsPerSample != 8 && img.bitsPerSample != 16) ||
          img.sampleRate == 0)
        return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk before any fmt chunk cannot be cut into frames, so the image is refused.
      if (!haveFormat) return std::nullopt;
      size_t avail = n - body;
      // A data chunk that claims more than the image holds is cut to what is there, and a trailing
      // part frame is dropped: 16-bit stereo (4-byte frames) with 1003 bytes left gives 1000.
      size_t bytes = size < avail ? size : avail;
      img.data = b + body;
      img.dataSize = bytes - bytes % img.frameBytes();
      return img;
    }
    // Chunk bodies are padded to even length, so a 7-byte chunk moves pos 16 bytes past its head.
    pos = body + size + (size & 1);
    if (pos < body) break;  // size overflowed
  }
  return std::nullopt;
}

// A limit above kWavMaxDataBytes is lowered to it.
WavRecorder::WavRecorder(std::filesystem::path file, uint64_t maxDataBytes)
    : file_(std::move(file)), maxDataBytes_(std::min(maxDataBytes, kWavMaxDataBytes)) {}

WavRecorder::~WavRecorder() {
  if (out_) std::fclose(out_);
}

bool WavRecorder::fail(const std::string& what) {
  failed_ = true;
  lastError_ = what;
  return false;
}

bool WavRecorder::begin(uint32_t rate, uint16_t channels, uint16_t bits) {
  if (failed_) return false;
  // An open file keeps its first format; play compares the new image's format after this returns.
  if (out_) return true;
  out_ = std::fopen(file_.c_str(), "wb");
  if (!out_) return fail("Cannot write the sound file " + file_.string() + ": " + std::strerror(errno));
  created_ = true;
  rate_ = rate;
  channels_ = channels;
  bits_ = bits;
  uint8_t h[44] = {};
  std::memcpy(h, "RIFF", 4);
  // The zeroed array leaves the data size 0 and the RIFF size is 36, an empty recording; append
  // rewrites both.
  put32(h + 4, 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, channels);
  put32(h + 24, rate);
  // Byte rate and block align: 8000 Hz, 2 channels, 16 bits give 32000 and 4.
  put32(h + 28, rate * channels * (bits / 8));
  put16(h + 32, static_cast<uint16_t>(channels * (bits / 8)));
  put16(h + 34, bits);
  std::memcpy(h + 36, "data", 4);
  if (std::fwrite(h, 1, sizeof h, out_) != sizeof h || std::fflush(out_) != 0)
    return fail("Cannot write the sound file " + file_.string() + ": " + std::strerror(errno));
  return true;
}

bool WavRecorder::fits(uint64_t size) {
  // dataBytes_ grows only by sizes this check accepted, so the subtraction never goes below zero.
  if (size <= maxDataBytes_ - dataBytes_) return true;
  return fail("The sound file " + file_.string() + " cannot grow past " + std::to_string(maxDataBytes_) +
              " bytes of sound, the most a WAV file can describe; the recording stops here.");
}

bool WavRecorder::append(const uint8_t* data, size_t size) {
  if (!fits(size)) return false;
  if (size && std::fwrite(data, 1, size, out_) != size)
    return fail("Cannot write the sound file " + file_.string() + ": " + std::strerror(errno));
  // The sizes are brought up to date after every piece, so the file is whole at any moment.
  const uint64_t total = dataBytes_ + size;
  uint8_t riff[4], sizes[4];
  put32(riff, static_cast<uint32_t>(total + 36));
  put32(sizes, static_cast<uint32_t>(total));
  // Offsets 4 and 40 hold the RIFF and data sizes; seeking back to the end puts the next append
  // after the samples.
  if (std::fseek(out_, 4, SEEK_SET) != 0 || std::fwrite(riff, 1, 4, out_) != 4 || std::fseek(out_, 40, SEEK_SET) != 0 ||
      std::fwrite(sizes, 1, 4, out_) != 4 || std::fseek(out_, 0, SEEK_END) != 0 || std::fflush(out_) != 0)
    return fail("Cannot update the header of the sound file " + file_.string() + ": " + std::strerror(errno));
  dataBytes_ = total;
  return true;
}

bool WavRecorder::play(const std::vector<uint8_t>& wav) {
  auto img = ParseWavImage(wav);
  // An unreadable image sets lastError_ but not failed_, so later sounds may still be recorded.
  if (!img) {
    lastError_ = "The sound could not be recorded: it is not a PCM WAV image.";
    return false;
  }
  if (!begin(img->sampleRate, img->channels, img->bitsPerSample)) return false;
  // A format mismatch likewise leaves failed_ unset: this sound is refused, the recording goes on.
  if (img->sampleRate != rate_ || img->channels != channels_ || img->bitsPerSample != bits_) {
    lastError_ = "The sound could not be recorded: its format differs from the rest of " + file_.string() + ".";
    return false;
  }
  if (!append(img->data, img->dataSize)) return false;
  segments.push_back({true, static_cast<uint32_t>(img->frames())});
  return true;
}

bool WavRecorder::canPlay(const std::vector<uint8_t>& wav, std::string& why) const {
  if (!SoundOutput::canPlay(wav, why)) return false;
  if (failed_) {
    why = lastError_;
    return false;
  }
  const WavImage img = *ParseWavImage(wav);
  // rate_ is 0 until begin has run, so before the first sound or pause any format is accepted.
  if (rate_ == 0 || (img.sampleRate == rate_ && img.channels == channels_ && img.bitsPerSample == bits_)) return true;
  why = "the recording already holds sound of " + std::to_string(rate_) + " Hz, " + std::to_string(bits_) +
        " bits, " + std::to_string(channels_) + " channels, and this file has another format.";
  return false;
}

void WavRecorder::silence(int ms) {
  if (ms <= 0) return;
  if (!begin(8000, 2, 16)) return;
  // Frames round to nearest: 250 ms at 8000 Hz gives (2000000 + 500) / 1000 = 2000 frames, 8000
  // bytes in 16-bit stereo.
  uint64_t frames = (static_cast<uint64_t>(ms) * rate_ + 500) / 1000;
  size_t frameBytes = static_cast<size_t>(channels_) * bits_ / 8;
  // Checked before the buffer is made, so a pause too long to fit allocates nothing.
  if (!fits(frames * frameBytes)) return;
  // 8-bit samples are unsigned: their silence is the middle value.
  std::vector<uint8_t> quiet(frames * frameBytes, bits_ == 8 ? 127 : 0);
  if (append(quiet.data(), quiet.size())) segments.push_back({false, static_cast<uint32_t>(frames)});
}

}  // namespace korvo
