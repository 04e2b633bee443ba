#pragma once
// The controller's 4096-byte memory: where every setting lives and how it is stored,
// declared once. The decoder (LoadEram) reads it from a capture into the record; the
// simulated controller reads it the other way to serve its record as a memory image.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings.h"

namespace korvo {

class Ui;

inline constexpr int kEramSize = 4096;
// The decoder reads addresses 0..4057; the rest of the memory holds nothing it uses.
inline constexpr int kEramDecodedBytes = 4058;

enum class Encoding : uint8_t {
  Ignored,          // read and not used
  Number,           // the value as it stands
  NumberNoBlanks,   // the value without blanks
  FlagOrZero,       // 1 gives "1", anything else "0"
  Number255Empty,   // 255 gives the empty text
  Number255Zero,    // 255 gives "0"
  Number255Keep,    // 255 leaves the setting as it was
  MacroAtMost90,    // above 90 gives "90"
  MeterAlarmType,   // 255 gives "0"; 20, 21, 22 give "0", "1", "2"
  Word,             // two bytes, low byte first
  WordZero0000,     // as Word; 0 gives "0000"
  CalibrationWord,  // as Word; the unset pair 255, 255 gives 0
  MeterType,        // a word translated by the meter type table
  SetPoint,         // four bytes: IEEE single precision, most significant first, times 100
  Text,             // characters, at most width - 1; a byte 0 ends the text
  TextOrZero,       // as Text; an empty text is "0"
  RemotePrefix,     // as Text; bytes 252 and 253 are left out
  Frequency,        // 7 of 8 bytes; 255 left out; 0 ends; empty is "NONE STORED"
  CwLength,         // number of characters of the port's CW ID (not a setting of its own)
  VoiceLength,      // number of words of the port's voice ID
  CwId,             // CW character codes, as many as the length says
  VoiceId,          // vocabulary codes, as many as the length says
  SchedulerDay,     // DOW, and the Week of a monthly setpoint ("week, day" as two digits)
  SchedulerHour,    // 254 every hour ("0A"), 255 unset, one digit padded
  SchedulerMinute,  // 255 unset, one digit padded
  SchedulerMacro,   // 0 is macro 1, 255 unset, one digit padded
  DtmfMemory,       // characters up to a byte 255, a byte 0 ends them
  MessageMacro,     // vocabulary codes up to a byte 0; 255 is ZERO
  FunctionList,     // macro function numbers, 255 extends a number by the next byte
  MacroCode,        // DTMF digits, two per byte, low nibble first
};

// One element of the map: `width` bytes at `address` holding one setting element
// (setting, i, j as the record indexes it), or nothing the decoder keeps.
struct MemoryField {
  int address = 0;
  int width = 1;
  const char* step = "";  // what a decode failure inside this field names
  std::optional<SettingId> setting;
  int i = 0, j = 0;
  Encoding encoding = Encoding::Ignored;
};

// Every field in address order; together they cover addresses 0..4057 once each.
const std::vector<MemoryField>& MemoryMap();

using EramImage = std::array<uint8_t, kEramSize>;

// The memory that holds `rec`: the decoder's reading backwards. Bytes the map does not
// use are 0. Values that cannot be stored are stored as near as the field allows.
EramImage EncodeEram(const Configuration& rec);

// What the controller sends after the last memory line has been acknowledged.
inline constexpr const char* kEramEndMarker = "Complete";

// The capture as the controller sends it: one line "address,value" per byte, CR LF.
std::string EramCaptureText(const EramImage& image);

// A decode that stopped: the field's step, and the error shown with it.
struct EramDecodeFailure {
  std::string step;
  int errorNumber = 0;
  std::string text;
};

// A line whose address label (the text before its comma) is a decimal number other than
// the address the line stands at: a capture that lost or gained a line, whose later
// values would all land one place off.
struct EramAddressMismatch {
  long address = 0;    // where the line stands (its line number counted from 0)
  std::string label;   // the address it says it holds
};
// The first such line among those the decoder reads. Lines without a comma, or whose
// label is not a decimal number, are not judged.
std::optional<EramAddressMismatch> FindAddressMismatch(std::string_view fileText);

// Decodes a memory file's text into `cfg` field by field; settings decoded before a
// failure stay. Lines end at CR, CR LF or LF; a line's value is the text after its first
// comma (the whole line without one) and must be a whole number 0..255.
std::optional<EramDecodeFailure> DecodeEram(std::string_view fileText, Configuration& cfg);

// The decoder of a memory file ("download.mem", or a file captured under Linux): shows
// the decoding window, decodes, and reports a failure with the step it stopped in.
// 0 when every field was decoded, 8 otherwise.
int LoadEram(Configuration& cfg, Ui& ui, const std::filesystem::path& file);

}  // namespace korvo
