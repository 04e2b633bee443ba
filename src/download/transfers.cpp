#include "download/transfers.h"

#include <cerrno>
#include <fstream>

#include "download/memory_map.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/configuration.h"
#include "model/option_boards.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/serial_port.h"
#include "platform/ui.h"

namespace korvo {

namespace {

constexpr const char* kModule = "KorvoMain";
constexpr const char* kApplicationTitle = "Korvo";
constexpr int64_t kPollMs = 10;
constexpr int64_t kTickMs = 1000;
// Idle ticks that end a capture, and the overall limits of the main and option captures.
constexpr long kIdleTicks = 5;
constexpr long kVersionIdleTicks = 4;
constexpr long kMainOverallTicks = 360;
constexpr long kOptionOverallTicks = 180;
// Written lines after which the main capture ends: its counter starts at -1.
constexpr long kMainLineLimit = 4096;
// A record larger than this is no record: take it as it stands.
constexpr size_t kMaxChunk = 4096;

ProgressSpec transferProgress(const char* caption, long maximum) {
  ProgressSpec spec;
  spec.caption = caption;
  spec.label = "Downloading Data";
  spec.minimum = 0;
  spec.maximum = maximum;
  spec.cancelButton = true;
  spec.cancelText = "&Escape";
  return spec;
}

std::filesystem::path partPath(const std::filesystem::path& file) { return file.string() + ".part"; }

void checkWritten(std::ofstream& out, const std::filesystem::path& file) {
  if (!out) throw fileError(errno ? errno : EIO, "Cannot write", file.string());
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string canceledText() { return joinLines({kDownloadCanceledText, "", kNothingWrittenText}); }

// The serial device went away (or no longer takes what is written): the link's failure,
// told apart from a fault of this computer's own (a capture file that cannot be written).
class DeviceLostError : public KorvoError {
 public:
  using KorvoError::KorvoError;
};

LinkFailure linkFailure(LinkFailureKind kind, const std::string& title = {}, const std::string& text = {}) {
  LinkFailure f;
  f.kind = kind;
  f.title = title;
  f.text = text;
  return f;
}

// A capture's own box (a time-out, the Escape button): shown without an icon, as always.
LinkFailure captureFailure(LinkFailureKind kind, const std::string& title, const std::string& text) {
  LinkFailure f = linkFailure(kind, title, text);
  f.icon = Icon::None;
  return f;
}

}  // namespace

std::string TransferTimeoutText(const std::string& board) {
  return "Data from the " + board + " did not successfully download. Please try again. Press OK to continue.";
}

CapturePaths CapturePaths::in(const std::filesystem::path& folder) {
  return {folder / "download.mem", folder / "apdownload.mem", folder / "rtcdownload.mem"};
}

// The two one-second timers of a transfer, counted from the Clock: every whole second
// since the timers were enabled is one tick, and zeroing a counter keeps the phase, so
// five idle ticks fall between four and five seconds after the last accepted data.
class DownloadTransfers::Ticks {
 public:
  explicit Ticks(Clock& clock) : clock_(clock) {}
  void enable() {
    start_ = clock_.monotonicMs();
    on_ = true;
    idleBase_ = overallBase_ = 0;
  }
  void disable() { on_ = false; }
  long idle() const { return ticks() - idleBase_; }
  long overall() const { return ticks() - overallBase_; }
  void zeroIdle() { idleBase_ = ticks(); }
  void zeroBoth() { idleBase_ = overallBase_ = ticks(); }

 private:
  long ticks() const { return on_ ? static_cast<long>((clock_.monotonicMs() - start_) / kTickMs) : 0; }
  Clock& clock_;
  int64_t start_ = 0;
  bool on_ = false;
  long idleBase_ = 0, overallBase_ = 0;
};

DownloadTransfers::DownloadTransfers(ControllerLink& link, Configuration& cfg, CapturePaths paths,
                                     TransferOptions options)
    : link_(link),
      cfg_(cfg),
      ui_(link.ui()),
      clock_(link.clock()),
      port_(link.port()),
      paths_(std::move(paths)),
      options_(std::move(options)) {
  if (!options_.progress) options_.progress = ProgressOnUi(ui_);
}

DownloadTransfers::~DownloadTransfers() {
  // A stop between the captures (Ctrl-C during a decode) counts as much as one inside them.
  const bool stopped = stopped_ || link_.cancelled();
  for (const auto& file : held_) {
    std::error_code ec;
    if (stopped)
      std::filesystem::remove(partPath(file), ec);
    else
      std::filesystem::rename(partPath(file), file, ec);
  }
}

std::filesystem::path DownloadTransfers::captured(const std::filesystem::path& file) const {
  for (const auto& held : held_)
    if (held == file) return partPath(file);
  return file;
}

void DownloadTransfers::beginCapture(std::ofstream& out, const std::filesystem::path& file) {
  out.open(partPath(file), std::ios::binary | std::ios::trunc);
  if (!out) throw fileError(errno ? errno : EIO, "Cannot create", partPath(file).string());
}

void DownloadTransfers::endCapture(std::ofstream& out, const std::filesystem::path& file) {
  if (!out.is_open()) return;
  out.close();
  std::error_code ec;
  if (stopped_) {
    std::filesystem::remove(partPath(file), ec);
  } else if (options_.holdCaptures) {
    held_.push_back(file);
  } else {
    std::filesystem::rename(partPath(file), file, ec);
    if (ec) throw fileError(ec.value(), "Cannot write", file.string());
  }
}

bool DownloadTransfers::stopAsked() {
  if (link_.cancelled() || (options_.stopRequested && options_.stopRequested())) stopped_ = true;
  return stopped_;
}

// A device that went away; a network port says what its connection did.
static DeviceLostError deviceLost(const SerialPort& port) {
  const std::string why = port.failureDetail();
  return DeviceLostError(EIO,
                         why.empty() ? "The serial device " + port.device() + " stopped working (was it unplugged?)" : why);
}

// The clean-up every capture ends with: each step runs whatever happened before it.
void DownloadTransfers::cleanUp(LinkSession& session, std::ofstream& capture, const std::filesystem::path& file,
                                bool progressShown, Ticks& ticks) {
  try {
    endCapture(capture, file);
  } catch (const std::exception& e) {
    ReportError(ui_, kModule, "Capture", "", "", e);
  }
  try {
    if (progressShown) tell(options_.progress, {ProgressReport::Stage::End});
  } catch (const std::exception&) {
  }
  ticks.zeroBoth();
  ticks.disable();
  try {
    session.close();
  } catch (const std::exception&) {
  }
}

void DownloadTransfers::pollWait() {
  // Wait for data rather than sleep blindly, so that a line is taken the moment it
  // arrives; without data, the poll lasts its 10 ms on the Clock.
  const int64_t start = clock_.monotonicMs();
  const bool ready = options_.pollWaitMs > 0 && port_.waitReadable(options_.pollWaitMs);
  const int64_t spent = clock_.monotonicMs() - start;
  if (!ready && spent < kPollMs) clock_.sleepMs(kPollMs - spent);
}

std::string DownloadTransfers::readChunk() {
  std::string chunk = port_.readAll();
  // One record may come in several reads: take it once the line has gone quiet.
  while (!chunk.empty() && chunk.size() < kMaxChunk && options_.quietMs > 0 && port_.waitReadable(options_.quietMs))
    chunk += port_.readAll();
  if (port_.failed()) throw deviceLost(port_);
  return chunk;
}

void DownloadTransfers::write(const std::string& text) {
  if (port_.write(text)) return;
  if (!port_.failureDetail().empty()) throw deviceLost(port_);
  throw DeviceLostError(EIO, "Writing to the serial port " + port_.device() + " failed");
}

void DownloadTransfers::writeLockSequence() {
  try {
    if (port_.isOpen()) port_.write(cfg_.Lock + cfg_.Terminator + "\r");
  } catch (const std::exception&) {
    // the clean-up goes on
  }
}

bool DownloadTransfers::cancelled() {
  const bool asked = options_.stopRequested ? options_.stopRequested() : ui_.progressCancelled();
  if (asked) stopped_ = true;
  return asked;
}

void DownloadTransfers::begin(const char* caption, long maximum) {
  ProgressReport r;
  r.stage = ProgressReport::Stage::Begin;
  r.maximum = maximum;
  r.window = transferProgress(caption, maximum);
  tell(options_.progress, r);
}

void DownloadTransfers::setBar(long value, long maximum) {
  // Whoever estimates the time left hears every step; the bar stops at its maximum.
  tell(options_.progress, {ProgressReport::Stage::Step, value, maximum});
}

TransferResult DownloadTransfers::failed(const LinkSession& session, long lines) {
  TransferResult r;
  if (failure_)
    r.failure = std::move(failure_);
  else if (session.failure())
    r.failure = ConversationFailure{*session.failure(), -1, {}};
  else  // ended without the end of the data and without a known cause: nothing came
    r.failure = ConversationFailure{linkFailure(LinkFailureKind::NoAnswer), lines, {}};
  failure_.reset();
  return r;
}

// What ended a transfer by an exception: the device, or a fault of this computer.
static ConversationFailure thrownFailure(const std::exception& e, long lines) {
  if (dynamic_cast<const DeviceLostError*>(&e))
    return ConversationFailure{linkFailure(LinkFailureKind::DeviceLost, kSystemErrorTitle, e.what()), lines, {}};
  return ConversationFailure{linkFailure(LinkFailureKind::NoAnswer), lines, e.what()};
}

bool DownloadTransfers::timedOut(LinkSession& session, Ticks& ticks, long overallLimit, const std::string& board, std::string* step) {
  std::string title;
  if (ticks.idle() >= kIdleTicks) {
    title = kSerialTimeoutTitle;
  } else {
    if (step) *step = "test download timer2";
    if (ticks.overall() > overallLimit) title = kSerial2TimeoutTitle;
  }
  if (title.empty()) return false;
  const LinkFailure f = captureFailure(LinkFailureKind::NoAnswer, title, TransferTimeoutText(board));
  session.fail(f);
  failure_ = ConversationFailure{f, -1, {}};
  return true;
}

TransferResult DownloadTransfers::QuellDownload() {
  LinkSession session(link_);
  bool ok = false;
  failure_.reset();
  Ticks ticks(clock_);
  std::ofstream capture;
  bool progressShown = false;
  long lineCounter = -1;
  try {
    if (session.open()) {
      beginCapture(capture, paths_.main);
      begin("Downloading From Quell", kEramSize);
      progressShown = true;
      ui_.processEvents();
      ticks.enable();
      // Flush whatever an earlier, broken-off transfer left on the line.
      write("OK\r");
      clock_.sleepMs(50);
      port_.readAll();

      std::string buffer;
      write("1SendEram\r");
      clock_.sleepMs(100);
      for (;;) {
        std::string fresh = port_.readAll();
        if (port_.failed()) throw deviceLost(port_);
        // The end test looks at what was left over before this read: an end marker that
        // is not a line of its own, or the line limit.
        if (buffer.find("Complete") != std::string::npos || buffer.find('+') != std::string::npos ||
            lineCounter >= kMainLineLimit) {
          ticks.zeroBoth();
          ok = true;
          break;
        }
        ui_.processEvents();
        if (timedOut(session, ticks, kMainOverallTicks, "Quell")) break;
        if (!fresh.empty()) {
          buffer += fresh;
          // Every complete line that waits is taken, so none is left behind when the end
          // marker arrives; the controller gets its "OK" only once a whole line is in.
          bool took = false;
          size_t crlf;
          while (lineCounter < kMainLineLimit && (crlf = buffer.find("\r\n")) != std::string::npos) {
            capture.write(buffer.data(), static_cast<std::streamsize>(crlf));
            capture.write("\r\n", 2);
            ++lineCounter;
            setBar(lineCounter, kEramSize);
            ticks.zeroIdle();
            buffer.erase(0, crlf + 2);
            took = true;
          }
          checkWritten(capture, partPath(paths_.main));
          if (took) write("OK\r");
        }
        if (cancelled()) {
          clock_.sleepMs(100);
          const LinkFailure f = captureFailure(LinkFailureKind::Cancelled, kApplicationTitle, canceledText());
          session.fail(f);
          failure_ = ConversationFailure{f, -1, {}};
          break;
        }
        if (fresh.empty()) pollWait();
      }
    }
  } catch (const std::exception& e) {
    ReportError(ui_, kModule, "QuellDownload", "", "Error downloading settings from controller:", e);
    ok = false;
    failure_ = thrownFailure(e, lineCounter + 1);
  }
  // Clean-up: every step runs whatever happened before it.
  cleanUp(session, capture, paths_.main, progressShown, ticks);
  if (ok) return {};
  // The lines written to the capture before it stopped.
  if (failure_ && failure_->afterLine < 0 && failure_->link.kind != LinkFailureKind::Cancelled)
    failure_->afterLine = lineCounter + 1;
  return failed(session, lineCounter + 1);
}

TransferResult DownloadTransfers::APDownload() {
  LinkSession session(link_);
  bool ok = false;
  failure_.reset();
  Ticks ticks(clock_);
  std::ofstream capture;
  bool progressShown = false;
  long count = 0;
  try {
    if (session.open()) {
      beginCapture(capture, paths_.ap);
      begin("Downloading From Autopatch", kAutopatchBoard.captureBar);
      progressShown = true;
      ui_.processEvents();
      ticks.enable();
      // Nothing left over may pass for a record. A line that never falls silent is
      // no reason to hang here: give up discarding after a while.
      for (int k = 0; k < 1000; ++k) {
        port_.readAll();
        if (port_.waiting() == 0) break;
      }
      write("1SendAPEram\r");
      clock_.sleepMs(100);
      for (;;) {
        const std::string chunk = readChunk();
        if (startsWith(chunk, "RICom")) {
          capture << "Complete\r\n";
          checkWritten(capture, partPath(paths_.ap));
          ticks.zeroBoth();
          ok = true;
          break;
        }
        ui_.processEvents();
        if (timedOut(session, ticks, kOptionOverallTicks, "Ovix")) break;
        if (!chunk.empty() && !startsWith(chunk, "+SendA") && chunk[0] != '-') {
          capture << chunk << "\r\n";
          checkWritten(capture, partPath(paths_.ap));
          ticks.zeroIdle();
          ++count;
          write("o\r");
          setBar(count, kAutopatchBoard.captureBar);
        }
        if (cancelled()) {
          clock_.sleepMs(100);
          const LinkFailure f = captureFailure(LinkFailureKind::Cancelled, kApplicationTitle, canceledText());
          session.fail(f);
          failure_ = ConversationFailure{f, -1, {}};
          break;
        }
        if (chunk.empty()) pollWait();
      }
    }
  } catch (const std::exception& e) {
    ReportError(ui_, kModule, "APDownload", "", "Error in downloading Autopatch data from controller", e);
    ok = false;
    failure_ = thrownFailure(e, count);
  }
  writeLockSequence();
  cleanUp(session, capture, paths_.ap, progressShown, ticks);
  if (ok) return {};
  if (failure_ && failure_->afterLine < 0 && failure_->link.kind != LinkFailureKind::Cancelled)
    failure_->afterLine = count;
  return failed(session, count);
}

TransferResult DownloadTransfers::RTCDownload() {
  LinkSession session(link_);
  bool ok = false;
  failure_.reset();
  Ticks ticks(clock_);
  std::ofstream capture;
  bool progressShown = false;
  long records = 0;
  std::string step = "open port";
  try {
    if (session.open()) {
      step = "open output file and set progress bar";
      beginCapture(capture, paths_.rtc);
      begin("Downloading From RTC", kClockBoard.captureBar);
      progressShown = true;
      ui_.processEvents();
      step = "set timers";
      ticks.enable();
      step = "Send RTC eram query command";
      write("1SendRTCEram\r");
      for (;;) {
        step = "Get buffer contents";
        const std::string chunk = readChunk();
        step = "Test buffer contents for end of data";
        if (chunk.find("Complete") != std::string::npos) {
          clock_.sleepMs(100);
          capture << "Complete\r\n";
          checkWritten(capture, partPath(paths_.rtc));
          ticks.zeroBoth();
          ok = true;
          break;
        }
        ui_.processEvents();
        step = "test download timer";
        if (timedOut(session, ticks, kOptionOverallTicks, "RTC", &step)) break;
        step = "test buffer contents for data";
        if (!chunk.empty() && !startsWith(chunk, "+SendR") && !startsWith(chunk, "T3C")) {
          capture << chunk << "\r\n";
          checkWritten(capture, partPath(paths_.rtc));
          ticks.zeroIdle();
          write("r\r");
          setBar(++records, kClockBoard.captureBar);
        }
        step = "test for - or timeout";
        if (!chunk.empty() && (chunk[0] == '-' || chunk == "Timeout")) write("1SendRTCEram\r");
        step = "test for cancel operation";
        if (cancelled()) {
          clock_.sleepMs(100);
          const LinkFailure f = captureFailure(LinkFailureKind::Cancelled, kApplicationTitle, canceledText());
          session.fail(f);
          failure_ = ConversationFailure{f, -1, {}};
          break;
        }
        step = "loop end";
        clock_.sleepMs(250);
        if (port_.waiting() == 0) pollWait();
      }
    }
  } catch (const std::exception& e) {
    ReportError(ui_, kModule, "RTCDownload", step, "Error in downloading RTC data from controller", e);
    ok = false;
    failure_ = thrownFailure(e, records);
  }
  writeLockSequence();
  cleanUp(session, capture, paths_.rtc, progressShown, ticks);
  if (ok) return {};
  if (failure_ && failure_->afterLine < 0 && failure_->link.kind != LinkFailureKind::Cancelled)
    failure_->afterLine = records;
  return failed(session, records);
}

TransferResult DownloadTransfers::VersionDownload() {
  LinkSession session(link_);
  bool ok = false;
  failure_.reset();
  Ticks ticks(clock_);
  std::string step = "Proc Begin";
  try {
    cfg_.FirmwareVersion.clear();
    step = "Open Port";
    if (session.open()) {
      ticks.enable();
      step = "Send version query command";
      write("1GetVersion\r");
      clock_.sleepMs(100);
      for (;;) {
        step = "Get buffer contents";
        const std::string chunk = port_.readAll();
        step = "Test buffer contents";
        if (const size_t plus = chunk.find('+'); plus != std::string::npos) {
          clock_.sleepMs(100);
          std::string version;
          for (char c : chunk.substr(0, plus))
            if (c != '\r' && c != '\n') version += c;
          cfg_.FirmwareVersion = version;
          ok = true;
          break;
        }
        ui_.processEvents();
        if (stopAsked()) {  // the version is the last question of a download: no answer is kept
          failure_ = ConversationFailure{linkFailure(LinkFailureKind::Cancelled), -1, {}};
          break;
        }
        step = "Test download timer";
        if (ticks.idle() >= kVersionIdleTicks) {
          ticks.zeroIdle();
          failure_ = ConversationFailure{linkFailure(LinkFailureKind::NoAnswer), -1, {}};
          break;
        }
        step = "ACK to controller";
        write("OK\r");
        clock_.sleepMs(100);
        if (port_.waiting() == 0) pollWait();
      }
    }
  } catch (const std::exception& e) {
    ReportError(ui_, kModule, "VersionDownload", step, "Error in downloading version number", e);
    ok = false;
    failure_ = thrownFailure(e, -1);
  }
  writeLockSequence();
  try {
    session.close();
  } catch (const std::exception&) {
  }
  ticks.zeroIdle();
  ticks.disable();
  if (ok) return {};
  return failed(session, -1);
}

}  // namespace korvo
