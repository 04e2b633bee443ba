#pragma once
// The two commands that build a DAT file from the controller's memory: the download over
// the serial cable, and the import of memory files captured under Linux. Both run here,
// in the core, so that the desktop program, the command line and the tests share them;
// what only the desktop has (pages, Save As, the unlock window) comes in as hooks.
#include <filesystem>
#include <functional>
#include <string>

#include "datfile/dat_load.h"
#include "download/transfers.h"

namespace korvo {

class ControllerLink;
class Clock;
class Ui;
struct Configuration;
struct LocalDateTime;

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
  bool addressesRefused = false;  // the user stopped at a memory line out of place
};

// "yyyymmdd_hhmm", and the DAT file "Dwnld_" + stamp + ".dat" in the program's folder;
// when that exists already, the first free of "Dwnld_" + stamp + "_2.dat", "_3", ...
std::string DownloadTimeStamp(const LocalDateTime& when);
std::filesystem::path DownloadDatPath(const std::filesystem::path& appDir, const std::string& stamp);

// The download command: questions, the main capture and decode, the option boards on the
// user's word, the firmware version, the DAT file, and its load.
CommandOutcome mnuQuellDownload_Click(Configuration& cfg, ControllerLink& link, const std::filesystem::path& appDir,
                                      const ShellHooks& hooks = {}, const TransferOptions& options = {});

// A copy of an option file with CR LF line ends, at the file's path + ".win"; the empty
// text when it could not be made (reported).
std::string convert_Linux(Ui& ui, const std::string& path);

// The import command: the files come from file dialogs (the Ui answers them).
CommandOutcome mnuImportLinux_Click(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& appDir,
                                    const ShellHooks& hooks = {});

// Titles of the questions, for callers that answer them.
inline constexpr const char* kConfirmDownloadTitle = "Confirm Download";
inline constexpr const char* kDownloadRtcTitle = "Download from RTC";
inline constexpr const char* kDownloadOvixTitle = "Download from Ovix";
inline constexpr const char* kAddressCheckTitle = "Memory File Address Check";
inline constexpr const char* kUnsavedChangesTitle = "UNSAVED CHANGES IN YOUR DAT FILE";
inline constexpr const char* kImportMainDialogTitle = "Open Linux Quell memory download file";
inline constexpr const char* kImportRtcDialogTitle = "Open Linux Quell RTC memory download file";
inline constexpr const char* kImportApDialogTitle = "Open Linux Quell AP memory download file";

}  // namespace korvo
