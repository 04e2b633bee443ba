/*
 * Holds the speech vocabulary and the CW character set as rows of text and a numeric code. It
 * converts between a word or character, its row counted from 1 and its code, through hash indexes
 * built once on first use. Input is uppercased before lookup, and short codes are zero-padded to
 * the table's width. The item checks for voice IDs, CW IDs and message macros, and the lists the
 * pages fill, sit on top of these lookups.
 */
#include "model/vocabulary.h"

#include <iterator>
#include <unordered_map>

namespace korvo {

namespace {

// Rows 0 to 29, then (after the letters A to Z) rows 56 to 235.
const char* const kNumberAndWordList[] = {
    "ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN",
    "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN",
    "NINETEEN", "TWENTY", "THIRTY", "FOURTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY",
    "HUNDRED", "THOUSAND", "ABOVE", "ACTIVE", "AFTERNOON", "ALERT", "ALL", "AMATEUR", "AMPS", "AND",
    "ANSWER", "APRIL", "ASSOCIATION", "AT", "AUGUST", "AUTO", "AUTOMATIC", "AUXILIARY", "AVERAGE",
    "A.M.", "BAND", "BASE", "BATTERY", "BELOW", "BUSY", "BY", "CALIBRATE", "CALL", "CANCEL",
    "CARRIER", "CAUTION", "CHANGE", "CHECK", "CLEAR", "CLOCK", "CODE", "COMPLETE", "COMPUTER",
    "CONNECT", "CONNECTED", "CONTROL", "CONTROLLER", "CURRENT", "DANGER", "DATE", "DAY",
    "DECEMBER", "DEGREES", "DEVIATION", "DIRECTION", "DISCONNECTED", "DOWN", "EAST", "ECHO",
    "EMERGENCY", "ENTER", "EQUAL", "ERROR", "EVENING", "FAILURE", "FEBRUARY", "FEET", "FREQUENCY",
    "FRIDAY", "FROM", "FULL", "GET", "GO", "GOOD", "HAM", "HELLO", "HELP", "HERTZ", "HIGH", "HOLD",
    "HOUR", "INTERNET", "INTRUDER", "IS", "JANUARY", "JULY", "JUNE", "LEFT", "LIGHT", "LINE",
    "LINK", "LOCK", "LOW", "MANUAL", "MARCH", "MAXIMUM", "MAY", "MEETING", "MEGA", "MESSAGES",
    "METER", "MILES_PER_HOUR", "MINIMUM", "MINUS", "MINUTES", "MIX", "MONDAY", "MONITOR",
    "MORNING", "MUTE", "NEGATIVE", "NET", "NIGHT", "NO", "NORTH", "NOT", "NOVEMBER", "NUMBER",
    "OCLOCK", "OCTOBER", "OF", "OFF", "ON", "OPERATOR", "OUT", "OVER", "PATCH", "PERCENT", "PHONE",
    "PLEASE", "PLUS", "POINT", "PORT", "POWER", "PROGRAM", "P.M.", "RADIO", "READY", "RECEIVE",
    "REMOTE", "REPEAT", "REPEATER", "SATURDAY", "SECONDS", "SELECT", "SEPTEMBER", "SET", "SKYWARN",
    "SOUTH", "SQUELCH", "START", "STOP", "SUNDAY", "SYSTEM", "TEMPERATURE", "THANK_YOU",
    "THE(LONG)", "THE(SHORT)", "THE_TIME_IS", "THIS", "THURSDAY", "TIME", "TIMEOUT", "TIMER",
    "TODAY", "TOMORROW", "TONE", "TONIGHT", "TRANSMIT", "TUESDAY", "UNDER", "UP", "USE(NOUN)",
    "USE(VERB)", "VOLTAGE", "VOLTS", "WAIT", "WARNING", "WATTS", "WEATHER", "WEDNESDAY", "WELCOME",
    "WEST", "YESTERDAY", "ZULU", "-S(MAKES_PLURAL)", "SILENCE(PAUSE)"};

// Rows come as the numbers, then the letters A to Z, then the other words, and each row gets its
// own index as a three-digit code: row 56, the first word after the letters, is coded "056".
std::vector<VocabularyRow> buildVocabulary() {
  std::vector<VocabularyRow> rows;
  rows.reserve(kVocabularyRows);
  // Pads to three digits: 7 gives "007", and 123 stays "123".
  auto code3 = [](int n) {
    std::string s = std::to_string(n);
    return std::string(3 - s.size(), '0') + s;
  };
  const int numbers = 30;
  const int listed = static_cast<int>(std::size(kNumberAndWordList));
  for (int i = 0; i < numbers; ++i) rows.push_back({kNumberAndWordList[i], ""});
  for (char c = 'A'; c <= 'Z'; ++c) rows.push_back({std::string(1, c), ""});
  for (int i = numbers; i < listed; ++i) rows.push_back({kNumberAndWordList[i], ""});
  for (size_t r = 0; r < rows.size(); ++r) rows[r].code = code3(static_cast<int>(r));
  // A blank line between the words and the recorded tracks; it has no code.
  rows.push_back({" ", "-1"});
  // Track codes continue after word rows 0 to 235, so DVR1 is coded 236 and DVR19 is coded 254,
  // while each track's row index is one higher because of the blank row.
  for (int t = 1; t <= 19; ++t) rows.push_back({"DVR" + std::to_string(t), code3(235 + t)});
  return rows;
}

// The codes are two-digit strings that do not follow row order, so CwCharacterToRow and
// CwCharacterToCode give different numbers for the same character.
const std::vector<CwRow> kCw = {
    {"0", "00"}, {"1", "01"}, {"2", "02"}, {"3", "03"}, {"4", "04"}, {"5", "05"}, {"6", "06"},
    {"7", "07"}, {"8", "08"}, {"9", "09"}, {"A", "21"}, {"B", "22"}, {"C", "23"}, {"D", "31"},
    {"E", "32"}, {"F", "33"}, {"G", "41"}, {"H", "42"}, {"I", "43"}, {"J", "51"}, {"K", "52"},
    {"L", "53"}, {"M", "61"}, {"N", "62"}, {"O", "63"}, {"P", "70"}, {"Q", "71"}, {"R", "72"},
    {"S", "73"}, {"T", "81"}, {"U", "82"}, {"V", "83"}, {"W", "91"}, {"X", "92"}, {"Y", "93"},
    {"Z", "90"}, {"WORD_SPACE", "11"}, {"-", "10"}, {"/", "12"}, {"AR", "13"}, {",", "14"},
    {"?", "20"}};

// First row (from 0) of each text; the separator row is left out so it is never found.
struct Index {
  std::unordered_map<std::string, int> byText;
  std::unordered_map<std::string, int> byCode;
};

// Both maps keep the first row for a key, since emplace leaves an existing key alone; a later
// duplicate text or code never replaces it.
template <class Rows, class TextOf>
Index buildIndex(const Rows& rows, TextOf textOf) {
  Index ix;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].code == "-1") continue;
    ix.byText.emplace(textOf(rows[r]), static_cast<int>(r));
    ix.byCode.emplace(rows[r].code, static_cast<int>(r));
  }
  return ix;
}

// Built on the first call and kept afterwards; C++ runs this static initialisation once even when
// several threads call at the same time.
const Index& vocabularyIndex() {
  static const Index ix = buildIndex(Vocabulary(), [](const VocabularyRow& r) { return r.word; });
  return ix;
}

const Index& cwIndex() {
  static const Index ix = buildIndex(CWCharacters(), [](const CwRow& r) { return r.character; });
  return ix;
}

// An empty key is refused before any lookup, so blank input never matches a row.
std::optional<int> find(const std::unordered_map<std::string, int>& map, const std::string& key) {
  if (key.empty()) return std::nullopt;
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Every lookup passes through here, so text is matched after trimBlanks and in upper case: "one"
// finds ONE.
std::string prepared(std::string_view text) { return upperAscii(trimBlanks(text)); }

template <class Valid>
bool allItems(std::string_view text, Valid valid) {
  // Text that is empty or only blanks has no items and passes; the callers that need text test for
  // an empty string themselves.
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;
  return everyBlankSeparatedItem(text, valid);
}

}  // namespace

// Only the ASCII letters a to z change; every other byte is copied as it is.
std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

const std::vector<VocabularyRow>& Vocabulary() {
  static const std::vector<VocabularyRow> rows = buildVocabulary();
  return rows;
}

const std::vector<CwRow>& CWCharacters() { return kCw; }

// The row is counted from 1: ZERO gives 1, and A gives 31.
std::optional<int> WordToRow(std::string_view word) {
  auto r = find(vocabularyIndex().byText, prepared(word));
  if (!r) return std::nullopt;
  return *r + 1;
}

std::string WordToCode(std::string_view word) {
  auto r = find(vocabularyIndex().byText, prepared(word));
  return r ? Vocabulary()[static_cast<size_t>(*r)].code : std::string();
}

// Short codes get leading zeros to match the stored three-digit form, so "7" and "07" both look up
// "007"; longer codes are looked up unchanged.
std::string CodeToWord(std::string_view code) {
  std::string c = prepared(code);
  if (c.size() == 1) c = "00" + c;
  else if (c.size() == 2) c = "0" + c;
  auto r = find(vocabularyIndex().byCode, c);
  return r ? Vocabulary()[static_cast<size_t>(*r)].word : std::string();
}

std::optional<int> CwCharacterToRow(std::string_view character) {
  auto r = find(cwIndex().byText, prepared(character));
  if (!r) return std::nullopt;
  return *r + 1;
}

std::string CwCharacterToCode(std::string_view character) {
  auto r = find(cwIndex().byText, prepared(character));
  return r ? kCw[static_cast<size_t>(*r)].code : std::string();
}

// CW codes have two digits, so only a single digit is padded: "5" looks up "05".
std::string CwCodeToCharacter(std::string_view code) {
  std::string c = prepared(code);
  if (c.size() == 1) c = "0" + c;
  auto r = find(cwIndex().byCode, c);
  return r ? kCw[static_cast<size_t>(*r)].character : std::string();
}

// Splits on spaces alone and joins the words with single spaces, dropping blanks at either end: "
// ONE   TWO " gives "ONE TWO". Other whitespace stays inside the words.
std::string NormaliseWords(std::string_view text) {
  std::string out;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    size_t e = p;
    while (e < text.size() && text[e] != ' ') ++e;
    if (e > p) {
      if (!out.empty()) out += ' ';
      out.append(text.substr(p, e - p));
    }
    p = e;
  }
  return out;
}

// Counts runs of non-space characters. The kNoneStored marker counts as no items, and a text of
// blanks only counts as 0.
int CountItems(std::string_view text) {
  if (text == kNoneStored) return 0;
  int n = 0;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size()) ++n;
    while (p < text.size() && text[p] != ' ') ++p;
  }
  return n;
}

bool WordItemsValid(std::string_view text) {
  return allItems(text, [](std::string_view item) { return WordToRow(item).has_value(); });
}

bool CwItemsValid(std::string_view text) {
  return allItems(text, [](std::string_view item) { return CwCharacterToRow(item).has_value(); });
}

bool VoiceIdValid(std::string_view text) {
  return !text.empty() && WordItemsValid(text) && CountItems(text) <= kMaxVoiceIdWords;
}

bool CwIdValid(std::string_view text) {
  return !text.empty() && CwItemsValid(text) && CountItems(text) <= kMaxCwIdCharacters;
}

// The kNoneStored marker is accepted as it stands. Any other text must be non-empty, must consist
// of vocabulary words, must not contain "DVR20" anywhere, and must stay within
// kMaxMessageMacroWords.
bool MessageMacroValid(std::string_view text) {
  if (text == kNoneStored) return true;
  return !text.empty() && WordItemsValid(text) && text.find("DVR20") == std::string_view::npos &&
         CountItems(text) <= kMaxMessageMacroWords;
}

// Each row's code is parsed as a number, so "007" gives 7 and the blank row gives -1; FillCwList
// does the same with the two-digit CW codes.
std::vector<ListItem> FillVocabularyList() {
  std::vector<ListItem> items;
  items.reserve(Vocabulary().size());
  for (const auto& r : Vocabulary()) items.push_back({r.word, std::stol(r.code)});
  return items;
}

std::vector<ListItem> FillCwList() {
  std::vector<ListItem> items;
  items.reserve(kCw.size());
  for (const auto& r : kCw) items.push_back({r.character, std::stol(r.code)});
  return items;
}

}  // namespace korvo
