#pragma once
// Programming the controller from the record: the complete upload (everything, the codes,
// then a reset) and the selective update (only what changed since the last upload). Both
// walk the same fixed groups of commands, stop at the first command that is refused or not
// answered, and clear an item's pending flag only once the controller took it.
#include <functional>
#include <optional>
#include <string>

#include "link/conversation_failure.h"
#include "platform/progress.h"

namespace korvo {

class ControllerLink;
class Ui;
struct Configuration;

struct UploadOptions {
  // Write codes the controller accepted into the DAT file at once (off for a dry run).
  bool persistCodes = true;
  // Told about everything that goes out: "line" with the serial line, "tones" with the
  // digit codes of a command, "unlock"/"lock" with the port or nothing; and "group" with
  // its title where a group of the walk begins (whether or not it sends anything).
  std::function<void(const std::string& kind, const std::string& text)> trace;
  // Told where a complete upload is: its window, every step with the percentage beside the
  // bar, its end. Unset: the Ui's progress window.
  ProgressCallback progress;
  // Asked after every command that was sent (and, when set, before each item begins): the
  // Interrupt button. Unset: the Ui's progress window's button (Ctrl-C on a terminal).
  StopRequest stopRequested;
};

class Uploader {
 public:
  Uploader(Configuration& cfg, ControllerLink& link, Ui& ui, UploadOptions options = {});

  // Of the last walk: the commands the controller took (by tones: played whole), whether
  // it ended because the user stopped it (Interrupt, Ctrl-C) rather than failed, and why
  // it did not end (none when it ran to its end).
  long commandsSent() const { return commandsSent_; }
  bool stoppedByUser() const { return stoppedByUser_; }
  const std::optional<ConversationFailure>& failure() const { return failure_; }
  // The progress of a complete upload: its steps, and how many are done.
  long totalSteps() const { return totalSteps_; }
  long progressValue() const { return progressValue_; }

  // Walks the groups; true only when every group was walked to its end.
  bool fSendUpdate(bool complete);
  // Counts the progress of a complete upload from here (CompleteUpload does it itself).
  void countProgress(long totalSteps);
  void AdvanceProgress();
  // The percentage shown beside the bar.
  std::string percentText() const;

  // The upload window's two buttons without the window: the confirmation question (complete
  // only), the walk, the closing message, and after a complete upload the reset. `askFirst`
  // false skips the question (a command line that already said so).
  bool CompleteUpload(bool askFirst = true, bool resetAfter = true);
  bool SelectiveUpdate();

  // The progress steps of a complete upload of `cfg`: one per item of the walk.
  static long CompleteUploadSteps(const Configuration& cfg);

  // One sentence: what "Update Changes Only" would send now.
  std::string whatChangesOnlySends() const;

 private:
  struct Walk;
  bool walkAll(Walk& w);
  void sendReset();
  // The one box after a walk that did not end: interrupted, or failed.
  void tellStopped();

  // The stop request, asked after a command; it stays asked until the walk ends.
  bool stopAsked();

  Configuration& cfg_;
  ControllerLink& link_;
  Ui& ui_;
  UploadOptions options_;
  bool ownStop_ = false;  // the caller gave a stop request of its own
  bool stopped_ = false;  // the stop was asked during this walk
  long commandsSent_ = 0;
  bool stoppedByUser_ = false;
  std::optional<ConversationFailure> failure_;
  long totalSteps_ = 0;
  long progressValue_ = 0;
};

inline constexpr const char* kUploadInterruptedTitle = "Upload Interrupted";

// Resets the controller (after a complete upload, or from the menu): unanswered over the
// cable, under the unlock of port 1 by tones. `trace` as in UploadOptions.
void SendReset(ControllerLink& link,
               const std::function<void(const std::string& kind, const std::string& text)>& trace = {});

// The upload follows the DVR choice the file was loaded with (DVRWrite 1 or 0); a file
// that says neither leaves the record's setting as it is.
void TakeDvrChoice(Configuration& cfg);

// The upload menu command's checks before the window opens: a file must be loaded, and a
// firmware version other than this program's needs the user's yes.
bool UploadPreconditions(const Configuration& cfg, Ui& ui);

}  // namespace korvo
