#pragma once
// INI-layout files (the DAT file and korvo.ini). A file is parsed once into an
// IniDocument; many keys are then read or written in memory, and `save` writes the
// whole file at once through a temporary file, so a failure never leaves it half-written.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace korvo {

class Ui;

// Files larger than this are refused rather than read into memory.
inline constexpr std::uintmax_t kMaxIniFileBytes = 16u * 1024 * 1024;

// A fixed set of (section, key) names, hashed once, for reading many keys in one pass.
class IniKeySet {
 public:
  explicit IniKeySet(std::vector<std::pair<std::string, std::string>> keys);
  size_t size() const { return keys_.size(); }
  // The position of the key in the set, names compared without case; -1 when not in it.
  long indexOf(std::string_view section, std::string_view key) const;
  // The same with the section's hash already worked out (one per section, not per line).
  long indexOf(uint64_t sectionHash, std::string_view section, std::string_view key) const;

 private:
  std::vector<std::pair<std::string, std::string>> keys_;
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> table_;  // position + 1; 0 = empty
};

// A section or key that repeats an earlier one of the same name (compared without case).
// Only the first is ever read, as the profile functions always did; the repeat is ignored.
struct IniRepeat {
  std::string section;  // the section's name as the repeat spells it
  std::string key;      // empty for a repeated section
  std::string value;    // the ignored value of a repeated key
  size_t line = 0;      // the ignored line, counted from 1 in the text as read
  size_t firstLine = 0; // the line that is read instead
  // A line that holds no key, in a section that is read (or before the first section):
  // `value` is the line; a value broken by a line feed leaves one.
  bool stray = false;
};
// The warning text the load's report gives for a repeat or a stray line.
std::string repeatWarningText(const IniRepeat& r);

class IniDocument {
 public:
  IniDocument() : sections_(1) {}
  // Reads and parses a file. A missing file gives an empty document; an unreadable one,
  // a folder or an over-large file throws KorvoError.
  static IniDocument load(const std::filesystem::path& file);
  // A UTF-8 byte-order mark in front of the text (what many Windows editors write) is
  // skipped; it would otherwise hide the first section.
  static IniDocument parse(std::string_view text);

  // The value of the first matching key of the first matching section (names compared
  // without case), blanks trimmed; "" when missing. A stored "Default" reads as "", as it
  // always has.
  std::string ReadSetting(std::string_view section, std::string_view key) const;
  // The trimmed value, or nullopt when the key is missing.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  bool hasSection(std::string_view section) const;
  // Every key of the set in one pass over the file, as ReadSetting would read each
  // (first section of a name, first key of a name, trimmed, "Default" as ""); a missing key
  // gives an empty view. The views stay valid while the document lives. `repeats`, when
  // given, gets the repeated sections and the repeated keys of the set that the read
  // ignored, and the stray lines, in file order.
  std::vector<std::string_view> ReadAll(const IniKeySet& keys, std::vector<IniRepeat>* repeats = nullptr) const;

  // Replaces the key's value in place; a new key goes at the end of its section, a missing
  // section at the end of the file. nullopt deletes the key.
  void WriteSetting(std::string_view section, std::string_view key, std::optional<std::string_view> value);

  // The whole file, every line ending in CR LF.
  std::string text() const;
  // Writes the file atomically (temporary file beside it, then rename). Throws KorvoError.
  void save(const std::filesystem::path& file) const;
  size_t lineCount() const;
  // True for a text whose lines end in CR alone (old Macintosh files): read as lines ended
  // by LF, it is one long line and holds no setting at all.
  bool crOnlyLineEnds() const;
  // True once a WriteSetting changed the text (a new value, a new or deleted key).
  bool modified() const { return modified_; }

 private:
  struct Section {
    std::string_view header;  // the "[name]" line as it stands; empty before any section
    std::string_view name;    // the name between the brackets, blanks trimmed
    bool first = false;       // the first section of this name: the one lookups see
    size_t headerLine = 0;    // where the header stood in the parsed text, from 1
    std::vector<std::string_view> lines;
  };
  // Open-addressing index over (section, key), both compared without case. Only the first
  // section of a name and the first key of a name in it are indexed, which is what lookups see.
  struct Slot {
    uint64_t hash = 0;
    uint32_t section = 0;
    uint32_t line = 0;
    bool used = false;
  };
  std::string_view keep(std::string text);
  long findSectionIndex(std::string_view section) const;
  const Slot* findSlot(std::string_view section, std::string_view key) const;
  size_t probe(uint64_t hash, std::string_view section, std::string_view key, bool& found) const;
  void indexKey(uint32_t section, uint32_t line);   // grows the index when needed
  void insertKey(uint32_t section, uint32_t line) const;  // index has room
  // The index is built on the first lookup, so a document read only through ReadAll never
  // pays for it.
  void ensureIndex() const;
  void rebuildIndex() const;
  void markFirstSections();
  // The line number of a line of the text as parsed, from 1; 0 for a line written since.
  size_t lineNumberOf(std::string_view line) const;

  // Lines are views into the file as read or into an append-only store of written lines;
  // both are shared by copies and never change, so the views stay valid.
  std::shared_ptr<const std::string> original_;
  std::shared_ptr<std::deque<std::string>> written_ = std::make_shared<std::deque<std::string>>();
  std::vector<Section> sections_;
  mutable std::vector<Slot> slots_;
  mutable size_t usedSlots_ = 0;
  mutable bool indexed_ = false;
  static constexpr int kLookupsBeforeIndex = 16;
  mutable int lookups_ = 0;
  mutable Slot scratch_;
  bool modified_ = false;
  std::vector<IniRepeat> sectionRepeats_;
};

// Writes `content` to `file` through a temporary file in the same folder and a rename, so
// a failure leaves the old file whole. A symbolic link is followed and stays a link; a
// read-only file, a folder, a pipe or a device is refused; the replaced file keeps its
// permissions, owner and group (as far as the user may set them). Temporary files that
// an earlier, killed save left beside the file are removed. Throws KorvoError.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content);
// Reads a whole file, refusing one larger than `maxBytes` and anything that is not a
// regular file (a pipe would wait for a writer for ever). Throws KorvoError.
std::string readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes = kMaxIniFileBytes);
// Why `file` cannot be read or written as a file ("it is a folder", "it is a named pipe",
// ...), or "" when it is a regular file or does not exist. Symbolic links are followed.
std::string notARegularFile(const std::filesystem::path& file);
// Where a save of `file` really goes: the end of its chain of symbolic links.
std::filesystem::path saveTarget(const std::filesystem::path& file);

// Single-key access for callers that touch one key; failures are reported through
// ReportError ("Declarations", "ReadSetting"/"WriteSetting") and read as "".
std::string ReadSetting(Ui& ui, std::string_view section, std::string_view key, const std::filesystem::path& file);
void WriteSetting(Ui& ui, std::string_view section, std::string_view key, std::optional<std::string_view> value,
                  const std::filesystem::path& file);

std::string toLowerAscii(std::string_view s);
std::string trimSpaceTab(std::string_view s);

}  // namespace korvo
