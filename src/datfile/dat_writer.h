#pragma once
#include <functional>
#include <string>
#include <vector>

#include "datfile/ini_file.h"
#include "model/settings.h"

namespace korvo {

class Ui;
struct Configuration;

// One step of the writer: the keys written for each index, in order. The index range
// comes from the keys' own declaration (all keys of a step share it); courtesy tones run
// tone by tone, and ports inside each tone.
struct WriteStep {
  std::vector<SettingId> keys;
};
// Steps 2 to 35, in the order the DAT file has always been written (step 1 is the header).
const std::vector<WriteStep>& writerSteps();

// Writes the whole record into `doc` (keys not written stay as they are), applying the
// write-time changes to the record. `perIndex` runs once before each index of a loop.
// A value holding CR or LF is refused (std::runtime_error naming the setting) before
// anything is written or changed.
void writeRecord(Configuration& cfg, IniDocument& doc, const std::function<void()>& perIndex = {});

// Writes the record to cfg.DatFilePath, as Save does. On success sets the saved flag and
// returns true; on failure reports it, says that the file on disk was left as it was (it
// is: the save replaces it only once the new text is whole), and returns false.
bool FileWrite(Configuration& cfg, Ui& ui);
// The same for a document the record was already written into (and checked).
bool FileWrite(Configuration& cfg, Ui& ui, const IniDocument& written);

// "Please wait" window texts and the failure box text.
inline constexpr const char* kSavingCaption = "Saving Database";
inline constexpr const char* kSavingText = "Please wait while your database is saved";
// `reason` is the system's one line on what went wrong ("" when none is known).
std::string fileWriteFailureText(const std::string& path, const std::string& reason = "", bool offerSaveAs = true);

}  // namespace korvo
