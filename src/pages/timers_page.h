#pragma once
// The Timers page: each port's timers (hang, time-out, IDs, muting, encode, kerchunk,
// inactivity, tail message) on the tabs "Port 1".."Port 3", and the controller-wide
// timers and switches on "Global". Apply and Cancel Changes act on all four tabs.
#include "pages/page.h"

namespace korvo {

class TimersPage : public Page {
  Q_OBJECT

 public:
  TimersPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();
};

}  // namespace korvo
