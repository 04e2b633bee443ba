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
  std::string unit;    // "1/10 seconds", "Hz"; "" where the page gives none
  // Where the element is one of many (a slot, a memory, a tone): the place without it, the
  // item's words with {i} for its number ("Msg {i}", "Courtesy Tone Select {i}") and the
  // number; item 0 when the place names no item.
  std::string base;
  std::string itemWords;
  int item = 0;
  // The value as the page's control shows it.
  std::string shown(const std::string& value) const;

  // The row that shows the element (internal to the lookup).
  const void* row = nullptr;
};

PageWords WordsFor(SettingId id, int i = 0, int j = 0);

// Item words with the number put in: "Msg {i}" and 2 give "Msg 2"; "{i+40}" adds 40. The
// number may be a range ("2..10").
std::string ItemWords(const std::string& words, const std::string& number);
std::string ItemWords(const std::string& words, int number);

}  // namespace korvo
