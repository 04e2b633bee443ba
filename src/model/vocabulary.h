#pragma once
// The controller's speech vocabulary (three-digit word codes) and CW characters (two-digit
// codes), the conversions between text and codes, and the checks that every place which
// reads or writes an ID or a message macro shares.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/choice_tables.h"

namespace korvo {

struct VocabularyRow {
  std::string word;
  std::string code;  // "000".."254"; "-1" for the blank separator row
};

struct CwRow {
  std::string character;  // a character or a named sign such as "WORD_SPACE"
  std::string code;       // two digits
};

// 256 rows: the 236 words (codes "000".."235"), the blank separator row (code "-1"),
// then the voice recorder tracks "DVR1".."DVR19" (codes "236".."254").
const std::vector<VocabularyRow>& Vocabulary();
inline constexpr int kVocabularyRows = 256;
inline constexpr int kVocabularySeparatorRow = 236;  // counted from 0

// 42 rows: digits, letters on the telephone keypad, then the signs.
const std::vector<CwRow>& CWCharacters();
inline constexpr int kCwCharacterRows = 42;

// Every lookup first trims the blanks around its argument and upper-cases it; an empty
// argument is never found, nor is the separator row.
// Position counted from 1 ("ZERO" gives 1).
std::optional<int> WordToRow(std::string_view word);
std::string WordToCode(std::string_view word);
// One digit gets "00" in front, two digits "0".
std::string CodeToWord(std::string_view code);
std::optional<int> CwCharacterToRow(std::string_view character);
std::string CwCharacterToCode(std::string_view character);
// One digit gets "0" in front.
std::string CwCodeToCharacter(std::string_view code);

// Trims, splits at blanks, drops empty items and joins with single blanks.
std::string NormaliseWords(std::string_view text);
// "NONE STORED" counts 0; otherwise every blank-separated item that is not empty.
int CountItems(std::string_view text);
// Empty is valid; otherwise every item split at single blanks must be a word (or a CW
// character), so doubled or outer blanks make a text invalid.
bool WordItemsValid(std::string_view text);
bool CwItemsValid(std::string_view text);

// Non-empty, all words, at most 22.
bool VoiceIdValid(std::string_view text);
// Non-empty, all CW characters, at most 15.
bool CwIdValid(std::string_view text);
// "NONE STORED", or non-empty, all words, no "DVR20", at most 9.
bool MessageMacroValid(std::string_view text);

inline constexpr int kMaxVoiceIdWords = 22;
inline constexpr int kMaxCwIdCharacters = 15;
inline constexpr int kMaxMessageMacroWords = 9;
inline constexpr const char* kNoneStored = "NONE STORED";

// List items: text = word or character, data = the code's value (-1 for the separator).
std::vector<ListItem> FillVocabularyList();
std::vector<ListItem> FillCwList();

// Upper case for the ASCII letters; other bytes stay as they are.
std::string upperAscii(std::string_view text);

// Calls valid(item) for every item of `text` split at single blanks (two blanks in a row
// give an empty item), without copying; false as soon as one answers false.
template <class Valid>
bool everyBlankSeparatedItem(std::string_view text, Valid valid) {
  size_t start = 0;
  while (true) {
    const size_t blank = text.find(' ', start);
    if (!valid(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start)))
      return false;
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

}  // namespace korvo
