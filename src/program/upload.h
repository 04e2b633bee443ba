#pragma once
// Programming the controller from the record: the complete upload (everything, the codes,
// then a reset) and the selective update (only what changed since the last upload). Both
// walk the same fixed groups of commands, stop at the first command that is refused or not
// answered, and clear an item's pending flag only once the controller took it.
#include <functional>
#include <string>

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
};

class Uploader {
 public:
  Uploader(Configuration& cfg, ControllerLink& link, Ui& ui, UploadOptions options = {});

  // Set by the Interrupt button; the walk stops after the command under way.
  bool interruptFlag = false;
  // Of the last walk: the commands the controller took (by tones: played whole), and
  // whether it ended because the user stopped it (Interrupt, Ctrl-C) rather than failed.
  long commandsSent = 0;
  bool stoppedByUser = false;
  long totalSteps = 0;
  long progressValue = 0;

  // Walks the groups; true only when every group was walked to its end.
  bool fSendUpdate(bool complete);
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

  Configuration& cfg_;
  ControllerLink& link_;
  Ui& ui_;
  UploadOptions options_;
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
