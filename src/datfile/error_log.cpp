/*
 * Writes the validation report file. WriteReportHeader truncates the file and writes three header
 * lines, and each LogValidationEntry then appends one starred entry through append. append reopens
 * the file for every entry and adds the same text to written_, so written_ mirrors what the file
 * should hold. Each entry also marks the configuration as having warnings or errors.
 */
#include "datfile/error_log.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "platform/errors.h"

namespace korvo {

std::string reportTimestamp(const LocalDateTime& w) {
  char buf[32];
  // Fields are zero-padded with no separators inside the date or the time, and one space between
  // them.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d%02d", w.year, w.month, w.day, w.hour, w.minute);
  return buf;
}

namespace {
constexpr const char* kEntryOpener = "******************************************";
}  // namespace

void ErrorLog::WriteReportHeader(const std::string& datPath, bool loadFromDownload, const LocalDateTime& when) {
  // Opening a pipe to write would wait for a reader for ever.
  if (const std::string why = notARegularFile(path_); !why.empty())
    throw KorvoError(EINVAL, "Cannot create " + path_.string() + ": " + why);
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  // errno can be zero after a failed stream open, so a fixed code is reported then.
  if (!out) throw fileError(errno ? errno : EACCES, "Cannot create", path_.string());
  // Assigning rather than appending resets written_, so it holds only this report.
  written_ = "RESULTS OF dat EDIT/VALIDATION\r\n";
  written_ += (loadFromDownload ? "Download from controller into file: " : "Load of file: ") + datPath + "\r\n";
  written_ += "Initiated at: " + reportTimestamp(when) + "\r\n";
  out << written_;
  out.flush();
  if (!out) throw fileError(errno ? errno : EIO, "Cannot write", path_.string());
}

void ErrorLog::append(const std::string& data) {
  // Opened for each entry: a log removed while loading is simply created again.
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (!out) throw fileError(errno ? errno : EACCES, "Cannot write", path_.string());
  out << data;
  out.flush();
  if (!out) throw fileError(errno ? errno : EIO, "Cannot write", path_.string());
  written_ += data;
}

void ErrorLog::LogValidationEntry(Configuration& cfg, const std::string& text, int severity) {
  std::string entry = std::string("\r\n") + kEntryOpener + "\r\n";
  if (severity == kSeverityWarning) entry += "WARNING ONLY\r\n";
  entry += text;
  entry += "\r\n";
  append(entry);
  // Any severity other than kSeverityWarning is counted as an error.
  if (severity == kSeverityWarning)
    cfg.ReportHasWarnings = true;
  else
    cfg.ReportHasErrors = true;
}

}  // namespace korvo
