#pragma once
// The validation report ("error.log") that each load writes.
#include <filesystem>
#include <string>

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

}  // namespace korvo
