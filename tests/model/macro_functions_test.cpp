// The macro function table and the helpers that check, measure and describe a macro.
#include "model/macro_functions.h"

#include <gtest/gtest.h>

#include <set>

namespace korvo {
namespace {

// This is a linear search by exact code. It throws instead of returning, so a missing code fails
// the test with the code in the message.
const MacroFunctionRow& rowWithCode(const std::string& code) {
  for (const auto& r : MacroFunctions())
    if (r.code == code) return r;
  throw std::runtime_error("no function " + code);
}

TEST(MacroFunctions, RowsFunctionsAndSeparators) {
  const auto& rows = MacroFunctions();
  // The 760 rows are 698 functions plus 62 separators.
  ASSERT_EQ(rows.size(), 760u);
  int functions = 0, separators = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Only separators read the previous row, and row 0 is a function, so r is at least 1 there.
    if (rows[r].separator()) {
      ++separators;
      EXPECT_TRUE(rows[r].display == " " || rows[r].display == "  ");
      EXPECT_FALSE(rows[r - 1].separator()) << "two separators in a row at " << r;
    } else {
      ++functions;
      // A function's display text starts with its three-digit code and one blank.
      EXPECT_EQ(rows[r].display.substr(0, 4), rows[r].code + " ");
    }
  }
  EXPECT_EQ(functions, 698);
  EXPECT_EQ(separators, 62);
  EXPECT_EQ(rows.front().display, "001 Port 1 Carrier & Tone Access");
  EXPECT_EQ(rows.back().display, "791 Call Macro 90");
  EXPECT_TRUE(rows[6].separator()) << "the first group ends after 006";
}

TEST(MacroFunctions, CodesAscendWithExactlyTheKnownGaps) {
  std::set<int> missing;
  // Four single codes are missing, plus 7, 8 and 74 in the three ranges below. That is 93 in all,
  // and 791 - 93 = 698 functions.
  for (int n : {255, 510, 700, 765}) missing.insert(n);
  for (int n = 554; n <= 560; ++n) missing.insert(n);
  for (int n = 562; n <= 569; ++n) missing.insert(n);
  for (int n = 586; n <= 659; ++n) missing.insert(n);
  int last = 0;
  std::set<int> present;
  for (const auto& r : MacroFunctions()) {
    if (r.separator()) continue;
    int n = std::stoi(r.code);
    EXPECT_GT(n, last) << r.code;
    last = n;
    present.insert(n);
  }
  // Each count is 0 or 1, so every number from 1 to 791 must be either present or missing, never
  // both and never neither.
  for (int n = 1; n <= 791; ++n) EXPECT_NE(present.count(n), missing.count(n)) << n;
}

TEST(MacroFunctions, DisplayTextsKeepTheirOddBlanks) {
  const std::pair<const char*, const char*> texts[] = {
      {"002", "002 Port 2 Carrier & Tone  Access"},
      {"003", "003 Port 3 Carrier & Tone  Access"},
      {"058", "058 Port 1Courtesy Tone 10"},
      {"060", "060 Port 2 Courtesy Tone 2  "},
      {"090", "090 Read ADC Channel 4  "},
      {"122", "122 Unlink Port1 from Port 2"},
      {"580", "580 Read ADC Channel 3 HighValue"},
  };
  // Display texts are compared exactly, including odd blanks and missing spaces.
  for (const auto& [code, display] : texts) EXPECT_EQ(rowWithCode(code).display, display);
}

TEST(MacroFunctions, RangesNumberTheirNames) {
  // Numbering runs on across split ranges. Message Macro 40 is at 226 and 41 at 460, and Call
  // Macro 64 at 764 is followed by 65 at 766, skipping the gap at 765.
  const std::pair<const char*, const char*> texts[] = {
      {"004", "004 Port 1 Carrier Only Access"},   {"006", "006 Port 3 Carrier Only Access"},
      {"057", "057 Port 1 Courtesy Tone 9"},       {"061", "061 Port 2 Courtesy Tone 3"},
      {"095", "095 UF1 ON"},                       {"115", "115 UF7 Pulse"},
      {"126", "126 Play DVR Track 1"},             {"226", "226 Play Message Macro 40"},
      {"256", "256 Port 1 Resume ID/TimeOut"},     {"339", "339 Enable Speech ID's Port 1"},
      {"460", "460 Play Message Macro 41"},        {"509", "509 Remote Base Memory 30"},
      {"519", "519 Remote Base Memory 39"},        {"529", "529 DTMF Memory 29"},
      {"581", "581 Read ADC Channel 4 High Value"}, {"699", "699 Resume Scheduler Setpoint 20"},
      {"764", "764 Call Macro 64"},                {"766", "766 Call Macro 65"},
  };
  for (const auto& [code, display] : texts) EXPECT_EQ(rowWithCode(code).display, display);
  // name() is the display text without the code and its blank.
  EXPECT_EQ(rowWithCode("519").name(), "Remote Base Memory 39");
}

TEST(MacroFunctions, CodeToRowComparesExactly) {
  // Rows count from 1 and codes must match exactly, so 1 and a code with a leading blank both
  // fail.
  EXPECT_EQ(MacroCodeToRow("001"), 1);
  EXPECT_EQ(MacroCodeToRow("1"), std::nullopt);
  EXPECT_EQ(MacroCodeToRow(" 001"), std::nullopt);
  EXPECT_EQ(MacroCodeToRow("255"), std::nullopt);
  // Separators have an empty code, which gives row 7, the 0-based rows[6] checked earlier.
  EXPECT_EQ(MacroCodeToRow(""), 7) << "an empty code finds the first separator";
  EXPECT_EQ(MacroFunctions()[*MacroCodeToRow("791") - 1].code, "791");
  auto items = FillMacroFunctionList();
  ASSERT_EQ(items.size(), 760u);
  EXPECT_EQ(items[0], (ListItem{"001 Port 1 Carrier & Tone Access", 1}));
  // List data is the numeric code, or 0 for a separator.
  EXPECT_EQ(items[6].data, 0);
  EXPECT_EQ(items.back().data, 791);
}

TEST(MacroTexts, Description) {
  // Each code is looked up in turn and the names are joined with " | ". Extra blanks are ignored,
  // and an unknown code shows as ***ERROR***.
  EXPECT_EQ(MacroDescription("001 999"), "Port 1 Carrier & Tone Access | ***ERROR***");
  EXPECT_EQ(MacroDescription("  001  013 "), "Port 1 Carrier & Tone Access | Port 1 Transmit Enable");
  for (const char* empty : {"", "  ", "none", "NONE SELECTED", "NONE STORED"}) EXPECT_EQ(MacroDescription(empty), "");
}

TEST(MacroTexts, NormaliseValidAndSize) {
  // Blank text and none forms in any case become NONE STORED. Otherwise runs of blanks collapse
  // and both ends are trimmed.
  EXPECT_EQ(NormaliseMacro(" none "), "NONE STORED");
  EXPECT_EQ(NormaliseMacro(""), "NONE STORED");
  EXPECT_EQ(NormaliseMacro("none stored"), "NONE STORED");
  EXPECT_EQ(NormaliseMacro(" 001   013 "), "001 013");

  // Each code must be a known three-digit function, and only the exact upper-case NONE STORED
  // stands for an empty macro.
  EXPECT_TRUE(MacroValid("701 702"));
  EXPECT_TRUE(MacroValid("NONE STORED"));
  EXPECT_FALSE(MacroValid("001 255"));
  EXPECT_FALSE(MacroValid(""));
  EXPECT_FALSE(MacroValid("1"));
  EXPECT_FALSE(MacroValid("none stored"));

  // Each code adds bytes by band: up to 255 adds 1, 256-510 adds 2, 511-765 adds 3 and 766 upwards
  // adds 4. So 701 702 is 3 + 3 = 6, and a non-numeric word adds nothing.
  const std::pair<const char*, int> sizes[] = {
      {"701 702", 6}, {"791", 4}, {"300", 2}, {"600", 3}, {"NONE STORED", 0}, {"  ", 0}, {"001 abc", 1},
      {"255", 1},     {"256", 2}, {"510", 2}, {"511", 3}, {"765", 3},         {"766", 4}, {"0", 4}};
  for (const auto& [text, size] : sizes) EXPECT_EQ(MacroSize(text), size) << text;
}

TEST(MacroTexts, InsertingAFunction) {
  // A NONE placeholder, with or without STORED, is dropped so the function starts a new macro: 519
  // plus a blank, with the caret at 4.
  EXPECT_EQ(InsertMacroFunction("NONE STORED", 11, 0, "519"), (CaretEdit{"519 ", 4, 0}));
  EXPECT_EQ(InsertMacroFunction(" NONE ", 2, 1, "519"), (CaretEdit{"519 ", 4, 0}));
  EXPECT_EQ(InsertMacroFunction("001 013", 7, 0, "519"), (CaretEdit{"001 013 519", 11, 0}));
  EXPECT_EQ(InsertMacroFunction("001 013", 3, 0, "519"), (CaretEdit{"001 519  013", 8, 0}));
}

}  // namespace
}  // namespace korvo
