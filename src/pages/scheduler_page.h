#pragma once
// The Scheduler/Clock page: the twenty scheduler setpoints, one at a time behind the
// setpoint list, and the real-time clock's readback and correction, with the button that
// sets the controller's clock and calendar from the computer's clock at once.
#include "pages/page.h"

class QPushButton;

namespace korvo {

class SchedulerPage : public Page {
  Q_OBJECT

 public:
  SchedulerPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();
  // Sets the controller's clock now; changes nothing in the record. True when the
  // controller took both the date and the time.
  bool ClockSet_Click();

 private:
  QPushButton* clockSet_ = nullptr;
};

}  // namespace korvo
