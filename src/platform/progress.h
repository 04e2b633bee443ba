#pragma once
// How long work with the controller (the upload's walk, the download's captures, the
// read-back) tells where it is, and how it hears a request to stop. One callback, whoever
// listens: the desktop's progress window or the upload window's own bar, the command
// line's bar, a test. The work never shows progress itself.
#include <functional>
#include <string>

#include "platform/ui.h"

namespace korvo {

struct ProgressReport {
  enum class Stage {
    Begin,  // the work starts: `window` says what to show (caption, label, range, stop button)
    Step,   // `value` of `maximum` is done; `label`, when not empty, goes beside the bar
    End,    // the work has ended, however: nothing more is shown
  };
  Stage stage = Stage::Step;
  long value = 0;
  long maximum = 0;
  std::string label;
  ProgressSpec window;
};

using ProgressCallback = std::function<void(const ProgressReport&)>;
// Asked between commands (never inside one): true once the user asked to stop.
using StopRequest = std::function<bool()>;

// The Ui's own progress window shows the reports: a step beyond the bar's end moves it no
// further, and an empty label leaves the text beside the bar as it is.
ProgressCallback ProgressOnUi(Ui& ui);
// The Ui's Escape or Interrupt button (Ctrl-C on a terminal) asks to stop.
StopRequest StopFromUi(Ui& ui);

// Sends a report to `callback` if there is one.
inline void tell(const ProgressCallback& callback, const ProgressReport& report) {
  if (callback) callback(report);
}

}  // namespace korvo
