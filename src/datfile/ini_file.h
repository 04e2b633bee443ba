#pragma once
// INI-layout files (the DAT file and korvo.ini). A file is parsed once into an
// IniDocument; many keys are then read or written in memory, and `save` writes the
// whole file at once through a temporary file, so a failure never leaves it half-written.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvo {

class Ui;

// Files larger than this are refused rather than read into memory.
inline constexpr std::uintmax_t kMaxIniFileBytes = 16u * 1024 * 1024;

class IniDocument {
 public:
  IniDocument() = default;
  // Reads and parses a file. A missing file gives an empty document; an unreadable one,
  // a folder or an over-large file throws KorvoError.
  static IniDocument load(const std::filesystem::path& file);
  static IniDocument parse(std::string_view text);

  // The value of the first matching key of the first matching section (names compared
  // without case), blanks trimmed; "" when missing. A stored "Default" reads as "", as it
  // always has.
  std::string ReadSetting(std::string_view section, std::string_view key) const;
  // The trimmed value, or nullopt when the key is missing.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  bool hasSection(std::string_view section) const;

  // Replaces the key's value in place; a new key goes at the end of its section, a missing
  // section at the end of the file. nullopt deletes the key.
  void WriteSetting(std::string_view section, std::string_view key, std::optional<std::string_view> value);

  // The whole file, every line ending in CR LF.
  std::string text() const;
  // Writes the file atomically (temporary file beside it, then rename). Throws KorvoError.
  void save(const std::filesystem::path& file) const;
  size_t lineCount() const;

 private:
  struct Section {
    std::string header;       // the "[name]" line as it stands; empty for the lines before any section
    std::string lowerName;
    std::vector<std::string> lines;
    std::unordered_map<std::string, size_t> firstKey;  // lower-case key -> line index
    void reindex();
  };
  Section* findSection(std::string_view section);
  const Section* findSection(std::string_view section) const;

  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> firstSection_;  // lower-case name -> index
};

// Writes `content` to `file` through a temporary file in the same folder and a rename.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content);
// Reads a whole file, refusing one larger than `maxBytes`. Throws KorvoError.
std::string readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes = kMaxIniFileBytes);

// Single-key access for callers that touch one key; failures are reported through
// ReportError ("Declarations", "ReadSetting"/"WriteSetting") and read as "".
std::string ReadSetting(Ui& ui, std::string_view section, std::string_view key, const std::filesystem::path& file);
void WriteSetting(Ui& ui, std::string_view section, std::string_view key, std::optional<std::string_view> value,
                  const std::filesystem::path& file);

std::string toLowerAscii(std::string_view s);
std::string trimSpaceTab(std::string_view s);

}  // namespace korvo
