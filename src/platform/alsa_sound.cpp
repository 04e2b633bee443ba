#include "platform/alsa_sound.h"

#include <cerrno>

#include <alsa/asoundlib.h>

#include <mutex>

#include "platform/wav_recorder.h"

namespace korvo {

namespace {

// ALSA writes its own complaints to standard error; the program reports one clear line
// instead.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaOnce() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&quietAlsaErrors); });
}

}  // namespace

AlsaSoundOutput::AlsaSoundOutput(std::string device) : device_(std::move(device)) { silenceAlsaOnce(); }

AlsaSoundOutput::~AlsaSoundOutput() { closeDevice(); }

void AlsaSoundOutput::closeDevice() {
  if (pcm_) snd_pcm_close(pcm_);
  pcm_ = nullptr;
  rate_ = channels_ = bits_ = 0;
}

bool AlsaSoundOutput::play(const std::vector<uint8_t>& wav) {
  auto img = ParseWavImage(wav);
  if (!img) {
    lastError_ = "The sound could not be played: it is not a PCM WAV image.";
    return false;
  }
  if (pcm_ && (img->sampleRate != rate_ || img->channels != channels_ || img->bitsPerSample != bits_))
    closeDevice();
  if (!pcm_) {
    int err = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
      pcm_ = nullptr;
      lastError_ = "No sound output: the ALSA sound device \"" + device_ + "\" could not be opened (" +
                   snd_strerror(err) + ").";
      return false;
    }
    snd_pcm_format_t format = img->bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    // 100 ms of buffer: short enough that "played" means heard, long enough not to stutter.
    err = snd_pcm_set_params(pcm_, format, SND_PCM_ACCESS_RW_INTERLEAVED, img->channels, img->sampleRate, 1, 100000);
    if (err < 0) {
      closeDevice();
      lastError_ = "No sound output: the ALSA sound device \"" + device_ + "\" refused " +
                   std::to_string(img->sampleRate) + " Hz, " + std::to_string(img->bitsPerSample) + " bits, " +
                   std::to_string(img->channels) + " channels (" + snd_strerror(err) + ").";
      return false;
    }
    rate_ = img->sampleRate;
    channels_ = img->channels;
    bits_ = img->bitsPerSample;
  }
  const uint8_t* p = img->data;
  snd_pcm_uframes_t left = img->frames();
  size_t frameBytes = img->frameBytes();
  while (left > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, left);
    if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    if (n < 0) {
      lastError_ = std::string("The sound could not be played: ") + snd_strerror(static_cast<int>(n)) + ".";
      closeDevice();
      return false;
    }
    p += static_cast<size_t>(n) * frameBytes;
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  // Return only when the sound has been heard, then make the device ready for the next one.
  // A signal (Ctrl-C) may end the wait early; the tone must still be heard to its end.
  while (snd_pcm_drain(pcm_) == -EINTR) {
  }
  snd_pcm_prepare(pcm_);
  return true;
}

bool AlsaSoundOutput::canPlay(const std::vector<uint8_t>& wav, std::string& why) const {
  if (!SoundOutput::canPlay(wav, why)) return false;
  const WavImage img = *ParseWavImage(wav);
  // The device already set up for this format takes it.
  if (pcm_ && img.sampleRate == rate_ && img.channels == channels_ && img.bitsPerSample == bits_) return true;
  snd_pcm_t* probe = nullptr;
  int err = snd_pcm_open(&probe, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    why = "the ALSA sound device \"" + device_ + "\" could not be opened (" + snd_strerror(err) + ").";
    return false;
  }
  snd_pcm_format_t format = img.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
  err = snd_pcm_set_params(probe, format, SND_PCM_ACCESS_RW_INTERLEAVED, img.channels, img.sampleRate, 1, 100000);
  snd_pcm_close(probe);
  if (err < 0) {
    why = "the ALSA sound device \"" + device_ + "\" refused " + std::to_string(img.sampleRate) + " Hz, " +
          std::to_string(img.bitsPerSample) + " bits, " + std::to_string(img.channels) + " channels (" +
          snd_strerror(err) + ").";
    return false;
  }
  return true;
}

void AlsaSoundOutput::stop() {
  if (!pcm_) return;
  snd_pcm_drop(pcm_);
  snd_pcm_prepare(pcm_);
}

}  // namespace korvo
