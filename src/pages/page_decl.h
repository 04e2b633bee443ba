#pragma once
// The vocabulary a page is declared in: tabs of groups of rows, each row one control bound
// to a setting, and the page's choosers, dependencies, storing order and texts. The page
// engine (page.h) reads a PageDecl and builds the layout, the bindings, the checks and
// Apply from it. See page.h for how to declare a page.
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/choice_tables.h"
#include "model/settings.h"

namespace korvo {

struct Configuration;
class Ui;

// The control a row shows.
enum class Ctl {
  Text,       // a text box; numeric rows refuse typed letters
  MacroList,  // items "1".."90" (or "NONE" 0 first, see noneItem); stores the macro number
  TableList,  // one item per choice-table row; stores the row's value
  Check,      // a check box: "0" / "1"
  Options,    // option buttons, one per fixed value
  Note,       // a line of text, bound to nothing
};

// Which element of the setting a row edits.
enum class At {
  Single,     // the setting has no index
  Port,       // the tab's port
  Item,       // the row is repeated for items first..last (or the group's items)
  PortKeyed,  // P<port><key>(item): the setting named for the tab's port, per item
  Chosen,     // the element picked by the chooser of the group, or else the chooser
              // declared last before it on the same tab (with the tab's port first when
              // the setting has two indexes, as the courtesy tones have)
};

// One option button: object name, caption, the value it stands for.
struct OptionDecl {
  const char* object;
  const char* caption;
  const char* value;
};

// A field's message when its check fails. Both texts may hold {i} (the element: port or
// item), {j} (the second index), {i+40}, {lo} and {hi} (the bounds checked).
struct MessageDecl {
  const char* title = nullptr;
  const char* text = nullptr;
};

// What a page's own check reads: the page's working copy, the record beside it, and the Ui
// for a warning that lets the value stand. The declarations know no widgets, so the
// command-line tool and the printed sheet read them too.
class PageValues {
 public:
  virtual ~PageValues() = default;
  virtual const std::string& workingCopy(SettingId id, int i = 0, int j = 0) const = 0;
  virtual const Configuration& record() const = 0;
  virtual Ui& ui() const = 0;
};

// A page-specific check: nullopt when the value is good, else the message (templates as
// in MessageDecl, filled in by the engine).
using RowCheck = std::function<std::optional<MessageDecl>(const PageValues& page, int i, int j)>;

struct RowDecl {
  Ctl ctl = Ctl::Text;
  SettingId id{};
  const char* object = "";  // the control's name; "_<n>" follows for an element n
  const char* caption = "";
  const char* unitText = "";
  int fieldNo = 0;  // the marker's value when this text box changed last
  At at = At::Single;
  int first = 1, last = 0;  // At::Item: the items (last 0: the group's items)
  MessageDecl message;
  std::optional<std::pair<int, int>> bounds;  // bounds of the page's own, when they differ
  RowCheck ownCheck;
  const ChoiceTable& (*table)() = nullptr;  // TableList: the setting's table unless given
  std::vector<OptionDecl> options;
  int fallbackOption = 0;       // the button set when no value matches; -1: none is set
  bool optionsStacked = false;  // Options: one button under the other (long captions)
  bool numericOnly = true;      // Text
  bool upper = false;           // Text: stored in upper case
  const char* emptyTo = "0";    // Text: what an emptied numeric box becomes when left
  bool emptyGiven = false;      // whenEmpty() was said: also for boxes of words and codes
  bool keepsMarker = false;     // a list that colours itself but leaves the marker alone
  bool noneItem = false;        // MacroList: a first item "NONE" with the value "00"
  int maxLength = 0;  // Text: 0 is 6 digits for a number, no limit for words and codes
  std::optional<PortContext> portContext;  // TableList of the port combinations
  std::optional<GeneratedList> generated;  // TableList of a generated list (minutes, ...)
  const char* blankOnFocus = nullptr;      // Text: shown empty when entered holding this
  // The one way a value is shown in a form of its own ("NONE" or "No Prefix" for "0"), and
  // the value a control's text or option makes of the element's current working value.
  std::function<std::string(const std::string& value)> shownAs;
  std::function<std::string(const std::string& control, const std::string& old)> storedAs;
  int shownWidth = 0;  // Text: room for the words a value is shown as
  int wideChars = 0;   // Text: the box is this many characters wide (its longest valid text)
  const char* labelObject = nullptr;  // the caption's name; the caption follows the control's enabling
  // What a row without a caption calls its element, for a screen reader ("DTMF Memory").
  const char* calledAs = nullptr;
  bool minusAsA = false;              // Text: a typed "-" becomes "A" (the stored minus sign)
  int padLength = 0;                  // Text: a valid value shorter than this gets "0"s in front
  int partNo = 0;                     // the second index of a setting the page splits in parts
  // With blankOnFocus: emptying the box on entering is no edit (the working copy keeps the
  // value until the user types), and a box left still empty shows the value again. A page
  // switch moves the focus into a box by itself; that must not make the page edited.
  bool quietBlank = false;
  // Text: the form a value takes when its box is left (blanks collapsed, characters
  // spaced), put back into the box before the check runs.
  std::function<std::string(const std::string&)> tidy;

  // Fluent setters, so a declaration reads as one line per row.
  RowDecl& unit(const char* u) { return unitText = u, *this; }
  RowDecl& field(int n) { return fieldNo = n, *this; }
  RowDecl& perPort() { return at = At::Port, *this; }
  RowDecl& perItem(int from = 1, int to = 0) { return at = At::Item, first = from, last = to, *this; }
  RowDecl& portKeyed() { return at = At::PortKeyed, *this; }
  RowDecl& chosen() { return at = At::Chosen, *this; }
  RowDecl& msg(const char* title, const char* text) { return message = {title, text}, *this; }
  RowDecl& range(int lo, int hi) { return bounds = std::make_pair(lo, hi), *this; }
  RowDecl& check(RowCheck c) { return ownCheck = std::move(c), *this; }
  RowDecl& words() { return numericOnly = false, *this; }
  RowDecl& upperCase() { return upper = true, numericOnly = false, *this; }
  RowDecl& whenEmpty(const char* v) { return emptyTo = v, emptyGiven = true, *this; }
  RowDecl& markerless() { return keepsMarker = true, *this; }
  RowDecl& withNone() { return noneItem = true, *this; }
  RowDecl& length(int n) { return maxLength = n, *this; }
  RowDecl& wide(int chars) { return wideChars = chars, *this; }
  RowDecl& otherwise(int option) { return fallbackOption = option, *this; }
  RowDecl& stacked() { return optionsStacked = true, *this; }
  RowDecl& portsFor(PortContext c) { return portContext = c, *this; }
  RowDecl& fromList(GeneratedList g) { return generated = g, *this; }
  RowDecl& blankWhenFocused(const char* v) { return blankOnFocus = v, *this; }
  RowDecl& showAs(std::function<std::string(const std::string&)> f) { return shownAs = std::move(f), *this; }
  RowDecl& storeAs(std::function<std::string(const std::string&, const std::string&)> f) {
    return storedAs = std::move(f), *this;
  }
  RowDecl& labelled(const char* name) { return labelObject = name, *this; }
  RowDecl& called(const char* words) { return calledAs = words, *this; }
  // A signed number: an emptied box still becomes "0", as a number box does.
  RowDecl& minusToA() { return minusAsA = true, numericOnly = false, emptyGiven = true, *this; }
  // One stored value shown as words; those words, in any case, are taken back as the value.
  RowDecl& shows(const char* value, const char* asText) {
    const std::string v = value, words = asText;
    shownWidth = static_cast<int>(words.size());
    shownAs = [v, words](const std::string& s) { return s == v ? words : s; };
    storedAs = [v, words](const std::string& typed, const std::string&) {
      if (typed.size() != words.size()) return typed;
      for (size_t k = 0; k < typed.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(typed[k])) != std::tolower(static_cast<unsigned char>(words[k])))
          return typed;
      return v;
    };
    return *this;
  }
  RowDecl& padTo(int n) { return padLength = n, *this; }
  // The page keeps one setting's element as parts (a frequency and its offset digit): the
  // row edits part n, held in the working copy at the second index n (see Page::referenceValue).
  RowDecl& part(int n) { return partNo = n, *this; }
  RowDecl& blankForTyping(const char* v) { return blankOnFocus = v, quietBlank = true, *this; }
  RowDecl& tidied(std::function<std::string(const std::string&)> f) { return tidy = std::move(f), *this; }
  // A box's own show-and-read pair, when the read needs no old value.
  RowDecl& displayedAs(std::function<std::string(const std::string&)> shows,
                       std::function<std::string(const std::string&)> reads) {
    shownAs = std::move(shows);
    storedAs = [read = std::move(reads)](const std::string& typed, const std::string&) { return read(typed); };
    return *this;
  }
};

inline RowDecl text(SettingId id, const char* object, const char* caption) {
  RowDecl r;
  r.ctl = Ctl::Text, r.id = id, r.object = object, r.caption = caption;
  return r;
}
inline RowDecl macroList(SettingId id, const char* object, const char* caption) {
  RowDecl r = text(id, object, caption);
  r.ctl = Ctl::MacroList;
  return r;
}
inline RowDecl tableList(SettingId id, const char* object, const char* caption,
                         const ChoiceTable& (*table)() = nullptr) {
  RowDecl r = text(id, object, caption);
  r.ctl = Ctl::TableList, r.table = table;
  return r;
}
inline RowDecl checkBox(SettingId id, const char* object, const char* caption) {
  RowDecl r = text(id, object, caption);
  r.ctl = Ctl::Check;
  return r;
}
inline RowDecl optionButtons(SettingId id, const char* caption, std::vector<OptionDecl> options) {
  RowDecl r = text(id, "", caption);
  r.ctl = Ctl::Options, r.options = std::move(options);
  return r;
}
inline RowDecl note(const char* line) {
  RowDecl r;
  r.ctl = Ctl::Note, r.caption = line;
  return r;
}

// A list that picks which element a group's Chosen rows show: items first..last (or the
// slots in use of `slotsOf`), item data = the number.
struct ChooserDecl {
  const char* object = nullptr;  // nullptr: the group has no chooser
  const char* caption = "";
  int first = 1, last = 1;
  std::optional<SettingId> slotsOf;  // last = that setting's slots in use (HasRTC)
};

struct GroupDecl {
  const char* caption = "";  // the frame's caption; "" draws no frame
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;  // place in the tab's grid
  std::vector<RowDecl> rows;
  // Table form: one line per item first..last, labelled itemLabel ({i}), one column per
  // row headed by the row's caption.
  int itemsFirst = 1, itemsLast = 0;
  const char* itemLabel = "{i}";
  const char* header = nullptr;  // a bold line above the rows
  ChooserDecl chooser;
  int element = 0;  // perPort() rows of this group edit this port (frames "Port 1".."Port 3")
  // Settings the frame shows through controls the page builds itself (a list, a window
  // behind a button): the engine leaves them alone; the words and the sheet place them here.
  std::vector<SettingId> pageBuilt;

  GroupDecl& at(int r, int c, int rs = 1, int cs = 1) { return row = r, column = c, rowSpan = rs, columnSpan = cs, *this; }
  GroupDecl& items(int first, int last, const char* label = "{i}") {
    return itemsFirst = first, itemsLast = last, itemLabel = label, *this;
  }
  GroupDecl& heading(const char* h) { return header = h, *this; }
  GroupDecl& choose(ChooserDecl c) { return chooser = c, *this; }
  GroupDecl& forPort(int p) { return element = p, *this; }
  GroupDecl& alsoShows(std::vector<SettingId> ids) { return pageBuilt = std::move(ids), *this; }
};

inline GroupDecl group(const char* caption, std::vector<RowDecl> rows) {
  GroupDecl g;
  g.caption = caption, g.rows = std::move(rows);
  return g;
}

struct TabDecl {
  const char* caption = "";  // one tab without a caption: the page has no tab control
  // Port tabs (1..3) set the page's current port when chosen; the same groups are
  // built once per port.
  bool perPort = false;
  std::vector<GroupDecl> groups;
  // Tabs of other elements ("Ch 1".."Ch 8"): `count` tabs captioned by `caption` with
  // {i}; like port tabs, each sets the current element and its perPort() rows edit it.
  int count = 0;
};

// Controls enabled only while another setting's working value (same element) passes a test.
struct DependencyDecl {
  SettingId source;
  std::function<bool(const std::string& value)> enables;
  std::vector<SettingId> targets;
};

// One step of Apply's storing: for every element of the first setting's range (slots in
// use; port and tone for the courtesy tones), each setting of the step in order.
struct StoreStep {
  std::vector<SettingId> ids;
};

// When Apply marks the configuration unsaved.
enum class UnsavedRule {
  AtOnce,      // with every changed value stored
  ByAnyFlag,   // afterwards, when any flag of the page's settings is set (earlier ones too)
};

struct PageDecl {
  std::vector<TabDecl> tabs;
  // Groups beside the tab control, one above the other, seen whatever tab is chosen
  // (the function list of the macros, the parameters of the DTMF memories).
  std::vector<GroupDecl> aside;
  const char* buttonsNote = "";  // beside Apply and Cancel Changes
  const char* cancelCaption = "&Cancel Changes";
  const char* cancelSentence = "";
  const char* cancelTitle = "";
  UnsavedRule unsaved = UnsavedRule::AtOnce;
  std::vector<DependencyDecl> dependencies;
  // Empty: every setting of the rows, in the order first declared, each over all its
  // elements.
  std::vector<StoreStep> storeOrder;
};

}  // namespace korvo
