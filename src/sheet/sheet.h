#pragma once
// The configuration sheet: every setting of the record in the words and order of the
// pages that show it, page by page and port by port, with its unit and whether it waits
// for an upload. The CSV, the HTML and the printed or PDF sheet are made from this one
// model; its words come from the pages' declarations (page_words.h).
#include <filesystem>
#include <string>
#include <vector>

#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"

namespace korvo {

struct SheetOptions {
  // Unlock and lock codes open the controller to whoever holds them: a sheet kept in a
  // folder or a repeater hut shows them only when asked to.
  bool showCodes = false;
  // Items of long lists (a memory, a macro, a courtesy tone) whose every value is empty or
  // at its default go into one line per list.
  bool fold = true;
};

struct SheetRow {
  SettingId id{};
  int i = 0, j = 0;
  std::string key;     // as the DAT file spells it: HangTime(2)
  int tab = -1;        // the page's tab index; -1: no page shows the setting
  std::string page;    // the tab's caption
  int port = 0;        // 1..3 when the place names a port, else 0
  std::string place;   // "Port 2 > Timers > Hang Timer"
  std::string value;   // as the page's control shows it ("checked", a list's text)
  std::string stored;  // as the record holds it
  std::string unit;
  bool pending = false;  // changed and not yet uploaded
  bool hidden = false;   // a code left off the sheet (value and stored are blanked)
};

// Items of a list left out of the printed sheet, every value of each empty or at its
// default: "Port 1 > Courtesy Tone Select 2..10".
struct SheetFold {
  std::string place;
  bool allEmpty = false;  // every value empty ("", "NONE", "NONE STORED")
  int count = 0;          // items left out
};

struct SheetSection {
  int tab = -1;
  std::string title;
  std::vector<SheetRow> rows;
  std::vector<SheetFold> folded;
};

struct SheetHeader {
  std::string file;         // the DAT file's name
  std::string firmware;
  bool clockOption = false;  // HasRTC
  std::string made;         // "2026-12-13 09:05"
  std::string checksum;     // SHA-256 of the DAT file, lower-case hex; "" when unreadable
  bool unsaved = false;     // the record holds applied changes the file does not
};

struct ConfigurationSheet {
  SheetHeader header;
  std::vector<SheetSection> sections;
  int settingCount = 0;  // elements of the record in use, all of them on the sheet or folded
};

// The title of the section of settings no page shows.
inline constexpr const char* kNoPageTitle = "Not On Any Page";
// What a hidden code shows.
inline constexpr const char* kHiddenCode = "(not printed)";

// Every element of the record in use, in the pages' order; then those no page shows, in
// the order of the settings table.
std::vector<SheetRow> SheetRows(const Configuration& cfg, const SheetOptions& options = {});

ConfigurationSheet MakeSheet(const Configuration& cfg, const SheetHeader& header, const SheetOptions& options = {});

// The header of the record loaded from `datFile`, made at `made`.
SheetHeader SheetHeaderFor(const Configuration& cfg, const std::filesystem::path& datFile, const std::string& made);

// "2026-12-13 09:05"
std::string SheetTimeText(const LocalDateTime& when);

// SHA-256 of a file as lower-case hex; "" when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);

// One line per element (folding never applies) under a header line; UTF-8, RFC 4180.
std::string SheetCsv(const std::vector<SheetRow>& rows);
// The sheet as one HTML document (UTF-8), every value escaped.
std::string SheetHtml(const ConfigurationSheet& sheet);

enum class Paper { A4, Letter };
// The paper of the user's locale (LC_PAPER): Letter where it is 279 mm high, else A4.
Paper LocalePaper();

// Record text (Latin-1 bytes) as UTF-8.
std::string Latin1ToUtf8(const std::string& latin1);

}  // namespace korvo
