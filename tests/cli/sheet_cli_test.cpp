// korvo-cli sheet on the sample file, read back by real tools: poppler's pdftotext and
// pdfinfo for the PDF, xmllint's HTML parser for the web page, a CSV reader for the table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "datfile/dat_load.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "model/setting_specs.h"
#include "pages/page_decls.h"
#include "platform/clock.h"
#include "sheet/sheet.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::runProgram;

// The examples folder's sample DAT file is the input of every test here; the HTML and refusal
// tests work on copies they make.
const std::string kSample = std::string(KORVO_EXAMPLES_DIR) + "/sample.dat";

// pdftotext's text with ligatures spelled out and every run of blanks one blank.
std::string normalised(const std::string& text) {
  static const std::pair<const char*, const char*> ligatures[] = {
      {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}, {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}};
  std::string s = text;
  // Each ligature is replaced wherever it occurs, searching again from the start until none is
  // left.
  for (const auto& [lig, plain] : ligatures)
    for (size_t at; (at = s.find(lig)) != std::string::npos;) s.replace(at, std::strlen(lig), plain);
  std::string out;
  for (char c : s) {
    // Spaces, newlines, carriage returns, tabs and form feeds all count as blanks. A run of them
    // becomes one space and leading ones are dropped, so "a \n\n b" becomes "a b".
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// Only spaces are removed; it is used on normalised text, where every other blank has already
// become a space.
std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// RFC 4180 fields of a CSV text, line by line.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  // rows starts with one empty row that the first fields fill. A field ends at a comma or at CRLF,
  // while a lone LF or CR stays in the field's text.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, fieldStarted = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote and a single quote ends the quoted
      // part.
      if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') field += '"', ++k;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"' && !fieldStarted) {
      // A quote opens quoting only as a field's first character; elsewhere it falls to the last
      // branch and is kept as text.
      quoted = fieldStarted = true;
    } else if (c == ',') {
      rows.back().push_back(field), field.clear(), fieldStarted = false;
    } else if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
      rows.back().push_back(field), field.clear(), fieldStarted = false;
      rows.emplace_back();
      ++k;
    } else {
      field += c, fieldStarted = true;
    }
  }
  // Text ending in CRLF leaves an empty row behind, which is dropped here: "a,b\r\n" gives one row
  // holding a and b.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class SheetCli : public ::testing::Test {
 protected:
  test::ProgramResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), KORVO_CLI_PATH);
    return runProgram(args, {"KORVO_HOME=" + (dir / "home").string()});
  }
  Configuration sample() {
    Configuration c;
    c.DatFilePath = kSample;
    ScriptedUi ui;
    VirtualClock clock;
    LoadOptions readOnly;
    // writeBack off keeps the load from writing the shared sample file. EXPECT stands here rather
    // than ASSERT because ASSERT needs a function returning void.
    readOnly.writeBack = false;
    EXPECT_EQ(FileLoad(c, ui, clock, dir / "t.log", readOnly), LoadResult::Loaded);
    return c;
  }
  test::TempDir dir;
};

TEST_F(SheetCli, ThePdfShowsEveryPageOnFewSheetsOfTheChosenPaper) {
  const std::string pdf = (dir / "sample.pdf").string();
  auto r = cli({"sheet", kSample, "--out", pdf, "--paper", "a4"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // When the sheet is written to a file, nothing is printed on standard output.
  EXPECT_EQ(r.out, "");

  auto info = runProgram({"/usr/bin/pdfinfo", pdf});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  std::smatch m;
  // The page count comes from pdfinfo's Pages line, and the chosen paper must appear as "(A4)" in
  // its output.
  ASSERT_TRUE(std::regex_search(info.out, m, std::regex("Pages:\\s+(\\d+)")));
  const int pages = std::stoi(m[1]);
  EXPECT_GE(pages, 2);
  EXPECT_LE(pages, 12) << "the sample's sheet must stay a few pages";
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;

  auto text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"});
  ASSERT_EQ(text.exitCode, 0);
  // -layout keeps a row's caption and value on one line; normalised then removes ligatures and
  // spacing differences.
  const std::string t = normalised(text.out);
  // The header, every page's title, and a value of every page under its caption.
  EXPECT_NE(t.find("sample.dat"), std::string::npos);
  // The file's SHA-256 is looked for without blanks, so a digest split by spacing in the extracted
  // text still matches.
  EXPECT_NE(withoutBlanks(t).find(FileSha256(kSample)), std::string::npos);
  const Configuration cfg = sample();
  // The sheet is rebuilt from the same file to learn which sections and rows to expect.
  const ConfigurationSheet sheet = MakeSheet(cfg, SheetHeader{});
  std::set<int> tabs;
  for (const SheetSection& s : sheet.sections) {
    EXPECT_NE(t.find(s.title), std::string::npos) << s.title;
    // Sections with a negative tab stand for no page and are skipped; the rest must cover
    // kPageCount distinct tabs.
    if (s.tab < 0) continue;
    tabs.insert(s.tab);
    // The first row with a value of its own on the page (and words short enough not to wrap
    // in their column): its caption and value side by side.
    for (const SheetRow& row : s.rows) {
      if (row.value.empty() || row.hidden || row.place.size() > 40) continue;
      // The caption is the text after the last " > ": "Port 2 > Timers > Hang Timer" gives "Hang
      // Timer". A place without " > " is used whole.
      const std::string caption = row.place.substr(row.place.rfind(" > ") == std::string::npos ? 0 : row.place.rfind(" > ") + 3);
      // pdftotext closes up letters set apart ("Q U E L L"): compared without blanks.
      const std::string line = withoutBlanks(caption + Latin1ToUtf8(row.value));
      EXPECT_NE(withoutBlanks(t).find(line), std::string::npos) << s.title << ": " << line;
      break;
    }
  }
  EXPECT_EQ(tabs.size(), static_cast<size_t>(kPageCount));

  auto letter = cli({"sheet", kSample, "--out", (dir / "letter.pdf").string(), "--paper", "letter"});
  ASSERT_EQ(letter.exitCode, 0);
  EXPECT_NE(runProgram({"/usr/bin/pdfinfo", (dir / "letter.pdf").string()}).out.find("(letter)"), std::string::npos);
}

TEST_F(SheetCli, TheHtmlParsesAndEscapesEveryValue) {
  // A value with markup, quotes and a Latin-1 letter: written by hand, as the writer would not.
  std::string text = test::readFile(kSample);
  // The value is replaced from just after the '=' up to the next carriage return, the file's lines
  // being CRLF.
  const std::string key = "\nAutoDial(3)=";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  const size_t from = at + key.size();
  text.replace(from, text.find('\r', from) - from, "<b>&\"x\"");
  const std::string dat = (dir / "odd.dat").string();
  test::writeFile(dat, text);
  const std::string html = (dir / "odd.html").string();
  auto r = cli({"sheet", dat, "--out", html});
  // Exit 1 is let through, as the hand-edited file may load with findings.
  ASSERT_LE(r.exitCode, 1) << r.err;
  const std::string page = test::readFile(html);
  // The raw value must not appear anywhere in the page, so its markup must have been turned into
  // text.
  EXPECT_EQ(page.find("<b>&\"x\""), std::string::npos) << "markup from the file is escaped";
  // xmllint must parse the page without a complaint: exit 0 and nothing on standard error.
  auto lint = runProgram({"/usr/bin/xmllint", "--html", "--noout", html});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  for (const auto& e : pageDeclarations()) EXPECT_NE(page.find(std::string("<h2>") + e.tabCaption), std::string::npos);
}

TEST_F(SheetCli, TheCsvHasOneRowPerSetting) {
  const std::string csv = (dir / "sample.csv").string();
  auto r = cli({"sheet", kSample, "--out", csv});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = readCsv(test::readFile(csv));
  ASSERT_FALSE(rows.empty());
  // The header names the eight columns; the key is column 6 and the value column 3.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"page", "port", "setting", "value", "unit", "pending", "key", "stored"}));
  const Configuration cfg = sample();
  std::set<std::string> expected;
  // This is every key the sample should have, built from the setting definitions for its clock
  // option.
  forEachSettingValue(cfg.HasRTC, true, [&](const SettingDef& def, int i, int j) { expected.insert(datKey(def, i, j)); });
  std::set<std::string> keys;
  for (size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 8u) << k;
    // insert returns false for a key already seen, which catches a setting written twice.
    EXPECT_TRUE(keys.insert(rows[k][6]).second) << "twice: " << rows[k][6];
  }
  // Equal sets mean no setting is missing and none is extra.
  EXPECT_EQ(keys, expected);
  // The pages' words beside the key.
  for (size_t k = 1; k < rows.size(); ++k)
    if (rows[k][6] == "HangTime(2)") {
      // The HangTime(2) row carries the page, the port, the place and the unit in the pages'
      // words, and the value as loaded.
      EXPECT_EQ(rows[k][0], "Timers");
      EXPECT_EQ(rows[k][1], "2");
      EXPECT_EQ(rows[k][2], "Port 2 > Timers > Hang Timer");
      EXPECT_EQ(rows[k][4], "1/10 seconds");
      EXPECT_EQ(rows[k][3], cfg.HangTime[2]);
    }
}

TEST_F(SheetCli, UnlockCodesOnlyWhenAsked) {
  const Configuration cfg = sample();
  ASSERT_FALSE(cfg.CurrentPortUnlock[1].empty());
  // With commas on both sides, the code matches only as a whole unquoted CSV field, not as part of
  // a longer value.
  const std::string code = "," + cfg.CurrentPortUnlock[1] + ",";
  auto hidden = cli({"sheet", kSample, "--out", (dir / "a.csv").string()});
  ASSERT_EQ(hidden.exitCode, 0);
  EXPECT_EQ(test::readFile(dir / "a.csv").find(code), std::string::npos);
  // Without the flag, the run tells on standard error how to get the codes.
  EXPECT_NE(hidden.err.find("--show-codes"), std::string::npos);
  auto shown = cli({"sheet", kSample, "--out", (dir / "b.csv").string(), "--show-codes"});
  ASSERT_EQ(shown.exitCode, 0);
  EXPECT_NE(test::readFile(dir / "b.csv").find(code), std::string::npos);
}

TEST_F(SheetCli, Refusals) {
  const std::string dat = (dir / "own.dat").string();
  std::filesystem::copy_file(kSample, dat);
  const std::string before = test::readFile(dat);
  // Three targets are refused: the DAT file itself, a .txt name and a folder that does not exist.
  // Each exits 2 with a message containing "sheet: ".
  for (const auto& out : {dat, (dir / "sheet.txt").string(), (dir / "no-folder" / "s.pdf").string()}) {
    auto r = cli({"sheet", dat, "--out", out});
    EXPECT_EQ(r.exitCode, 2) << out;
    EXPECT_NE(r.err.find("sheet: "), std::string::npos) << out;
  }
  EXPECT_EQ(test::readFile(dat), before) << "the DAT file is never written";
  EXPECT_EQ(cli({"sheet", (dir / "missing.dat").string(), "--out", (dir / "m.pdf").string()}).exitCode, 2);
  // A missing input is refused before any output file is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "m.pdf"));
}

}  // namespace
}  // namespace korvo
