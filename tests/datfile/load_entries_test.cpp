// The load returns its report's entries with the values they name: what a caller learns
// from them is exactly what the error log says, without reading the log's wording.
#include <gtest/gtest.h>

#include <sstream>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"
#include "platform/clock.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;

// An entry as the error log shows it: after its line of asterisks, "WARNING ONLY" for a
// warning, then its lines up to the empty line before the next.
struct LoggedEntry {
  bool warning = false;
  std::string text;
};

std::vector<LoggedEntry> loggedEntries(const std::string& log) {
  std::vector<LoggedEntry> out;
  std::vector<std::string> lines = test::linesOf(log);
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the log's lines end in CR LF
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] != std::string(42, '*')) {
      if (!out.empty() && !lines[k].empty()) out.back().text += (out.back().text.empty() ? "" : "\n") + lines[k];
      continue;
    }
    out.emplace_back();
    if (k + 1 < lines.size() && lines[k + 1] == "WARNING ONLY") {
      out.back().warning = true;
      ++k;
    }
  }
  return out;
}

TEST(LoadEntries, NameEachReplacedOrWarnedKeyWithItsValuesAsTheLogTellsThem) {
  test::TempDir dir;
  Configuration written;
  written.HasRTC = true;
  FillDefaults(written);
  written.FirmwareVersion = CurrentFirmwareVersion();
  IniDocument doc;
  writeRecord(written, doc);
  doc.WriteSetting("Timers", "HangTime(1)", "abc");     // replaced by its default
  doc.WriteSetting("Scheduler", "Minutes(1)", "5");     // tidied silently: no entry
  doc.WriteSetting("Remote", "FreqString(3)", "14652");  // padded: a warning
  doc.WriteSetting("Remote", "FreqString(4)", "1465209");  // its offset digit replaced
  doc.WriteSetting("Macros", "Macro(2)", "999");        // not a macro function
  // A section repeated: a warning that names no key.
  const fs::path dat = dir / "station.dat";
  const std::string text = doc.text();
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  test::writeFile(dat, text + "[Timers]" + eol + "HangTime(2)=77" + eol);

  Configuration cfg;
  cfg.DatFilePath = dat.string();
  ScriptedUi ui;
  ui.answersById = {{QuestionId::LoadViewErrorLog, Answer::No}};
  VirtualClock clock;
  LoadCounts counts;
  ASSERT_EQ(FileLoad(cfg, ui, clock, dir / "error.log", {}, &counts), LoadResult::Loaded);

  struct Expected {
    const char* key;
    const char* read;
    const char* put;
    bool warning;
  };
  const Expected expected[] = {
      {"", "", "", true},
      {"HangTime(1)", "abc", "50", false},
      {"FreqString(3)", "14652", "0014652", true},
      {"FreqString(4)", "1465209", "1465202", false},
      {"Macro(2)", "999", "NONE STORED", false},
  };
  ASSERT_EQ(counts.entries.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    const LoadEntry& e = counts.entries[k];
    EXPECT_EQ(e.key, expected[k].key);
    EXPECT_EQ(e.read, expected[k].read);
    EXPECT_EQ(e.put, expected[k].put);
    EXPECT_EQ(e.warning, expected[k].warning);
  }
  EXPECT_EQ(cfg.HangTime[1], "50");
  EXPECT_EQ(cfg.FreqString[3], "0014652");
  EXPECT_EQ(cfg.FreqString[4], "1465202");
  EXPECT_EQ(cfg.Minutes[1], "05");

  // The log holds the same entries, in the same order, with the same marks and lines; each
  // keyed entry names its key in the log's own words.
  const std::vector<LoggedEntry> logged = loggedEntries(test::readFile(dir / "error.log"));
  ASSERT_EQ(logged.size(), counts.entries.size());
  int warnings = 0;
  for (size_t k = 0; k < logged.size(); ++k) {
    SCOPED_TRACE(k);
    const LoadEntry& e = counts.entries[k];
    EXPECT_EQ(e.warning, logged[k].warning);
    EXPECT_EQ(e.text, logged[k].text);
    if (!e.key.empty()) EXPECT_NE(logged[k].text.find("DAT item: " + e.key), std::string::npos) << logged[k].text;
    warnings += e.warning;
  }
  EXPECT_EQ(counts.warnings, warnings);
  EXPECT_EQ(counts.errors, static_cast<int>(logged.size()) - warnings);
}

}  // namespace
}  // namespace korvo
