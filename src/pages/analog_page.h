#pragma once
// The Analog page: the eight analog input channels (meter type and the two calibration
// points) on the tabs "Ch 1".."Ch 8", and on the last tab the converter's reference voltage
// and the eight meter alarms, one at a time behind the alarm list.
#include "pages/page.h"

namespace korvo {

class AnalogPage : public Page {
  Q_OBJECT

 public:
  AnalogPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();
};

}  // namespace korvo
