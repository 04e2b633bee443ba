#pragma once
// Reading the controller over the serial cable: the main memory, the two option boards'
// memories and the firmware version, each into its capture file (or the record), with the
// controller's acknowledgements, the idle and overall time-outs and the Escape button.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "link/conversation_failure.h"
#include "platform/progress.h"

namespace korvo {

class ControllerLink;
class LinkSession;
class Ui;
class Clock;
class SerialPort;
struct Configuration;

struct CapturePaths {
  std::filesystem::path main;  // "download.mem"
  std::filesystem::path ap;    // "apdownload.mem"
  std::filesystem::path rtc;   // "rtcdownload.mem"
  // The three files in a folder (the program's folder).
  static CapturePaths in(const std::filesystem::path& folder);
};

struct TransferOptions {
  // The longest one poll blocks in real time waiting for data. A poll without data lasts
  // 10 ms on the Clock; tests with a virtual clock and a silent peer set this to 0 so that
  // the time-outs pass in no real time.
  int pollWaitMs = 10;
  // An option board's record is taken once the line has been quiet this long (about ten
  // character times at 9600 baud), so that a record arriving in two reads stays whole.
  int quietMs = 11;
  // Told where each capture is: its window when it begins, every value its bar takes with
  // the bar's maximum (an estimate of the time left is made from it), its end. Unset: the
  // Ui's progress window.
  ProgressCallback progress;
  // Asked between reads: a stop. Unset: the progress window's Escape button.
  StopRequest stopRequested;
  // Every capture is written into a temporary file beside its capture file ("download.mem
  // .part"), so that a capture the user stopped leaves the last download's file as it was.
  // false: each capture replaces its file as it ends, unless it was stopped. true: the
  // captures of one command stay in their temporary files until the transfers end, and
  // replace their files then only when none was stopped.
  bool holdCaptures = false;
};

// How a transfer ended: nothing on success, else why (no answer, device lost, cancelled,
// the port not opened) and after how many lines or records.
struct TransferResult {
  std::optional<ConversationFailure> failure;
  bool ok() const { return !failure.has_value(); }
};

// The four transfers. Each opens the port if needed, closes it at its end, and answers
// how it ended.
class DownloadTransfers {
 public:
  // `cfg` is the record the link was made with: its Lock and Terminator end the option
  // transfers, and FirmwareVersion receives the version.
  DownloadTransfers(ControllerLink& link, Configuration& cfg, CapturePaths paths, TransferOptions options = {});
  // Held captures become the capture files here, or are removed after a stop.
  ~DownloadTransfers();
  DownloadTransfers(const DownloadTransfers&) = delete;
  DownloadTransfers& operator=(const DownloadTransfers&) = delete;
  DownloadTransfers(DownloadTransfers&&) = default;

  TransferResult QuellDownload();
  TransferResult APDownload();
  TransferResult RTCDownload();
  TransferResult VersionDownload();

  const CapturePaths& paths() const { return paths_; }
  // Where the text of the capture meant for `file` is now: its temporary file while held.
  std::filesystem::path captured(const std::filesystem::path& file) const;
  // Whether the user stopped (Escape, Ctrl-C) any of these transfers.
  bool stopped() const { return stopped_; }

 private:
  class Ticks;
  void pollWait();
  std::string readChunk();
  void write(const std::string& text);
  void writeLockSequence();
  void beginCapture(std::ofstream& out, const std::filesystem::path& file);
  void endCapture(std::ofstream& out, const std::filesystem::path& file);
  void cleanUp(LinkSession& session, std::ofstream& capture, const std::filesystem::path& file, bool progressShown,
               Ticks& ticks);
  // A stop asked from outside a capture's loop (Ctrl-C, the caller's request).
  bool stopAsked();
  // The capture's own test: the Escape button (or the caller's request).
  bool cancelled();
  void begin(const char* caption, long maximum);
  void setBar(long value, long maximum);
  // The failure of a transfer that ended without success, `lines` taken before it.
  TransferResult failed(const LinkSession& session, long lines);
  // The idle and overall time-outs: shows the box and answers true when one has run out.
  bool timedOut(LinkSession& session, Ticks& ticks, long overallLimit, const std::string& board, std::string* step = nullptr);

  ControllerLink& link_;
  Configuration& cfg_;
  Ui& ui_;
  Clock& clock_;
  SerialPort& port_;
  CapturePaths paths_;
  TransferOptions options_;
  bool stopped_ = false;  // a capture stopped because the user asked it to
  // How the transfer under way failed, when it is known where it failed.
  std::optional<ConversationFailure> failure_;
  std::vector<std::filesystem::path> held_;  // captures ended, waiting in their temporary files
};

// Texts of the transfers' boxes.
std::string TransferTimeoutText(const std::string& board);  // "Quell", "Ovix", "RTC"
inline constexpr const char* kSerialTimeoutTitle = "Serial Timeout";
inline constexpr const char* kSerial2TimeoutTitle = "Serial 2 Timeout";
inline constexpr const char* kDownloadCanceledText = "Download Canceled. Click OK to return to Korvo";
// Said with it: what a stop leaves.
inline constexpr const char* kNothingWrittenText =
    "No DAT file was written, and the capture files of the last download were left as they were.";

}  // namespace korvo
