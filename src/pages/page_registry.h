#pragma once
// The eleven pages: their tabs in the main window's order, their unapplied-changes
// messages, and how each is created.
#include <array>

#include "model/configuration.h"
#include "pages/page.h"

namespace korvo {

struct PageDef {
  PageInfo info;
  Page* (*create)(PageContext& ctx, const PageInfo& info, QWidget* parent);
};

// Index = tab index 0..10.
const std::array<PageDef, kPageCount>& pageDefs();
// Tab indexes in the order the pages are created when a configuration has been loaded.
const std::array<int, kPageCount>& pageShowOrder();
// Tab indexes in the order the pages are discarded.
const std::array<int, kPageCount>& pageUnloadOrder();

inline constexpr int kTimersTab = 0;

}  // namespace korvo
