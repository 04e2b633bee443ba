#pragma once
// The Port switches page: each port's on/off switches, access mode and tone-encode
// behaviour in three frames side by side, and two controller-wide switches. Nothing is
// typed, so nothing is range-checked and Apply always succeeds.
#include "pages/page.h"

namespace korvo {

class PortSwitchesPage : public Page {
  Q_OBJECT

 public:
  PortSwitchesPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

 protected:
  // Left-over flags of the per-port switches mark the file unsaved; the two controller-wide
  // switches only when this Apply changes them.
  void storeChanges() override;
  bool pageFlagsPending() const override;

 private:
  bool globalChanged_ = false;
};

}  // namespace korvo
