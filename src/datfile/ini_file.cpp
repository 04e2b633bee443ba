#include "datfile/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "datfile/error_log.h"
#include "platform/errors.h"

namespace korvo {

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trimSpaceTab(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

namespace {

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string> sectionName(std::string_view line) {
  std::string t = trimSpaceTab(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return trimSpaceTab(std::string_view(t).substr(1, close - 1));
}

// The key of a "key=value" line (lower case), or nullopt for comments and other lines.
std::optional<std::string> lineKey(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string key = trimSpaceTab(line.substr(0, eq));
  if (key.empty() || key[0] == ';') return std::nullopt;
  return toLowerAscii(key);
}

std::string lineValue(std::string_view line) {
  size_t eq = line.find('=');
  return trimSpaceTab(line.substr(eq + 1));
}

bool isBlank(std::string_view line) { return trimSpaceTab(line).empty(); }

}  // namespace

void IniDocument::Section::reindex() {
  firstKey.clear();
  for (size_t i = 0; i < lines.size(); ++i)
    if (auto k = lineKey(lines[i])) firstKey.emplace(*k, i);
}

IniDocument IniDocument::parse(std::string_view text) {
  IniDocument doc;
  doc.sections_.push_back(Section{});  // lines before the first section header
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto name = sectionName(line)) {
      Section s;
      s.header = std::string(line);
      s.lowerName = toLowerAscii(*name);
      doc.sections_.push_back(std::move(s));
      doc.firstSection_.emplace(doc.sections_.back().lowerName, doc.sections_.size() - 1);
    } else {
      doc.sections_.back().lines.emplace_back(line);
    }
  }
  for (auto& s : doc.sections_) s.reindex();
  return doc;
}

std::string readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) throw KorvoError(EISDIR, "Cannot read " + file.string() + ": it is a folder");
  auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > maxBytes)
    throw KorvoError(EFBIG, "Cannot read " + file.string() + ": the file is too large (" + std::to_string(size) +
                                " bytes)");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fileError(errno ? errno : EACCES, "Cannot open", file.string());
  std::string data;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.append(buf, static_cast<size_t>(in.gcount()));
    if (data.size() > maxBytes) throw KorvoError(EFBIG, "Cannot read " + file.string() + ": the file is too large");
  }
  if (in.bad()) throw fileError(EIO, "Cannot read", file.string());
  return data;
}

IniDocument IniDocument::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (ec && ec != std::errc::no_such_file_or_directory)
      throw KorvoError(ec.value(), "Cannot reach " + file.string() + ": " + ec.message());
    return parse("");
  }
  return parse(readWholeFile(file));
}

const IniDocument::Section* IniDocument::findSection(std::string_view section) const {
  auto it = firstSection_.find(toLowerAscii(section));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section* IniDocument::findSection(std::string_view section) {
  auto it = firstSection_.find(toLowerAscii(section));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

bool IniDocument::hasSection(std::string_view section) const { return findSection(section) != nullptr; }

std::optional<std::string> IniDocument::find(std::string_view section, std::string_view key) const {
  const Section* s = findSection(section);
  if (!s) return std::nullopt;
  auto it = s->firstKey.find(toLowerAscii(key));
  if (it == s->firstKey.end()) return std::nullopt;
  return lineValue(s->lines[it->second]);
}

std::string IniDocument::ReadSetting(std::string_view section, std::string_view key) const {
  auto v = find(section, key);
  if (!v || *v == "Default") return {};
  return *v;
}

void IniDocument::WriteSetting(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value) {
  Section* s = findSection(section);
  const std::string lowerKey = toLowerAscii(key);
  if (!value) {
    if (!s) return;
    auto it = s->firstKey.find(lowerKey);
    if (it == s->firstKey.end()) return;
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    s->reindex();
    return;
  }
  if (!s) {
    // A new section goes at the end, set off from what is above by one empty line.
    Section& last = sections_.back();
    bool empty = sections_.size() == 1 && last.lines.empty();
    if (!empty && (last.lines.empty() || !isBlank(last.lines.back()))) last.lines.emplace_back();
    Section ns;
    ns.header = "[" + std::string(section) + "]";
    ns.lowerName = toLowerAscii(section);
    sections_.push_back(std::move(ns));
    firstSection_.emplace(sections_.back().lowerName, sections_.size() - 1);
    s = &sections_.back();
  }
  auto it = s->firstKey.find(lowerKey);
  if (it != s->firstKey.end()) {
    std::string& line = s->lines[it->second];
    // Keep the key as it is spelled in the file.
    line = trimSpaceTab(std::string_view(line).substr(0, line.find('='))) + "=" + std::string(*value);
    return;
  }
  // A new key follows the last non-empty line of its section.
  size_t pos = s->lines.size();
  while (pos > 0 && isBlank(s->lines[pos - 1])) --pos;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(pos), std::string(key) + "=" + std::string(*value));
  if (pos == s->lines.size() - 1) {
    s->firstKey.emplace(lowerKey, pos);
  } else {
    s->reindex();
  }
}

std::string IniDocument::text() const {
  std::string out;
  for (const auto& s : sections_) {
    if (!s.header.empty()) {
      out += s.header;
      out += "\r\n";
    }
    for (const auto& l : s.lines) {
      out += l;
      out += "\r\n";
    }
  }
  return out;
}

size_t IniDocument::lineCount() const {
  size_t n = 0;
  for (const auto& s : sections_) n += s.lines.size() + (s.header.empty() ? 0 : 1);
  return n;
}

void IniDocument::save(const std::filesystem::path& file) const { writeFileAtomically(file, text()); }

void writeFileAtomically(const std::filesystem::path& file, std::string_view content) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    throw KorvoError(EISDIR, "Cannot write " + file.string() + ": it is a folder");
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw fileError(errno, "Cannot write", file.string());
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    throw fileError(err, "Cannot write", file.string());
  };
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat st {};
  mode_t mode;
  if (::stat(file.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail(errno);
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    throw fileError(err, "Cannot write", file.string());
  }
  if (::rename(tmpl.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    throw fileError(err, "Cannot write", file.string());
  }
}

std::string ReadSetting(Ui& ui, std::string_view section, std::string_view key, const std::filesystem::path& file) {
  try {
    return IniDocument::load(file).ReadSetting(section, key);
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "ReadSetting", "", file.string(), e);
    return {};
  }
}

void WriteSetting(Ui& ui, std::string_view section, std::string_view key, std::optional<std::string_view> value,
                  const std::filesystem::path& file) {
  try {
    IniDocument doc = IniDocument::load(file);
    doc.WriteSetting(section, key, value);
    doc.save(file);
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "WriteSetting", "", file.string(), e);
  }
}

}  // namespace korvo
