/*
 * Runs the two commands that rebuild the record from the controller's memory, the cable download
 * and the import of memory files, and ends both in writeAndLoad. Every user choice arrives as a
 * function object, either fixed in advance or asking in a box, and is called only when the command
 * reaches it. Both commands follow the same order: check for unapplied and unsaved edits, clear
 * the record, pick the DAT path from the time stamp, check and decode the main memory, then the
 * option boards, then write and load. CommandOutcome records how far the command got. Exceptions
 * are reported, and the outcome reached so far is returned.
 */
#include "download/download_command.h"

#include <cstdio>

#include "datfile/app_settings.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "download/memory_map.h"
#include "download/option_memories.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/ui.h"

namespace korvo {

namespace {

// The module name under which ReportError files failures of the two commands.
constexpr const char* kModule = "KorvoMain";
constexpr const char* kDownloadErrorTitle = "Download error";
constexpr const char* kMemFilter = "Linux Memory Download (*.mem);;All files (*.*)";
// An option file is a few hundred short records, a memory file 4096 short lines.
constexpr std::uintmax_t kMaxOptionFileBytes = 4u * 1024 * 1024;
// The limit that addressesAccepted gives readWholeFile for a main memory file.
constexpr std::uintmax_t kMaxMemoryFileBytes = 4u * 1024 * 1024;

void exclamation(Ui& ui, const std::string& title, const std::string& text) {
  ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, title, text});
}

bool askYesNoDefaultNo(Ui& ui, QuestionId question, const std::string& title, const std::string& text) {
  return ui.message({Icon::Question, Buttons::YesNo, Answer::No, title, text, question}) == Answer::Yes;
}

// The unsaved-changes question; false when the user cancelled the command.
bool unsavedChangesAllowGoingOn(Configuration& cfg, Ui& ui, const ShellHooks& hooks, const char* lastLine) {
  // A saved record asks nothing and lets the command go on.
  if (cfg.Saved) return true;
  const std::string text = joinLines({"You have not saved your current .DAT file changes.",
                                      "All changes will be lost unless you save the file.", "", lastLine});
  Answer a = ui.message(
      {Icon::Exclamation, Buttons::YesNoCancel, std::nullopt, kUnsavedChangesTitle, text, QuestionId::UnsavedChanges});
  if (a == Answer::Cancel) return false;
  // Only Cancel stops the command. Yes runs Save As first when that hook is given, and No goes on
  // without saving.
  if (a == Answer::Yes && hooks.saveAs) hooks.saveAs();
  return true;
}

void eramDecodeError(Ui& ui) {
  exclamation(ui, "ERAM Decode Error",
              joinLines({"An error occurred while decoding the download", "",
                         "The data is not complete and is not useable", "", "Please try the download again"}));
}

// An import has no download to try again: the file is what needs looking at.
void importDecodeError(Ui& ui, const std::string& file) {
  exclamation(ui, "ERAM Decode Error",
              joinLines({"An error occurred while decoding the memory file", "", file, "",
                         "The data is not complete and is not useable", "",
                         "Please check that the file holds the whole main memory (one \"address,value\" line per "
                         "byte) and import it again"}));
}

// Steps shared by both commands once the record is complete: the record is checked as the
// DAT file will hold it, the file is written once, the user is told, the pages shown.
void writeAndLoad(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& appDir,
                  const ShellHooks& hooks, const std::string& stamp, CommandOutcome& out) {
  // The record is built in memory first, so a failure while building it is reported before any
  // file is touched and leaves the outcome at Failed.
  IniDocument doc;
  try {
    writeRecord(cfg, doc);
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "FileWrite", "", "", e);
    return;
  }
  // The check runs on the same document that FileWrite then writes, and fills out.counts for the
  // caller's report.
  out.load = CheckDatDocument(cfg, doc, ui, clock, errorLogPath(appDir), &out.counts);
  // FileWrite reports its own failure. Clearing ConfigurationLoaded keeps what follows from
  // treating the half-done record as loaded, and end stays Failed.
  if (!FileWrite(cfg, ui, doc)) {  // reported
    cfg.ConfigurationLoaded = false;
    out.load = LoadResult::Failed;
    return;
  }
  // Written once the file exists; raised to Loaded below only when cfg.ConfigurationLoaded is
  // still set after the check.
  out.end = CommandEnd::Written;
  ui.message({Icon::Information, Buttons::Ok, std::nullopt, "Download from Quell",
              "Your data has been downloaded and saved to file: " + std::string(kCrLf) + cfg.DatFilePath +
                  kCrLf + kCrLf + "where " + stamp +
                  " is the date/time of the download in year month day hour minute (yyyymmdd_hhmm) format" + kCrLf +
                  kCrLf + "The data will now be loaded into Korvo"});
  if (!cfg.ConfigurationLoaded) return;
  out.end = CommandEnd::Loaded;
  if (hooks.showForms) hooks.showForms();
  // The clash flag is cleared whether or not the hook exists, so the unlock window is offered once
  // per load.
  if (cfg.LockTerminatorClash) {
    if (hooks.showUnlockWindow) hooks.showUnlockWindow();
    cfg.LockTerminatorClash = false;
  }
  if (hooks.focusTimersPage) hooks.focusTimersPage();
}

// A capture that lost or gained a line reads every later value into the wrong setting:
// the user decides whether to go on. True to go on.
bool addressesAccepted(const std::filesystem::path& memFile,
                       const std::function<bool(const std::filesystem::path&, const EramAddressMismatch&)>& choice,
                       CommandOutcome& out) {
  std::string text;
  try {
    // An unreadable file passes this check; the decode that follows meets the same file and shows
    // its own error box.
    text = readWholeFile(memFile, kMaxMemoryFileBytes);
  } catch (const std::exception&) {
    return true;  // the decode reports the file
  }
  const auto mismatch = FindAddressMismatch(text);
  if (!mismatch) return true;
  // A missing choice function counts as a refusal; a refusal sets addressesRefused and leaves end
  // as the caller set it.
  const bool goOn = choice && choice(memFile, *mismatch);
  if (!goOn) out.addressesRefused = true;
  return goOn;
}

bool askAddressCheck(Ui& ui, const std::filesystem::path& memFile, const EramAddressMismatch& mismatch) {
  // The default answer is No, so a careless Enter does not load misplaced values.
  return ui.message({Icon::Exclamation, Buttons::YesNo, Answer::No, kAddressCheckTitle,
                     joinLines({AddressMismatchText(memFile, mismatch), "",
                                "A line was probably lost or doubled while the memory was captured: every value from "
                                "there on would be read into the wrong setting.",
                                "", "Do you want to go on anyway?"}),
                     QuestionId::MemoryAddressCheck}) == Answer::Yes;
}

std::string chosenFile(Ui& ui, const char* title, const std::filesystem::path& appDir) {
  auto answer = ui.openFileDialog(title, kMemFilter, appDir.string());
  // A cancelled dialog gives "", which the commands treat as no file chosen.
  return answer ? *answer : std::string();
}

}  // namespace

std::string AddressMismatchText(const std::filesystem::path& memFile, const EramAddressMismatch& mismatch) {
  return "Line " + std::to_string(mismatch.address + 1) + " of the memory file " + memFile.string() +
         " is marked as address " + mismatch.label + ", but it stands at address " +
         std::to_string(mismatch.address) + ".";
}

DownloadChoices FixedDownloadChoices(bool hasRtc, bool hasAutopatch, bool loadMisplacedLines) {
  DownloadChoices c;
  // Fixed choices never ask; the download always goes ahead.
  c.goAhead = [] { return true; };
  c.hasRtc = [hasRtc] { return hasRtc; };
  c.hasAutopatch = [hasAutopatch] { return hasAutopatch; };
  c.loadMisplacedLines = [loadMisplacedLines](const std::filesystem::path&, const EramAddressMismatch&) {
    return loadMisplacedLines;
  };
  return c;
}

DownloadChoices AskedDownloadChoices(Ui& ui) {
  DownloadChoices c;
  // The lambdas hold ui by reference, so the returned choices must not be used after ui is gone.
  c.goAhead = [&ui] {
    return ui.message({Icon::Question, Buttons::YesNo, std::nullopt, kConfirmDownloadTitle,
                       "Downloading will cause other operations of the Quell to stop until the download is "
                       "complete. Are you sure you want to do this?",
                       QuestionId::DownloadConfirm}) == Answer::Yes;
  };
  c.hasRtc = [&ui] {
    return askYesNoDefaultNo(ui, QuestionId::DownloadRtc, kDownloadRtcTitle,
                             "Download Complete! Do you have the RTC (Real Time Clock) Option installed?");
  };
  c.hasAutopatch = [&ui] {
    return askYesNoDefaultNo(ui, QuestionId::DownloadOvix, kDownloadOvixTitle,
                             "Download Complete! Do you have the Ovix (Autopatch) Option installed?");
  };
  c.loadMisplacedLines = [&ui](const std::filesystem::path& file, const EramAddressMismatch& m) {
    return askAddressCheck(ui, file, m);
  };
  return c;
}

ImportChoices FixedImportChoices(const std::string& mainFile, const std::string& rtcFile, const std::string& apFile,
                                 bool loadMisplacedLines) {
  auto optionFile = [](const std::string& file) {
    // An empty name means the board is not fitted (nullopt). The asked version differs: there an
    // empty string means fitted but no file chosen.
    return [file]() -> std::optional<std::string> {
      if (file.empty()) return std::nullopt;
      return file;
    };
  };
  ImportChoices c;
  c.mainFile = [mainFile] { return mainFile; };
  c.rtcFile = optionFile(rtcFile);
  c.apFile = optionFile(apFile);
  c.loadMisplacedLines = [loadMisplacedLines](const std::filesystem::path&, const EramAddressMismatch&) {
    return loadMisplacedLines;
  };
  return c;
}

ImportChoices AskedImportChoices(Ui& ui, const std::filesystem::path& appDir) {
  auto optionFile = [&ui, appDir](QuestionId id, const char* title, const char* question, const char* dialogTitle) {
    // No gives nullopt; Yes followed by a cancelled dialog gives "", which the import reports as
    // "not selected".
    return [&ui, appDir, id, title, question, dialogTitle]() -> std::optional<std::string> {
      if (!askYesNoDefaultNo(ui, id, title, question)) return std::nullopt;
      return chosenFile(ui, dialogTitle, appDir);
    };
  };
  ImportChoices c;
  c.mainFile = [&ui, appDir] { return chosenFile(ui, kImportMainDialogTitle, appDir); };
  c.rtcFile = optionFile(QuestionId::ImportRtc, kDownloadRtcTitle, "Do you have the RTC (Real Time Clock) Option installed?",
                         kImportRtcDialogTitle);
  c.apFile = optionFile(QuestionId::ImportOvix, kDownloadOvixTitle, "Do you have the Ovix (Autopatch) Option installed?",
                        kImportApDialogTitle);
  c.loadMisplacedLines = [&ui](const std::filesystem::path& file, const EramAddressMismatch& m) {
    return askAddressCheck(ui, file, m);
  };
  return c;
}

std::string DownloadTimeStamp(const LocalDateTime& w) {
  char buf[32];
  // Each field is zero-padded: four digits of year, then two each of month, day, hour and minute,
  // joined by an underscore after the day.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d", w.year, w.month, w.day, w.hour, w.minute);
  return buf;
}

std::filesystem::path DownloadDatPath(const std::filesystem::path& appDir, const std::string& stamp) {
  // A second download or import within the same minute must not replace the first file.
  std::filesystem::path path = appDir / ("Dwnld_" + stamp + ".dat");
  std::error_code ec;
  // Counting starts at 2: when "Dwnld_S.dat" exists, "Dwnld_S_2.dat" is tried, then "_3", and so
  // on. An error while checking counts as free.
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = appDir / ("Dwnld_" + stamp + "_" + std::to_string(n) + ".dat");
  return path;
}

CommandOutcome DownloadFromController(Configuration& cfg, ControllerLink& link, const std::filesystem::path& appDir,
                                      const DownloadChoices& choices, const ShellHooks& hooks,
                                      const TransferOptions& options) {
  CommandOutcome out;
  Ui& ui = link.ui();
  Clock& clock = link.clock();
  try {
    // True means the visible page still holds unapplied edits; the command stops with end still
    // Stopped.
    if (hooks.checkUnappliedChanges && hooks.checkUnappliedChanges()) return out;
    if (!unsavedChangesAllowGoingOn(
            cfg, ui, hooks, "Do you want to save the current .DAT file before downloading from the controller?"))
      return out;
    // Refused before the go-ahead question, so a radio link is never asked to stop the controller.
    if (!OverCable(link)) {
      exclamation(ui, "Unable to download in DTMF Mode",
                  joinLines({"You may not download from the Quell by radio (DTMF Mode)",
                             "Please connect directly by cable (Serial Port Mode) and try again"}));
      return out;
    }
    if (!choices.goAhead || !choices.goAhead()) return out;

    if (hooks.unloadForms) hooks.unloadForms();
    // From here on the old record is gone; a failure later leaves cfg cleared or half filled.
    ClearConfiguration(cfg);
    // The captures replace the last download's files only once the download was not stopped.
    TransferOptions held = options;
    held.holdCaptures = true;
    DownloadTransfers transfers(link, cfg, CapturePaths::in(appDir), held);
    const CapturePaths& paths = transfers.paths();
    // A stop (Escape, Ctrl-C) ends the command where it is: no further question, no DAT
    // file. The capture that was stopped has said so in its own box.
    auto stopped = [&] {
      if (!transfers.stopped() && !link.cancelled()) return false;
      out.end = CommandEnd::Stopped;
      out.stoppedByUser = true;
      if (!out.failure || out.failure->link.kind != LinkFailureKind::Cancelled)
        out.failure = ConversationFailure{LinkFailure{LinkFailureKind::Cancelled}, -1, {}};
      return true;
    };
    const std::string stamp = DownloadTimeStamp(clock.localNow());
    // The path is chosen before any capture, so out.datPath names it even when nothing ends up
    // written.
    cfg.DatFilePath = DownloadDatPath(appDir, stamp).string();
    out.datPath = cfg.DatFilePath;
    // Failed from here on, until writeAndLoad raises it to Written or Loaded.
    out.end = CommandEnd::Failed;

    const TransferResult mainResult = transfers.QuellDownload();
    // Copied before the stop check, so a stop's own Cancelled failure with its details is the one
    // kept.
    out.failure = mainResult.failure;
    if (stopped()) return out;
    if (!mainResult.ok()) {
      // The box says why under its own words, once: the capture's own box told the details.
      exclamation(ui, "Download Error",
                  joinLines({"An error occurred during the download", "",
                             "The download is not complete and is not useable", "",
                             "Please check your cables and connection to the controller and try again", "",
                             FailureReasonLine(*mainResult.failure)}));
      return out;
    }
    // The setting names the capture as soon as it is complete, before the address check and the
    // decode.
    WriteSetting(ui, "Main", "MemFile", paths.main.string(), settingsFilePath(appDir));
    // Both the check and the decode read the file the main capture was written to.
    if (!addressesAccepted(transfers.captured(paths.main), choices.loadMisplacedLines, out)) return out;
    if (LoadEram(cfg, ui, transfers.captured(paths.main)) != kTransferOk) {
      eramDecodeError(ui);
      return out;
    }
    cfg.LoadFromDownload = true;

    // Asked only once the main memory is in. HasRTC is set before the capture and stays true even
    // when the RTC data is then left out.
    if (choices.hasRtc && choices.hasRtc()) {
      cfg.HasRTC = true;
      std::string problem;
      const TransferResult rtcResult = transfers.RTCDownload();
      if (stopped()) return out;
      if (!rtcResult.ok())
        problem = joinLines({"The RTC Option data could NOT be downloaded", "",
                             "The program will proceed without the RTC Option data"});
      else if (LoadRTCEram(cfg, ui, transfers.captured(paths.rtc)) != kTransferOk)
        problem = joinLines({"An error occurred while decoding the RTC data", "",
                             "The program will proceed without the RTC data"});
      if (!problem.empty()) {
        // A board that fails is counted and reported, and the download goes on without it.
        ++out.optionsLeftOut;
        exclamation(ui, kDownloadErrorTitle, problem);
      }
    } else {
      cfg.HasRTC = false;
    }

    if (choices.hasAutopatch && choices.hasAutopatch()) {
      std::string problem;
      const TransferResult apResult = transfers.APDownload();
      if (stopped()) return out;
      if (!apResult.ok())
        problem = "The Autopatch Option data could NOT be downloaded";
      else if (LoadAPEram(cfg, ui, transfers.captured(paths.ap)) != kTransferOk)
        problem = "An error occurred while decoding the autopatch data";
      if (!problem.empty()) {
        ++out.optionsLeftOut;
        exclamation(ui, kDownloadErrorTitle,
                    joinLines({problem, "", "The program will proceed without the Autopatch Option data"}));
      }
    }

    // The version read is the last point where a stop is noticed, and it is the only stop that
    // shows the "nothing written" box.
    transfers.VersionDownload();  // without an answer the file simply has no version
    if (stopped()) {
      exclamation(ui, kDownloadStoppedTitle, kNothingWrittenText);
      return out;
    }
    writeAndLoad(cfg, ui, clock, appDir, hooks, stamp, out);
  } catch (const std::exception& e) {
    ReportError(ui, kModule, "DownloadFromController", "", "Error during Quell download", e);
  }
  return out;
}

CommandOutcome ImportMemoryFiles(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& appDir,
                                 const ImportChoices& choices, const ShellHooks& hooks) {
  CommandOutcome out;
  try {
    if (hooks.checkUnappliedChanges && hooks.checkUnappliedChanges()) return out;
    if (!unsavedChangesAllowGoingOn(cfg, ui, hooks,
                                    "Do you want to save the current .DAT file before opening a different .DAT file?"))
      return out;
    // A missing choice function counts as an empty name. Spaces and tabs are trimmed, and an empty
    // result only beeps, with end still Stopped.
    const std::string mainFile = choices.mainFile ? trimSpaceTab(choices.mainFile()) : std::string();
    if (mainFile.empty()) {
      ui.beep();
      return out;
    }

    if (hooks.unloadForms) hooks.unloadForms();
    ClearConfiguration(cfg);
    const std::string stamp = DownloadTimeStamp(clock.localNow());
    cfg.DatFilePath = DownloadDatPath(appDir, stamp).string();
    out.datPath = cfg.DatFilePath;
    out.end = CommandEnd::Failed;

    // The import checks the chosen file itself, since there is no capture of its own.
    if (!addressesAccepted(mainFile, choices.loadMisplacedLines, out)) return out;
    if (LoadEram(cfg, ui, mainFile) != kTransferOk) {
      importDecodeError(ui, mainFile);
      return out;
    }
    cfg.LoadFromDownload = true;

    // One row per option board, so RTC and AP go through the same steps and messages.
    struct Option {
      const std::function<std::optional<std::string>()>* file;
      const char* name;     // "RTC", "AP"
      const char* theData;  // how the decode failure names what is left out
      int (*decode)(Configuration&, Ui&, const std::filesystem::path&, RecordLineEnds, size_t*);
      bool isRtc;
    };
    const Option options[] = {
        {&choices.rtcFile, "RTC", "RTC", LoadRTCEram, true},
        {&choices.apFile, "AP", "AP", LoadAPEram, false},
    };
    for (const Option& o : options) {
      // A missing function means the board is not fitted.
      const std::optional<std::string> chosen = *o.file ? (*o.file)() : std::nullopt;
      // HasRTC follows whether an RTC file was named at all, even if that file then fails; the AP
      // board sets no flag here.
      if (o.isRtc) cfg.HasRTC = chosen.has_value();
      if (!chosen) continue;
      const std::string file = trimSpaceTab(*chosen);
      const std::string name = o.name;
      const std::string proceed = "The program will proceed without the " + name + " Option data";
      std::string problem;
      size_t records = 0;
      // Only a blank name after trimming counts as "not selected".
      if (file.empty()) {
        problem = joinLines({"The Linux " + name + " mem file was not selected", "", proceed});
      } else {
        std::error_code ec;
        // Anything that is not a regular file, such as a folder or a missing path, is reported as
        // not found.
        if (!std::filesystem::is_regular_file(file, ec))
          problem = joinLines({"The Linux " + name + " mem file was not found", "", proceed});
        else if (o.decode(cfg, ui, file, RecordLineEnds::Lf, &records) != kTransferOk)
          problem = joinLines({"An error occurred while decoding the " + std::string(o.theData) + " data", "",
                               "The program will proceed without the " + std::string(o.theData) + " data"});
        else if (records == 0)
          out.optionsWithoutRecords.push_back(name);
      }
      if (!problem.empty()) {
        ++out.optionsLeftOut;
        exclamation(ui, kDownloadErrorTitle, problem);
      }
    }

    // Reached even when option boards were left out; only the main memory can stop the import.
    writeAndLoad(cfg, ui, clock, appDir, hooks, stamp, out);
  } catch (const std::exception& e) {
    ReportError(ui, kModule, "ImportMemoryFiles", "", "Error during Quell download", e);
  }
  return out;
}

}  // namespace korvo
