/*
 * Builds the table of macro functions once, from a compact text list, with a blank separator row
 * between groups. Each row is then indexed by its three-digit code. Descriptions, validity and
 * size of a macro text all go through rowOf, which takes each blank-separated item as an exact
 * three-digit code. Empty and "NONE" forms become kNoneStored through NormaliseMacro, and
 * MacroValid accepts only that stored form.
 */
#include "model/macro_functions.h"

#include <array>
#include <stdexcept>

#include "model/checks.h"
#include "model/vocabulary.h"

namespace korvo {

namespace {

// The function list, one group of related functions per line, entries separated by "; ".
// An entry is a code and its name; a range "nnn-mmm name (k = a-b)" names each code of
// the range by putting a, a+1, ... b in place of the word k (or the k of UFk); a quoted
// entry is a row's whole display text, blanks included.
constexpr const char* kGroups = R"groups(
001 Port 1 Carrier & Tone Access; "002 Port 2 Carrier & Tone  Access"; "003 Port 3 Carrier & Tone  Access"; 004-006 Port k Carrier Only Access (k = 1-3)
007-009 Port k DTMF Covertone ON (k = 1-3); 010-012 Port k DTMF Covertone OFF (k = 1-3)
013-015 Port k Transmit Enable (k = 1-3); 016-018 Port k Transmit Disable (k = 1-3)
019 Monitor Port 1 from Port 2; 020 Monitor Port 1 from Port 3; 021 Disconnect Port 1 from Port 2; 022 Disconnect Port 1 from Port 3; 023 Monitor Port 2 from Port 1; 024 Monitor Port 2 from Port 3
025 Disconnect Port 2 from Port 1; 026 Disconnect Port 2 from Port 3; 027 Monitor Port 3 from Port 1; 028 Monitor Port 3 from Port 2; 029 Disconnect Port 3 from Port 1; 030 Disconnect Port 3 from Port 2
031-033 Port k Monitor Mute (k = 1-3); 034-036 Port k Monitor Mix (k = 1-3)
037-039 Port k Repeat ON (k = 1-3); 040-042 Port k Repeat OFF (k = 1-3)
043-045 Port k Speech Override ON (k = 1-3); 046-048 Port k Speech Override OFF (k = 1-3)
049-057 Port 1 Courtesy Tone k (k = 1-9); "058 Port 1Courtesy Tone 10"
059 Port 2 Courtesy Tone 1; "060 Port 2 Courtesy Tone 2  "; 061-068 Port 2 Courtesy Tone k (k = 3-10)
069-078 Port 3 Courtesy Tone k (k = 1-10)
079-081 Port k DTMF Mute ON (k = 1-3); 082-084 Port k DTMF Mute OFF (k = 1-3)
085 CTCSS Encode ON; 086 CTCSS Encode OFF
087-089 Read ADC Channel k (k = 1-3); "090 Read ADC Channel 4  "; 091-094 Read ADC Channel k (k = 5-8)
095-101 UFk ON (k = 1-7); 102-108 UFk OFF (k = 1-7); 109-115 UFk Pulse (k = 1-7)
116 Say Time; 117 Say Date
118 Link Port 1 to Port 2; 119 Link Port 1 to Port 3; 120 Link Port 2 to Port 3; 121 Link All Ports; "122 Unlink Port1 from Port 2"; 123 Unlink Port 1 from Port 3; 124 Unlink Port 2 from Port 3; 125 Unlink All Ports
126-145 Play DVR Track k (k = 1-20)
146-148 Auxiliary Audio k ON (k = 1-3); 149-151 Auxiliary Audio k OFF (k = 1-3)
152-156 Alarm k ON (k = 1-5); 157-161 Alarm k OFF (k = 1-5)
162-164 Speech Out Port k (k = 1-3); 165 Speech Out Ports 1 & 2; 166 Speech Out Ports 1 & 3; 167 Speech Out Ports 2 & 3; 168 Speech Out All Ports
169-171 Port k DTMF Enable (k = 1-3); 172-174 Port k DTMF Disable (k = 1-3)
175-177 Port k Need CTCSS/DTMF (k = 1-3); 178-180 Port k Not Need CTCSS/DTMF (k = 1-3)
181-183 Play Port k Voice ID (k = 1-3); 184-186 Play Port k CW ID (k = 1-3)
187-226 Play Message Macro k (k = 1-40)
227 Good Mor/After/Eve
228 Macro Priority High; 229 Macro Priority Low
230-232 Port k Kerchunk Filter Enable (k = 1-3); 233-235 Port k Kerchunk Filter Disable (k = 1-3)
236-238 Port k Receiver Enable (k = 1-3); 239-241 Port k Receiver Disable (k = 1-3)
242-244 Port k Speech ID Override ON (k = 1-3); 245-247 Port k Speech ID Override OFF (k = 1-3)
248-250 Port k All Courtesy Tones OFF (k = 1-3)
251 Force Audio to Entered Port
252-254 Port k Stop ID/TimeOut (k = 1-3); 256-258 Port k Resume ID/TimeOut (k = 1-3)
259-278 Send DTMF Memory k (k = 1-20)
279 Reset All Meter Hi/Low; 280-287 Reset Meter k Hi/Low (k = 1-8)
288-295 Enable Meter k Alarm (k = 1-8)
296-303 Disable Meter k Alarm (k = 1-8)
304 CTCSS Encode Force OFF; 305 CTCSS Encode Programmed Value
306 Bump Clock By Correction Factor; 307 Say Year As Part of Date; 308 Don't Say Year
309-311 Port k Tail Message OFF (k = 1-3); 312-314 Port k Tail Message 1 (k = 1-3); 315-317 Port k Tail Message 2 (k = 1-3); 318-320 Port k Tail Message 3 (k = 1-3)
321-330 Remote Base Memory k (k = 1-10)
331-333 Port k Zero Hang Time (k = 1-3); 334-336 Port k Programmed Hang Time (k = 1-3)
337 Allow Autopatch; 338 Disable Autopatch
339-341 Enable Speech ID's Port k (k = 1-3); 342-344 Disable Speech ID's Port k (k = 1-3)
345 User DVR Record, Erase; 346 User DVR Record, Don't Erase
347-349 Start General Timer k (k = 1-3); 350-352 Stop General Timer k (k = 1-3)
353-355 Remote Base Power Select k (k = 1-3)
356 Macro Subset Disable; 357 Macro Subset Enable
358-360 Port k Receiver Active (k = 1-3)
361-363 Port k Receiver Inactive (k = 1-3)
364-395 Extended Logic Output k ON (k = 1-32)
396-427 Extended Logic Output k PULSE (k = 1-32)
428-459 Extended Logic Output k OFF (k = 1-32)
460-489 Play Message Macro k (k = 41-70)
490-509 Remote Base Memory k (k = 11-30); 511-520 Remote Base Memory k (k = 31-40)
521-550 DTMF Memory k (k = 21-50)
551 Load RTC Time/Date; 552 CTCSS During ID ON; 553 CTCSS During ID OFF
561 Restart Controller
570-577 Read ADC Channel k Low Value (k = 1-8)
578 Read ADC Channel 1 High Value; 579 Read ADC Channel 2 High Value; "580 Read ADC Channel 3 HighValue"; 581-585 Read ADC Channel k High Value (k = 4-8)
660-679 Suspend Scheduler Setpoint k (k = 1-20)
680-699 Resume Scheduler Setpoint k (k = 1-20)
701-764 Call Macro k (k = 1-64); 766-791 Call Macro k (k = 65-90)
)groups";

// Pads to three digits, so 7 gives "007" while 126 stays as it is; every code in the list is below
// 1000.
std::string code3(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - s.size(), '0') + s;
}

// Any non-digit throws and an empty text gives 0. rowOf checks for digits before calling this, so
// a throw can only come from the list text itself.
int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw std::logic_error("bad number in the function list");
    n = n * 10 + (c - '0');
  }
  return n;
}

// Only the whole words "k" and "UFk" are replaced. With k = 2, "Port k DTMF Enable" becomes "Port
// 2 DTMF Enable" and "UFk ON" becomes "UF2 ON", while a word such as "Track" is untouched.
std::string withK(std::string_view name, int k) {
  std::string out;
  for (const auto& word : splitBlanks(name)) {
    if (!out.empty()) out += ' ';
    if (word == "k")
      out += std::to_string(k);
    else if (word == "UFk")
      out += "UF" + std::to_string(k);
    else
      out += word;
  }
  return out;
}

void addEntry(std::vector<MacroFunctionRow>& rows, std::string_view entry) {
  // The quotes are stripped and the text is kept verbatim, blanks included; the code is its first
  // three characters, so "058 Port 1Courtesy Tone 10" gets code "058".
  if (entry.front() == '"') {
    std::string display(entry.substr(1, entry.size() - 2));
    rows.push_back({display, display.substr(0, 3)});
    return;
  }
  size_t blank = entry.find(' ');
  std::string_view codes = entry.substr(0, blank);
  std::string_view name = entry.substr(blank + 1);
  size_t dash = codes.find('-');
  if (dash == std::string_view::npos) {
    rows.push_back({std::string(entry), std::string(codes)});
    return;
  }
  // For "049-057 Port 1 Courtesy Tone k (k = 1-9)", from is 49 and to is 57. The offset open + 6
  // skips " (k = ", and the length drops the closing parenthesis, leaving "1-9". Code 52 then gets
  // k = 1 + 52 - 49 = 4.
  const int from = number(codes.substr(0, dash)), to = number(codes.substr(dash + 1));
  size_t open = name.rfind(" (k = ");
  std::string_view range = name.substr(open + 6, name.size() - open - 7);
  name = name.substr(0, open);
  size_t rdash = range.find('-');
  const int a = number(range.substr(0, rdash)), b = number(range.substr(rdash + 1));
  // A mismatched range in the list fails the first build instead of producing rows with wrong
  // numbers.
  if (b - a != to - from) throw std::logic_error("range sizes differ in the function list");
  for (int code = from; code <= to; ++code) {
    std::string c = code3(code);
    rows.push_back({c + " " + withK(name, a + code - from), c});
  }
}

// Each non-empty line of the list is one group and its entries are split at "; ". The empty line
// left by the raw string's leading newline is skipped.
std::vector<MacroFunctionRow> buildRows() {
  std::vector<MacroFunctionRow> rows;
  rows.reserve(kMacroFunctionRows);
  std::string_view all(kGroups);
  bool first = true;
  while (!all.empty()) {
    size_t nl = all.find('\n');
    std::string_view line = all.substr(0, nl);
    all = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
    if (line.empty()) continue;
    // A separator row, with display " " and an empty code, goes before every group except the
    // first.
    if (!first) rows.push_back({" ", ""});
    first = false;
    while (!line.empty()) {
      size_t sep = line.find("; ");
      addEntry(rows, line.substr(0, sep));
      line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 2);
    }
  }
  return rows;
}

// Row index (from 0) by code value, -1 where no function has that number.
struct CodeIndex {
  // One entry for every code from 000 to 999.
  std::array<int, 1000> row{};
  int firstSeparator = -1;
};

// Built on first use from MacroFunctions. If a code appears in more than one row, its first row is
// kept, and firstSeparator records the index of the first separator row.
const CodeIndex& codeIndex() {
  static const CodeIndex ix = [] {
    CodeIndex c;
    c.row.fill(-1);
    const auto& rows = MacroFunctions();
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].separator()) {
        if (c.firstSeparator < 0) c.firstSeparator = static_cast<int>(r);
        continue;
      }
      int n = number(rows[r].code);
      if (c.row[static_cast<size_t>(n)] < 0) c.row[static_cast<size_t>(n)] = static_cast<int>(r);
    }
    return c;
  }();
  return ix;
}

// The row index (from 0) for a code compared exactly, or -1.
int rowOf(std::string_view code) {
  const CodeIndex& ix = codeIndex();
  // An empty code maps to the first separator row, so a blank choice selects a blank row in the
  // list.
  if (code.empty()) return ix.firstSeparator;
  // Only exactly three digits are looked up, so "7" and "0007" give -1. A three-digit code missing
  // from the list, such as "255", also gives -1 through the fill value.
  if (code.size() != 3 || !allDigits(code)) return -1;
  return ix.row[static_cast<size_t>(number(code))];
}

// The argument must already be upper-cased and trimmed by the caller.
bool isNoneText(const std::string& upperTrimmed) {
  return upperTrimmed.empty() || upperTrimmed == "NONE" || upperTrimmed == kNoneStored;
}

}  // namespace

const std::vector<MacroFunctionRow>& MacroFunctions() {
  // Built once, on the first call, as a function-local static.
  static const std::vector<MacroFunctionRow> rows = buildRows();
  return rows;
}

std::vector<ListItem> FillMacroFunctionList() {
  std::vector<ListItem> items;
  items.reserve(MacroFunctions().size());
  // Separator rows carry data 0; every other row carries its code as a number, so "126" gives 126.
  for (const auto& r : MacroFunctions()) items.push_back({r.display, r.separator() ? 0L : number(r.code)});
  return items;
}

// The 1-based result equals the row's position in the list FillMacroFunctionList builds.
std::optional<int> MacroCodeToRow(std::string_view code) {
  int r = rowOf(code);
  if (r < 0) return std::nullopt;
  return r + 1;
}

std::string MacroDescription(std::string_view macro) {
  // An empty macro has nothing to describe, whichever way its emptiness is written.
  std::string t = upperAscii(trimBlanks(macro));
  if (t == "NONE SELECTED" || isNoneText(t)) return {};
  // Each item is replaced by its row's name, or by "***ERROR***" when the code is unknown or names
  // a separator, and the parts are joined by " | ". For example, "116 999" gives the name of 116,
  // then " | ***ERROR***". Empty items from doubled blanks are skipped.
  std::string out;
  for (const auto& item : splitBlanks(macro)) {
    if (item.empty()) continue;
    int r = rowOf(item);
    out += r >= 0 && !MacroFunctions()[static_cast<size_t>(r)].separator()
               ? MacroFunctions()[static_cast<size_t>(r)].name()
               : std::string("***ERROR***");
    out += " | ";
  }
  // This removes the " | " left after the last part.
  if (out.size() >= 3) out.resize(out.size() - 3);
  return out;
}

std::string NormaliseMacro(std::string_view macro) {
  std::string t = trimBlanks(macro);
  // The none test is case-blind here, so " none " and an empty text both become kNoneStored.
  if (isNoneText(upperAscii(t))) return kNoneStored;
  return NormaliseWords(t);
}

bool MacroValid(std::string_view macro) {
  // Only the exact stored none text is accepted. Its lower-case or blank forms must go through
  // NormaliseMacro first.
  if (macro == kNoneStored) return true;
  if (macro.empty()) return false;
  return everyBlankSeparatedItem(macro, [](std::string_view item) { return rowOf(item) >= 0; });
}

int MacroSize(std::string_view macro) {
  std::string t = trimBlanks(macro);
  if (t.empty() || t == kNoneStored) return 0;
  int size = 0;
  for (const auto& item : splitBlanks(t)) {
    auto v = numericValue(item);
    if (!v) continue;
    double n = *v;
    // Codes 1 to 255 count 1, codes 256 to 510 count 2, and codes 511 to 765 count 3; any other
    // number, 0 and fractions like 255.5 included, counts 4. Non-numeric items add nothing. So
    // "001 300 600 800" gives 1 + 2 + 3 + 4 = 10.
    size += (n >= 1 && n <= 255) ? 1 : (n >= 256 && n <= 510) ? 2 : (n >= 511 && n <= 765) ? 3 : 4;
  }
  return size;
}

CaretEdit InsertMacroFunction(std::string_view text, int caret, int selectionLength, std::string_view code) {
  std::string t = trimBlanks(text);
  // A box holding only a none text is replaced rather than extended: inserting "116" gives "116 "
  // with the caret at 4.
  if (t == kNoneStored || t == "NONE") return InsertAtCaret("", 0, 0, code);
  return InsertAtCaret(text, caret, selectionLength, code);
}

}  // namespace korvo
