// A record holding whatever a page, a download or a caller's code may leave in it goes
// through the writer and back through the load: a line break is refused with the file
// left whole; anything else gives a file with each key once under its own section, and
// what the load keeps then survives a second save and load without a report entry.
// (fuzz/record_roundtrip_fuzz.cpp runs the same promise on arbitrary bytes.)
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::readFile;
using test::TempDir;

struct Element {
  const SettingDef* def;
  int i, j;
};

// Values that have gone wrong before, and some that are fine.
std::string randomValue(std::mt19937& rng) {
  static const std::vector<std::string> palette = {
      "12\r\n[X]\r\nLock=9", "12\n[X]", "5\r", "555-1212", "C\xc3\xa9", "DD", "12X3", "0", "1", "90", "99",
      "A5", "-5", "5551212", "*1#", "NONE STORED", "NONE", " 7 ", "", "\x01", "a=b", ";x", "[Timers]", "00",
      "QUELL", "Q U E L L", "001 002", "250", "32768", "1465202"};
  std::uniform_int_distribution<size_t> pick(0, palette.size());
  const size_t k = pick(rng);
  if (k < palette.size()) return palette[k];
  // A long text of random Latin-1 bytes.
  std::uniform_int_distribution<int> len(1, 300), byte(1, 255);
  std::string v(static_cast<size_t>(len(rng)), ' ');
  for (char& c : v) c = static_cast<char>(byte(rng));
  return v;
}

TEST(RecordRoundTrip, WriterAndLoadNeverShiftAKey) {
  std::mt19937 rng(21);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    Configuration cfg;
    cfg.HasRTC = round % 2;
    FillDefaults(cfg);
    cfg.FirmwareVersion = CurrentFirmwareVersion();
    cfg.DatFilePath = (dir / "r.dat").string();
    std::vector<Element> all;
    forEachSettingValue(cfg.HasRTC, true, [&](const SettingDef& d, int i, int j) { all.push_back({&d, i, j}); });
    std::uniform_int_distribution<size_t> which(0, all.size() - 1);
    bool lineBreak = false;
    for (int edits = 0; edits < 8; ++edits) {
      const Element& e = all[which(rng)];
      std::string v = randomValue(rng);
      lineBreak = lineBreak || v.find_first_of("\r\n") != std::string::npos;
      e.def->ref(cfg, e.i, e.j) = std::move(v);
    }
    test::writeFile(dir / "r.dat", "[Version]\r\nKorvoVersion=old\r\n");
    const std::string before = readFile(dir / "r.dat");
    ScriptedUi ui;
    const bool saved = FileWrite(cfg, ui);
    if (lineBreak) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(readFile(dir / "r.dat"), before);
      continue;
    }
    ASSERT_TRUE(saved);

    // Each key once, under its own section.
    std::map<std::string, std::string> sectionOf;
    for (const Element& e : all) sectionOf[datKey(*e.def, e.i, e.j)] = e.def->section;
    const std::string text = readFile(dir / "r.dat");
    std::set<std::string> keys, sections;
    std::string section;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 2;
      if (line.empty()) continue;
      if (line[0] == '[' && line.back() == ']') {
        section = line.substr(1, line.size() - 2);
        EXPECT_TRUE(sections.insert(section).second) << section;
        continue;
      }
      const std::string key = line.substr(0, line.find('='));
      if (section == "Version") continue;
      ASSERT_TRUE(sectionOf.count(key)) << line;
      EXPECT_EQ(sectionOf[key], section) << key;
      EXPECT_TRUE(keys.insert(key).second) << key;
    }
    EXPECT_EQ(keys.size(), sectionOf.size());

    // What the load keeps survives a second round untouched and unreported.
    VirtualClock clock;
    ScriptedUi ui2;
    ui2.answers = std::deque<Answer>(16, Answer::Yes);
    Configuration loaded;
    loaded.DatFilePath = cfg.DatFilePath;
    ASSERT_EQ(FileLoad(loaded, ui2, clock, dir / "e.log"), LoadResult::Loaded);
    loaded.DatFilePath = (dir / "again.dat").string();
    ScriptedUi ui3;
    ASSERT_TRUE(FileWrite(loaded, ui3));
    ScriptedUi ui4;
    ui4.answers = std::deque<Answer>(16, Answer::Yes);
    Configuration again;
    again.DatFilePath = loaded.DatFilePath;
    LoadCounts counts;
    ASSERT_EQ(FileLoad(again, ui4, clock, dir / "e.log", {}, &counts), LoadResult::Loaded);
    // A remote base memory filled in part stays so, with its warning each time.
    EXPECT_EQ(counts.errors, 0) << counts.report;
    EXPECT_TRUE(static_cast<const Settings&>(again) == static_cast<const Settings&>(loaded));
  }
}

}  // namespace
}  // namespace korvo
