// Settings in the words of the pages that show them: the page, the place on it, and a
// value as its control shows it.
#include "pages/page_words.h"

#include <gtest/gtest.h>

#include <map>

#include "model/choice_tables.h"
#include "model/setting_specs.h"

namespace korvo {
namespace {

using S = SettingId;

// Each case names a setting and its element indices i and j, the page expected to show it, and
// text fragments that must each appear in its place.
TEST(PageWords, WhereEachSettingIsShown) {
  const struct {
    S id;
    int i, j;
    const char* page;
    std::vector<const char*> placeHolds;
  } cases[] = {
      {S::HangTime, 2, 0, "Timers", {"Port 2", "Hang Timer"}},
      {S::P3MessageNum, 2, 0, "Timers", {"Port 3", "Msg 2"}},
      {S::AuxTime, 3, 0, "Timers", {"Aux Audio Timers", "3"}},
      {S::TxEnable, 3, 0, "Port Switches", {"Port 3", "Transmitter Enable"}},
      {S::MeterAlarmType, 2, 0, "Analog", {"Alarm Type", "Alarm Number 2"}},
      {S::Meter, 5, 0, "Analog", {"Ch 5", "Meter Type"}},
      {S::MacroCode, 7, 0, "Macros", {"7"}},
      {S::ShortMacro, 3, 0, "Macros", {"43"}},
      {S::DTMF, 30, 0, "DTMF", {"21 -40", "30"}},
      {S::Macro, 35, 0, "Macros", {"31-40", "35"}},
      {S::CTCSSID, 2, 0, "Port Switches", {"Port 2", "Tone Encode Control", "ON During ID/Speech"}},
      {S::PLEncodePolarity, 3, 0, "Port Switches", {"Tone Encode Polarity > Port 3"}},
      {S::TollRestrict, 9, 0, "Special Codes/Autopatch", {"Toll Restrict > 9"}},
      {S::CurrentPortUnlock, 2, 0, "Special Codes/Autopatch", {"Unlock, Lock, Terminator", "CurrentPortUnlock(2)"}},
      {S::Delay3, 2, 7, "Courtesy Tones", {"Port 2", "Segment 3", "Courtesy Tone Select 7"}},
  };
  for (const auto& c : cases) {
    const PageWords w = WordsFor(c.id, c.i, c.j);
    EXPECT_EQ(w.page, c.page) << w.place;
    // Fragments are matched with find, so order and surrounding words in the place are free.
    for (const char* part : c.placeHolds) EXPECT_NE(w.place.find(part), std::string::npos) << part << " in " << w.place;
  }
  // No two elements share a place, and no place shows a template unfilled.
  std::map<std::string, std::string> seen;
  // Every setting element visited is checked for an unfilled "{" and for a page and place shared
  // with another element.
  forEachSettingValue(true, false, [&](const SettingDef& def, int i, int j) {
    const PageWords w = WordsFor(def.id, i, j);
    EXPECT_EQ(w.place.find('{'), std::string::npos) << w.place;
    const std::string key = datKey(def, i, j);
    // emplace leaves the first entry in place on a duplicate key, so fresh is false and at names
    // the element seen earlier, letting the message name both.
    auto [at, fresh] = seen.emplace(w.page + ": " + w.place, key);
    EXPECT_TRUE(fresh) << key << " and " << at->second << " both at " << w.place;
  });
}

TEST(PageWords, ValuesAsTheControlsShowThem) {
  // A check box setting shows "1" as checked and "0" as not checked; a plain number is shown
  // unchanged.
  EXPECT_EQ(WordsFor(S::TxEnable, 1).shown("1"), "checked");
  EXPECT_EQ(WordsFor(S::TxEnable, 1).shown("0"), "not checked");
  EXPECT_EQ(WordsFor(S::HangTime, 1).shown("75"), "75");
  const ChoiceTable& tot = TOTResetPoints();
  ASSERT_FALSE(tot.rows.empty());
  // The last row is taken from the table itself, so the check follows the table's contents; the
  // assertion above keeps back() off an empty table.
  EXPECT_EQ(WordsFor(S::TOTReset, 1).shown(tot.rows.back().value), tot.rows.back().text);
  // A value no row holds is shown as it stands.
  EXPECT_EQ(WordsFor(S::TOTReset, 1).shown("x9"), "x9");
}

}  // namespace
}  // namespace korvo
