#pragma once
// FileLoad: reads the DAT file named by DatFilePath into the record, checking every value
// on the way in. An invalid value is never refused: it is replaced by the setting's
// default and reported in the error log.
#include <filesystem>
#include <string>
#include <vector>

namespace korvo {

class Ui;
class Clock;
class IniDocument;
struct Configuration;

enum class LoadResult {
  Loaded,   // ran to its end; ConfigurationLoaded is set
  Refused,  // the user declined a file for other firmware; the record stays empty
  Failed,   // a run-time error was reported; the caller must end the program (or command)
};

struct LoadOptions {
  // Keys the load writes back (a typed-in firmware version, the RTC answer, the move of an
  // old CommandPrefix) go to the DAT file too; false keeps them in memory, so a check
  // leaves the user's file as it was.
  bool writeBack = true;
};

// One entry of the load's report: a value the load replaced, or one it only warned about.
struct LoadEntry {
  // The key as the file spells it, with its index ("HangTime(2)"); "" when the entry
  // names no single key (a repeated section, a stray line, a half-filled memory).
  std::string key;
  std::string read;  // the value as read (after the silent replacements)
  // What the record holds in its place (for a warning, the value as tidied: a padded
  // frequency); "" when nothing took its place (a dropped code, an ignored repeat).
  std::string put;
  bool warning = false;  // true: a warning only ("WARNING ONLY"); false: the value was replaced
  std::string text;      // the entry's lines as the error log holds them, LF between
};

// Entries the load wrote into the error log (the record's report flags are cleared at the
// end of a load, as the pages expect).
struct LoadCounts {
  int errors = 0;
  int warnings = 0;
  // The report's entries in the order written, with the values they name.
  std::vector<LoadEntry> entries;
  // The report as this load wrote it into the error log (header and entries), so that a
  // caller can show its own report even when another run shares the log.
  std::string report;
};

LoadResult FileLoad(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& errorLogPath,
                    const LoadOptions& options = {}, LoadCounts* counts = nullptr);

// The same load and checks for a DAT file's text still in memory (cfg.DatFilePath names the
// file it is meant for): keys the load writes back go into `doc`, for its one write.
LoadResult CheckDatDocument(Configuration& cfg, IniDocument& doc, Ui& ui, Clock& clock,
                            const std::filesystem::path& errorLogPath, LoadCounts* counts = nullptr);

// The text of the run-time error report of a load.
std::string fileLoadFailureText(const std::string& datPath);

// Titles of the boxes the load shows (its questions are answered by their QuestionId).
inline constexpr const char* kVersionDifferenceTitle = "VERSION DIFFERENCE";
inline constexpr const char* kEnterFirmwareTitle = "Enter Firmware Version";
inline constexpr const char* kRtcInstalledTitle = "RTC Installed?";
inline constexpr const char* kDatFileErrorsTitle = "DAT File Errors";
inline constexpr const char* kLineEndsTitle = "DAT File Line Ends";

}  // namespace korvo
