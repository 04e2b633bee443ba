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
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d%02d", w.year, w.month, w.day, w.hour, w.minute);
  return buf;
}

namespace {
constexpr const char* kEntryOpener = "******************************************";
}  // namespace

std::vector<ReportEntry> ReportEntries(const std::string& report) {
  std::vector<ReportEntry> out;
  // Lines without their CR; an entry runs from its asterisks to the empty line before the next.
  std::vector<std::string> lines;
  for (size_t at = 0; at <= report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  ReportEntry* cur = nullptr;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line == kEntryOpener) {
      out.emplace_back();
      cur = &out.back();
      if (k + 1 < lines.size() && lines[k + 1] == "WARNING ONLY") {
        cur->warning = true;
        ++k;
      }
      continue;
    }
    if (!cur) continue;  // the header
    if (!cur->text.empty()) cur->text += "\n";
    cur->text += line;
    if (const size_t item = line.find("DAT item: "); item != std::string::npos && cur->key.empty()) {
      const size_t from = item + 10;
      const size_t to = line.find_first_of(" \t", from);
      cur->key = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
  }
  // The empty line that opens the next entry, and the report's last line end.
  for (ReportEntry& e : out)
    while (!e.text.empty() && e.text.back() == '\n') e.text.pop_back();
  return out;
}

void ErrorLog::WriteReportHeader(const std::string& datPath, bool loadFromDownload, const LocalDateTime& when) {
  // Opening a pipe to write would wait for a reader for ever.
  if (const std::string why = notARegularFile(path_); !why.empty())
    throw KorvoError(EINVAL, "Cannot create " + path_.string() + ": " + why);
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) throw fileError(errno ? errno : EACCES, "Cannot create", path_.string());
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
  if (severity == kSeverityWarning)
    cfg.ReportHasWarnings = true;
  else
    cfg.ReportHasErrors = true;
}

}  // namespace korvo
