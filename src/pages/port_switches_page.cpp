/*
 * Builds the Port switches page from its declaration and decides whether it leaves unsaved work.
 * storeChanges compares the two controller-wide switches with the record before the base store
 * runs; pageFlagsPending reports that result, or any set pending flag of a per-port switch on
 * ports 1 to 3.
 */
#include "pages/port_switches_page.h"

#include "model/configuration.h"
#include "model/setting_specs.h"
#include "pages/page_decls.h"

namespace korvo {

namespace {

using S = SettingId;

}  // namespace

const PageDecl& PortSwitchesPage::declaration() { return PortSwitchesDeclaration(); }

PortSwitchesPage::PortSwitchesPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
}

void PortSwitchesPage::storeChanges() {
  globalChanged_ = false;
  for (SettingId id : {S::AllowTerminatorSpeech, S::IDStartSelect})
    if (workingCopy(id) != recordValue(id)) globalChanged_ = true;
  Page::storeChanges();
}

bool PortSwitchesPage::pageFlagsPending() const {
  if (globalChanged_) return true;
  for (int port = 1; port <= 3; ++port)
    for (SettingId id : kPortSwitchesPerPort)
      if (const bool* f = pendingFlag(ctx_.cfg, id, port); f && *f) return true;
  return false;
}

}  // namespace korvo
