#pragma once
// The controller functions a macro can hold, each known by a three-digit number, in the
// order the Macros page lists them, with the helpers that check, measure and describe a
// macro's text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/choice_tables.h"

namespace korvo {

struct MacroFunctionRow {
  std::string display;  // "001 Port 1 Carrier & Tone Access"; a separator is blank
  std::string code;     // "001"; empty for a separator
  bool separator() const { return code.empty(); }
  // The name alone: the display text without the code and its blank.
  std::string name() const { return display.size() > 4 ? display.substr(4) : std::string(); }
};

// 760 rows: 698 functions "001".."791" in ascending order, and 62 blank rows between the
// groups of related functions.
const std::vector<MacroFunctionRow>& MacroFunctions();
inline constexpr int kMacroFunctionRows = 760;
inline constexpr int kMacroFunctionCount = 698;

// Item text = display text, item data = the code's value (0 for a separator).
std::vector<ListItem> FillMacroFunctionList();

// Row (counted from 1) of the first row whose code equals `code` exactly; an empty text
// finds the first separator row.
std::optional<int> MacroCodeToRow(std::string_view code);

// The names of a macro's functions joined by " | ", "***ERROR***" for an unknown code;
// empty for an empty macro.
std::string MacroDescription(std::string_view macro);
// Trimmed, single blanks; empty, "NONE" and "NONE STORED" (any case) give "NONE STORED".
std::string NormaliseMacro(std::string_view macro);
// "NONE STORED", or a non-empty text whose every blank-separated item is a function code.
bool MacroValid(std::string_view macro);
// Bytes the macro takes in the controller's memory: 1, 2, 3 or 4 per function by its number.
int MacroSize(std::string_view macro);
// Inserts a function's code at a macro box's caret; a box holding "NONE STORED" or "NONE"
// counts as empty.
CaretEdit InsertMacroFunction(std::string_view text, int caret, int selectionLength, std::string_view code);

inline constexpr int kMaxMacroFunctions = 15;
inline constexpr int kMaxShortMacroFunctions = 4;

}  // namespace korvo
