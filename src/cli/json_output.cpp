/*
 * Builds the JSON documents that the commands print, each tagged with the format and the command's
 * name. Setting values from DAT files are converted from Latin-1 to UTF-8, and paths are converted
 * only when they are not already valid UTF-8. Settings are named by their DAT key, setting name
 * and index list; a raw key is parsed back to its definition where possible. print sets a flag, so
 * that printFailure, which is called after a failed command, emits a "failed" document only when
 * nothing has been printed yet.
 */
#include "cli/json_output.h"

#include <cstdio>

#include "sheet/sheet.h"

namespace korvo::cli::json {

namespace {

// Checks the lead-byte patterns for 1- to 4-byte sequences and requires each continuation byte to
// be 10xxxxxx. A sequence cut off at the end fails. For example, "\xC3\xA9" passes, while a lone
// "\xE9" fails.
bool validUtf8(const std::string& s) {
  for (size_t k = 0; k < s.size();) {
    const auto c = static_cast<unsigned char>(s[k]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || k + n > s.size()) return false;
    for (size_t m = 1; m < n; ++m)
      if ((static_cast<unsigned char>(s[k + m]) >> 6) != 0x2) return false;
    k += n;
  }
  return true;
}

// "P2Tone5(10)" -> Tone5, port 2, tone 10; "HangTime(2)" -> HangTime, 2.
const SettingDef* parseKey(const std::string& datKey, int& i, int& j) {
  i = j = 0;
  std::string name = datKey;
  const size_t open = datKey.find('(');
  if (open != std::string::npos && datKey.back() == ')') {
    name = datKey.substr(0, open);
    const std::string number = datKey.substr(open + 1, datKey.size() - open - 2);
    // The index must be 1 to 4 digits; anything else, such as "Tone(x)", names no setting.
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos) return nullptr;
    i = std::stoi(number);
  }
  // The definition counts only if rebuilding the key from it and the index gives back exactly the
  // input.
  if (const SettingDef* def = findSetting(name)) return datKey == korvo::datKey(*def, i, j) ? def : nullptr;
  // The courtesy tones carry the port in the name: P<port><key>(<tone>).
  if (name.size() > 2 && name[0] == 'P' && name[1] >= '1' && name[1] <= '3') {
    const SettingDef* def = findSetting(name.substr(2));
    // Only settings with a second count qualify. The parenthesized number moves to j and the port
    // digit becomes i: "P2Tone5(10)" gives i = 2, j = 10.
    if (def && def->count2) {
      j = i;
      i = name[1] - '0';
      if (datKey == korvo::datKey(*def, i, j)) return def;
    }
  }
  return nullptr;
}

}  // namespace

Doc document(const char* command) {
  Doc d;
  d["format"] = kFormat;
  d["command"] = command;
  return d;
}

Doc text(const std::string& latin1) { return Latin1ToUtf8(latin1); }

Doc path(const std::string& p) { return validUtf8(p) ? p : Latin1ToUtf8(p); }

void nameSetting(Doc& into, SettingId id, int i, int j) {
  const SettingDef& def = settingDef(id);
  into["key"] = datKey(def, i, j);
  into["setting"] = def.key;
  Doc index = Doc::array();
  // The index list holds only the nonzero indexes, so an unindexed setting gets [].
  if (i) index.push_back(i);
  if (j) index.push_back(j);
  into["index"] = index;
}

void nameKey(Doc& into, const std::string& key) {
  // Keys that parse are named through nameSetting. Any other key is given as raw text in both
  // "key" and "setting", with an empty index.
  int i = 0, j = 0;
  if (const SettingDef* def = parseKey(key, i, j)) return nameSetting(into, def->id, i, j);
  into["key"] = text(key);
  into["setting"] = text(key);
  into["index"] = Doc::array();
}

Doc reportEntries(const std::vector<LoadEntry>& entries) {
  Doc out = Doc::array();
  for (const LoadEntry& e : entries) {
    Doc entry;
    entry["severity"] = e.warning ? "warning" : "error";
    // Entries without a key get null key and setting.
    if (e.key.empty()) {
      entry["key"] = nullptr;
      entry["setting"] = nullptr;
      entry["index"] = Doc::array();
    } else {
      nameKey(entry, e.key);
    }
    entry["text"] = text(e.text);
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {
bool printed = false;
}  // namespace

void printLoaded(const char* command, const CommandOutcome& outcome, const Configuration& cfg,
                 const std::string& savedAs) {
  Doc d = document(command);
  d["result"] = "loaded";
  d["datFile"] = path(outcome.datPath);
  d["savedAs"] = savedAs.empty() ? Doc(nullptr) : path(savedAs);
  d["firmware"] = text(cfg.FirmwareVersion);
  d["clockOption"] = cfg.HasRTC;
  d["errors"] = outcome.counts.errors;
  d["warnings"] = outcome.counts.warnings;
  d["optionsLeftOut"] = outcome.optionsLeftOut;
  d["entries"] = reportEntries(outcome.counts.entries);
  print(d);
}

void printFailure(const char* command) {
  if (printed) return;
  Doc d = document(command);
  d["result"] = "failed";
  print(d);
}

void print(const Doc& doc) {
  printed = true;
  // The dump is indented by 2 and keeps non-ASCII characters as they are. Invalid UTF-8 is
  // replaced rather than throwing.
  const std::string s = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace korvo::cli::json
