#pragma once
// A setting element in the words its page uses: which page shows it, where on the page
// (tab, frame, caption, element), and a value as the page's control shows it (a list's
// text, an option's caption). Read from the pages' declarations, so a window that lists
// settings (the verify result) speaks as the pages do.
#include <string>

#include "model/settings.h"

namespace korvo {

struct PageWords {
  int tab = -1;        // the page's tab index 0..10; -1: no page shows the setting
  std::string page;    // the tab's caption
  std::string place;   // "Port 2 > Timers > Hang Timer"
  // The value as the page's control shows it.
  std::string shown(const std::string& value) const;

  // The row that shows the element (internal to the lookup).
  const void* row = nullptr;
};

PageWords WordsFor(SettingId id, int i = 0, int j = 0);

}  // namespace korvo
