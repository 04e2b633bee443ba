#pragma once
// The page shown on a tab whose editor is not part of this version: it edits nothing,
// so it never holds unapplied changes and never stops the user leaving it.
#include "pages/page.h"

namespace korvo {

class PlaceholderPage : public Page {
  Q_OBJECT

 public:
  PlaceholderPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

 protected:
  void storeChanges() override {}
  std::string cancelSentence() const override { return {}; }
  std::string cancelTitle() const override { return {}; }
};

}  // namespace korvo
