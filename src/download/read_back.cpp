#include "download/read_back.h"

#include <cmath>
#include <cstdio>

#include "link/link_session.h"
#include "download/memory_map.h"
#include "download/option_memories.h"
#include "link/controller_link.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/ui.h"

namespace korvo {

namespace {

constexpr int kStages = 4;
enum Stage { Main, Rtc, Ap, Version };
const char* const kStageNames[kStages] = {"Quell", "RTC", "Ovix", "version"};
// The pauses each capture takes per record, or once (milliseconds), as the transfers keep them.
constexpr double kRtcPassMs = 250, kApQuietMs = 11, kMainStartMs = 150, kOptionStartMs = 200, kVersionMs = 250;

struct Plan {
  double seconds[kStages] = {0, 0, 0, 0};
  long pieces[kStages] = {0, 0, 0, 0};
};

Plan planFor(const Configuration& rec, const ReadBackChoices& choices) {
  Plan p;
  const EramImage image = EncodeEram(rec);
  size_t chars = 0;
  for (size_t a = 0; a < image.size(); ++a)
    chars += std::to_string(a).size() + 1 + std::to_string(image[a]).size() + 2 + 3;  // the line, then "OK" CR
  p.seconds[Main] = (SerialWireMs(chars) + kMainStartMs) / 1000.0;
  p.pieces[Main] = kEramSize;
  if (choices.rtc) {
    const auto records = EncodeRtcRecords(rec);
    double ms = kOptionStartMs;
    for (const std::string& r : records) ms += SerialWireMs(r.size() + 2 + 2) + kRtcPassMs;
    p.seconds[Rtc] = ms / 1000.0;
    p.pieces[Rtc] = static_cast<long>(records.size()) + 1;
  }
  if (choices.ap) {
    const auto records = EncodeApRecords(rec);
    double ms = kOptionStartMs;
    for (const std::string& r : records) ms += SerialWireMs(r.size() + 2 + 2) + kApQuietMs;
    p.seconds[Ap] = ms / 1000.0;
    p.pieces[Ap] = static_cast<long>(records.size()) + 1;
  }
  p.seconds[Version] = kVersionMs / 1000.0;
  p.pieces[Version] = 1;
  return p;
}

// Keeps the estimate of the time left and tells it beside the bar of the captures' reports.
class TimeLeft {
 public:
  TimeLeft(Clock& clock, Plan plan, ProgressCallback outer) : clock_(clock), plan_(plan), outer_(std::move(outer)) {}

  void begin(Stage s) {
    stage_ = s;
    start_ = clock_.monotonicMs();
    shown_.clear();
  }

  void report(const ProgressReport& r) {
    if (r.stage != ProgressReport::Stage::Step) {
      tell(outer_, r);
      return;
    }
    ProgressReport told = r;
    told.label = step(r.value);
    tell(outer_, told);
  }

 private:
  // The label beside the bar when it changes; empty when it stays.
  std::string step(long done) {
    const long total = std::max(1L, plan_.pieces[stage_]);
    done = std::min(done, total);
    const double elapsed = static_cast<double>(clock_.monotonicMs() - start_) / 1000.0;
    // The planned time until enough has been read to judge the line's own pace.
    double left = done >= 32 && elapsed > 0 ? elapsed / static_cast<double>(done) * static_cast<double>(total - done)
                                            : plan_.seconds[stage_] * static_cast<double>(total - done) /
                                                  static_cast<double>(total);
    for (int later = stage_ + 1; later < kStages; ++later) left += plan_.seconds[later];
    const std::string text = TimeLeftText(left);
    if (text == shown_) return {};
    shown_ = text;
    return "Downloading Data, " + text;
  }

  Clock& clock_;
  Plan plan_;
  ProgressCallback outer_;
  Stage stage_ = Main;
  int64_t start_ = 0;
  std::string shown_;
};

// A conversation broken off before a transfer wrote its closing lock sequence: the code
// the program knows is written once more, quietly (the user has had the failure's box).
void lockQuietly(ControllerLink& link, const std::string& lock, const std::string& terminator) {
  SerialPort& port = link.port();
  try {
    if (!port.isOpen() && OverCable(link)) port.open(link.deviceFor(link.settings().ComPort));
    if (port.isOpen() && !lock.empty()) port.write(lock + terminator + "\r");
  } catch (const std::exception&) {
    // nothing more can be done on a line that is gone
  }
  try {
    link.ClosePort();
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string TimeLeftText(double seconds) {
  const long s = std::max(1L, std::lround(seconds));
  char buf[48];
  if (s < 90)
    std::snprintf(buf, sizeof buf, "about %ld s left", s);
  else
    std::snprintf(buf, sizeof buf, "about %ld min left", (s + 30) / 60);
  return buf;
}

double ReadBackWireSeconds(const Configuration& rec, const ReadBackChoices& choices) {
  const Plan p = planFor(rec, choices);
  double total = 0;
  for (double s : p.seconds) total += s;
  return total;
}

ReadBackResult readBack(ControllerLink& link, const ReadBackChoices& choices, const CapturePaths& paths,
                        TransferOptions options) {
  ReadBackResult out;
  Configuration& rec = out.decoded;
  rec.HasRTC = choices.rtc;
  ClearConfiguration(rec);
  Ui& ui = link.ui();
  const Configuration& known = link.record();

  TimeLeft timeLeft(link.clock(), planFor(known, choices), options.progress ? options.progress : ProgressOnUi(ui));
  options.progress = [&timeLeft](const ProgressReport& r) { timeLeft.report(r); };
  // The last download's capture files stay as they were unless this read-back ends unstopped.
  options.holdCaptures = true;
  DownloadTransfers transfers(link, rec, paths, options);

  auto brokenOff = [&](const std::string& problem, bool lockNeeded, const TransferResult& transfer = {}) {
    out.end = transfers.stopped() ? ReadBackEnd::Cancelled : ReadBackEnd::Failed;
    out.problem = transfers.stopped() ? std::string("The read-back was cancelled. ") + kNothingWrittenText : problem;
    out.failure = transfer.failure;
    if (transfers.stopped() && (!out.failure || out.failure->link.kind != LinkFailureKind::Cancelled))
      out.failure = ConversationFailure{LinkFailure{LinkFailureKind::Cancelled}, -1, {}};
    // Before the main memory is decoded the controller's lock code is not known: the
    // record's is the best guess. Once decoded, the controller's own closes the line.
    if (lockNeeded) lockQuietly(link, rec.Lock.empty() ? known.Lock : rec.Lock,
                                rec.Lock.empty() ? known.Terminator : rec.Terminator);
    return out;
  };

  try {
    // A conversation of its own on a freshly opened line: a port an upload left open may
    // hold unread answers or a failure state of its own.
    link.ClosePort();
    timeLeft.begin(Main);
    if (const TransferResult r = transfers.QuellDownload(); !r.ok())
      return brokenOff("The controller's memory could not be read.", true, r);
    if (LoadEram(rec, ui, transfers.captured(paths.main)) != kTransferOk) {
      ClearConfiguration(rec);  // the lock code read may be garbage as well
      return brokenOff("The controller's memory could not be decoded.", true);
    }
    if (choices.rtc) {
      timeLeft.begin(Rtc);
      if (const TransferResult r = transfers.RTCDownload(); !r.ok())
        return brokenOff("The RTC (clock) board's memory could not be read.", false, r);
      if (LoadRTCEram(rec, ui, transfers.captured(paths.rtc)) != kTransferOk)
        return brokenOff("The RTC (clock) board's memory could not be decoded.", false);
    }
    if (choices.ap) {
      timeLeft.begin(Ap);
      if (const TransferResult r = transfers.APDownload(); !r.ok())
        return brokenOff("The autopatch (Ovix) board's memory could not be read.", false, r);
      if (LoadAPEram(rec, ui, transfers.captured(paths.ap)) != kTransferOk)
        return brokenOff("The autopatch (Ovix) board's memory could not be decoded.", false);
    }
    timeLeft.begin(Version);
    // Without an answer the read-back simply has no version.
    if (const TransferResult r = transfers.VersionDownload(); transfers.stopped()) return brokenOff("", false, r);
    out.end = ReadBackEnd::Complete;
  } catch (const std::exception& e) {
    return brokenOff(std::string("The read-back stopped: ") + e.what(), true);
  }
  return out;
}

}  // namespace korvo
