// Puts arbitrary bytes into the settings of a record (as a page, a download or a caller's
// own code might leave them) and sends the record through the writer and back through
// the load. What must hold:
// - a value holding CR or LF makes the writer refuse the record, and the file on disk
//   stays exactly as it was;
// - otherwise the file holds every key of the record once, under its own section, with
//   the value written (never a key or a section that a value made up);
// - what the load then keeps is what its checks accept: a second save and load reports
//   no error (a warning, such as a remote base memory only partly entered, stays with
//   the value it warns of) and gives the same record.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using namespace korvo;

namespace {

void fail(const std::string& what) {
  std::fprintf(stderr, "record_roundtrip_fuzz: %s\n", what.c_str());
  __builtin_trap();
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every element in use, as the file names it.
struct Element {
  const SettingDef* def;
  int i, j;
};

std::vector<Element> elementsOf(bool rtc) {
  std::vector<Element> out;
  forEachSettingValue(rtc, true, [&](const SettingDef& d, int i, int j) { out.push_back({&d, i, j}); });
  return out;
}

// What depends only on the clock option, built once for each: the elements, the section
// each key belongs to, and the record of defaults every input starts from.
struct Tables {
  std::vector<Element> all;
  std::map<std::string, std::string> sectionOf;
  Configuration defaults;
  explicit Tables(bool rtc) : all(elementsOf(rtc)) {
    for (const Element& e : all) sectionOf[datKey(*e.def, e.i, e.j)] = e.def->section;
    defaults.HasRTC = rtc;
    FillDefaults(defaults);
    defaults.FirmwareVersion = CurrentFirmwareVersion();
  }
  static const Tables& of(bool rtc) {
    static const Tables* with = new Tables(true);
    static const Tables* without = new Tables(false);
    return rtc ? *with : *without;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const fs::path& work = fuzz::WorkDir::path("korvo-roundtrip-");
  static const fs::path dat = work / "record.dat", dat2 = work / "again.dat", log = work / "error.log";
  const Tables& tables = Tables::of(data[0] & 1);
  const std::vector<Element>& all = tables.all;

  Configuration cfg = tables.defaults;
  cfg.DatFilePath = dat.string();

  // The rest of the input: records of (element number: 2 bytes, length: 1 byte, bytes).
  for (size_t p = 1; p + 3 <= size;) {
    const size_t which = (static_cast<size_t>(data[p]) << 8 | data[p + 1]) % all.size();
    const size_t n = std::min<size_t>(data[p + 2], size - p - 3);
    const std::string value(reinterpret_cast<const char*>(data + p + 3), n);
    p += 3 + n;
    const Element& e = all[which];
    e.def->ref(cfg, e.i, e.j) = value;
  }
  // Judged on the record as it ends up: a later record may overwrite a value with a break.
  bool lineBreak = false;
  for (const Element& e : all)
    lineBreak = lineBreak || e.def->ref(cfg, e.i, e.j).find_first_of("\r\n") != std::string::npos;

  // A file there before, to see that a refused save leaves it whole.
  {
    std::ofstream(dat, std::ios::binary) << "[Version]\r\nKorvoVersion=old\r\n";
  }
  const std::string before = slurp(dat);
  const Configuration unsaved = cfg;
  ScriptedUi ui;
  const bool saved = FileWrite(cfg, ui);
  if (lineBreak) {
    if (saved) fail("a value holding a line break was written");
    if (slurp(dat) != before) fail("a refused save changed the file");
    if (static_cast<const Settings&>(cfg) != static_cast<const Settings&>(unsaved)) fail("a refused save changed the record");
    return 0;
  }
  if (!saved) fail("a record without line breaks could not be saved");

  // The file: each key once, in its own section, holding what was written.
  const std::map<std::string, std::string>& sectionOf = tables.sectionOf;
  const std::string text = slurp(dat);
  std::set<std::string> seenSections, seenKeys;
  std::string section;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    if (line[0] == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      if (!seenSections.insert(section).second) fail("section written twice: " + section);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) fail("a line that is no key: " + line);
    const std::string key = line.substr(0, eq);
    if (section == "Version") continue;
    auto it = sectionOf.find(key);
    if (it == sectionOf.end()) fail("a key nobody wrote: " + key);
    if (it->second != section) fail("key " + key + " under section " + section);
    if (!seenKeys.insert(key).second) fail("key written twice: " + key);
  }
  if (seenKeys.size() != sectionOf.size()) fail("keys missing from the file");

  // Back through the load.
  ScriptedUi ui2;
  for (int k = 0; k < 16; ++k) ui2.answers.push_back(Answer::Yes);
  VirtualClock clock;
  Configuration loaded;
  loaded.DatFilePath = dat.string();
  if (FileLoad(loaded, ui2, clock, log, {}) != LoadResult::Loaded) fail("the saved record did not load");

  // A second round reports nothing and changes nothing.
  loaded.DatFilePath = dat2.string();
  ScriptedUi ui3;
  if (!FileWrite(loaded, ui3)) fail("the loaded record could not be saved");
  Configuration again;
  again.DatFilePath = dat2.string();
  ScriptedUi ui4;
  for (int k = 0; k < 16; ++k) ui4.answers.push_back(Answer::Yes);
  LoadCounts counts2;
  if (FileLoad(again, ui4, clock, log, {}, &counts2) != LoadResult::Loaded) fail("the second save did not load");
  if (counts2.errors != 0) fail("the loaded record has values to replace:\n" + counts2.report);
  if (static_cast<const Settings&>(again) != static_cast<const Settings&>(loaded)) fail("the record changed");
  return 0;
}
