#pragma once
// Verify: reads the controller back and compares what it holds with the record, setting by
// setting, for every setting its memories hold; names the settings that cannot be compared.
// The read-back is kept as a "Dwnld_" DAT file in the program's folder, as a backup.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "download/read_back.h"
#include "model/settings.h"

namespace korvo {

struct VerifyDifference {
  SettingId id{};
  int i = 0, j = 0;
  std::string key;           // as the DAT file spells it
  std::string inFile;        // the record's value
  std::string inController;  // the value read back
};

// Settings the comparison had to leave out, one entry per setting and reason: "RxEnable(1..3)".
struct NotCompared {
  std::string settings;
  std::string why;
};

struct VerifyComparison {
  std::vector<VerifyDifference> differences;
  std::vector<NotCompared> notCompared;
};

// `readBack` holds what the controller holds, as loaded from the read-back's DAT file;
// `choices` says which option memories were read. Elements in use by the record's clock
// option, in the order of the settings table.
VerifyComparison CompareWithReadBack(const Configuration& record, const Configuration& readBack,
                                     const ReadBackChoices& choices);

// One line naming what was not compared, for a terminal or a window.
std::string NotComparedLine(const std::vector<NotCompared>& notCompared);

enum class VerifyEnd {
  Agree,      // every compared setting as the record says
  Differ,     // at least one differs
  Failed,     // nothing to compare: the read-back or its file failed
  Cancelled,  // the user stopped the read-back
};

struct VerifyOutcome {
  VerifyEnd end = VerifyEnd::Failed;
  VerifyComparison comparison;
  std::string backupPath;  // the read-back as a DAT file; empty when none was written
  std::string problem;     // why it failed
  // What the line did, when the read-back failed or was stopped in a capture.
  std::optional<ConversationFailure> failure;
  ReadBackChoices choices;  // the memories that were read
};

// The whole verify: the read-back (the clock board's memory also when the record has the
// clock option), its DAT file, its load with every check, the comparison. Questions of the
// read-back's load are answered here: it is the controller's data, shown as it is.
VerifyOutcome VerifyAgainstController(const Configuration& record, ControllerLink& link,
                                      const std::filesystem::path& appDir, ReadBackChoices choices,
                                      const TransferOptions& options = {});

// Sets the upload-pending flag of every differing element, so that the selective update
// sends exactly them; answers how many elements had a flag to set.
int MarkForUpdate(Configuration& cfg, const std::vector<VerifyDifference>& differences);
// How many of the differences have a flag to set (the rest only a complete upload sends).
int CountMarkable(const std::vector<VerifyDifference>& differences);

}  // namespace korvo
