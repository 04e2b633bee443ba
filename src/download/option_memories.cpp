/*
 * Turns option-board record files into settings of a Configuration, and settings back into such
 * records. loadRecords shows a progress window, reads the file, gives LF-only line ends a CR when
 * asked, and calls DecodeApRecords or DecodeRtcRecords. Each decoder hands decodeRecords a list of
 * two-letter record kinds with handlers. Each handler checks the record's two-digit number through
 * numbered and writes its fields. The encoders walk the slots in order and build records with the
 * same layout the handlers read, so an encoded record decodes to the same slot.
 */
#include "download/option_memories.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/option_boards.h"
#include "model/vocabulary.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/ui.h"

namespace korvo {

namespace {

// Files this large are no capture of an option board.
constexpr std::uintmax_t kMaxRecordFileBytes = 4u * 1024 * 1024;
// The error number a decode failure is thrown with in loadRecords, so the report carries the
// decoder's own message.
constexpr int kErrBadRecord = 13;

// Lines end at CR; an LF right after the CR belongs to the line end. Every line counts,
// however many there are.
std::vector<std::string_view> recordLines(std::string_view text) {
  // Example: "A\r\nB\rC" gives "A", "B", "C". A final CR adds no empty line, empty text gives
  // none, and an LF without a CR stays inside its line.
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, cr - pos));
    pos = cr + 1;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

// At most 40 characters, with control characters and DEL shown as '?', so an error message quoting
// a line stays one readable line.
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return out;
}

// The number in characters 3-4 of a record, or nullopt when they are not two digits.
std::optional<int> recordNumber(std::string_view line) {
  // Example: "RA05,5551234" gives 5, and "RS" gives nullopt because it is shorter than 4
  // characters.
  if (line.size() < 4) return std::nullopt;
  char a = line[2], b = line[3];
  if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
  return (a - '0') * 10 + (b - '0');
}

// Gives an empty text when the record ends before `pos`, so a short record yields empty fields
// instead of a substr exception.
std::string from(std::string_view line, size_t pos) { return pos < line.size() ? std::string(line.substr(pos)) : ""; }

// `kind` is matched against a line's first two characters. `handle` gets the line and its index
// counted from 0, and returns error text or nullopt.
struct RecordKind {
  const char* kind;
  std::function<std::optional<std::string>(std::string_view line, size_t index)> handle;
};

// Each kind in turn reads the whole file again; a later record of the same element wins.
std::optional<std::string> decodeRecords(std::string_view text, const std::vector<RecordKind>& kinds,
                                         size_t* records) {
  // Lines matching no kind, including lines shorter than two characters, are skipped and not
  // counted. The first error stops everything, and `records` is only written on success.
  const std::vector<std::string_view> lines = recordLines(text);
  size_t read = 0;
  for (const RecordKind& k : kinds)
    for (size_t n = 0; n < lines.size(); ++n)
      if (lines[n].substr(0, 2) == k.kind) {
        if (auto error = k.handle(lines[n], n)) return error;
        ++read;
      }
  if (records) *records = read;
  return std::nullopt;
}

std::string lineRef(size_t index, std::string_view line) {
  return "Line " + std::to_string(index + 1) + " '" + shown(line) + "': ";
}

// The element is the record number plus `offset`, and must lie in 1..most. For example, with an
// offset of 10, record "T101" becomes element 11. Record number 00 with offset 0 is rejected.
std::optional<std::string> numbered(std::string_view line, size_t index, int offset, int most, const char* what,
                                    int& element) {
  auto n = recordNumber(line);
  if (!n) return lineRef(index, line) + "the record number is not a number";
  element = *n + offset;
  if (element < 1 || element > most)
    return lineRef(index, line) + what + " " + std::to_string(element) + " is outside 1.." + std::to_string(most);
  return std::nullopt;
}

// Every LF without its CR gets one; lines that already end in CR LF stay as they are, so
// a file of either kind keeps all its records.
std::string withCrLineEnds(const std::string& text) {
  // Example: "A\nB\r\n" becomes "A\r\nB\r\n". The reserve is only room for the added CRs.
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) out += '\r';
    out += text[k];
  }
  return out;
}

// The window has neither bar nor cancel button. Any exception hides it, is reported under
// `procedure` with `errorText`, and returns kTransferFailed. Settings decoded before the failure
// stay in `cfg`.
int loadRecords(Configuration& cfg, Ui& ui, const std::filesystem::path& file, RecordLineEnds ends,
                const char* procedure, const char* caption, const char* label, const char* errorText,
                std::optional<std::string> (*decode)(std::string_view, Configuration&, size_t*), size_t* records) {
  int result = kTransferFailed;
  ProgressSpec spec;
  spec.caption = caption;
  spec.label = label;
  spec.minimum = 0;
  spec.maximum = 0;
  spec.cancelButton = false;
  spec.showBar = false;
  ui.progressShow(spec);
  try {
    std::error_code ec;
    // Checked with an error_code, so a missing path or a directory becomes a "Cannot open" error
    // rather than a filesystem exception.
    if (!std::filesystem::is_regular_file(file, ec)) throw fileError(ENOENT, "Cannot open", file.string());
    std::string text = readWholeFile(file, kMaxRecordFileBytes);
    // recordLines splits only at CR, so an LF-only file would otherwise read as one line.
    if (ends == RecordLineEnds::Lf) text = withCrLineEnds(text);
    if (auto error = decode(text, cfg, records)) throw KorvoError(kErrBadRecord, *error);
    result = kTransferOk;
  } catch (const std::exception& e) {
    ui.progressHide();
    ReportError(ui, "LoadEram", procedure, "", errorText, e);
    return result;
  }
  ui.progressHide();
  return result;
}

// A control character in an autopatch record would be sent back to the controller as
// part of a command: such a record is as bad as one with a wrong number.
std::optional<std::string> controlCharacterIn(std::string_view line, size_t index) {
  // Positions are counted from 1. A CR can never be found here because recordLines already split
  // at it.
  for (size_t k = 0; k < line.size(); ++k)
    if (static_cast<unsigned char>(line[k]) < 32)
      return lineRef(index, line) + "character " + std::to_string(k + 1) + " is a control character (code " +
             std::to_string(static_cast<unsigned char>(line[k])) + ")";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DecodeApRecords(std::string_view fileText, Configuration& cfg, size_t* records) {
  // Exactly one of `dial` and `toll` is given, and it picks the array, the slot limit and the name
  // in messages. Example: "RA05,5551234" sets AutoDial[5] to "5551234".
  auto listed = [](fields::AutoDialArr* dial, fields::TollRestrictArr* toll) {
    return [dial, toll](std::string_view line, size_t index) -> std::optional<std::string> {
      if (auto error = controlCharacterIn(line, index)) return error;
      int element = 0;
      const int most = dial ? kAutopatchBoard.autoDialSlots : kAutopatchBoard.tollEntries;
      if (auto error = numbered(line, index, 0, most, dial ? "autodial slot" : "toll entry", element))
        return error;
      // Character 5 separates the number from the entry and is not read.
      (dial ? (*dial)[element] : (*toll)[element]) = from(line, 5);
      return std::nullopt;
    };
  };
  return decodeRecords(
      fileText,
      {{"RA", listed(&cfg.AutoDial, nullptr)},
       {"RT", listed(nullptr, &cfg.TollRestrict)},
       {"RS", [&cfg](std::string_view line, size_t index) -> std::optional<std::string> {
          if (auto error = controlCharacterIn(line, index)) return error;
          cfg.AnswerCode = from(line, 2);
          return std::nullopt;
        }},
       {"RR", [&cfg](std::string_view line, size_t index) -> std::optional<std::string> {
          if (auto error = controlCharacterIn(line, index)) return error;
          cfg.RingNumber = from(line, 2);
          return std::nullopt;
        }}},
      records);
}

std::optional<std::string> DecodeRtcRecords(std::string_view fileText, Configuration& cfg, size_t* records) {
  auto remote = [&cfg](std::string_view line, size_t index) -> std::optional<std::string> {
    int m = 0;
    const ClockBoardList& list = kClockBoard.remoteMemories;
    if (auto error = numbered(line, index, list.inMainMemory, list.withClockBoard, "remote base memory", m))
      return error;
    // After the two-digit number: characters 0-6 are the frequency, 7-8 the CTCSS, 9 the CTCSS
    // mode and 10 the radio mode. Parts beyond the record's end become empty.
    const std::string data = from(line, 4);
    auto part = [&](size_t pos, size_t len) { return pos < data.size() ? data.substr(pos, len) : std::string(); };
    cfg.FreqString[m] = part(0, 7);
    cfg.CTCSS[m] = part(7, 2);
    cfg.CTCSSMode[m] = part(9, 1);
    cfg.RadioMode[m] = part(10, 1);
    return std::nullopt;
  };
  auto message = [&cfg](std::string_view line, size_t index) -> std::optional<std::string> {
    int n = 0;
    const ClockBoardList& list = kClockBoard.messageMacros;
    if (auto error = numbered(line, index, list.inMainMemory, list.withClockBoard, "message macro", n)) return error;
    const std::string data = from(line, 4);
    if (data.empty()) return std::nullopt;  // no words: the macro stays as it was
    // Each byte becomes a three-digit code for CodeToWord (byte 7 gives "007"). The words are
    // joined by blanks, and pop_back drops the last blank, which exists because `data` is not
    // empty.
    std::string words;
    for (unsigned char c : data) {
      char code[4];
      std::snprintf(code, sizeof code, "%03u", static_cast<unsigned>(c));
      words += CodeToWord(code) + ' ';
    }
    words.pop_back();
    cfg.MessageMacro[n] = words;
    return std::nullopt;
  };
  auto dtmf = [&cfg](std::string_view line, size_t index) -> std::optional<std::string> {
    int n = 0;
    const ClockBoardList& list = kClockBoard.dtmfMemories;
    if (auto error = numbered(line, index, list.inMainMemory, list.withClockBoard, "DTMF memory", n)) return error;
    const std::string data = from(line, 4);
    std::string out;
    // The last two characters of the record are not digits of the memory.
    for (size_t k = 0; k + 2 < data.size(); ++k) {
      out += data[k];
      out += ' ';
    }
    // Digits are stored blank-separated: data "123" followed by two closing bytes gives "1 2 3".
    // Two or fewer characters give an empty memory.
    if (!out.empty()) out.pop_back();
    cfg.DTMF[n] = out;
    return std::nullopt;
  };
  return decodeRecords(fileText, {{"T1", remote}, {"T2", message}, {"T3", dtmf}}, records);
}

int LoadAPEram(Configuration& cfg, Ui& ui, const std::filesystem::path& file, RecordLineEnds ends, size_t* records) {
  return loadRecords(cfg, ui, file, ends, "LoadAPEram", "Decode AP", "Decoding Autopatch Data",
                     "Error in Autopatch download", DecodeApRecords, records);
}

int LoadRTCEram(Configuration& cfg, Ui& ui, const std::filesystem::path& file, RecordLineEnds ends, size_t* records) {
  return loadRecords(cfg, ui, file, ends, "LoadRTCEram", "Decode RTC", "Decoding RTC Data", "Error in RTC download",
                     DecodeRtcRecords, records);
}

namespace {

// Example: 5 gives "05". Numbers above 99 give three digits.
std::string twoDigit(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// A blank value, "NONE", or kNoneStored counts as unset, so the encoders send no record for it.
bool emptySlot(const std::string& v) {
  const std::string t = trimBlanks(v);
  return t.empty() || t == "NONE" || t == kNoneStored;
}

}  // namespace

// Slots stop at highestRecordNumber so each number fits two digits. Empty slots are left out, but
// RS and RR are always sent, even when empty. The comma fills character 5, which the decoder
// skips.
std::vector<std::string> EncodeApRecords(const Configuration& rec) {
  std::vector<std::string> out;
  const int highest = kAutopatchBoard.highestRecordNumber;
  for (int slot = 1; slot <= std::min(highest, kAutopatchBoard.autoDialSlots); ++slot)
    if (!rec.AutoDial[slot].empty()) out.push_back("RA" + twoDigit(slot) + "," + rec.AutoDial[slot]);
  for (int entry = 1; entry <= std::min(highest, kAutopatchBoard.tollEntries); ++entry)
    if (!rec.TollRestrict[entry].empty()) out.push_back("RT" + twoDigit(entry) + "," + rec.TollRestrict[entry]);
  out.push_back("RS" + rec.AnswerCode);
  out.push_back("RR" + rec.RingNumber);
  return out;
}

std::vector<std::string> EncodeRtcRecords(const Configuration& rec) {
  std::vector<std::string> out;
  const ClockBoardList& memories = kClockBoard.remoteMemories;
  // Memory m is sent with number m - inMainMemory, the inverse of the offset numbered adds. A
  // memory missing any of its four parts is not sent.
  for (int m = memories.inMainMemory + 1; m <= memories.withClockBoard; ++m) {
    if (emptySlot(rec.FreqString[m]) || emptySlot(rec.CTCSS[m]) || emptySlot(rec.CTCSSMode[m]) ||
        emptySlot(rec.RadioMode[m]))
      continue;
    std::string ctcss = rec.CTCSS[m];
    // A one-digit tone such as "7" becomes "07", so the modes land at characters 9 and 10 where
    // the decoder reads them.
    if (ctcss.size() == 1) ctcss = "0" + ctcss;
    out.push_back("T1" + twoDigit(m - memories.inMainMemory) + rec.FreqString[m] + ctcss + rec.CTCSSMode[m] +
                  rec.RadioMode[m]);
  }
  const ClockBoardList& messages = kClockBoard.messageMacros;
  for (int n = messages.inMainMemory + 1; n <= messages.withClockBoard; ++n) {
    if (emptySlot(rec.MessageMacro[n])) continue;
    std::string data;
    // Each word's code is stored as one byte, the inverse of the decoder's three-digit lookup.
    // Words without a code are dropped.
    for (const std::string& word : splitBlanks(trimBlanks(rec.MessageMacro[n]))) {
      const std::string code = WordToCode(word);
      if (!code.empty()) data += static_cast<char>(std::stoi(code));
    }
    out.push_back("T2" + twoDigit(n - messages.inMainMemory) + data);
  }
  const ClockBoardList& dtmf = kClockBoard.dtmfMemories;
  for (int n = dtmf.inMainMemory + 1; n <= dtmf.withClockBoard; ++n) {
    if (emptySlot(rec.DTMF[n])) continue;
    std::string digits;
    // Blanks are removed ("1 2 3" gives "123"); the decoder puts them back.
    for (char c : rec.DTMF[n])
      if (c != ' ') digits += c;
    // The board closes a DTMF record with two bytes of its own.
    out.push_back("T3" + twoDigit(n - dtmf.inMainMemory) + digits + "\xFF\xFF");
  }
  return out;
}

}  // namespace korvo
