#pragma once
// Which settings a download can bring back. The controller's memories hold nearly the
// whole configuration; the few exceptions are listed here once, for the round-trip
// comparison of `korvo-cli demo` and the tests.
#include <optional>
#include <string>
#include <vector>

#include "model/settings.h"

namespace korvo {

// Why reading the controller cannot give back this element of `source` as it stands, or
// nullptr when the memories hold it.
const char* NotHeldByMemories(const SettingDef& def, int i, int j, const Configuration& source);

struct SettingDifference {
  std::string key;       // as the DAT file spells it
  std::string expected;  // the value in `source`
  std::string got;
  const char* notHeld = nullptr;  // why the memories cannot hold it; nullptr: a real difference
  // The element; the header items (FirmwareVersion, HasRTC) have no setting.
  std::optional<SettingId> id;
  int i = 0, j = 0;
};

// Every setting element in use (by the source's clock option) whose values differ.
std::vector<SettingDifference> CompareSettings(const Configuration& source, const Configuration& copy);

}  // namespace korvo
