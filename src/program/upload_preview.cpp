#include "program/upload_preview.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "datfile/app_settings.h"
#include "link/controller_link.h"
#include "link/tones.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/silent_ui.h"
#include "platform/sound_output.h"
#include "program/upload.h"

namespace korvo {

namespace {

// Time as the real link would spend it; nothing waits.
class WireClock : public Clock {
 public:
  double elapsedMs = 0;
  void sleepMs(int64_t ms) override {
    if (ms > 0) elapsedMs += static_cast<double>(ms);
  }
  int64_t monotonicMs() override { return std::llround(elapsedMs); }
  LocalDateTime localNow() override { return {}; }
};

// What the preview has seen go out, in the order of the walk.
struct Transcript {
  UploadPreview preview;
  PreviewGroup* group() {
    if (preview.groups.empty()) preview.groups.push_back({});
    return &preview.groups.back();
  }
  void beginGroup(const std::string& title) { preview.groups.push_back({title, {}, {}}); }
  void beginLine(const std::string& note = "") {
    group()->lines.emplace_back();
    group()->notes.push_back(note);
  }
  void append(char digit) {
    PreviewGroup* g = group();
    if (g->lines.empty()) beginLine();
    g->lines.back() += digit;
  }
};

// A controller that takes every line at once; each line and its "+" cost their wire time.
class AcceptingLine : public SerialPort {
 public:
  AcceptingLine(WireClock& clock, Transcript& out, double roundTripMs)
      : clock_(clock), out_(out), roundTripMs_(roundTripMs) {}
  SerialOpenResult open(const std::string& device) override {
    device_ = device;
    open_ = true;
    return {true, 0, ""};
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  std::string device() const override { return device_; }
  bool write(const std::string& data) override {
    clock_.elapsedMs += SerialWireMs(data.size());
    for (char c : data) {
      if (c != '\r') {
        line_ += c;
        continue;
      }
      if (!line_.empty()) {
        out_.group()->lines.push_back(line_);
        out_.group()->notes.emplace_back();
        ++out_.preview.commands;
        answers_ += '+';
        clock_.elapsedMs += SerialWireMs(1) + roundTripMs_;
      }
      line_.clear();
    }
    return true;
  }
  std::string readAll() override { return std::exchange(answers_, {}); }
  size_t waiting() override { return answers_.size(); }
  bool waitReadable(int) override { return !answers_.empty(); }
  void setDtr(bool) override {}
  void setRts(bool) override {}
  bool failed() const override { return false; }

 private:
  WireClock& clock_;
  Transcript& out_;
  double roundTripMs_;
  bool open_ = false;
  std::string device_, line_, answers_;
};

// Hears every tone: its length goes on the clock and its digit into the transcript.
class ListeningOutput : public SoundOutput {
 public:
  ListeningOutput(WireClock& clock, Transcript& out) : clock_(clock), out_(out) {
    for (char k : std::string("0123456789*#ABCD")) {
      auto pair = DtmfTonePair(std::string(1, k));
      digits_[TonePairImage(pair->first, pair->second, kDtmfToneSeconds).bytes] = k;
    }
  }
  bool play(const std::vector<uint8_t>& wav) override {
    auto it = digits_.find(wav);
    out_.append(it == digits_.end() ? '?' : it->second);
    ++out_.preview.digits;
    // 16-bit stereo frames after the 44-byte header, as every tone image is built.
    const double frames = static_cast<double>(wav.size() > 44 ? wav.size() - 44 : 0) / 4.0;
    clock_.elapsedMs += frames * 1000.0 / 8000.0;
    return true;
  }
  void stop() override {}

 private:
  WireClock& clock_;
  Transcript& out_;
  std::map<std::vector<uint8_t>, char> digits_;
};

}  // namespace


UploadPreview PreviewUpload(const Configuration& cfg, const LinkSettings& settings, bool complete, bool reset,
                            double roundTripMs) {
  // The walk clears flags and moves codes as it goes: it does so on a copy.
  Configuration copy = cfg;
  copy.DatFilePath.clear();
  Transcript out;
  out.preview.tones = settings.ComPort == 0;
  WireClock clock;
  const bool tones = settings.ComPort == 0;
  AcceptingLine line(clock, out, tones ? 0.0 : roundTripMs);
  ListeningOutput sound(clock, out);
  SilentUi ui;
  ControllerLink link(ui, clock, line, sound, copy);
  link.setSettings(settings);
  link.setKeyingEnabled(false);
  link.setPortDevice([](int) { return std::string("(preview)"); });
  // Nothing is sent, so nothing is stopped: a preview asked after Ctrl-C runs to its end.
  link.setCancelToken(nullptr);

  UploadOptions options;
  options.persistCodes = false;
  options.trace = [&out](const std::string& kind, const std::string& text) {
    if (kind == "group") {
      out.beginGroup(text);
      return;
    }
    // Each sequence and each command is a line of its own; the digits follow as they play.
    if (kind == "unlock") out.beginLine("unlock, port " + text);
    if (kind == "lock") out.beginLine("lock");
    if (kind == "tones") out.beginLine();
    if (kind == "tones") ++out.preview.commands;
  };
  Uploader up(copy, link, ui, options);
  if (complete)
    up.CompleteUpload(false, reset);
  else
    up.SelectiveUpdate();

  UploadPreview result = std::move(out.preview);
  // Tone mode: an unlock sequence that a group opened but never used shows no line.
  for (auto& g : result.groups)
    for (size_t i = g.lines.size(); i-- > 0;)
      if (g.lines[i].empty()) {
        g.lines.erase(g.lines.begin() + static_cast<long>(i));
        g.notes.erase(g.notes.begin() + static_cast<long>(i));
      }
  std::erase_if(result.groups, [](const PreviewGroup& g) { return g.lines.empty(); });
  result.wireMs = clock.elapsedMs;
  result.roundTripMs = tones ? 0.0 : roundTripMs;
  return result;
}

std::string DurationText(double ms) {
  char buf[64];
  if (ms < 999.5) {
    std::snprintf(buf, sizeof buf, "%ld ms", std::lround(ms));
    return buf;
  }
  if (ms < 9'950) {
    std::snprintf(buf, sizeof buf, "%.1f s", ms / 1000.0);
    return buf;
  }
  long s = std::lround(ms / 1000.0);
  if (s < 60)
    std::snprintf(buf, sizeof buf, "%ld s", s);
  else if (s < 3600)
    std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld h %02ld min %02ld s", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string PreviewSummary(const UploadPreview& p, const LinkSettings& settings) {
  const std::string time = DurationText(p.wireMs);
  const std::string commands = std::to_string(p.commands) + (p.commands == 1 ? " command" : " commands");
  if (p.tones)
    return commands + ", " + std::to_string(p.digits) + " digits, about " + time +
           " on the air (" + std::to_string(static_cast<int>(kDtmfToneSeconds * 1000)) + " ms tones, " +
           std::to_string(settings.DTMFDelay) + " ms gaps, " + std::to_string(settings.TxTemp) + " ms key-up)";
  if (p.roundTripMs > 0) {
    char rtt[32];
    std::snprintf(rtt, sizeof rtt, "%.1f", p.roundTripMs);
    return commands + ", about " + time + " (" + std::to_string(kSerialBaud) +
           " baud, the prescribed pauses, and the network port's round trip of " + rtt +
           " ms measured when it opened, once for every line)";
  }
  return commands + ", about " + time + " on the wire (" + std::to_string(kSerialBaud) +
         " baud and the prescribed pauses)";
}

}  // namespace korvo
