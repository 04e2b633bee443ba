#pragma once
// The choice tables: the fixed sets of values a setting may take, each row holding the
// text a user sees and the value the record stores.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

struct ChoiceRow {
  std::string text;
  std::string value;
};

struct ChoiceTable {
  const char* name;
  std::vector<ChoiceRow> rows;
};

// One item of a list or combo box: what it shows and its item data.
struct ListItem {
  std::string text;
  long data = 0;
  bool operator==(const ListItem&) const = default;
};

const ChoiceTable& TailMessageChoices();
const ChoiceTable& TOTResetPoints();
const ChoiceTable& AccessModes();
const ChoiceTable& RadioTypes();
const ChoiceTable& YaesuTypes();
const ChoiceTable& MeterTypes();
const ChoiceTable& MeterAlarmTypes();
const ChoiceTable& SchedulerDays();
const ChoiceTable& SchedulerWeeks();
const ChoiceTable& SchedulerHours();
const ChoiceTable& IDExtrasChoices();
const ChoiceTable& PortSelections();  // nine rows: seven combinations, "None" 0, "None" 99
const ChoiceTable& DTMFCharacters();  // values are the integer codes 1..16

// One item per row, in order; the item data is the value read as a number.
std::vector<ListItem> FillList(const ChoiceTable& table);

enum class GeneratedList { MacroNumbers, Ports, MeterNumbers, CourtesyToneNumbers, SetpointNumbers, Minutes };
std::vector<ListItem> FillList(GeneratedList list);

// 1-based row of the first row whose value (FindValue) or text (FindText) equals `text`
// exactly. For DTMFCharacters FindValue compares numerically.
std::optional<int> FindValue(const ChoiceTable& table, std::string_view text);
std::optional<int> FindText(const ChoiceTable& table, std::string_view text);

// Where a port combination is chosen: which extra "None" row the context accepts.
enum class PortContext { MacroRestriction = 1, AutopatchPorts = 2, DtmfRegenPort = 3 };
std::optional<int> FindPortSelection(std::string_view value, PortContext context);
std::vector<ListItem> FillPortSelections(PortContext context);

// DTMF code to character: "11" gives "*"; an empty or unknown code gives "".
std::string DtmfCodeToCharacter(std::string_view code);

// Checks kept with the tables.
bool SchedulerDayValid(std::string_view text);
bool SchedulerHourValid(std::string_view text);
bool SchedulerWeekValid(std::string_view text);
bool MeterValueValid(std::string_view text);
bool RemoteFrequencyValid(std::string_view text, int memory);
bool RemoteCtcssValid(std::string_view text, int memory);
bool RemoteCtcssModeValid(std::string_view text, int memory);
bool RemoteRadioModeValid(std::string_view text, int memory);
bool MacroSubsetValid(std::string_view text);
bool DtmfMemoryValid(std::string_view text);

// DTMF memory helpers.
int DtmfMemoryCount(std::string_view text);
std::string DtmfMemorySpaced(std::string_view text);

// Inserting an item (word, CW character, function code, DTMF digit) at a text box's caret.
struct CaretEdit {
  std::string text;
  int caret = 0;
  int selectionLength = 0;
  bool operator==(const CaretEdit&) const = default;
};
CaretEdit InsertAtCaret(std::string_view text, int caret, int selectionLength, std::string_view item);

// Splits at single blanks, keeping empty items (two blanks give an empty item).
std::vector<std::string> splitBlanks(std::string_view text);
std::string trimBlanks(std::string_view text);

}  // namespace korvo
