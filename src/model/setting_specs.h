#pragma once
// What every setting is, beyond where the file keeps it (settings.h): the kind of value it
// holds with its range, how its elements are counted, and the upload-pending flag that
// remembers a change of one element. The load, the pages and the upload walk read these
// facts here instead of each writing them down again.
#include <string>
#include <string_view>
#include <vector>

#include "model/choice_tables.h"
#include "model/configuration.h"
#include "model/settings.h"

namespace korvo {

enum class ValueKind {
  Unchecked,    // kept as it is
  Whole,        // CheckWholeNumber lo..hi
  WholeLong,    // CheckWholeNumberLong lo..hi
  Flag,         // "0" or "1"
  List,         // a value of `table`
  MacroNumber,  // 1..90 (lo..hi); `twoDigits` tells the stored form
  Dtmf,         // CheckDtmfDigits, length lo..hi
  Code,         // a code waiting to be programmed: "" (none), or CheckDtmfDigits lo..hi
  Dial,         // a number both links dial alike: "", or up to hi DTMF characters
  Special,      // a check of its own (`rule`: word lists, macros, memories, signed values, ...)
};

// How the elements of a setting are counted: the port 1..3, an item of its own (slot,
// memory, timer 1..3), or one value.
enum class ElementRule { Single, PerPort, PerItem };

struct Settings;
// A setting's own rule: whether `value` may stand as element (i, j), reading the other
// settings of `s` where the rule ties them together.
using RuleFn = bool (*)(const Settings& s, std::string_view value, int i, int j);

struct SettingSpec {
  SettingId id{};
  ValueKind kind = ValueKind::Unchecked;
  int lo = 0, hi = 0;
  const ChoiceTable& (*table)() = nullptr;
  bool twoDigits = false;  // kept as two digits: "01".."90", "00".."59"
  ElementRule element = ElementRule::Single;
  // The flag of element (i, j); nullptr when the setting has none (the DVR tables, the
  // codes waiting to be programmed).
  bool& (*flag)(PendingFlags&, int i, int j) = nullptr;
  // Special: the rule; nullptr for the other kinds.
  RuleFn rule = nullptr;
  // The rule reads another setting of the same element: a change of that one is a reason
  // to check this one again.
  bool tied = false;
};

const SettingSpec& settingSpec(SettingId id);

// The upload-pending flag covering element (i, j) of a setting; nullptr when it has none.
// Several settings may share one flag (GeneralTimer and GeneralTimerMacro, a courtesy
// tone's segment, the three tail message macros of a port).
bool* pendingFlag(PendingFlags& flags, SettingId id, int i = 0, int j = 0);

// Whether a value passes the setting's range check; Special and Unchecked settings answer
// true (their checks live with their owners).
bool withinRange(SettingId id, std::string_view value);

// The one check of a value: whether it may stand in the record as element (i, j) of the
// setting. A control character (a line break above all) or DEL never may; then the kind,
// bounds, characters and length of the description, or the setting's own rule.
bool settingValid(const Settings& s, SettingId id, std::string_view value, int i = 0, int j = 0);
// The character test alone: no control character and no DEL.
bool printableText(std::string_view value);

// The one form a value is written in: a number of a setting kept as two digits gets its
// leading zero ("7" -> "07") when it is in the setting's range; anything else stays as it is.
std::string storedForm(SettingId id, std::string_view value);
// Whether two stored values of a setting say the same: equal, or the same number written in
// two forms ("7" and "07" for a macro number, "050" and "50" for a whole number).
bool valuesAgree(SettingId id, std::string_view a, std::string_view b);

// The rules across settings, also asked by the pages and the load on their own.
// The pending ID speech timer of port `port` against that port's pending ID timer.
bool speechTimerValid(const Settings& s, std::string_view value, int port, int = 0);
// An optional "A" (the stored minus sign), then a whole number 0..59.
bool clockCorrectionValid(const Settings&, std::string_view value, int = 0, int = 0);
// The second CW tone: 0 (none), or the range of the first.
bool cwTone2Valid(const Settings&, std::string_view value, int = 0, int = 0);

// The codes waiting to be programmed, under the rules of the unlock codes window: each one
// empty or a valid code, and neither an unlock code nor the lock code that will be in
// force holding the terminator that will be in force. One entry per fault found.
struct CodeFault {
  SettingId id;  // NewPortUnlock, NewLock or NewTerminator
  int index;     // the port for NewPortUnlock, else 0
  std::string reason;
};
std::vector<CodeFault> pendingCodeFaults(const Settings& s);

// Every element in use whose value fails its check, and every waiting-code fault, each as
// one line naming the DAT key; empty when the whole record may be sent and written.
std::vector<std::string> recordFaults(const Configuration& cfg);

}  // namespace korvo
