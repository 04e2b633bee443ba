/*
 * Parses INI text once into sections whose lines are string views, then answers lookups, batch
 * reads and edits in memory before writing the whole text back. `parse` splits the text into a
 * pre-section part and one `Section` per header, and `markFirstSections` flags the first section
 * of each name. Single lookups go through `findSlot`, which scans a section for the first few
 * calls and after that uses a lazily built open-addressing index. `ReadAll` reads a whole
 * `IniKeySet` in one pass and collects repeats and stray lines. `save` hands `text()` to
 * `writeFileAtomically`, which writes a locked temporary file, syncs it and renames it over the
 * target.
 */
#include "datfile/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/ui.h"

namespace korvo {

namespace {

// Folds only ASCII A–Z; every other byte, including UTF-8 bytes, is returned unchanged.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Strips only spaces and tabs and returns a view into `s`; an all-blank input gives an empty view.
std::string_view trimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // files nearly always spell names as they were written
  // Same length but different bytes: compare again with each byte folded.
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Hashes eight bytes at a time; setting bit 5 of every byte folds upper case onto lower
// case (and a few punctuation marks onto others, which the equality check sorts out).
void mixNoCase(uint64_t& h, std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ (w | 0x2020202020202020ull)) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  // Tail of 0–7 bytes, copied into a zeroed word so bytes past the end add nothing.
  uint64_t w = 0;
  std::memcpy(&w, s.data() + i, s.size() - i);
  // Bit 5 is set only on the copied bytes: with 3 left the shift is 40, which keeps the mask on
  // three bytes. With none left, % 64 turns the shift of 64 into 0, so the whole mask applies and
  // no out-of-range shift happens.
  w |= 0x2020202020202020ull >> (8 * (8 - (s.size() - i)) % 64);
  // Mixing in the length keeps strings that share a padded tail word apart.
  h = (h ^ w ^ s.size()) * 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 32;
}

// Section and key are hashed as one running state, so `hashKey(hashSection(s), k)` equals
// `hashNoCase(s, k)`. This lets `ReadAll` hash each section once, and it makes `IniKeySet` and the
// document index agree.
uint64_t hashSection(std::string_view section) {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  mixNoCase(h, section);
  return h;
}

uint64_t hashKey(uint64_t sectionHash, std::string_view key) {
  mixNoCase(sectionHash, key);
  return sectionHash;
}

uint64_t hashNoCase(std::string_view section, std::string_view key) { return hashKey(hashSection(section), key); }

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
  size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  // Only a line whose first non-blank character is '[' can be a header.
  if (p >= line.size() || line[p] != '[') return std::nullopt;
  // The first ']' closes the name and anything after it is ignored: "  [ Main ] ; x" gives "Main".
  size_t close = line.find(']', p);
  if (close == std::string_view::npos) return std::nullopt;
  return trimView(line.substr(p + 1, close - p - 1));
}

// The key of a "key=value" line; nullopt for comments, blank lines and other lines.
std::optional<std::string_view> lineKey(std::string_view line) {
  // The first '=' splits the line, so a value may itself contain '='.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view key = trimView(line.substr(0, eq));
  // "; a=b" is a comment and "=x" has no key; both give nullopt, and `ReadAll` reports the second
  // as stray.
  if (key.empty() || key[0] == ';') return std::nullopt;
  return key;
}

// Callers pass only lines that `lineKey` accepted. Without an '=', npos + 1 wraps to 0 and the
// whole line would come back.
std::string_view lineValue(std::string_view line) { return trimView(line.substr(line.find('=') + 1)); }

bool isBlank(std::string_view line) { return trimView(line).empty(); }

}  // namespace

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

std::string trimSpaceTab(std::string_view s) { return std::string(trimView(s)); }

// A deque's push_back never moves existing elements, so views returned earlier stay valid. The
// store is shared with copies of the document.
std::string_view IniDocument::keep(std::string text) {
  written_->push_back(std::move(text));
  return written_->back();
}

bool IniDocument::crOnlyLineEnds() const {
  if (!original_) return false;
  const std::string_view t = *original_;
  // At least two CRs and no LF at all: "a=1\rb=2\r" is true, while a lone CR is not enough.
  return t.find('\n') == std::string_view::npos && std::count(t.begin(), t.end(), '\r') >= 2;
}

IniDocument IniDocument::parse(std::string_view text) {
  IniDocument doc;  // starts with the part before any section header
  // The text is copied into shared storage so that every line view outlives the caller's buffer.
  auto original = std::make_shared<std::string>(text);
  doc.original_ = original;
  std::string_view all = *original;
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  size_t start = all.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  size_t lineNo = 0;
  doc.sections_.front().lines.reserve(4);
  while (start < all.size()) {
    // Lines split on LF, and one trailing CR is dropped, so CR LF and LF files parse alike. A
    // final line feed adds no empty last line.
    size_t nl = all.find('\n', start);
    std::string_view line = all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? all.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    // Comments, blank lines and key lines alike belong to the section opened last; section 0 holds
    // whatever precedes the first header.
    if (auto name = sectionName(line)) {
      Section s;
      s.header = line;
      s.name = *name;
      s.headerLine = lineNo;
      doc.sections_.push_back(std::move(s));
    } else {
      doc.sections_.back().lines.push_back(line);
    }
  }
  doc.markFirstSections();
  return doc;
}

std::string repeatWarningText(const IniRepeat& r) {
  // Three texts: a stray line, a repeated section (empty key), or a repeated key.
  if (r.stray)
    return joinLines({"Stray line -- DAT file line " + std::to_string(r.line) +
                          (r.section.empty() ? " before the first section" : " in section [" + r.section + "]"),
                      "Line ignored is '" + r.value + "'",
                      "It holds no key: a value broken across two lines keeps only its first part"});
  if (r.key.empty())
    return joinLines({"Repeated section [" + r.section + "] -- DAT file line " + std::to_string(r.line),
                      "Only the first [" + r.section + "] section (line " + std::to_string(r.firstLine) +
                          ") is read; every key of this one is ignored"});
  return joinLines({"Repeated key -- DAT item: " + r.key + " in section [" + r.section + "], line " +
                        std::to_string(r.line),
                    "Value ignored is '" + r.value + "'",
                    "Only the first " + r.key + " (line " + std::to_string(r.firstLine) + ") is read"});
}

void IniDocument::markFirstSections() {
  // The names seen, so that a file of many sections costs no more than a few; a repeat is
  // kept for the load's report.
  std::unordered_map<std::string, size_t> seen;
  // Starts at 1 because section 0 has no name.
  for (size_t si = 1; si < sections_.size(); ++si) {
    Section& s = sections_[si];
    auto [at, fresh] = seen.emplace(toLowerAscii(s.name), s.headerLine);
    s.first = fresh;
    if (!fresh) sectionRepeats_.push_back({std::string(s.name), "", "", s.headerLine, at->second});
  }
}

size_t IniDocument::lineNumberOf(std::string_view line) const {
  // Views into `written_` lie outside the original buffer and give 0. A view ending exactly at the
  // buffer's end is still accepted.
  if (!original_ || line.data() < original_->data() || line.data() > original_->data() + original_->size()) return 0;
  // The number is the count of LFs before the line, plus one.
  return 1 + static_cast<size_t>(std::count(original_->data(), line.data(), '\n'));
}

void IniDocument::ensureIndex() const {
  if (!indexed_) rebuildIndex();
}

void IniDocument::rebuildIndex() const {
  // Every line is counted, comments and blanks too, so `keys` is an upper bound.
  size_t keys = 0;
  for (auto& s : sections_) keys += s.lines.size();
  // A power of two, at least 64 and at least twice the bound, keeps the table at most half full so
  // each probe ends at an empty slot. For 100 lines: 64, 128, then 256.
  size_t cap = 64;
  while (cap < keys * 2) cap *= 2;
  slots_.assign(cap, Slot{});
  usedSlots_ = 0;
  indexed_ = true;
  // Section 0 is never indexed, so keys above the first header are never found; repeated sections
  // are skipped too.
  for (size_t si = 1; si < sections_.size(); ++si) {
    if (!sections_[si].first) continue;
    for (size_t li = 0; li < sections_[si].lines.size(); ++li)
      insertKey(static_cast<uint32_t>(si), static_cast<uint32_t>(li));
  }
}

size_t IniDocument::probe(uint64_t h, std::string_view section, std::string_view key, bool& found) const {
  size_t mask = slots_.size() - 1;
  // Masking works only because the size is a power of two. Linear probing then compares the hash
  // before the names, and the names before parsing the line's key.
  size_t p = h & mask;
  for (; slots_[p].used; p = (p + 1) & mask) {
    const Slot& s = slots_[p];
    if (s.hash != h) continue;
    const Section& sec = sections_[s.section];
    if (!equalNoCase(sec.name, section)) continue;
    auto k = lineKey(sec.lines[s.line]);
    if (k && equalNoCase(*k, key)) {
      found = true;
      return p;
    }
  }
  found = false;
  // Not found: `p` is the empty slot where the key would be inserted.
  return p;
}

void IniDocument::indexKey(uint32_t section, uint32_t line) {
  // Before the first indexed lookup nothing is done, because the later full build picks up the new
  // line.
  if (!indexed_) return;  // built in full on the first lookup
  auto key = lineKey(sections_[section].lines[line]);
  if (!key) return;
  // Doubling before the table passes half full keeps probing bounded.
  if ((usedSlots_ + 1) * 2 > slots_.size()) {
    // Grow and index everything again; rare (only while writing many new keys).
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
    usedSlots_ = 0;
    for (size_t si = 1; si < sections_.size(); ++si) {
      if (!sections_[si].first) continue;
      for (size_t li = 0; li < sections_[si].lines.size(); ++li)
        if (si != section || li != line) insertKey(static_cast<uint32_t>(si), static_cast<uint32_t>(li));
    }
  }
  insertKey(section, line);
}

void IniDocument::insertKey(uint32_t section, uint32_t line) const {
  auto key = lineKey(sections_[section].lines[line]);
  if (!key) return;
  const std::string_view name = sections_[section].name;
  uint64_t h = hashNoCase(name, *key);
  bool found = false;
  size_t p = probe(h, name, *key, found);
  // The index is built in file order, so the earlier of two equal keys keeps the slot.
  if (found) return;  // the first of two equal keys wins
  slots_[p] = {h, section, line, true};
  ++usedSlots_;
}

const IniDocument::Slot* IniDocument::findSlot(std::string_view section, std::string_view key) const {
  // `lookups_` rises only while there is no index; the 17th lookup builds it.
  if (!indexed_ && ++lookups_ <= kLookupsBeforeIndex) {
    // A few lookups (the header keys) scan their own section rather than index the file.
    long si = findSectionIndex(section);
    if (si < 0) return nullptr;
    const auto& lines = sections_[static_cast<size_t>(si)].lines;
    for (size_t li = 0; li < lines.size(); ++li) {
      auto k = lineKey(lines[li]);
      if (k && equalNoCase(*k, key)) {
        // The scan result goes into the shared `scratch_`, so the pointer is good only until the
        // next `findSlot`. Its hash field is never read.
        scratch_ = {0, static_cast<uint32_t>(si), static_cast<uint32_t>(li), true};
        return &scratch_;
      }
    }
    return nullptr;
  }
  ensureIndex();
  if (slots_.empty()) return nullptr;
  bool found = false;
  size_t p = probe(hashNoCase(section, key), section, key, found);
  return found ? &slots_[p] : nullptr;
}

IniDocument IniDocument::load(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file gives an empty document, and saving it later creates the file. Any other
  // failure to check throws with the system error.
  if (!std::filesystem::exists(file, ec)) {
    if (ec && ec != std::errc::no_such_file_or_directory)
      throw KorvoError(ec.value(), "Cannot reach " + file.string() + ": " + ec.message());
    return IniDocument();
  }
  return parse(readWholeFile(file));
}

namespace {

// What kind of thing a non-regular file is, for the user.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

}  // namespace

std::string notARegularFile(const std::filesystem::path& file) {
  struct stat st {};
  // When `stat` fails, e.g. on a missing file, "" is returned, as for a regular file.
  if (::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return kindOf(st.st_mode);
}

std::string readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  // Opened without waiting, so that a pipe or a device is refused at once rather than
  // waited on; a regular file then reads as usual.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw fileError(errno, "Cannot open", file.string());
  // Closes the descriptor on every return and throw below.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw fileError(errno, "Cannot read", file.string());
  if (!S_ISREG(st.st_mode))
    throw KorvoError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "Cannot read " + file.string() + ": " + kindOf(st.st_mode));
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  // First size check, taken before reading anything.
  if (size > maxBytes)
    throw KorvoError(EFBIG, "Cannot read " + file.string() + ": the file is too large (" + std::to_string(size) +
                                " bytes)");
  std::string data;
  data.reserve(static_cast<size_t>(size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // EAGAIN can come back because the file was opened non-blocking.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) throw fileError(errno, "Cannot read", file.string());
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    // Checked again while reading, because the file may have grown since `fstat`.
    if (data.size() > maxBytes) throw KorvoError(EFBIG, "Cannot read " + file.string() + ": the file is too large");
  }
  return data;
}

long IniDocument::findSectionIndex(std::string_view section) const {
  // Only the first section of each name can match; -1 when there is none.
  for (size_t i = 1; i < sections_.size(); ++i)
    if (sections_[i].first && equalNoCase(sections_[i].name, section)) return static_cast<long>(i);
  return -1;
}

bool IniDocument::hasSection(std::string_view section) const { return findSectionIndex(section) >= 0; }

IniKeySet::IniKeySet(std::vector<std::pair<std::string, std::string>> keys) : keys_(std::move(keys)) {
  // Same sizing as the document index: a power of two, at least 64 and at least twice the key
  // count.
  size_t cap = 64;
  while (cap < keys_.size() * 2) cap *= 2;
  table_.assign(cap, 0);
  hashes_.reserve(keys_.size());
  for (size_t i = 0; i < keys_.size(); ++i) {
    uint64_t h = hashNoCase(keys_[i].first, keys_[i].second);
    // A hash is kept for every entry, repeats included, so `hashes_[i]` always matches `keys_[i]`.
    hashes_.push_back(h);
    // At this point the lookup sees only earlier entries. With {("A","x"), ("a","X")}, the second
    // gets no slot, `indexOf` gives 0, and the result at position 1 in `ReadAll` stays empty.
    if (indexOf(keys_[i].first, keys_[i].second) >= 0) continue;  // a repeat keeps its first place
    size_t p = h & (cap - 1);
    while (table_[p]) p = (p + 1) & (cap - 1);
    table_[p] = static_cast<uint32_t>(i + 1);
  }
}

long IniKeySet::indexOf(std::string_view section, std::string_view key) const {
  return indexOf(hashSection(section), section, key);
}

long IniKeySet::indexOf(uint64_t sectionHash, std::string_view section, std::string_view key) const {
  const uint64_t h = hashKey(sectionHash, key);
  const size_t mask = table_.size() - 1;
  for (size_t p = h & mask; table_[p]; p = (p + 1) & mask) {
    // Entries hold position + 1, so a 0 entry stops the probe.
    const size_t i = table_[p] - 1;
    if (hashes_[i] == h && equalNoCase(keys_[i].first, section) &&
        equalNoCase(keys_[i].second, key))
      return static_cast<long>(i);
  }
  return -1;
}

std::vector<std::string_view> IniDocument::ReadAll(const IniKeySet& keys, std::vector<IniRepeat>* repeats) const {
  // Positions follow the set; a key never found keeps an empty view.
  std::vector<std::string_view> out(keys.size());
  // The line each key was first found on; a later one is a repeat, which is ignored.
  std::vector<const char*> seen(keys.size(), nullptr);
  // Neither blank, nor a comment, nor a key: what is left of a value broken by a line feed,
  // or typing gone astray. It is ignored like a repeat, and said like one.
  auto stray = [&](const Section& s, std::string_view line) {
    const std::string_view t = trimView(line);
    if (!repeats || t.empty() || t[0] == ';') return;
    IniRepeat r;
    r.section = std::string(s.name);
    r.value = std::string(t);
    r.line = lineNumberOf(line);
    r.stray = true;
    repeats->push_back(std::move(r));
  };
  // Above the first header only non-key lines are reported, as stray; key lines there are neither
  // read nor reported.
  for (std::string_view line : sections_.front().lines)
    if (!lineKey(line)) stray(sections_.front(), line);
  for (size_t si = 1; si < sections_.size(); ++si) {
    const Section& s = sections_[si];
    // A repeated section's lines are neither read nor reported one by one; it is reported once,
    // through `sectionRepeats_`.
    if (!s.first) continue;
    const uint64_t sectionHash = hashSection(s.name);
    for (std::string_view line : s.lines) {
      auto key = lineKey(line);
      if (!key) {
        stray(s, line);
        continue;
      }
      long i = keys.indexOf(sectionHash, s.name, *key);
      // Keys outside the set are skipped, and so are their repeats.
      if (i < 0) continue;
      if (seen[static_cast<size_t>(i)]) {
        if (repeats)
          repeats->push_back({std::string(s.name), std::string(*key), std::string(lineValue(line)), lineNumberOf(line),
                              lineNumberOf(seen[static_cast<size_t>(i)])});
        continue;
      }
      // The line's start is kept so that a later repeat can name the first line.
      seen[static_cast<size_t>(i)] = line.data();
      std::string_view v = lineValue(line);
      // Only the exact spelling "Default" reads as empty.
      out[static_cast<size_t>(i)] = v == "Default" ? std::string_view() : v;
    }
  }
  if (repeats) {
    repeats->insert(repeats->end(), sectionRepeats_.begin(), sectionRepeats_.end());
    // The section repeats are merged into file order. The sort is stable, so entries on the same
    // line keep the order they were added in.
    std::stable_sort(repeats->begin(), repeats->end(),
                     [](const IniRepeat& a, const IniRepeat& b) { return a.line < b.line; });
  }
  return out;
}

// Unlike `ReadSetting`, a stored "Default" is returned as it stands.
std::optional<std::string> IniDocument::find(std::string_view section, std::string_view key) const {
  const Slot* s = findSlot(section, key);
  if (!s) return std::nullopt;
  return std::string(lineValue(sections_[s->section].lines[s->line]));
}

std::string IniDocument::ReadSetting(std::string_view section, std::string_view key) const {
  const Slot* s = findSlot(section, key);
  if (!s) return {};
  std::string_view v = lineValue(sections_[s->section].lines[s->line]);
  if (v == "Default") return {};
  return std::string(v);
}

void IniDocument::WriteSetting(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value) {
  if (!value) {
    if (const Slot* s = findSlot(section, key)) {
      auto& lines = sections_[s->section].lines;
      // Erasing shifts the later lines of the section, so their slots would be wrong; the whole
      // index is rebuilt. Only the first matching key is removed.
      lines.erase(lines.begin() + s->line);
      rebuildIndex();
      modified_ = true;
    }
    return;
  }
  if (const Slot* s = findSlot(section, key)) {
    std::string_view& line = sections_[s->section].lines[s->line];
    // The trimmed old value is compared exactly; when equal, `modified_` stays false and the free
    // `WriteSetting` skips the save.
    if (lineValue(line) == *value) return;  // as it stands: the line is left as written
    modified_ = true;
    // Keep the key as it is spelled in the file.
    std::string_view stored = trimView(line.substr(0, line.find('=')));
    std::string text;
    text.reserve(stored.size() + 1 + value->size());
    text.append(stored).append("=").append(*value);
    // The line keeps its position and its key, so its slot stays correct.
    line = keep(std::move(text));
    return;
  }
  modified_ = true;
  long si = findSectionIndex(section);
  if (si < 0) {
    // A new section goes at the end, set off from what is above by one empty line.
    Section& last = sections_.back();
    // A document that is still wholly empty gets no leading blank line.
    bool empty = sections_.size() == 1 && last.lines.empty();
    // "[A]" with no lines, followed by a new [B], is written as "[A]", "", "[B]".
    if (!empty && (last.lines.empty() || !isBlank(last.lines.back()))) last.lines.emplace_back();
    Section ns;
    ns.header = keep("[" + std::string(section) + "]");
    // `name` is a view into the stored header, skipping the '['; the section name is kept as
    // passed, untrimmed.
    ns.name = ns.header.substr(1, section.size());
    // `findSectionIndex` found no first section of this name, so this one is the first.
    ns.first = true;
    sections_.push_back(std::move(ns));
    si = static_cast<long>(sections_.size() - 1);
  }
  // A new key follows the last non-empty line of its section; only empty lines move.
  auto& lines = sections_[static_cast<size_t>(si)].lines;
  size_t pos = lines.size();
  while (pos > 0 && isBlank(lines[pos - 1])) --pos;
  std::string text;
  text.reserve(key.size() + 1 + value->size());
  text.append(key).append("=").append(*value);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), keep(std::move(text)));
  // Only blank lines moved, and blank lines have no slot, so every existing slot still points to
  // the right line.
  indexKey(static_cast<uint32_t>(si), static_cast<uint32_t>(pos));
}

std::string IniDocument::text() const {
  size_t n = 0;
  for (const auto& s : sections_) {
    // Two bytes per line for CR LF; counting the empty pre-section header slightly overestimates.
    n += s.header.size() + 2;
    for (const auto& l : s.lines) n += l.size() + 2;
  }
  std::string out;
  out.reserve(n);
  for (const auto& s : sections_) {
    // Section 0 has no header line. Every line ends in CR LF whatever the original used, and the
    // skipped byte-order mark is not written back.
    if (!s.header.empty()) out.append(s.header).append("\r\n");
    for (const auto& l : s.lines) out.append(l).append("\r\n");
  }
  return out;
}

size_t IniDocument::lineCount() const {
  size_t n = 0;
  // Headers count as lines, except the empty one of section 0.
  for (const auto& s : sections_) n += s.lines.size() + (s.header.empty() ? 0 : 1);
  return n;
}

void IniDocument::save(const std::filesystem::path& file) const { writeFileAtomically(file, text()); }

std::filesystem::path saveTarget(const std::filesystem::path& file) {
  std::filesystem::path p = file;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    // Stops at the first path that is not a link, or that `lstat` cannot read; a dangling link
    // gives its missing target.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (hops >= 40) throw fileError(ELOOP, "Cannot write", file.string());
    std::error_code ec;
    std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) throw fileError(ec.value(), "Cannot write", file.string());
    // A relative link target is resolved against the link's own folder.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
}

namespace {

constexpr std::string_view kTempChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// ".NAME.XXXXXX": a temporary file of a save of NAME.
bool isTempOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  // For "game.dat", ".game.dat.a1B2c3" matches: the prefix, then exactly six letters or digits.
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return entry.find_first_not_of(kTempChars, prefix.size()) == std::string::npos;
}

// Removes temporary files of earlier saves of `name` that nobody is writing any more: a
// save holds a lock on its temporary file until it has renamed it, so a file whose lock
// can be taken was left by a save that was killed.
void removeStaleTemps(const std::filesystem::path& dir, const std::string& name, const std::string& own) noexcept {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // The current save's own temporary name is passed in so that it is never touched.
    if (entry == own || !isTempOf(entry, name)) continue;
    // O_NOFOLLOW keeps a link with a matching name from being opened through.
    int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat byFd {}, byName {};
    // The file is removed only if it is regular and its lock is free, meaning no live save holds
    // it. The name must also still point to the same inode after the lock, so a file put in its
    // place meanwhile is left alone.
    if (::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(it->path().c_str(), &byName) == 0 && byName.st_ino == byFd.st_ino && byName.st_dev == byFd.st_dev)
      ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& file, std::string_view content) {
  // A link stays a link: the file it points to is the one replaced.
  const std::filesystem::path target = saveTarget(file);
  const std::string named =
      target == file ? file.string() : file.string() + " (a link to " + target.string() + ")";
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) throw KorvoError(EISDIR, "Cannot write " + named + ": it is a folder");
    if (!S_ISREG(old.st_mode)) throw KorvoError(EINVAL, "Cannot write " + named + ": " + kindOf(old.st_mode));
    // The rename would replace a file its owner made read-only; refuse instead.
    if ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      throw KorvoError(EACCES, "Cannot write " + named + ": the file is read-only");
  } else if (errno != ENOENT) {
    throw fileError(errno, "Cannot write", named);
  }
  std::filesystem::path dir = target.parent_path();
  // A bare file name gets ".", so the temporary file goes into the current folder.
  if (dir.empty()) dir = ".";
  const std::string base = target.filename().string();

  int fd = -1;
  std::string tmpl;
  for (int attempt = 0; fd < 0; ++attempt) {
    // The template is rebuilt each try because `mkstemp` overwrites it. It sits in the target's
    // folder so the rename stays within one file system.
    tmpl = (dir / ("." + base + ".XXXXXX")).string();
    fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw fileError(errno, "Cannot write", named);
    // Held until the rename: another save's clean-up leaves a locked file alone.
    struct stat st {};
    // A link count of 0 means another save's clean-up locked and removed the file before this lock
    // was taken.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) break;
    ::close(fd);  // removed between its creation and the lock: take another
    fd = -1;
    // After seven failed tries the save gives up with EAGAIN.
    if (attempt > 5) throw fileError(EAGAIN, "Cannot write", named);
  }
  // Every failure after the temporary file exists removes it before throwing.
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    throw fileError(err, "Cannot write", named);
  };
  // Keep the permissions, owner and group of the file being replaced; a new file gets the
  // usual ones.
  mode_t mode;
  if (exists) {
    // All permission bits are kept, setuid, setgid and sticky included.
    mode = old.st_mode & 07777;
    // Ownership is changed only when it differs. If the full change is refused, the group alone is
    // tried.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // a user may still keep the group
  } else {
    // `umask` can only be read by setting it, so it is set and then restored at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // `mkstemp` creates the file as 0600, so a new file needs this: with umask 022 it gets 0644.
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail(errno);
  size_t done = 0;
  // `write` may write less than asked, so the loop continues from `done` and retries on EINTR.
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  // The data reaches the disk before the rename makes it the file's content.
  if (::fsync(fd) != 0) fail(errno);
  // The descriptor and its lock stay open until the rename, so clean-up by a concurrent save skips
  // this temporary file.
  if (::rename(tmpl.c_str(), target.c_str()) != 0) fail(errno);
  ::close(fd);
  // Runs only after a successful save; it never throws.
  removeStaleTemps(dir, base, std::filesystem::path(tmpl).filename().string());
}

std::string ReadSetting(Ui& ui, std::string_view section, std::string_view key, const std::filesystem::path& file) {
  try {
    // Each call loads and parses the whole file.
    return IniDocument::load(file).ReadSetting(section, key);
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "ReadSetting", "", file.string(), e);
    // A failure reads as "", the same as a missing key.
    return {};
  }
}

void WriteSetting(Ui& ui, std::string_view section, std::string_view key, std::optional<std::string_view> value,
                  const std::filesystem::path& file) {
  try {
    IniDocument doc = IniDocument::load(file);
    doc.WriteSetting(section, key, value);
    // Failures are reported through the UI and not thrown.
    if (doc.modified()) doc.save(file);  // a value that is already there leaves the file alone
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "WriteSetting", "", file.string(), e);
  }
}

}  // namespace korvo
