/*
 * Tells which setting differences a round trip through the controller's memory must produce, and
 * lists all differences between two configurations. NotHeldByMemories returns a fixed reason text
 * for a setting element, chosen by setting id and sometimes by its index or value in the source,
 * or nullptr. CompareSettings checks the two header items first, then every setting element that
 * forEachSettingValue yields for the source's clock option. Each difference carries the reason, so
 * a caller can tell expected losses (non-null reason) from real ones.
 */
#include "download/memory_coverage.h"

#include "model/macro_functions.h"
#include "model/option_boards.h"
#include "model/vocabulary.h"

namespace korvo {

namespace {
using S = SettingId;

// True when any blank-separated word of `words` maps through WordToCode to exactly `code`; empty
// text gives false.
bool hasWordCode(const std::string& words, const char* code) {
  for (const std::string& w : splitBlanks(trimBlanks(words)))
    if (WordToCode(w) == code) return true;
  return false;
}
}  // namespace

// The reason depends only on `source`, never on the configuration read back, so the same element
// always gets the same answer for one source.
const char* NotHeldByMemories(const SettingDef& def, int i, int j, const Configuration& source) {
  const std::string& v = settingValue(source, def.id, i, j);
  switch (def.id) {
    case S::Monthly: return "the memory keeps the week of a monthly setpoint but no monthly flag";
    case S::Week:
      // The encoder stores a week only together with the day of a monthly entry, so the week of
      // any other entry is lost.
      return source.Monthly[i] == "1" ? nullptr : "the memory keeps a week only for a monthly setpoint";
    case S::RxEnable: return "the receiver switches are not in the memory";
    case S::NewPortUnlock:
    case S::NewLock:
    case S::NewTerminator: return "a code change not yet sent is never in the controller";
    case S::APTimeOut:
    case S::DTMFMuteDigitSelect: return "not in the controller's memories";
    case S::AutoDial:
    case S::TollRestrict:
      // Only entries up to the autopatch board's highest record number can be held.
      return i > kAutopatchBoard.highestRecordNumber ? "an autopatch record numbers its entries with two digits"
                                                     : nullptr;
    case S::ClockCorrection:
      // A leading A makes the number negative; it is stored as a 16-bit two's complement and reads
      // back as an unsigned word, so "A1" returns as 65535.
      return !v.empty() && (v[0] == 'A' || v[0] == 'a') ? "a negative correction reads back as its 16-bit complement"
                                                         : nullptr;
    // The second tone is decoded with WordZero0000, which spells a stored 0 as "0000".
    case S::CWTone2: return v == "0" ? "no second tone reads back as 0000" : nullptr;
    case S::APPrefix: return v.size() > 5 ? "the memory field holds 5 characters" : nullptr;
    case S::MacroCode:
    case S::ShortMacroCode:
      return v.find('D') != std::string::npos ? "a macro code has no nibble for D" : nullptr;
    // MacroSize counts the bytes the function list needs; numbers of 255 and more take extra
    // bytes.
    case S::Macro: return MacroSize(v) > 16 ? "the functions need more than the field's 16 bytes" : nullptr;
    case S::ShortMacro: return MacroSize(v) > 5 ? "the functions need more than the field's 5 bytes" : nullptr;
    case S::MessageMacro:
      // Only message macros beyond the part the main memory holds are affected.
      return i > kClockBoard.messageMacros.inMainMemory && hasWordCode(v, "013")
                 ? "a clock board record cannot carry the code of a line end"
                 : nullptr;
    default: return nullptr;
  }
}

std::vector<SettingDifference> CompareSettings(const Configuration& source, const Configuration& copy) {
  std::vector<SettingDifference> out;
  if (source.FirmwareVersion != copy.FirmwareVersion)
    out.push_back({"FirmwareVersion", source.FirmwareVersion, copy.FirmwareVersion, nullptr, std::nullopt});
  if (source.HasRTC != copy.HasRTC)
    out.push_back({"HasRTC", source.HasRTC ? "1" : "0", copy.HasRTC ? "1" : "0", nullptr, std::nullopt});
  forEachSettingValue(source.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    const std::string& a = settingValue(source, def.id, i, j);
    const std::string& b = settingValue(copy, def.id, i, j);
    // The reason is attached to every difference of the element, computed from the source's value.
    if (a != b) out.push_back({datKey(def, i, j), a, b, NotHeldByMemories(def, i, j, source), def.id, i, j});
  });
  return out;
}

}  // namespace korvo
