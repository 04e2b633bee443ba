/*
 * Exercises the choice tables that pair display text with stored values. Lookups by value or text
 * return a 1-based row or nothing, and FillList turns a table into ListItems that hold the text
 * and its numeric value. Port selections differ by context in which None value they accept. The
 * file also checks the validators built on these tables, the spaced DTMF memory form and
 * InsertAtCaret, which splices an item into edited text and reports the new caret and selection.
 */
#include "model/choice_tables.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(ChoiceTables, FindValueComparesExactText) {
  // Rows count from 1: Disabled is row 1, Every Hour row 2 and hour 00 row 3, so 07 is row 3 + 7 =
  // 10. The value must match as text, so 7 finds nothing.
  EXPECT_EQ(FindValue(SchedulerHours(), "07"), 10);  // Disabled, Every Hour, then 00..
  EXPECT_FALSE(FindValue(SchedulerHours(), "7"));
  EXPECT_EQ(FindValue(SchedulerHours(), "25"), 1);
  EXPECT_EQ(FindValue(SchedulerHours(), "99"), 2);
  // Values need not follow row numbers: RadioTypes has no 6, and its 7 sits in row 6.
  EXPECT_FALSE(FindValue(RadioTypes(), "6"));
  EXPECT_EQ(FindValue(RadioTypes(), "7"), 6);
  EXPECT_EQ(FindValue(SchedulerDays(), "0"), 10);
  // FindText matches the shown text rather than the stored value.
  EXPECT_EQ(FindText(DTMFCharacters(), "#"), 12);
  EXPECT_FALSE(FindText(DTMFCharacters(), "a"));
}

TEST(ChoiceTables, DtmfCharactersCompareNumerically) {
  // The DTMF table compares values as numbers, so 011 finds row 11, unlike the exact text match
  // above.
  EXPECT_EQ(FindValue(DTMFCharacters(), "011"), 11);
  EXPECT_EQ(DtmfCodeToCharacter("11"), "*");
  EXPECT_EQ(DtmfCodeToCharacter("10"), "0");
  EXPECT_EQ(DtmfCodeToCharacter("16"), "D");
  EXPECT_EQ(DtmfCodeToCharacter(""), "");
  EXPECT_EQ(DtmfCodeToCharacter("17"), "");
}

TEST(ChoiceTables, HoursListRunsFromMidnight) {
  auto items = FillList(SchedulerHours());
  // There are two fixed rows plus 24 hours, shown on a 12-hour clock, so item 14 is 12 PM with
  // value 12.
  ASSERT_EQ(items.size(), 26u);
  EXPECT_EQ(items[0], (ListItem{"Disabled", 25}));
  EXPECT_EQ(items[1], (ListItem{"Every Hour", 99}));
  EXPECT_EQ(items[2], (ListItem{"12 AM", 0}));
  EXPECT_EQ(items[3], (ListItem{"1 AM", 1}));
  EXPECT_EQ(items[14], (ListItem{"12 PM", 12}));
  EXPECT_EQ(items[25], (ListItem{"11 PM", 23}));
}

TEST(ChoiceTables, IdExtrasKeepsTheDoubleBlank) {
  EXPECT_EQ(IDExtrasChoices().rows[10].text, "Time  & Good M/A/E After ID");
  EXPECT_EQ(IDExtrasChoices().rows[10].value, "10");
}

TEST(ChoiceTables, GeneratedLists) {
  // Minutes are shown with two digits, so item 5 is 05 with value 5.
  auto minutes = FillList(GeneratedList::Minutes);
  ASSERT_EQ(minutes.size(), 60u);
  EXPECT_EQ(minutes[5], (ListItem{"05", 5}));
  auto macros = FillList(GeneratedList::MacroNumbers);
  ASSERT_EQ(macros.size(), 90u);
  EXPECT_EQ(macros.back(), (ListItem{"90", 90}));
  EXPECT_EQ(FillList(GeneratedList::SetpointNumbers).size(), 20u);
}

TEST(PortSelections, ContextsAcceptTheirNoneRow) {
  struct C {
    const char* value;
    PortContext ctx;
    std::optional<int> row;
  } cases[] = {
      {"123", PortContext::MacroRestriction, 7}, {"0", PortContext::MacroRestriction, std::nullopt},
      {"99", PortContext::MacroRestriction, std::nullopt}, {"0", PortContext::AutopatchPorts, 8},
      {"99", PortContext::AutopatchPorts, std::nullopt}, {"99", PortContext::DtmfRegenPort, 9},
      {"0", PortContext::DtmfRegenPort, std::nullopt}, {"21", PortContext::AutopatchPorts, std::nullopt},
      {"13", PortContext::DtmfRegenPort, 5},
  };
  // MacroRestriction has no None row and rejects both 0 and 99. AutopatchPorts takes 0 as None in
  // its last row, 8, and DtmfRegenPort takes 99 as None in its last row, 9.
  for (const auto& c : cases) EXPECT_EQ(FindPortSelection(c.value, c.ctx), c.row) << c.value;
  EXPECT_EQ(FillPortSelections(PortContext::MacroRestriction).size(), 7u);
  EXPECT_EQ(FillPortSelections(PortContext::AutopatchPorts).back(), (ListItem{"None", 0}));
  EXPECT_EQ(FillPortSelections(PortContext::DtmfRegenPort).back(), (ListItem{"None", 99}));
}

TEST(TableChecks, Cases) {
  EXPECT_TRUE(SchedulerHourValid("07"));
  EXPECT_FALSE(SchedulerHourValid("7"));
  EXPECT_TRUE(SchedulerWeekValid("5"));
  EXPECT_FALSE(SchedulerWeekValid("6"));
  EXPECT_TRUE(SchedulerDayValid("9"));

  // A meter value is one leading letter of either case followed by a number: 35000 passes and
  // 40000 fails.
  EXPECT_TRUE(MeterValueValid("A120"));
  EXPECT_TRUE(MeterValueValid("a35000"));
  EXPECT_FALSE(MeterValueValid("A40000"));
  EXPECT_FALSE(MeterValueValid("AA1"));
  EXPECT_FALSE(MeterValueValid("-5"));

  // Whether NONE is allowed depends on the slot: slot 15 takes it and slot 5 does not. A letter O
  // among the digits fails.
  EXPECT_FALSE(RemoteFrequencyValid("NONE", 5));
  EXPECT_TRUE(RemoteFrequencyValid("NONE", 15));
  EXPECT_TRUE(RemoteFrequencyValid("1465202", 1));
  EXPECT_FALSE(RemoteFrequencyValid("", 15));
  EXPECT_FALSE(RemoteFrequencyValid("14652O2", 1));
  EXPECT_TRUE(RemoteCtcssValid("49", 1));
  EXPECT_FALSE(RemoteCtcssValid("50", 1));
  EXPECT_TRUE(RemoteCtcssModeValid("NONE", 11));
  EXPECT_FALSE(RemoteCtcssModeValid("3", 11));
  EXPECT_FALSE(RemoteRadioModeValid("0", 1));
  EXPECT_TRUE(RemoteRadioModeValid("5", 1));

  // The four digits are read as two two-digit numbers. The pairs 01-90 and 45-45 pass, while the
  // reversed 90-01, the three-digit 190 and 00-91 fail.
  EXPECT_TRUE(MacroSubsetValid("0190"));
  EXPECT_FALSE(MacroSubsetValid("9001"));
  EXPECT_FALSE(MacroSubsetValid("190"));
  EXPECT_FALSE(MacroSubsetValid("0091"));
  EXPECT_TRUE(MacroSubsetValid("4545"));
}

TEST(DtmfMemory, CheckCountAndSpacedForm) {
  // A stored memory is either NONE STORED or up to ten keypad characters, each separated by
  // exactly one blank.
  EXPECT_TRUE(DtmfMemoryValid("NONE STORED"));
  EXPECT_TRUE(DtmfMemoryValid("1 2 3 A * #"));
  EXPECT_TRUE(DtmfMemoryValid("1 2 3 4 5 6 7 8 9 0"));
  EXPECT_FALSE(DtmfMemoryValid("1 2 3 4 5 6 7 8 9 0 1"));
  EXPECT_FALSE(DtmfMemoryValid(""));
  EXPECT_FALSE(DtmfMemoryValid("12"));
  EXPECT_FALSE(DtmfMemoryValid("1  2"));
  // Only DTMF characters are counted, so the X in 1 2 X 3 is skipped.
  EXPECT_EQ(DtmfMemoryCount("NONE STORED"), 0);
  EXPECT_EQ(DtmfMemoryCount(""), 0);
  EXPECT_EQ(DtmfMemoryCount("1 2 X 3"), 3);
  // Spacing trims the text and puts exactly one blank between characters, but leaves NONE STORED
  // untouched.
  EXPECT_EQ(DtmfMemorySpaced("12A"), "1 2 A");
  EXPECT_EQ(DtmfMemorySpaced(" 1 2  A "), "1 2 A");
  EXPECT_EQ(DtmfMemorySpaced("NONE STORED"), "NONE STORED");
}

// In ONE TWO with the caret at 3 and no selection, SIX is inserted with a blank on each side,
// giving ONE SIX  TWO with the caret at 3 + 1 + 3 + 1 = 8. A selection is replaced, so ONE at 0
// with length 3 becomes SIX and the existing blank stays. The selection is always 0 afterwards.
TEST(InsertAtCaret, Cases) {
  struct C {
    const char* text;
    int caret, sel;
    const char* item;
    CaretEdit expected;
  } cases[] = {
      {"", 0, 0, "HELLO", {"HELLO ", 6, 0}},
      {"ONE TWO", 0, 0, "ZERO", {"ZERO ONE TWO", 5, 0}},
      {"ONE TWO", 0, 3, "SIX", {"SIX  TWO", 4, 0}},
      {"ONE TWO", 7, 0, "SIX", {"ONE TWO SIX", 11, 0}},
      {"ONE TWO", 3, 0, "SIX", {"ONE SIX  TWO", 8, 0}},
      {"ONE TWO", 4, 3, "SIX", {"ONE  SIX ", 9, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InsertAtCaret(c.text, c.caret, c.sel, c.item), c.expected) << c.text << " @" << c.caret;
}

}  // namespace
}  // namespace korvo
