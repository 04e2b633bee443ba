#pragma once
// What every setting is, beyond where the file keeps it (settings.h): the kind of value it
// holds with its range, how its elements are counted, and the upload-pending flag that
// remembers a change of one element. The load, the pages and the upload walk read these
// facts here instead of each writing them down again.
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
  Special,      // a check of its own (word lists, macros, memories, signed values, ...)
};

// How the elements of a setting are counted: the port 1..3, an item of its own (slot,
// memory, timer 1..3), or one value.
enum class ElementRule { Single, PerPort, PerItem };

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
};

const SettingSpec& settingSpec(SettingId id);

// The upload-pending flag covering element (i, j) of a setting; nullptr when it has none.
// Several settings may share one flag (GeneralTimer and GeneralTimerMacro, a courtesy
// tone's segment, the three tail message macros of a port).
bool* pendingFlag(PendingFlags& flags, SettingId id, int i = 0, int j = 0);

// Whether a value passes the setting's range check; Special and Unchecked settings answer
// true (their checks live with their owners).
bool withinRange(SettingId id, std::string_view value);

}  // namespace korvo
