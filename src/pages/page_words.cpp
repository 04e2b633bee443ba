#include "pages/page_words.h"

#include <algorithm>
#include <array>

#include "model/setting_specs.h"
#include "pages/page_decls.h"

namespace korvo {

namespace {

using S = SettingId;

std::string withIndex(const char* tmpl, int i) { return ItemWords(tmpl ? tmpl : "", i); }

std::string withoutAccessKey(const char* caption) {
  std::string s;
  for (const char* c = caption; *c; ++c)
    if (*c != '&') s += *c;
  return s;
}

void add(std::string& place, const std::string& part) {
  if (part.empty()) return;
  if (!place.empty()) place += " > ";
  place += part;
}

// The three tail message settings share one row, named for the port of the tab.
S rowIdOf(S id) { return portKeyedSetting(id, 1); }

}  // namespace

std::string ItemWords(const std::string& words, const std::string& number) {
  std::string s = words;
  for (size_t at; (at = s.find("{i}")) != std::string::npos;) s.replace(at, 3, number);
  return s;
}

std::string ItemWords(const std::string& words, int number) {
  // The short macros are numbered 41..90 on the page: "{i+40}".
  std::string s = words;
  for (size_t at; (at = s.find("{i+40}")) != std::string::npos;) s.replace(at, 6, std::to_string(number + 40));
  return ItemWords(s, std::to_string(number));
}

RowWords WordsOf(const TabDecl* t, const GroupDecl& g, const RowDecl& row, const ChooserDecl* tabChooser,
                 int tabElement, int item, int index) {
  RowWords w;
  // Where the element is: the tab's port or channel, the frame, the caption, the item.
  const bool perTab = t && (t->perPort || t->count);
  if (g.element && row.at == At::Port) {
    // A frame of one port's controls: its caption names the port, or the port goes first.
    const std::string port = "Port " + std::to_string(g.element);
    if (std::string(g.caption).rfind(port, 0) != 0) w.tab = port;
  } else if (t && t->perPort && (row.at == At::Port || row.at == At::PortKeyed || row.at == At::Chosen))
    w.tab = "Port " + std::to_string(tabElement);
  else if (t && t->count && row.at == At::Port)
    w.tab = withIndex(t->caption, tabElement);
  else if (t && *t->caption && !perTab)
    w.tab = t->caption;
  w.frame = g.caption;
  // What the row calls its element, else its caption; words holding the item's number
  // ("{i}", "Port {i}", "Macro {i+40} Code") name the item themselves.
  const char* words = row.calledAs ? row.calledAs : row.caption;
  w.captionNamesItem = std::string(words).find("{i") != std::string::npos;
  if (!item) item = index;
  w.caption = withoutAccessKey(w.captionNamesItem ? withIndex(words, item).c_str() : words);
  if (item) {
    const ChooserDecl* c = g.chooser.object ? &g.chooser : tabChooser;
    if (w.captionNamesItem)
      w.itemWords = words;
    else if (row.at == At::Chosen && c)
      w.itemWords = std::string(c->caption) + " {i}";
    else if (g.itemsLast)
      w.itemWords = g.itemLabel;
    else
      w.itemWords = "{i}";
    w.number = item;
    if (!w.captionNamesItem) w.item = ItemWords(w.itemWords, item);
  }
  return w;
}

std::string RowWords::place() const {
  std::string p;
  for (const std::string* part : {&tab, &frame, &caption, &item}) add(p, *part);
  return p;
}

std::string RowWords::name() const {
  std::string n;
  auto put = [&n](const std::string& part) {
    if (part.empty()) return;
    if (!n.empty()) n += ' ';
    n += part;
  };
  // A port or channel tab, then the row's own words (the frame's when the row has none),
  // then the item: the shortest words that tell the controls of a page apart.
  if (tab.rfind("Port ", 0) == 0 || tab.rfind("Ch ", 0) == 0) put(tab);
  // A frame of one port's controls names the port.
  if (tab.empty() && frame.rfind("Port ", 0) == 0 && !caption.empty()) put(frame);
  // A caption of one word ("Timer", "Duration") says what it is only with its frame.
  if (!caption.empty() && caption.find(' ') == std::string::npos && frame != tab) put(frame);
  put(caption.empty() ? frame : caption);
  put(item);
  return n;
}

PageWords WordsFor(SettingId id, int i, int j) {
  PageWords w;
  const S wanted = rowIdOf(id);
  for (int tab = 0; tab < kPageCount; ++tab) {
    const PageDecl& decl = pageDeclarations()[static_cast<size_t>(tab)].declaration();
    auto search = [&](const TabDecl* t, const std::vector<GroupDecl>& groups) {
      const ChooserDecl* tabChooser = nullptr;
      for (const GroupDecl& g : groups) {
        if (g.chooser.object) tabChooser = &g.chooser;
        // Shown by controls the page builds itself: the frame, then the element (or the key
        // where the frame holds several settings).
        if (std::find(g.pageBuilt.begin(), g.pageBuilt.end(), id) != g.pageBuilt.end()) {
          w.tab = tab;
          w.page = pageDeclarations()[static_cast<size_t>(tab)].tabCaption;
          if (t && *t->caption && !t->perPort && !t->count) add(w.place, t->caption);
          add(w.place, g.caption);
          w.base = w.place;
          if (g.pageBuilt.size() > 1) {
            add(w.place, datKey(settingDef(id), i, j));
          } else if (i) {
            w.itemWords = "{i}";
            w.item = i;
            add(w.place, std::to_string(i));
          }
          return true;
        }
        for (const RowDecl& row : g.rows) {
          if (row.ctl == Ctl::Note || row.id != wanted) continue;
          // A frame of one port's controls ("Port 1".."Port 3") shows only that port.
          if (g.element && row.at == At::Port && g.element != i) continue;
          // A row of items shows only its own (memories 21..40 are on the next tab).
          if (row.at == At::Item) {
            const int first = row.last ? row.first : g.itemsFirst, last = row.last ? row.last : g.itemsLast;
            if (last && (i < first || i > last)) continue;
          }
          w.tab = tab;
          w.page = pageDeclarations()[static_cast<size_t>(tab)].tabCaption;
          w.row = &row;
          w.unit = row.unitText ? row.unitText : "";
          // P<port>MessageNum(m): the key names the port, the index the message.
          const int tabElement = portOfKeyedSetting(id) ? portOfKeyedSetting(id) : i;
          int item = 0;
          if (row.at == At::Item) item = i;
          if (row.at == At::PortKeyed) item = portOfKeyedSetting(id) ? i : j;
          if (row.at == At::Chosen) item = settingDef(id).count2 ? j : i;
          const bool perTab = t && (t->perPort || t->count);
          const int index = row.at == At::Single && settingDef(id).count1 && !perTab ? i : 0;
          // The same words a screen reader says for the control, read as a place.
          const RowWords words = WordsOf(t, g, row, tabChooser, tabElement, item, index);
          w.place = words.place();
          if (words.number) {
            RowWords base = words;
            base.item.clear();
            if (base.captionNamesItem) base.caption.clear();
            w.base = base.place();
            w.itemWords = words.itemWords;
            w.item = words.number;
          } else {
            w.base = w.place;
            if (t && t->count && row.at == At::Port) {
              // A tab per element ("Ch 5"): the tab names the item, at the front.
              w.base.clear();
              w.itemWords = t->caption;
              w.item = i;
            }
          }
          return true;
        }
      }
      return false;
    };
    for (const TabDecl& t : decl.tabs)
      if (search(&t, t.groups)) return w;
    if (search(nullptr, decl.aside)) return w;
  }
  w.place = datKey(settingDef(id), i, j);
  return w;
}

std::string PageWords::shown(const std::string& value) const {
  const auto* r = static_cast<const RowDecl*>(row);
  if (!r) return value;
  auto number = [](const std::string& v, long& out) {
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stol(v);
    return true;
  };
  long n = 0;
  switch (r->ctl) {
    case Ctl::Check:
      if (value == "1") return "checked";
      if (value == "0") return "not checked";
      return value;
    case Ctl::Options:
      for (const OptionDecl& o : r->options)
        if (value == o.value) return withoutAccessKey(o.caption);
      return value;
    case Ctl::MacroList:
      if (r->noneItem && number(value, n) && n == 0) return "NONE";
      return number(value, n) ? std::to_string(n) : value;
    case Ctl::TableList: {
      std::vector<ListItem> items;
      if (r->portContext)
        items = FillPortSelections(*r->portContext);
      else if (r->generated)
        items = FillList(*r->generated);
      else if (r->table || settingSpec(r->id).table)
        items = FillList(r->table ? r->table() : settingSpec(r->id).table());
      if (number(value, n))
        for (const ListItem& item : items)
          if (item.data == n) return item.text;
      return value;
    }
    case Ctl::Text: return r->shownAs ? r->shownAs(value) : value;
    case Ctl::Note: break;
  }
  return value;
}

}  // namespace korvo
