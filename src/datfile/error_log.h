#pragma once
// The validation report ("error.log") that each load writes.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace korvo {

struct Configuration;

// "error.log": the report of the most recent load. Lines end in CR LF.
class ErrorLog {
 public:
  explicit ErrorLog(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

  // Creates the log anew and writes the three header lines. Throws KorvoError.
  void WriteReportHeader(const std::string& datPath, bool loadFromDownload, const LocalDateTime& when);
  // Appends an entry: empty line, 42 asterisks, "WARNING ONLY" for a warning (severity 0),
  // then the text. Sets ReportHasErrors or ReportHasWarnings. Recreates a missing log.
  void LogValidationEntry(Configuration& cfg, const std::string& text, int severity);
  // Everything this object wrote since its header: this load's report, whatever another
  // program sharing the folder has since done to the file.
  const std::string& written() const { return written_; }

 private:
  void append(const std::string& data);
  std::filesystem::path path_;
  std::string written_;
};

inline constexpr int kSeverityWarning = 0;
inline constexpr int kSeverityError = 1;

std::string reportTimestamp(const LocalDateTime& when);

// One entry of a report, read back from its text.
struct ReportEntry {
  bool warning = false;  // "WARNING ONLY": nothing was replaced
  std::string key;       // the DAT key after "DAT item: "; "" when the entry names none
  std::string text;      // the entry's lines (after the asterisks and the warning mark), LF between
};
// The entries of a report as LogValidationEntry writes them, in order.
std::vector<ReportEntry> ReportEntries(const std::string& report);

}  // namespace korvo
