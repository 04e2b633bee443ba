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

struct GroupDecl;
struct RowDecl;
struct TabDecl;
struct ChooserDecl;

// Where one control stands on its page, part by part; a part may be empty. The verify
// result's place and a screen reader's name for the control are both made from these.
struct RowWords {
  std::string tab;      // "Port 2", "Ch 5", "Global"
  std::string frame;    // the frame's caption
  std::string caption;  // the row's caption (or what the row calls its element), its item put in
  std::string item;     // "Msg 2", "Courtesy Tone Select 3", "7"; "" where the caption names the item
  // The words that name the item, with {i} for its number ("Msg {i}", "Macro {i} Code"), and
  // the number; "" and 0 where the control shows no item.
  std::string itemWords;
  int number = 0;
  bool captionNamesItem = false;  // the caption holds the item ("Port {i}", "Macro {i} Code")
  // "Port 2 > Timers > Hang Timer"
  std::string place() const;
  // What a screen reader says for the control: "Port 2 Hang Timer", "Aux Audio Timers 3".
  std::string name() const;
};

// The words of a row's element: `tabElement` is the port or channel of the tab (0 off
// such tabs), `item` the item or slot the control shows (0: none, or the element a
// chooser picks), `index` the index of a setting that has one without being an item.
RowWords WordsOf(const TabDecl* tab, const GroupDecl& group, const RowDecl& row, const ChooserDecl* tabChooser,
                 int tabElement, int item, int index = 0);

}  // namespace korvo
