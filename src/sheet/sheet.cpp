/*
 * Builds the printable configuration sheet. OrderWalk lists every setting element in the order the
 * pages show it, and SheetRows then adds the elements no page declares. Each element becomes a row
 * with its page, its place words, its shown and stored value, its pending flag, and a hidden
 * marker for unlock and lock codes. MakeSheet groups the rows into sections, one per tab, and
 * folds the items of long lists whose values say nothing into one summary line per list. SheetCsv
 * and SheetHtml render the result, and the header carries a SHA-256 of the DAT file on disk.
 */
#include "sheet/sheet.h"

#include <langinfo.h>
#include <openssl/evp.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "model/index_ranges.h"
#include "model/setting_specs.h"
#include "model/vocabulary.h"
#include "pages/page_decls.h"
#include "pages/page_words.h"

namespace korvo {

namespace {

using S = SettingId;
using Element = std::tuple<SettingId, int, int>;

// Walks the pages' declarations and lists their elements in the order a reader meets them:
// tab by tab, port by port, and for the rows behind a chooser (a courtesy tone, a memory)
// element by element across the frames that chooser serves.
class OrderWalk {
 public:
  // `out` and `seen` belong to the caller, and SheetRows uses `seen` again afterwards, so an
  // element that several pages declare is listed only where it first appears.
  OrderWalk(const Configuration& cfg, std::vector<Element>& out, std::set<Element>& seen)
      : cfg_(cfg), out_(out), seen_(seen) {}

  // A per-port tab walks its groups three times with the element set to 1, 2 and 3. A counted tab
  // walks them once for each element from 1 to count. Any other tab, and the aside groups, walk
  // once with element 0.
  void page(const PageDecl& decl) {
    for (const TabDecl& t : decl.tabs) {
      if (t.perPort)
        for (int p = 1; p <= 3; ++p) groups(t.groups, p);
      else if (t.count)
        for (int e = 1; e <= t.count; ++e) groups(t.groups, e);
      else
        groups(t.groups, 0);
    }
    groups(decl.aside, 0);
  }

 private:
  // Drops indices outside the setting's range. The first index is checked against slotCount, which
  // depends on the clock option, rather than against count1. An index of 0 is dropped whenever the
  // setting has that dimension.
  void emit(SettingId id, int i, int j) {
    const SettingDef& def = settingDef(id);
    if (def.count1 && (i < 1 || i > slotCount(def, cfg_.HasRTC))) return;
    if (def.count2 && (j < 1 || j > def.count2)) return;
    if (seen_.insert({id, i, j}).second) out_.push_back({id, i, j});
  }
  // The first index runs to count1, and emit then keeps only the slots the clock option allows. A
  // setting without indices is emitted once as (id, 0, 0).
  void every(SettingId id) {
    const SettingDef& def = settingDef(id);
    if (!def.count1) return emit(id, 0, 0);
    for (int i = 1; i <= def.count1; ++i)
      if (!def.count2)
        emit(id, i, 0);
      else
        for (int j = 1; j <= def.count2; ++j) emit(id, i, j);
  }
  // When the chooser names a setting in slotsOf, its last element follows that setting's slot
  // count, so it can change with HasRTC; otherwise the declared last is used.
  int chooserLast(const ChooserDecl& c) const {
    return c.slotsOf ? slotCount(settingDef(*c.slotsOf), cfg_.HasRTC) : c.last;
  }

  // Runs in two passes. With `chosenOnes` false it emits every row except the chosen ones; with it
  // true it emits only the chosen rows, for the one element `chosen`. Note rows never carry a
  // setting and are always skipped.
  void rows(const GroupDecl& g, int element, bool chosenOnes, int chosen) {
    for (const RowDecl& r : g.rows) {
      if (r.ctl == Ctl::Note || (r.at == At::Chosen) != chosenOnes) continue;
      switch (r.at) {
        case At::Single:
          every(r.id);
          break;
        case At::Port:
          // A group's own element takes precedence over the tab's element. When both are 0, every
          // index of the setting is listed.
          if (g.element || element) emit(r.id, g.element ? g.element : element, 0);
          else every(r.id);
          break;
        case At::Item: {
          // A row's own range applies only when it sets `last`; otherwise the group's item range
          // is used.
          const int first = r.last ? r.first : g.itemsFirst, last = r.last ? r.last : g.itemsLast;
          for (int i = first; i <= last; ++i) emit(r.id, i, 0);
          break;
        }
        case At::PortKeyed: {
          // P<port>MessageNum: the key names the tab's port.
          const SettingId id = portKeyedSetting(r.id, element);
          for (int i = g.itemsFirst; i <= g.itemsLast; ++i) emit(id, i, 0);
          break;
        }
        // A two-index setting is keyed by (tab element, chosen element); a one-index setting uses
        // the chosen element as its only index.
        case At::Chosen:
          if (settingDef(r.id).count2)
            emit(r.id, element, chosen);
          else
            emit(r.id, chosen, 0);
          break;
      }
    }
  }

  // Example: for groups [A with a chooser, B without a chooser but with chosen rows, C], A and B
  // form one run. Their plain rows are listed first, then for each chooser element the chosen rows
  // of A and then of B; C follows as a run of its own.
  void groups(const std::vector<GroupDecl>& gs, int element) {
    // A chooser serves its own frame and the frames after it that show chosen rows.
    auto hasChosen = [](const GroupDecl& g) {
      return std::any_of(g.rows.begin(), g.rows.end(), [](const RowDecl& r) { return r.at == At::Chosen; });
    };
    size_t k = 0;
    while (k < gs.size()) {
      size_t end = k + 1;
      while (end < gs.size() && !gs[end].chooser.object && hasChosen(gs[end])) ++end;
      for (size_t g = k; g < end; ++g) {
        rows(gs[g], element, false, 0);
        for (SettingId id : gs[g].pageBuilt) every(id);
      }
      if (const ChooserDecl& c = gs[k].chooser; c.object)
        for (int e = c.first; e <= chooserLast(c); ++e)
          for (size_t g = k; g < end; ++g) rows(gs[g], element, true, e);
      k = end;
    }
  }

  const Configuration& cfg_;
  std::vector<Element>& out_;
  std::set<Element>& seen_;
};

// These are the four unlock and lock codes, which SheetRows hides unless showCodes is set.
bool isCode(SettingId id) {
  return id == S::CurrentPortUnlock || id == S::NewPortUnlock || id == S::Lock || id == S::NewLock;
}

// "Port 2" and "Port 2 > Tail" give 2. "Port 12", "Port 4" and "Portal" give 0, because the digit
// must be 1 to 3 and must be followed by the end of the text or a space.
int portOf(const std::string& place) {
  if (place.size() >= 6 && place.compare(0, 5, "Port ") == 0 && place[5] >= '1' && place[5] <= '3' &&
      (place.size() == 6 || place[6] == ' '))
    return place[5] - '0';
  return 0;
}

// Long lists fold; the per-port settings and the single ones never do.
bool foldable(const SettingDef& def) { return def.count2 > 0 || def.count1 > 3; }

// Besides an empty value, the stored "none" marker, the literal "NONE" and the default for this
// exact index all count as saying nothing.
bool emptyOrDefault(const Configuration& cfg, const SettingDef& def, int i, int j, const std::string& v) {
  return v.empty() || v == kNoneStored || v == "NONE" || v == defaultValue(def, cfg, i, j);
}

// Words written with "{i+40}" shift the numbers before formatting: items 1, 2 and 3 are shown as
// 41 to 43 under a plain "{i}".
std::string foldPlace(const PageWords& w, std::vector<int> items) {
  std::string words = w.itemWords;
  if (words.find("{i+40}") != std::string::npos) {
    for (int& n : items) n += 40;
    for (size_t at; (at = words.find("{i+40}")) != std::string::npos;) words.replace(at, 6, "{i}");
  }
  const std::string item = ItemWords(words, IndexRanges(items));
  return w.base.empty() ? item : w.base + " > " + item;
}

// A leading formula character gets an apostrophe, so "=1+2" becomes '=1+2. Only a field containing
// a comma, a quote, a CR or an LF is quoted, with its quotes doubled: a"b becomes "a""b".
std::string csvField(const std::string& text) {
  std::string v = text;
  // A spreadsheet would run a cell that begins like a formula: it is kept as text.
  if (!v.empty() && (v[0] == '=' || v[0] == '+' || v[0] == '-' || v[0] == '@' || v[0] == '\t' || v[0] == '\r'))
    v.insert(v.begin(), '\'');
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Escapes for HTML; control characters are shown as their pictures, so nothing is hidden.
std::string html(const std::string& utf8) {
  std::string out;
  for (unsigned char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // The input is UTF-8, so bytes from 0x80 up pass through unchanged. Control bytes map to
        // the Control Pictures block: tab (0x09) becomes &#x2409; and DEL becomes &#x2421;.
        if (c < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "&#x%X;", c == 0x7F ? 0x2421 : 0x2400 + c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// Stored values are Latin-1, so they are converted to UTF-8 before escaping.
std::string htmlText(const std::string& latin1) { return html(Latin1ToUtf8(latin1)); }

}  // namespace

// Every byte from 0x80 up becomes two bytes. For example 0xE9 gives 0xC0|(0xE9>>6) = 0xC3,
// followed by 0x80|(0xE9&0x3F) = 0xA9.
std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The rows follow the page order first. Any element the pages never declared is then appended in
// the order forEachSettingValue reports it, skipping those already seen.
std::vector<SheetRow> SheetRows(const Configuration& cfg, const SheetOptions& options) {
  std::vector<Element> order;
  std::set<Element> seen;
  OrderWalk walk(cfg, order, seen);
  for (const PageDeclEntry& e : pageDeclarations()) walk.page(e.declaration());
  forEachSettingValue(cfg.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    if (seen.insert({def.id, i, j}).second) order.push_back({def.id, i, j});
  });

  std::vector<SheetRow> rows;
  rows.reserve(order.size());
  // pendingFlag takes a non-const PendingFlags; the flag it returns is only read here.
  auto& flags = const_cast<PendingFlags&>(static_cast<const PendingFlags&>(cfg));
  for (const auto& [id, i, j] : order) {
    const SettingDef& def = settingDef(id);
    const PageWords w = WordsFor(id, i, j);
    SheetRow r;
    r.id = id, r.i = i, r.j = j;
    r.key = datKey(def, i, j);
    r.tab = w.tab;
    // A row with a negative tab belongs to no page and gets kNoPageTitle.
    r.page = w.tab >= 0 ? w.page : kNoPageTitle;
    r.place = w.place;
    r.port = portOf(w.place);
    r.stored = settingValue(cfg, id, i, j);
    r.value = w.shown(r.stored);
    r.unit = w.unit;
    const bool* flag = pendingFlag(flags, id, i, j);
    r.pending = flag && *flag;
    // Only a non-empty code is hidden, so an empty code still shows as empty, and the stored text
    // is cleared so that neither CSV nor HTML carries it.
    if (isCode(id) && !options.showCodes && !r.stored.empty()) {
      r.hidden = true;
      r.value = kHiddenCode;
      r.stored.clear();
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

ConfigurationSheet MakeSheet(const Configuration& cfg, const SheetHeader& header, const SheetOptions& options) {
  ConfigurationSheet sheet;
  sheet.header = header;
  std::vector<SheetRow> rows = SheetRows(cfg, options);
  sheet.settingCount = static_cast<int>(rows.size());
  // Sections in tab order, the settings no page shows last.
  std::stable_sort(rows.begin(), rows.end(), [](const SheetRow& a, const SheetRow& b) {
    // A negative tab sorts as kPageCount, after every page. The sort is stable, so the walk order
    // is kept inside each tab.
    return (a.tab < 0 ? kPageCount : a.tab) < (b.tab < 0 ? kPageCount : b.tab);
  });

  // An item of a long list: the rows of one memory, macro, slot or courtesy tone, found by
  // the page's words for it. It folds when none of its values says anything.
  struct Item {
    std::string base;   // the words the item's rows share, before the item
    std::string words;  // "Courtesy Tone Select {i}"
    int number = 0;
    // `quiet` stays true only while every row of the item is empty or at its default, not pending
    // and not hidden. `allEmpty` ignores defaults and asks for truly empty values.
    bool quiet = true, allEmpty = true;
  };
  std::vector<Item> items;
  // The key includes tab and port, so memory 3 of port 1 and memory 3 of port 2 are separate
  // items.
  std::map<std::tuple<int, int, std::string, int>, size_t> itemOf;
  std::vector<long> rowItem(rows.size(), -1);
  for (size_t k = 0; k < rows.size(); ++k) {
    const SheetRow& r = rows[k];
    const SettingDef& def = settingDef(r.id);
    if (!foldable(def)) continue;
    const PageWords w = WordsFor(r.id, r.i, r.j);
    // Without item words from the page, the DAT key with "({i})" stands in, and the item's base
    // stays empty.
    const std::string words = w.itemWords.empty() ? std::string(def.key) + "({i})" : w.itemWords;
    // The page's item number takes precedence; otherwise a two-index list uses its second index,
    // and any other list its first.
    const int number = w.item ? w.item : def.count2 ? r.j : r.i;
    const auto key = std::make_tuple(r.tab, r.port, words, number);
    auto it = itemOf.find(key);
    if (it == itemOf.end()) {
      it = itemOf.emplace(key, items.size()).first;
      items.push_back({w.itemWords.empty() ? std::string() : w.base, words, number});
    }
    Item& item = items[it->second];
    // The words all its rows share ("Port 1" of "Port 1 > Segment 2 > Duration").
    if (item.base != w.base && !w.itemWords.empty()) {
      size_t common = 0;
      // Example: "Port 1 > Segment 2" against "Port 1 > Segment 3" matches at boundaries 0 and 6
      // but not at 18, so the base becomes "Port 1".
      for (size_t at = 0; at <= std::min(item.base.size(), w.base.size()); ++at)
        if ((at == item.base.size() || item.base.compare(at, 3, " > ") == 0) && item.base.compare(0, at, w.base, 0, at) == 0 &&
            (at == w.base.size() || w.base.compare(at, 3, " > ") == 0))
          common = at;
      item.base = item.base.substr(0, common);
    }
    const std::string& value = settingValue(cfg, r.id, r.i, r.j);
    const bool empty = value.empty() || value == kNoneStored || value == "NONE";
    item.quiet = item.quiet && !r.pending && !r.hidden && emptyOrDefault(cfg, def, r.i, r.j, value);
    item.allEmpty = item.allEmpty && empty;
    rowItem[k] = static_cast<long>(it->second);
  }

  // Folded items, by section and list: their numbers in order.
  struct Fold {
    size_t section;
    // Points into `items`, which no longer grows once the first loop ends, so the pointer stays
    // valid.
    const Item* first;
    std::vector<int> numbers;
    bool allEmpty = true;
  };
  std::vector<Fold> folds;
  // Items of the same list within one section collect into a single fold line.
  std::map<std::tuple<size_t, std::string, std::string>, size_t> foldOf;
  // Several rows belong to each item, but its number is recorded only once; the item's later rows
  // are simply skipped.
  std::set<size_t> counted;
  for (size_t k = 0; k < rows.size(); ++k) {
    SheetRow& r = rows[k];
    // The rows are sorted by tab, so each tab opens exactly one section.
    if (sheet.sections.empty() || sheet.sections.back().tab != r.tab)
      sheet.sections.push_back({r.tab, r.page, {}, {}});
    const size_t section = sheet.sections.size() - 1;
    // A row of an item that is not quiet is kept in full, even when fold is on.
    if (options.fold && rowItem[k] >= 0 && items[static_cast<size_t>(rowItem[k])].quiet) {
      const Item& item = items[static_cast<size_t>(rowItem[k])];
      if (!counted.insert(static_cast<size_t>(rowItem[k])).second) continue;
      const auto key = std::make_tuple(section, item.base, item.words);
      auto it = foldOf.find(key);
      if (it == foldOf.end()) {
        it = foldOf.emplace(key, folds.size()).first;
        folds.push_back({section, &item, {}, true});
      }
      folds[it->second].numbers.push_back(item.number);
      folds[it->second].allEmpty = folds[it->second].allEmpty && item.allEmpty;
      continue;
    }
    sheet.sections.back().rows.push_back(std::move(r));
  }
  for (Fold& f : folds) {
    // The numbers are sorted so that foldPlace can build ranges from them.
    std::sort(f.numbers.begin(), f.numbers.end());
    PageWords w;
    w.base = f.first->base;
    w.itemWords = f.first->words;
    sheet.sections[f.section].folded.push_back(
        {foldPlace(w, f.numbers), f.allEmpty, static_cast<int>(f.numbers.size())});
  }
  return sheet;
}

// Zero-padded year-month-day and hour:minute, without seconds.
std::string SheetTimeText(const LocalDateTime& w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", w.year, w.month, w.day, w.hour, w.minute);
  return buf;
}

// Returns 64 lowercase hex digits, or an empty string when the file cannot be opened, the digest
// context cannot be made, or a read or digest step fails.
std::string FileSha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return {};
  std::string hex;
  if (EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1) {
    char buf[65536];
    bool ok = true;
    // The last, partial read sets EOF but still has a gcount, so it is hashed before the loop
    // ends.
    while (ok && in) {
      in.read(buf, sizeof buf);
      if (in.gcount() > 0) ok = EVP_DigestUpdate(ctx, buf, static_cast<size_t>(in.gcount())) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Reaching EOF sets the fail bit, so only bad() marks a real read error.
    if (ok && !in.bad() && EVP_DigestFinal_ex(ctx, digest, &n) == 1)
      for (unsigned int k = 0; k < n; ++k) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[k]);
        hex += two;
      }
  }
  EVP_MD_CTX_free(ctx);
  return hex;
}

// The checksum is taken from the file on disk; `unsaved` tells the reader when the record differs
// from it.
SheetHeader SheetHeaderFor(const Configuration& cfg, const std::filesystem::path& datFile, const std::string& made) {
  SheetHeader h;
  h.file = datFile.filename().string();
  h.firmware = cfg.FirmwareVersion;
  h.clockOption = cfg.HasRTC;
  h.made = made;
  h.checksum = FileSha256(datFile);
  h.unsaved = !cfg.Saved;
  return h;
}

// Value and stored text are converted from Latin-1 to UTF-8, port 0 leaves its column blank, and
// lines end in CRLF.
std::string SheetCsv(const std::vector<SheetRow>& rows) {
  std::string out = "page,port,setting,value,unit,pending,key,stored\r\n";
  for (const SheetRow& r : rows) {
    out += csvField(r.page) + "," + (r.port ? std::to_string(r.port) : "") + "," + csvField(r.place) + "," +
           csvField(Latin1ToUtf8(r.value)) + "," + csvField(r.unit) + "," + (r.pending ? "yes" : "no") + "," +
           csvField(r.key) + "," + csvField(Latin1ToUtf8(r.stored)) + "\r\n";
  }
  return out;
}

std::string SheetHtml(const ConfigurationSheet& sheet) {
  const SheetHeader& h = sheet.header;
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Configuration sheet: " +
         htmlText(h.file) + "</title>\n";
  out += "<style>\nbody { font-family: sans-serif; font-size: 9pt; }\n"
         "h1 { font-size: 14pt; margin-bottom: 4px; }\n"
         "h2 { font-size: 11pt; margin-top: 14px; margin-bottom: 4px; }\n"
         "h3 { font-size: 10pt; margin-top: 8px; margin-bottom: 2px; }\n"
         "table { border-collapse: collapse; }\n"
         "td, th { padding: 1px 6px 1px 2px; vertical-align: top; text-align: left; }\n"
         "th { border-bottom: 1px solid #888; }\n"
         "p.folded { margin-top: 4px; margin-bottom: 0px; }\n</style>\n</head>\n<body>\n";
  out += "<h1>Quell Controller Configuration</h1>\n<table class=\"header\" width=\"100%\">\n";
  auto headerRow = [&](const char* name, const std::string& value) {
    out += "<tr><td>" + std::string(name) + "</td><td><b>" + value + "</b></td></tr>\n";
  };
  headerRow("File", htmlText(h.file));
  headerRow("Firmware", htmlText(h.firmware));
  headerRow("Clock option (RTC)", h.clockOption ? "yes" : "no");
  headerRow("Made", htmlText(h.made));
  headerRow("SHA-256 of the file", h.checksum.empty() ? "(the file could not be read)" : htmlText(h.checksum));
  out += "</table>\n";
  if (h.unsaved)
    out += "<p><b>The configuration holds changes that are not saved in this file: the checksum is the file's, "
           "the values are those in the program.</b></p>\n";
  out += "<p>A * in the last column marks a change that has not been uploaded to the controller. "
         "Long lists leave out the items (memories, macros, slots, tones) whose every value is empty or "
         "at its default, and name them at the end of their page.</p>\n";
  for (const SheetSection& s : sheet.sections) {
    out += "<h2>" + htmlText(s.title) + "</h2>\n";
    // Starting at -1 makes the first row always open a table, even for port 0, which gets no port
    // heading.
    int port = -1;
    bool open = false;
    for (const SheetRow& r : s.rows) {
      // Port by port: a heading whenever the port changes, the port left out of the words.
      if (r.port != port) {
        if (open) out += "</table>\n";
        port = r.port;
        if (port) out += "<h3>Port " + std::to_string(port) + "</h3>\n";
        out += "<table width=\"100%\" cellspacing=\"0\">\n<tr><th width=\"62%\">Setting</th>"
               "<th width=\"36%\">Value</th><th width=\"2%\"></th></tr>\n";
        open = true;
      }
      std::string words = r.place;
      // Removes the leading "Port n > " (9 characters), which the heading already names; a place
      // that is just "Port n" leaves no words.
      if (port) words = words.size() > 9 ? words.substr(9) : std::string();
      out += "<tr><td>" + htmlText(words) + "</td><td><b>" + htmlText(r.value) + "</b>" +
             (r.unit.empty() ? std::string() : " " + htmlText(r.unit)) + "</td><td>" + (r.pending ? "*" : "") +
             "</td></tr>\n";
    }
    if (open) out += "</table>\n";
    // The folded lists are named after the section's table.
    for (const SheetFold& f : s.folded)
      out += std::string("<p class=\"folded\">Not listed, ") + (f.allEmpty ? "empty" : "empty or at their defaults") +
             ": " + htmlText(f.place) + "</p>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

// Defaults to A4 and switches to Letter when the locale's paper height is 279 mm. The previous
// LC_PAPER name is copied first, since the next setlocale call may overwrite the returned string,
// and it is restored afterwards.
Paper LocalePaper() {
  // Only the paper category is taken from the environment.
  const char* old = std::setlocale(LC_PAPER, nullptr);
  const std::string saved = old ? old : "C";
  Paper paper = Paper::A4;
  if (std::setlocale(LC_PAPER, "")) {
    const auto height = reinterpret_cast<intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT));
    if (height == 279) paper = Paper::Letter;
  }
  std::setlocale(LC_PAPER, saved.c_str());
  return paper;
}

}  // namespace korvo
