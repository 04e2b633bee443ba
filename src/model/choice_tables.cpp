/*
 * Holds the fixed choice tables as file-local constants and returns each one by reference through
 * an accessor. It turns tables and generated number ranges into list items for combo boxes, and
 * maps a stored value or a shown text back to a 1-based row. DTMF codes are the one case matched
 * by number rather than by text. The validity checks combine these lookups with the elementary
 * checks, and the DTMF-memory and caret helpers edit the blank-separated texts those settings
 * hold. The hour table is built once, during static initialisation, by makeHours.
 */
#include "model/choice_tables.h"

#include <algorithm>
#include <cstdio>

#include "model/checks.h"

namespace korvo {

namespace {
// The row shown as "NONE" is stored as "0", so a stored value always reads as a number.
const ChoiceTable kTailMessage{"TailMessageChoices", {{"NONE", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}}};
const ChoiceTable kTotReset{"TOTResetPoints",
                            {{"After COS", "0"},
                             {"After CT Seg 1", "1"},
                             {"After CT Seg 2", "2"},
                             {"After CT Seg 3", "3"},
                             {"After CT Seg 4", "4"}}};
const ChoiceTable kAccess{"AccessModes", {{"Carrier", "0"}, {"Tone & Carrier", "1"}, {"Tone Only", "2"}}};
const ChoiceTable kRadio{"RadioTypes",
                         {{"Kenwood Serial", "1"},
                          {"Icom", "2"},
                          {"Yaesu", "3"},
                          {"Kenwood V7A", "4"},
                          {"Dravik", "5"},
                          {"Kenwood G707", "7"},
                          {"Kenwood TM-271/281", "8"},
                          {"Kenwood TM-V71/D710", "9"}}};
const ChoiceTable kYaesu{"YaesuTypes",
                         {{"Non-Yaesu", "0"},
                          {"FT-100D", "1"},
                          {"FT-817", "2"},
                          {"FT-847", "3"},
                          {"FT-857", "4"},
                          {"FT-897", "5"}}};
const ChoiceTable kMeter{"MeterTypes",
                         {{"OFF", "0"},
                          {"Volts", "1"},
                          {"Amps", "2"},
                          {"Watts", "3"},
                          {"Degrees", "4"},
                          {"MPH", "5"},
                          {"Percent", "6"}}};
const ChoiceTable kMeterAlarm{"MeterAlarmTypes", {{"Disabled", "0"}, {"Low", "1"}, {"High", "2"}}};
// Rows run from Sunday, which stores 7, so row number and stored value differ: FindValue("7")
// gives row 1, and FillList gives Sunday the item data 7.
const ChoiceTable kDays{"SchedulerDays",
                        {{"Sunday", "7"},
                         {"Monday", "1"},
                         {"Tuesday", "2"},
                         {"Wednesday", "3"},
                         {"Thursday", "4"},
                         {"Friday", "5"},
                         {"Saturday", "6"},
                         {"Weekdays", "8"},
                         {"Weekends", "9"},
                         {"Everyday", "0"}}};
const ChoiceTable kWeeks{"SchedulerWeeks", {{"1st", "1"}, {"2nd", "2"}, {"3rd", "3"}, {"4th", "4"}, {"5th", "5"}}};

// Two fixed rows come first, then one row per hour, 26 rows in all. For example, h = 0 shows "12
// AM" with value "00", and h = 13 shows "1 PM" with value "13".
ChoiceTable makeHours() {
  ChoiceTable t{"SchedulerHours", {{"Disabled", "25"}, {"Every Hour", "99"}}};
  for (int h = 0; h < 24; ++h) {
    int shown = h % 12 == 0 ? 12 : h % 12;
    // Three bytes hold two digits and the terminating null; h never exceeds 23, so nothing is cut
    // off.
    char value[3];
    std::snprintf(value, sizeof value, "%02d", h);
    t.rows.push_back({std::to_string(shown) + (h < 12 ? " AM" : " PM"), value});
  }
  return t;
}
const ChoiceTable kHours = makeHours();

const ChoiceTable kIdExtras{"IDExtrasChoices",
                            {{"None Selected", "0"},
                             {"Good M/A/E Before ID", "1"},
                             {"Good M/A/E After ID", "2"},
                             {"Time Before ID", "3"},
                             {"Time After ID", "4"},
                             {"Good M/A/E & Time Before ID", "5"},
                             {"Good M/A/E & Time After ID", "6"},
                             {"Good M/A/E Before & Time After ID", "7"},
                             {"Time Before & Good M/A/E After ID", "8"},
                             {"Time & Good M/A/E Before ID", "9"},
                             {"Time  & Good M/A/E After ID", "10"},
                             {"Random Rotation", "11"}}};
// The last two rows share the text "None" and differ only in value, so FindText("None") finds row
// 8 only. FindPortSelection and FillPortSelections decide which of the two a context may use.
const ChoiceTable kPorts{"PortSelections",
                         {{"Port 1", "1"},
                          {"Port 2", "2"},
                          {"Port 3", "3"},
                          {"Ports 1 & 2", "12"},
                          {"Ports 1 & 3", "13"},
                          {"Ports 2 & 3", "23"},
                          {"All Ports", "123"},
                          {"None", "0"},
                          {"None", "99"}}};
// Row i stores code i, so a DTMF code is its own 1-based row; "0" is stored as 10, and * # A B C D
// as 11 to 16.
const ChoiceTable kDtmf{"DTMFCharacters",
                        {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"},
                         {"7", "7"}, {"8", "8"}, {"9", "9"}, {"0", "10"}, {"*", "11"}, {"#", "12"},
                         {"A", "13"}, {"B", "14"}, {"C", "15"}, {"D", "16"}}};

// A text that does not read as a number gives 0. A fractional value is cut toward zero by the
// cast, so "2.7" gives 2.
long toLong(std::string_view s) {
  auto v = numericValue(s);
  return v ? static_cast<long>(*v) : 0;
}

// "NONE" is accepted only for memories above 10; memories 1 to 10 must hold a real value.
bool isNoneAbove10(std::string_view text, int memory) { return text == "NONE" && memory > 10; }
}  // namespace

const ChoiceTable& TailMessageChoices() { return kTailMessage; }
const ChoiceTable& TOTResetPoints() { return kTotReset; }
const ChoiceTable& AccessModes() { return kAccess; }
const ChoiceTable& RadioTypes() { return kRadio; }
const ChoiceTable& YaesuTypes() { return kYaesu; }
const ChoiceTable& MeterTypes() { return kMeter; }
const ChoiceTable& MeterAlarmTypes() { return kMeterAlarm; }
const ChoiceTable& SchedulerDays() { return kDays; }
const ChoiceTable& SchedulerWeeks() { return kWeeks; }
const ChoiceTable& SchedulerHours() { return kHours; }
const ChoiceTable& IDExtrasChoices() { return kIdExtras; }
const ChoiceTable& PortSelections() { return kPorts; }
const ChoiceTable& DTMFCharacters() { return kDtmf; }

// The item data comes through toLong, so "123" in the port table gives 123, the hour "00" gives 0,
// and a non-numeric value would give 0.
std::vector<ListItem> FillList(const ChoiceTable& table) {
  std::vector<ListItem> items;
  items.reserve(table.rows.size());
  for (const auto& r : table.rows) items.push_back({r.text, toLong(r.value)});
  return items;
}

// Each generated number is both the text and the data of its item. Only Minutes pads its text to
// two digits ("05" with data 5). Any value outside the listed cases gives an empty list.
std::vector<ListItem> FillList(GeneratedList list) {
  std::vector<ListItem> items;
  auto range = [&](int from, int to) {
    for (int n = from; n <= to; ++n) items.push_back({std::to_string(n), n});
  };
  switch (list) {
    case GeneratedList::MacroNumbers: range(1, 90); break;
    case GeneratedList::Ports: range(1, 3); break;
    case GeneratedList::MeterNumbers: range(1, 8); break;
    case GeneratedList::CourtesyToneNumbers: range(1, 10); break;
    case GeneratedList::SetpointNumbers: range(1, 20); break;
    case GeneratedList::Minutes:
      for (int n = 0; n < 60; ++n) {
        char t[3];
        std::snprintf(t, sizeof t, "%02d", n);
        items.push_back({t, n});
      }
      break;
  }
  return items;
}

std::optional<int> FindValue(const ChoiceTable& table, std::string_view text) {
  // The table is recognised by address, so only the table DTMFCharacters() returns compares by
  // number; a copy of it compares as text. Comparing by number lets "011" find row 11, while
  // "11.5" matches no row.
  if (&table == &kDtmf) {
    auto v = numericValue(text);
    if (!v) return std::nullopt;
    for (size_t i = 0; i < table.rows.size(); ++i)
      if (toLong(table.rows[i].value) == *v) return static_cast<int>(i + 1);
    return std::nullopt;
  }
  // This is an exact text compare: "7" finds Sunday in the day table, but "07" and " 7" find
  // nothing.
  for (size_t i = 0; i < table.rows.size(); ++i)
    if (table.rows[i].value == text) return static_cast<int>(i + 1);
  return std::nullopt;
}

std::optional<int> FindText(const ChoiceTable& table, std::string_view text) {
  for (size_t i = 0; i < table.rows.size(); ++i)
    if (table.rows[i].text == text) return static_cast<int>(i + 1);
  return std::nullopt;
}

std::optional<int> FindPortSelection(std::string_view value, PortContext context) {
  // Only the seven real combinations are searched by value. "0" and "99" are mapped to rows 8 and
  // 9 only in their own contexts, so MacroRestriction accepts neither.
  for (int row = 1; row <= 7; ++row)
    if (kPorts.rows[row - 1].value == value) return row;
  if (context == PortContext::AutopatchPorts && value == "0") return 8;
  if (context == PortContext::DtmfRegenPort && value == "99") return 9;
  return std::nullopt;
}

// Every context gets the first seven items. AutopatchPorts adds the "None" item with data 0, and
// DtmfRegenPort adds the one with data 99. The item positions match the rows FindPortSelection
// returns.
std::vector<ListItem> FillPortSelections(PortContext context) {
  auto all = FillList(kPorts);
  std::vector<ListItem> items(all.begin(), all.begin() + 7);
  if (context == PortContext::AutopatchPorts) items.push_back(all[7]);
  if (context == PortContext::DtmfRegenPort) items.push_back(all[8]);
  return items;
}

std::string DtmfCodeToCharacter(std::string_view code) {
  // Because the lookup compares by number, "011" also gives "*", and a non-numeric or out-of-range
  // code gives "".
  if (code.empty()) return {};
  auto row = FindValue(kDtmf, code);
  return row ? kDtmf.rows[*row - 1].text : std::string();
}

// Each check accepts exactly the values its table stores, for example "0" to "9" for days, and
// "00" to "23", "25" or "99" for hours.
bool SchedulerDayValid(std::string_view text) { return FindValue(kDays, text).has_value(); }
bool SchedulerHourValid(std::string_view text) { return FindValue(kHours, text).has_value(); }
bool SchedulerWeekValid(std::string_view text) { return FindValue(kWeeks, text).has_value(); }

bool MeterValueValid(std::string_view text) {
  // At most one leading A or a is dropped, so "A1200" is checked as "1200". The text must then
  // read as a number and also be plain digits from 0 to 35000, which rejects "12.5".
  if (!text.empty() && (text[0] == 'A' || text[0] == 'a')) text.remove_prefix(1);
  if (!numericValue(text)) return false;
  return CheckWholeNumberLong(text, 0, 35000) == kValid;
}

bool RemoteFrequencyValid(std::string_view text, int memory) {
  if (text.empty()) return false;
  // Any run of digits is accepted with no range check; "NONE" is accepted only for memories above
  // 10.
  return allDigits(text) || isNoneAbove10(text, memory);
}

bool RemoteCtcssValid(std::string_view text, int memory) {
  if (text.empty()) return false;
  return CheckWholeNumber(text, 0, 49) == kValid || isNoneAbove10(text, memory);
}

bool RemoteCtcssModeValid(std::string_view text, int memory) {
  if (text.empty()) return false;
  return CheckWholeNumber(text, 0, 2) == kValid || isNoneAbove10(text, memory);
}

bool RemoteRadioModeValid(std::string_view text, int memory) {
  if (text.empty()) return false;
  return CheckWholeNumber(text, 1, 5) == kValid || isNoneAbove10(text, memory);
}

bool MacroSubsetValid(std::string_view text) {
  // The text must be two two-digit macro numbers, each from 1 to 90, with the first not above the
  // second. For example, "0510" passes, while "1005" and "0090" fail. stoi only runs after both
  // halves have passed as digits.
  if (text.size() != 4) return false;
  auto first = text.substr(0, 2), last = text.substr(2, 2);
  if (CheckWholeNumber(first, 1, 90) != kValid || CheckWholeNumber(last, 1, 90) != kValid) return false;
  return std::stoi(std::string(first)) <= std::stoi(std::string(last));
}

// The result always has at least one item: "" gives one empty item, "a  b" gives "a", "", "b", and
// a trailing blank adds a trailing empty item.
std::vector<std::string> splitBlanks(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    size_t p = text.find(' ', start);
    if (p == std::string_view::npos) {
      items.emplace_back(text.substr(start));
      break;
    }
    items.emplace_back(text.substr(start, p - start));
    start = p + 1;
  }
  return items;
}

std::string trimBlanks(std::string_view text) {
  // Only the blank character is trimmed; tabs and other whitespace stay.
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

bool DtmfMemoryValid(std::string_view text) {
  // The stored none text must match exactly. Otherwise every item must be one DTMF character, with
  // items separated by single blanks, and there may be at most ten of them. So "1 2 *" passes,
  // while "12" and "1  2" fail, since a double blank makes an empty item.
  if (text == "NONE STORED") return true;
  if (text.empty()) return false;
  int n = 0;
  for (const auto& item : splitBlanks(text)) {
    if (item.size() != 1 || !isDtmfCharacter(item[0])) return false;
    ++n;
  }
  return n <= 10;
}

int DtmfMemoryCount(std::string_view text) {
  if (text.empty() || text == "NONE STORED") return 0;
  int n = 0;
  // Items that are not a single DTMF character are skipped rather than rejected, so "1 22 3"
  // counts 2.
  for (const auto& item : splitBlanks(text))
    if (item.size() == 1 && isDtmfCharacter(item[0])) ++n;
  return n;
}

// Existing blanks are dropped and one blank is put after each character, then the trailing blank
// is trimmed: "12*" and "1  2 *" both become a spaced list like "1 2 *". Characters are not
// checked here.
std::string DtmfMemorySpaced(std::string_view text) {
  if (text == "NONE STORED") return std::string(text);
  std::string out;
  for (char c : text) {
    if (c == ' ') continue;
    out += c;
    out += ' ';
  }
  return trimBlanks(out);
}

CaretEdit InsertAtCaret(std::string_view text, int caret, int selectionLength, std::string_view item) {
  const int len = static_cast<int>(text.size());
  // Caret and selection are clamped into the text first, so out-of-range values from a text box
  // cannot make erase or substr fail.
  caret = std::clamp(caret, 0, len);
  selectionLength = std::clamp(selectionLength, 0, len - caret);
  std::string t(text), it(item);
  CaretEdit out;
  // Inserting at the start replaces any selection and puts the item before the rest. An empty text
  // also lands here: "" with item "X" gives "X " with the caret at 2.
  if (caret == 0) {
    if (selectionLength > 0) t.erase(0, static_cast<size_t>(selectionLength));
    out.text = it + " " + t;
    out.caret = static_cast<int>(it.size()) + 1;
  } else if (caret == len) {
    out.text = t + " " + it;
    out.caret = static_cast<int>(out.text.size());
  } else {
    if (selectionLength > 0) t.erase(static_cast<size_t>(caret), static_cast<size_t>(selectionLength));
    out.text = t.substr(0, static_cast<size_t>(caret)) + " " + it + " " + t.substr(static_cast<size_t>(caret));
    out.caret = caret + static_cast<int>(it.size()) + 2;
  }
  out.selectionLength = 0;
  return out;
}

}  // namespace korvo
