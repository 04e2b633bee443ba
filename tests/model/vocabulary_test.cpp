// The speech vocabulary, the CW characters, their lookups and the ID and message checks.
#include "model/vocabulary.h"

#include <gtest/gtest.h>

#include <set>

namespace korvo {
namespace {

// After the words comes a separator with code "-1", so the rows after it sit one place past their
// codes: row 237 is DVR1 with code 236, and row 255 is DVR19 with code 254.
TEST(Vocabulary, HoldsTheWordsThenTheSeparatorThenTheRecorderTracks) {
  const auto& v = Vocabulary();
  ASSERT_EQ(v.size(), 256u);
  EXPECT_EQ(v[0].word, "ZERO");
  EXPECT_EQ(v[0].code, "000");
  EXPECT_EQ(v[22].word, "FOURTY");
  EXPECT_EQ(v[29].word, "THOUSAND");
  // Rows 30 to 55 are the single letters: r=30 gives 'A' + 0 = "A", and r=55 gives "Z".
  for (int r = 30; r <= 55; ++r) EXPECT_EQ(v[r].word, std::string(1, static_cast<char>('A' + r - 30)));
  EXPECT_EQ(v[56].word, "ABOVE");
  EXPECT_EQ(v[73].word, "A.M.");
  EXPECT_EQ(v[234].word, "-S(MAKES_PLURAL)");
  EXPECT_EQ(v[235].word, "SILENCE(PAUSE)");
  EXPECT_EQ(v[235].code, "235");
  EXPECT_EQ(v[236].word, " ");
  EXPECT_EQ(v[236].code, "-1");
  EXPECT_EQ(v[237].word, "DVR1");
  EXPECT_EQ(v[237].code, "236");
  EXPECT_EQ(v[255].word, "DVR19");
  EXPECT_EQ(v[255].code, "254");
  // Every code but the separator's is three digits, counting up without a gap.
  int expected = 0;
  // Skipping the separator, the 255 remaining codes must run 000 to 254 in row order.
  for (const auto& row : v) {
    if (row.code == "-1") continue;
    char buf[4];
    // %03d pads to three digits, so 7 is written "007"; the buffer holds the three digits and the
    // terminating zero.
    std::snprintf(buf, sizeof buf, "%03d", expected++);
    EXPECT_EQ(row.code, buf) << row.word;
  }
  // A set of all 256 words, separator included, is only 256 long if no word repeats.
  std::set<std::string> words;
  for (const auto& row : v) words.insert(row.word);
  EXPECT_EQ(words.size(), 256u) << "no word twice";
}

TEST(Vocabulary, ListItemsCarryTheCodeValueAndMinusOneForTheSeparator) {
  // Each list item carries the numeric value of its code, so the separator's "-1" becomes -1.
  auto items = FillVocabularyList();
  ASSERT_EQ(items.size(), 256u);
  EXPECT_EQ(items[0], (ListItem{"ZERO", 0}));
  EXPECT_EQ(items[236], (ListItem{" ", -1}));
  EXPECT_EQ(items[237], (ListItem{"DVR1", 236}));
}

TEST(Vocabulary, Lookups) {
  // A code is read as a number: "7", " 007 " and "007" all name SEVEN; "0007" has too many digits,
  // 255 lies past the last code, and the separator's "-1" finds nothing.
  EXPECT_EQ(CodeToWord("7"), "SEVEN");
  EXPECT_EQ(CodeToWord("70"), "AUTOMATIC");
  EXPECT_EQ(CodeToWord("25"), "SEVENTY");
  EXPECT_EQ(CodeToWord("236"), "DVR1");
  EXPECT_EQ(CodeToWord(" 007 "), "SEVEN");
  EXPECT_EQ(CodeToWord("255"), "");
  EXPECT_EQ(CodeToWord("-1"), "");
  EXPECT_EQ(CodeToWord(""), "");
  EXPECT_EQ(CodeToWord("0007"), "");

  // Word lookups ignore case and surrounding blanks; WordToRow is one-based (ZERO is row 1, DVR19
  // row 256), and the separator has no row.
  EXPECT_EQ(WordToCode(" hello "), "124");
  EXPECT_EQ(WordToCode("dvr19"), "254");
  EXPECT_EQ(WordToCode("use(verb)"), "222");
  EXPECT_EQ(WordToCode("DVR20"), "");
  EXPECT_EQ(WordToRow("ZERO"), 1);
  EXPECT_EQ(WordToRow("DVR19"), 256);
  EXPECT_EQ(WordToRow(" "), std::nullopt);
  EXPECT_EQ(WordToRow(""), std::nullopt);
  EXPECT_EQ(WordToRow("HEL LO"), std::nullopt);
}

TEST(CWCharacters, DigitsLettersOnTheKeypadThenSigns) {
  // Forty-two rows: ten digits with codes "00" to "09", the 26 letters from row 10, then six signs
  // ending with "?".
  const auto& cw = CWCharacters();
  ASSERT_EQ(cw.size(), 42u);
  for (int d = 0; d <= 9; ++d) EXPECT_EQ(cw[d].code, "0" + std::to_string(d));
  // Indexed by letter: l=0 ('A') gives '2', and l=16 ('Q') gives '7', which agrees with code "71"
  // naming Q below.
  const std::string keypad = "22233344455566677778889999";  // the key of each letter A..Z
  for (int l = 0; l < 26; ++l) {
    const auto& row = cw[10 + l];
    EXPECT_EQ(row.character, std::string(1, static_cast<char>('A' + l)));
    EXPECT_EQ(row.code[0], keypad[l]) << row.character;
  }
  EXPECT_EQ(cw[36].character, "WORD_SPACE");
  EXPECT_EQ(cw[41].character, "?");
  std::set<std::string> codes;
  for (const auto& row : cw) codes.insert(row.code);
  EXPECT_EQ(codes.size(), 42u) << "no code twice";
}

// Lookups trim blanks and ignore case; CwCharacterToRow is one-based, so WORD_SPACE at index 36 is
// row 37, and the last row, "?", is 42.
TEST(CWCharacters, Lookups) {
  EXPECT_EQ(CwCodeToCharacter("2"), "2");
  EXPECT_EQ(CwCodeToCharacter("20"), "?");
  EXPECT_EQ(CwCodeToCharacter("71"), "Q");
  EXPECT_EQ(CwCodeToCharacter("90"), "Z");
  EXPECT_EQ(CwCodeToCharacter("11"), "WORD_SPACE");
  EXPECT_EQ(CwCodeToCharacter("99"), "");
  EXPECT_EQ(CwCodeToCharacter(""), "");
  EXPECT_EQ(CwCharacterToRow("0"), 1);
  EXPECT_EQ(CwCharacterToRow(" word_space "), 37);
  EXPECT_EQ(CwCharacterToRow("?"), 42);
  EXPECT_EQ(CwCharacterToRow("QQ"), std::nullopt);
  EXPECT_EQ(CwCharacterToCode("q"), "71");
  EXPECT_EQ(CwCharacterToCode(""), "");
  EXPECT_EQ(FillCwList()[36], (ListItem{"WORD_SPACE", 11}));
}

TEST(WordTexts, NormaliseAndCount) {
  // Runs of blanks shrink to one and the ends are trimmed; CountItems counts "NONE STORED" as no
  // items.
  EXPECT_EQ(NormaliseWords("  THIS   IS  Q "), "THIS IS Q");
  EXPECT_EQ(NormaliseWords("   "), "");
  EXPECT_EQ(NormaliseWords(""), "");
  EXPECT_EQ(CountItems("NONE STORED"), 0);
  EXPECT_EQ(CountItems(" A  B "), 2);
  EXPECT_EQ(CountItems(""), 0);
}

// Joins n copies of the word with single blanks: n=3 gives "Q Q Q", and n=0 gives "".
std::string words(int n, const char* word = "Q") {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::string(word);
  return s;
}

TEST(WordTexts, ItemsMustBeSeparatedBySingleBlanks) {
  // Text that is empty or only blanks passes, but once there is a word, a blank at either end or
  // two blanks together fail; CW items must be separated by blanks, so "K9X" is a single item that
  // does not pass.
  EXPECT_TRUE(WordItemsValid(""));
  EXPECT_TRUE(WordItemsValid("   "));
  EXPECT_TRUE(WordItemsValid("this is q"));
  EXPECT_FALSE(WordItemsValid("THIS  IS"));
  EXPECT_FALSE(WordItemsValid(" THIS"));
  EXPECT_FALSE(WordItemsValid("THIS "));
  EXPECT_TRUE(CwItemsValid("K 9 X"));
  EXPECT_FALSE(CwItemsValid("K9X"));
}

struct IdCase {
  // A plain function pointer, so each check is a free function taking a string_view.
  bool (*check)(std::string_view);
  std::string text;
  bool valid;
};

TEST(WordTexts, IdAndMessageChecks) {
  // The limits are 22 words for a voice ID, 15 items for a CW ID, and 9 words for a message; empty
  // text fails all three, and "NONE STORED" passes only as a whole.
  const IdCase cases[] = {
      {VoiceIdValid, words(22), true},
      {VoiceIdValid, words(23), false},
      {VoiceIdValid, "", false},
      {VoiceIdValid, "THIS IS DVR19", true},
      {VoiceIdValid, "THIS  IS", false},
      {CwIdValid, "K 9 X", true},
      {CwIdValid, "K9X", false},
      {CwIdValid, words(15, "AR"), true},
      {CwIdValid, words(16, "AR"), false},
      {CwIdValid, "", false},
      {MessageMacroValid, "NONE STORED", true},
      {MessageMacroValid, "", false},
      {MessageMacroValid, "DVR19", true},
      {MessageMacroValid, "DVR20", false},
      {MessageMacroValid, words(9, "HELLO"), true},
      {MessageMacroValid, words(10, "HELLO"), false},
      {MessageMacroValid, "NONE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.text;
}

TEST(WordTexts, InsertingAWordIntoAnEmptyBox) {
  // With an empty box, a caret at 0 and nothing selected, the word is inserted with a blank after
  // it; the 6 is the length of "HELLO ", so the caret lands after that blank.
  EXPECT_EQ(InsertAtCaret("", 0, 0, "HELLO"), (CaretEdit{"HELLO ", 6, 0}));
}

}  // namespace
}  // namespace korvo
