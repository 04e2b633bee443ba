#pragma once
// The two commands that build a DAT file from the controller's memory: the download over
// the serial cable, and the import of memory files captured under Linux. Both run here,
// in the core, so that the desktop program, the command line and the tests share them;
// what only the desktop has (pages, Save As, the unlock window) comes in as hooks.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datfile/dat_load.h"
#include "download/transfers.h"

namespace korvo {

class ControllerLink;
class Clock;
class Ui;
struct Configuration;
struct LocalDateTime;
struct EramAddressMismatch;

struct ShellHooks {
  // The visible page about its unapplied edits: true when the command must stop.
  std::function<bool()> checkUnappliedChanges;
  // The main window's Save As.
  std::function<void()> saveAs;
  // Closes all pages (they must not show a record that is being rebuilt).
  std::function<void()> unloadForms;
  // After a load that ran to its end: pages, recent files, caption, first tab.
  std::function<void()> showForms;
  // The loaded lock code equals the terminator: the unlock window, modally.
  std::function<void()> showUnlockWindow;
  // Brings the Timers page to the front.
  std::function<void()> focusTimersPage;
};

enum class CommandEnd {
  Stopped,    // refused or declined before anything was read
  Failed,     // the main memory could not be read or decoded; no DAT file was written
  Written,    // the DAT file was written, but its load did not run to its end
  Loaded,     // written and loaded
};

struct CommandOutcome {
  CommandEnd end = CommandEnd::Stopped;
  std::string datPath;  // the result DAT file
  LoadResult load = LoadResult::Failed;
  LoadCounts counts;    // entries of the load's report
  int optionsLeftOut = 0;  // option boards whose data could not be had
  // Option files that decoded but held no record ("RTC", "AP"): nothing of them was taken.
  std::vector<std::string> optionsWithoutRecords;
  bool addressesRefused = false;  // the user stopped at a memory line out of place
  bool stoppedByUser = false;     // Escape or Ctrl-C: nothing was written
  // Why the main memory's capture failed, or where it was stopped.
  std::optional<ConversationFailure> failure;
};

// "yyyymmdd_hhmm", and the DAT file "Dwnld_" + stamp + ".dat" in the program's folder;
// when that exists already, the first free of "Dwnld_" + stamp + "_2.dat", "_3", ...
std::string DownloadTimeStamp(const LocalDateTime& when);
std::filesystem::path DownloadDatPath(const std::filesystem::path& appDir, const std::string& stamp);

// What the user chose for a download. Each choice is taken when the download reaches it,
// so that a question can follow what it is about (the options once the main memory is in).
struct DownloadChoices {
  std::function<bool()> goAhead;       // the controller stops while it is read
  std::function<bool()> hasRtc;        // read the clock board's memory too
  std::function<bool()> hasAutopatch;  // read the autopatch board's memory too
  // A line of the capture stands where its label says it should not: load it anyway?
  std::function<bool(const std::filesystem::path& memFile, const EramAddressMismatch&)> loadMisplacedLines;
};
// "Line n of the memory file f is marked as address a, but it stands at address b."
std::string AddressMismatchText(const std::filesystem::path& memFile, const EramAddressMismatch& mismatch);

// Choices made beforehand (the command line's options): go ahead, the boards given.
DownloadChoices FixedDownloadChoices(bool hasRtc, bool hasAutopatch, bool loadMisplacedLines);
// Choices asked of the user in the download's boxes, each when the download reaches it.
DownloadChoices AskedDownloadChoices(Ui& ui);

// The download: the main capture and decode, the option boards chosen, the firmware
// version, the DAT file, and its load.
CommandOutcome DownloadFromController(Configuration& cfg, ControllerLink& link, const std::filesystem::path& appDir,
                                      const DownloadChoices& choices, const ShellHooks& hooks = {},
                                      const TransferOptions& options = {});

// The memory files the user chose for an import, each taken when the import reaches it.
struct ImportChoices {
  std::function<std::string()> mainFile;  // empty: none chosen, the import stops
  // nullopt: the board is not fitted; empty: fitted, but no file chosen.
  std::function<std::optional<std::string>()> rtcFile;
  std::function<std::optional<std::string>()> apFile;
  std::function<bool(const std::filesystem::path& memFile, const EramAddressMismatch&)> loadMisplacedLines;
};
// Files named beforehand (the command line's options); an empty option file: no board.
ImportChoices FixedImportChoices(const std::string& mainFile, const std::string& rtcFile, const std::string& apFile,
                                 bool loadMisplacedLines);
// Files asked of the user: the questions and the file dialogs.
ImportChoices AskedImportChoices(Ui& ui, const std::filesystem::path& appDir);

// The import: the main memory file, the option boards' files, the DAT file, and its load.
CommandOutcome ImportMemoryFiles(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& appDir,
                                 const ImportChoices& choices, const ShellHooks& hooks = {});

// Titles of the questions and dialogs.
inline constexpr const char* kConfirmDownloadTitle = "Confirm Download";
inline constexpr const char* kDownloadStoppedTitle = "Download Stopped";
inline constexpr const char* kDownloadRtcTitle = "Download from RTC";
inline constexpr const char* kDownloadOvixTitle = "Download from Ovix";
inline constexpr const char* kAddressCheckTitle = "Memory File Address Check";
inline constexpr const char* kUnsavedChangesTitle = "UNSAVED CHANGES IN YOUR DAT FILE";
inline constexpr const char* kImportMainDialogTitle = "Open Linux Quell memory download file";
inline constexpr const char* kImportRtcDialogTitle = "Open Linux Quell RTC memory download file";
inline constexpr const char* kImportApDialogTitle = "Open Linux Quell AP memory download file";

}  // namespace korvo
