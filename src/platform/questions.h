#pragma once
// Every question the program asks has a name of its own, beside its title: the command
// line and the tests answer a question by this name, never by its title, since one title
// may head several questions ("VERSION DIFFERENCE" heads four, "Save Database" two).
#include <optional>
#include <string_view>
#include <vector>

namespace korvo {

enum class QuestionId {
  None,  // an informational box, answered only by OK

  // Loading a DAT file.
  LoadOtherFirmware,  // the file is for firmware of another family: go on editing it?
  LoadNoFirmware,     // the file names no firmware: type the version in now?
  LoadRtcInstalled,   // the file does not say whether the controller has the clock option
  LoadViewErrorLog,   // the load replaced or warned about values: open the error log now?

  // Uploading.
  UploadConfirmComplete,  // send the complete configuration?
  UploadNoFirmware,       // the record names no firmware: upload anyway?
  UploadOtherFirmware,    // the record is for firmware of another family: upload anyway?
  UploadInterrupt,        // stop the upload under way?

  // The main window's file commands.
  UnsavedChanges,   // save the changed record before the command replaces it?
  ExitSave,         // save the changed record before the program ends?
  SaveAsOverwrite,  // the file chosen for Save As exists: replace it?
  SheetOverwrite,   // the file chosen for the configuration sheet exists: replace it?
  ChangeRtcStatus,  // change the file's clock option?

  // Reading the controller back to compare.
  VerifyOvix,     // does the controller have the autopatch option?
  VerifyConfirm,  // start reading the controller back?

  // The unlock codes window.
  UnlockUpdateController,  // send the new codes now?
  UnlockCancelUpdate,      // drop the codes not yet sent?

  // Erasing every macro in the controller.
  MacroEraseAll,   // erase every macro and port restriction in the controller?
  MacroEraseSend,  // by tones: is the radio ready to send the erase?

  // Download and import.
  DownloadConfirm,     // start the download?
  DownloadRtc,         // after a download: read the clock option's memory too?
  DownloadOvix,        // after a download: read the autopatch option's memory too?
  ImportRtc,           // importing: is there a clock option's memory file too?
  ImportOvix,          // importing: is there an autopatch option's memory file too?
  MemoryAddressCheck,  // a memory file's line stands at the wrong address: load it anyway?

  // The pages.
  PageCancelChanges,  // drop the page's edits not yet applied? (titled by the page)
};

// The question's printable name ("load-rtc-installed"); "" for None.
const char* questionName(QuestionId id);
// The question of that name; nullopt when no question has it.
std::optional<QuestionId> questionNamed(std::string_view name);
// Every question, None left out, in the order declared.
const std::vector<QuestionId>& allQuestions();

}  // namespace korvo
