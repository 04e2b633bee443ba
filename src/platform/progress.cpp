/*
 * Adapts a Ui to the progress and stop callbacks: each report's stage maps onto the Ui's
 * progress-window calls. Both lambdas hold the Ui by reference, so it must outlive them.
 */
#include "platform/progress.h"

namespace korvo {

ProgressCallback ProgressOnUi(Ui& ui) {
  return [&ui](const ProgressReport& r) {
    switch (r.stage) {
      case ProgressReport::Stage::Begin:
        ui.progressShow(r.window);
        if (!r.label.empty()) ui.progressSetLabel(r.label);
        break;
      case ProgressReport::Stage::Step:
        // A value past the maximum is dropped rather than clamped, so the bar stays where the last
        // in-range step left it.
        if (r.value <= r.maximum) ui.progressSetValue(r.value);
        if (!r.label.empty()) ui.progressSetLabel(r.label);
        break;
      case ProgressReport::Stage::End:
        ui.progressHide();
        break;
    }
  };
}

StopRequest StopFromUi(Ui& ui) {
  return [&ui] { return ui.progressCancelled(); };
}

}  // namespace korvo
