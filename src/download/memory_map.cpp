/*
 * Maps the controller's memory image to configuration settings and converts in both directions. A
 * table of rows, each a run of equal elements with address, width and encoding, is expanded once
 * into one field per element and sorted by address; MemoryMap caches that list. EncodeEram writes
 * each field's bytes into a zeroed image and EramCaptureText prints the image as "address,value"
 * lines. DecodeEram reads such lines, collects each field's bytes in address order and turns them
 * back into setting text, writing straight into the configuration; the CW and voice ID lengths
 * must be decoded before the ID texts, which the address order gives. FindAddressMismatch checks a
 * capture's address labels.
 */
#include "download/memory_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/choice_tables.h"
#include "model/option_boards.h"
#include "model/setting_specs.h"
#include "model/vocabulary.h"

namespace korvo {

namespace {

using S = SettingId;
using E = Encoding;

// Chooses how expand turns an element number e of a row into an address and the i and j indexes of
// the setting.
enum class Layout : uint8_t {
  Single,       // one setting without an index
  Indexed,      // elements 1..count, one after the other
  Courtesy,     // 30 words: port 1 tones 1..10, then port 2, then port 3
  EveryThird,   // element e at address + 3 (e - 1): the three ID extras of a port lie together
};

// One row of the controller's memory layout. A row without a step continues the step of
// the row before it.
struct MapRow {
  // Byte address of element 1.
  int address;
  // Number of elements; every Single row has 1.
  int count;
  // Bytes per element; the widest row is 22, which fits the decoder's 32-byte buffer.
  int width;
  // Label given to decode failures; kSame rows inherit the label of the row before.
  const char* step;
  // kNothing for bytes that belong to no setting; the encoder leaves them 0 and the decoder skips
  // them.
  std::optional<SettingId> setting;
  // Selects the conversion in encodeField and in the decoder's decode.
  Encoding encoding;
  Layout layout = Layout::Indexed;
};

// Reads as "no setting" in the table rows.
constexpr std::nullopt_t kNothing = std::nullopt;
// Marks a row that keeps the step label of the row before it.
constexpr const char* kSame = nullptr;

// The parts of the clock board's lists that the main memory holds.
constexpr int kRemoteInMain = kClockBoard.remoteMemories.inMainMemory;
// The rows give their addresses as literals, so changing one of these counts does not move the
// rows that follow.
constexpr int kMessagesInMain = kClockBoard.messageMacros.inMainMemory;
constexpr int kDtmfInMain = kClockBoard.dtmfMemories.inMainMemory;

// clang-format off
const MapRow kRows[] = {
    {0, 1, 4, "PreAccess Prefix (0-3)", S::PreAccessPrefix, E::TextOrZero, Layout::Single},
    {4, 1, 6, "TT Pad Test Prefix/DTMF Test Prefix (4-9)", S::DTMFTestPrefix, E::Text, Layout::Single},
    {10, 3, 1, "General Timer Macro (10, 11, 12)", S::GeneralTimerMacro, E::Number},
    {13, 1, 1, "Get byte for future Weather Station Type Select after General Timer Macro (13-)", kNothing, E::Ignored, Layout::Single},
    {14, 1, 1, "Say Hour (14)", S::SayHour, E::FlagOrZero, Layout::Single},
    {15, 3, 1, "Hang Time (15, 16, 17)", S::HangTime, E::Number},
    {18, 3, 1, "IID Time (18, 19, 20)", S::IIDTime, E::Number},
    {21, 3, 1, "PID Time (21, 22, 23)", S::PIDTime, E::Number},
    {24, 3, 1, "TX Enable (24, 25, 26)", S::TxEnable, E::Number},
    {27, 3, 1, "DTMF Covertone (27, 28, 29)", S::DTMFCovertone, E::Number},
    {30, 3, 2, "DTMF Time (30 - 35)", S::DTMFTime, E::Word},
    {36, 3, 1, "Kerchunk (36-38)", S::Kerchunk, E::Number},
    {39, 3, 2, "Kerchunk Time (39-44)", S::KerchunkTime, E::Word},
    {45, 1, 1, "One blank after Kerchunk Time (45)", kNothing, E::Ignored, Layout::Single},
    {46, 3, 1, "PLID (46, 47, 48)", S::CTCSSID, E::Number},
    {49, 3, 1, "PLCT (49, 50, 51)", S::CTCSSCT, E::Number},
    {52, 1, 1, "TimeoutLink (52)", S::TimeoutLink, E::Number, Layout::Single},
    {53, 1, 2, "SpeakDelay/XmtDelay (53, 54)", S::XmtDelay, E::Word, Layout::Single},
    {55, 3, 1, "PLEncodePolarity (55, 56, 57)", S::PLEncodePolarity, E::Number255Empty},
    {58, 1, 5, "Macro Subset (58-62)", S::MacroSubset, E::Text, Layout::Single},
    {63, 3, 1, "DTMF Evaluate COS/CTCSS (63, 64, 65)", S::COSClose, E::Number},
    {66, 3, 1, "DTMF Enable (66, 67, 68)", S::DTMFEnable, E::Number},
    {69, 3, 1, "DTMF Need PL (69, 70, 71)", S::DTMFNeedPL, E::Number},
    {72, 3, 9, "Current Port Unlock (72-98)", S::CurrentPortUnlock, E::Text},
    {99, 3, 1, "Speech ID Override (99, 100, 101)", S::SpeechIDOverride, E::Number255Zero},
    {102, 3, 2, "CW ID (102-120)", S::CWTone1, E::Word},
    {108, 3, 2, kSame, S::CWTone2, E::WordZero0000},
    {114, 3, 1, kSame, S::CWSpeed, E::Number},
    {117, 3, 1, kSame, S::CWID1, E::CwLength},
    {120, 3, 1, kSame, S::CWID2, E::CwLength},
    {123, 3, 1, "Voice ID (112-128)", S::VoiceID1, E::VoiceLength},
    {126, 3, 1, kSame, S::VoiceID2, E::VoiceLength},
    {129, 3, 1, kSame, S::VoiceID3, E::VoiceLength},
    {132, 3, 1, "PL Access (132, 133, 134)", S::PLAccess, E::Number},
    {135, 3, 1, "MonMix (135, 136, 137)", S::MonMix, E::Number},
    {138, 3, 2, "Aux Time (138 - 143)", S::AuxTime, E::Word},
    {144, 3, 1, "Inactive Time (144, 145, 146)", S::InActiveTime, E::Number},
    {147, 3, 1, "Speech Override (147, 148, 149)", S::SpeechOverride, E::Number},
    {150, 3, 1, "CTCSS Time (150, 151, 152)", S::CTCSSTime, E::Number},
    {153, 3, 1, "Repeat/Non-Repeat (153, 154, 155)", S::FDup, E::Number},
    {156, 3, 2, "Time Out (156- 161)", S::TimeOut, E::Word},
    {162, 3, 1, "DTMF Mute (162, 163, 164)", S::DTMFMute, E::Number},
    {165, 5, 1, "Logic Alarm Enabled (165 - 169)", S::Alarm, E::Number},
    {170, 5, 1, "Logic Alarm Macros (170 - 179)", S::AlarmLowMacroNum, E::Number},
    {175, 5, 1, kSame, S::AlarmHighMacroNum, E::Number},
    {180, 1, 2, "VRef (180, 181)", S::Vref, E::Word, Layout::Single},
    {182, 8, 2, "Meters (182-271)", S::Meter, E::MeterType},
    {198, 8, 2, kSame, S::RealLow, E::CalibrationWord},
    {214, 8, 2, kSame, S::MeterLow, E::CalibrationWord},
    {230, 8, 2, kSame, S::RealHigh, E::CalibrationWord},
    {246, 8, 2, kSame, S::MeterHigh, E::CalibrationWord},
    {262, 8, 1, "Meter Alarms (272-281)", S::MeterNum, E::Number255Zero},
    {270, 8, 1, "Meter Alarm Type (282-291)", S::MeterAlarmType, E::MeterAlarmType},
    {278, 8, 4, "Meter Alarm Setpoint (292-331)", S::MeterSetPoint, E::SetPoint},
    {310, 8, 1, "Meter Alarm Macro (310- 317)", S::MeterMacro, E::Number255Zero},
    {318, 3, 1, "Rcv Macros (318 - 323)", S::RcvMacroActive, E::MacroAtMost90},
    {321, 3, 1, kSame, S::RcvMacroInactive, E::MacroAtMost90},
    {324, 3, 15, "CW ID (324 - 413)", S::CWID1, E::CwId},
    {369, 3, 15, kSame, S::CWID2, E::CwId},
    {414, 3, 22, "Voice ID (414 - 611)", S::VoiceID1, E::VoiceId},
    {480, 3, 22, kSame, S::VoiceID2, E::VoiceId},
    {546, 3, 22, kSame, S::VoiceID3, E::VoiceId},
    {612, 20, 1, "Sched DOW (612 - 631)", S::DOW, E::SchedulerDay},
    {632, 20, 1, "Sched Hours (632 - 651)", S::Hours, E::SchedulerHour},
    {652, 20, 1, "Sched Minutes (652 - 671)", S::Minutes, E::SchedulerMinute},
    {672, 20, 1, "Sched Macro (672 - 691)", S::MacroToRun, E::SchedulerMacro},
    {692, 1, 20, "Sched Resume/Suspend (92 - 711)", kNothing, E::Ignored, Layout::Single},
    // Sixteen blocks of 60 bytes, one per courtesy tone field.
    {712, 30, 2, "Courtesy Tone(712 - 1671)", S::Tone1, E::Word, Layout::Courtesy},
    {772, 30, 2, kSame, S::Tone2, E::Word, Layout::Courtesy},
    {832, 30, 2, kSame, S::Tone3, E::Word, Layout::Courtesy},
    {892, 30, 2, kSame, S::Tone4, E::Word, Layout::Courtesy},
    {952, 30, 2, kSame, S::Tone5, E::Word, Layout::Courtesy},
    {1012, 30, 2, kSame, S::Tone6, E::Word, Layout::Courtesy},
    {1072, 30, 2, kSame, S::Tone7, E::Word, Layout::Courtesy},
    {1132, 30, 2, kSame, S::Tone8, E::Word, Layout::Courtesy},
    {1192, 30, 2, kSame, S::Delay1, E::Word, Layout::Courtesy},
    {1252, 30, 2, kSame, S::Delay2, E::Word, Layout::Courtesy},
    {1312, 30, 2, kSame, S::Delay3, E::Word, Layout::Courtesy},
    {1372, 30, 2, kSame, S::Delay4, E::Word, Layout::Courtesy},
    {1432, 30, 2, kSame, S::Dur1, E::Word, Layout::Courtesy},
    {1492, 30, 2, kSame, S::Dur2, E::Word, Layout::Courtesy},
    {1552, 30, 2, kSame, S::Dur3, E::Word, Layout::Courtesy},
    {1612, 30, 2, kSame, S::Dur4, E::Word, Layout::Courtesy},
    {1672, 1, 1, "Radio Type (1672)", S::RadioType, E::Number, Layout::Single},
    {1673, 1, 1, "Yaesu Type (1673)", S::YaesuType, E::Number, Layout::Single},
    {1674, 1, 1, "Fan Timeout (1674)", S::FanTime, E::Number, Layout::Single},
    {1675, 1, 7, "DTMF Regen Prefix (1675 - 1681)", S::DTMFRegenPrefix, E::Text, Layout::Single},
    {1682, 1, 1, "Clock 12/24 (1682)", S::TwentyFour, E::Number, Layout::Single},
    {1683, 1, 1, "Fan Active Select (1683)", S::FanSelect, E::Number, Layout::Single},
    {1684, 1, 1, "DTMF Duration (1684)", S::DTMFDur, E::Number255Empty, Layout::Single},
    {1685, 1, 1, "DTMF PauseTime (1685)", S::DTMFDelay, E::Number, Layout::Single},
    {1686, kDtmfInMain, 11, "DTMF Memories (1686 - 1905)", S::DTMF, E::DtmfMemory},
    {1906, 64, 1, "DVR Seconds (1906 - 1969)", S::DVRSeconds, E::Number},
    {1970, 20, 1, "DVR Track (1970 - 1989)", S::DVRTracks, E::Number},
    {1990, 20, 2, "DVR Rows Used (1990 - 2029)", S::DVRRowsUsed, E::Word},
    {2030, 1, 1, "Allow Speech w/ Terminator (2030)", S::AllowTerminatorSpeech, E::NumberNoBlanks, Layout::Single},
    {2031, kRemoteInMain, 1, "Radio Mode (2031 - 2040)", S::RadioMode, E::Number},
    {2041, 3, 2, "Port Inactivity Macro (2041 - 2046)", S::InActivityMacro, E::Word},
    {2047, 1, 1, "AP Allowed Port(s) (2047)", S::EnablePatch, E::Number, Layout::Single},
    {2048, 1, 1, "AP Mute (2048)", S::PatchMute, E::Number, Layout::Single},
    {2049, 3, 2, "General Timers (2049 - 2054)", S::GeneralTimer, E::Word},
    {2055, 1, 5, "PreProgram Prefix (2055 - 2059)", S::PreProgramPrefix, E::Text, Layout::Single},
    {2060, kMessagesInMain, 10, "Message Macros (2060 - 2459)", S::MessageMacro, E::MessageMacro},
    {2460, 3, 1, "ID Extras (2460 - 2468)", S::ID1Extras, E::Number255Keep, Layout::EveryThird},
    {2461, 3, 1, kSame, S::ID2Extras, E::Number255Keep, Layout::EveryThird},
    {2462, 3, 1, kSame, S::ID3Extras, E::Number255Keep, Layout::EveryThird},
    {2469, 40, 16, "Macros 1 - 40 (2469 - 3108)", S::Macro, E::FunctionList},
    {3109, 40, 5, "Macro 1-40 Code (3109 - 3308)", S::MacroCode, E::MacroCode},
    {3309, 50, 5, "Macro 41-90 (3309 - 3558)", S::ShortMacro, E::FunctionList},
    {3559, 50, 5, "Macro 41-90 Code (3559- 3808)", S::ShortMacroCode, E::MacroCode},
    {3809, 90, 1, "Macro Port Allow (3809 - 3898)", S::PortToAllow, E::Number},
    {3899, 3, 2, "Speak Pending ID Time (3899 - 3904)", S::IDSpeakTime, E::Word},
    {3905, 3, 1, "Speech ID Enable (3905, 3906, 3907)", S::SpeechEnable, E::Number},
    {3908, 1, 1, "Macro Subset Enable (3908)", S::MacroSubsetEnable, E::Number, Layout::Single},
    {3909, 1, 6, "Remote Base Prefix (3909 - 3914)", S::RemoteBasePrefix, E::RemotePrefix, Layout::Single},
    {3915, 1, 5, "Lock Code (3915 - 3919)", S::Lock, E::Text, Layout::Single},
    {3920, 1, 2, "Terminator (3920 - 3921)", S::Terminator, E::Text, Layout::Single},
    {3922, 1, 2, "Clock Correction (3922, 3923)", S::ClockCorrection, E::Word, Layout::Single},
    {3924, 1, 1, "Say Year(3924)", S::SayYear, E::Number, Layout::Single},
    {3925, 3, 1, "Tail Messages (3925 - 3936)", S::P1MessageNum, E::Number},
    {3928, 3, 1, kSame, S::P2MessageNum, E::Number},
    {3931, 3, 1, kSame, S::P3MessageNum, E::Number},
    {3934, 3, 1, kSame, S::TailMessageNum, E::Number},
    {3937, 3, 2, "Tail Timer (3937 - 3942)", S::AnnounceTime, E::Word},
    {3943, 3, 1, "Tail Counter (3943, 3944, 3945)", S::TailCounter, E::Number},
    {3946, kRemoteInMain, 8, "RB Memories (3946 - 4065)", S::FreqString, E::Frequency},
    {4026, kRemoteInMain, 1, kSame, S::CTCSS, E::Number},
    {4036, kRemoteInMain, 1, kSame, S::CTCSSMode, E::Number},
    {4046, 1, 1, "DTMF Memory Port (4066)", S::DTMFPort, E::Number, Layout::Single},
    {4047, 1, 1, "DTMF Regen Message (4067)", S::DTMFSpeech, E::Number, Layout::Single},
    {4048, 1, 6, "AP Prefix (4068 - 4073)", S::APPrefix, E::Text, Layout::Single},
    {4054, 1, 1, "ID Start COS/PTT (4074)", S::IDStartSelect, E::NumberNoBlanks, Layout::Single},
    {4055, 3, 1, "TOT Reset(4075, 4075, 4076)", S::TOTReset, E::Number},
};
// clang-format on

std::vector<MemoryField> expand() {
  std::vector<MemoryField> fields;
  // The first row has a label, so no field keeps this empty one.
  const char* step = "";
  for (const MapRow& row : kRows) {
    // A null step keeps the label of the previous row.
    if (row.step) step = row.step;
    // e counts from 1 because settings are indexed from 1.
    for (int e = 1; e <= row.count; ++e) {
      MemoryField f;
      f.step = step;
      f.setting = row.setting;
      f.width = row.width;
      f.encoding = row.encoding;
      switch (row.layout) {
        case Layout::Single:
          f.address = row.address;
          break;
        case Layout::Indexed:
          // Example: General Timer Macro at 10, width 1, element 3 lies at 12.
          f.address = row.address + (e - 1) * row.width;
          f.i = e;
          break;
        case Layout::Courtesy:
          f.address = row.address + (e - 1) * row.width;
          // Example: element 11 of a two-byte courtesy row lies 20 bytes in and is port 2, tone 1.
          f.i = (e - 1) / 10 + 1;  // port
          f.j = (e - 1) % 10 + 1;  // courtesy tone
          break;
        case Layout::EveryThird:
          // Example: ID2Extras starts at 2461, so port 2 lies at 2464 and port 3 at 2467.
          f.address = row.address + (e - 1) * 3;
          f.i = e;
          break;
      }
      fields.push_back(f);
    }
  }
  // The EveryThird rows interleave (2460, 2461, 2462, 2463...), so the table order is not the
  // address order; stable sort keeps table order for equal addresses.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const MemoryField& a, const MemoryField& b) { return a.address < b.address; });
  return fields;
}

// ---------------------------------------------------------------- shared pieces

struct MeterWord {
  int word;
  const char* value;
};
// Pairs a meter type text with its stored word; encoding looks up the text, decoding the word, and
// an unmatched one gives zero bytes or an empty text.
constexpr MeterWord kMeterWords[] = {{0, "0"}, {224, "1"}, {62, "2"}, {227, "3"}, {101, "4"}, {150, "5"}, {176, "6"}};

// DTMF digit of a code nibble: 1..9, then 10 "0", 11 "*", 12 "#", 13 "A", 14 "B", 15 "C".
constexpr const char* kNibbleDigits[16] = {"", "1", "2", "3", "4", "5", "6", "7",
                                           "8", "9", "0", "*", "#", "A", "B", "C"};

// Only space and tab count; CR and LF are not blanks here.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same storage, so it lives only as long as `s`.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Left-pads with zeros, never cuts: padded(7, 3) is "007", padded(1234, 3) stays "1234".
std::string padded(int value, size_t digits) {
  std::string s = std::to_string(value);
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

// Skips any empty item, so a run of blanks yields no entry.
std::vector<std::string> blankItems(std::string_view text) {
  std::vector<std::string> items;
  for (const std::string& item : splitBlanks(trimBlanks(text)))
    if (!item.empty()) items.push_back(item);
  return items;
}

// Empty text and the kNoneStored marker both mean that nothing is stored.
bool isNoneStored(std::string_view v) {
  std::string t = trimBlanks(v);
  return t.empty() || t == kNoneStored;
}

// ---------------------------------------------------------------- encoding

// A whole number written in a setting, or nullopt: digits only, blanks around allowed; a
// leading "A" or "-" makes it negative.
std::optional<long> numberOf(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text[0] == 'A' || text[0] == 'a' || text[0] == '-')) {
    negative = true;
    text.remove_prefix(1);
  }
  // At most 9 digits keeps the value below 10^9, which any long holds; a sign without digits gives
  // nullopt.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// Example: "300" gives 255, "-1" and "x" give `otherwise`.
uint8_t byteOf(std::string_view text, uint8_t otherwise = 0) {
  auto v = numberOf(text);
  if (!v || *v < 0) return otherwise;
  return static_cast<uint8_t>(std::min<long>(*v, 255));
}

void putWord(uint8_t* out, long v) {
  // Negative values are stored as the controller's 16-bit two's complement.
  uint16_t w = static_cast<uint16_t>(std::clamp<long>(v, -32768, 65535) & 0xFFFF);
  out[0] = static_cast<uint8_t>(w & 0xFF);
  out[1] = static_cast<uint8_t>(w >> 8);
}

// Copies at most `most` characters and leaves the rest as the caller filled them; with `most` one
// less than the width a byte 0 is always left to end the text.
void putText(uint8_t* out, int width, std::string_view text, int most) {
  int n = 0;
  for (char c : text) {
    if (n >= most) break;
    out[n++] = static_cast<uint8_t>(c);
  }
  (void)width;
}

int nibbleOf(char c) {
  // Starts at 1 because entry 0 is empty; a character of no entry falls through to 0.
  for (int n = 1; n < 16; ++n)
    if (kNibbleDigits[n][0] == c) return n;
  return 0;  // "D" has no nibble of its own: it cannot be stored in a macro code
}

// Writes each positive number as described below; items that are not numbers, or are 0 or
// negative, are skipped.
void encodeFunctionList(uint8_t* out, int width, std::string_view text) {
  if (isNoneStored(text)) return;
  int pos = 0;
  for (const std::string& item : blankItems(text)) {
    auto v = numberOf(item);
    if (!v || *v <= 0) continue;
    long n = *v;
    std::vector<uint8_t> bytes;
    // 1..254 one byte; each further 255 in front adds 255, at most three of them.
    for (int k = 0; k < 3 && n >= 255; ++k) {
      bytes.push_back(255);
      n -= 255;
    }
    bytes.push_back(static_cast<uint8_t>(std::min<long>(n, 255)));
    // The loop stops here, so every later number of the list is dropped too.
    if (pos + static_cast<int>(bytes.size()) > width) break;  // the field is full
    for (uint8_t b : bytes) out[pos++] = b;
  }
}

void encodeField(const MemoryField& f, const Configuration& rec, uint8_t* out) {
  // Zero-filled first, so fields without a setting, Ignored fields and values left out below all
  // store zeros.
  std::fill(out, out + f.width, 0);
  if (!f.setting) return;
  const std::string& v = settingValue(rec, *f.setting, f.i, f.j);
  switch (f.encoding) {
    case E::Ignored:
      return;
    case E::Number:
    case E::NumberNoBlanks:
    case E::FlagOrZero:
    case E::MacroAtMost90:
    case E::Number255Zero:
      out[0] = byteOf(v);
      return;
    case E::Number255Empty:
    case E::Number255Keep:
      // Empty or unreadable text stores 255, which the decoder reads as empty, as "0" or as no
      // change, by encoding.
      out[0] = trimBlanks(v).empty() ? 255 : byteOf(v, 255);
      return;
    case E::MeterAlarmType: {
      auto n = numberOf(v);
      // Unreadable text stores 255, types 0 to 2 store 20 to 22, any other number is stored as it
      // is; the decoder undoes each case.
      out[0] = !n ? 255 : (*n >= 0 && *n <= 2) ? static_cast<uint8_t>(20 + *n) : byteOf(v);
      return;
    }
    case E::Word:
    case E::WordZero0000:
    case E::CalibrationWord:
      // Unreadable text stores 0.
      putWord(out, numberOf(v).value_or(0));
      return;
    case E::MeterType:
      for (const MeterWord& m : kMeterWords)
        if (v == m.value) putWord(out, m.word);
      return;
    case E::SetPoint: {
      auto n = numberOf(v);
      if (!n) {
        std::fill(out, out + 4, 255);  // unset
        return;
      }
      // The text holds hundredths: "1234" becomes 12.34f, whose IEEE bits are stored most
      // significant byte first.
      float x = static_cast<float>(*n) / 100.0f;
      uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(bits >> (24 - 8 * k));
      return;
    }
    case E::Text:
    case E::RemotePrefix:
      putText(out, f.width, v, f.width - 1);
      return;
    case E::TextOrZero:
      // "0" means no prefix and stores only zeros; the decoder reads an empty text back as "0".
      if (v != "0") putText(out, f.width, v, f.width - 1);
      return;
    case E::Frequency:
      if (v != "NONE" && !isNoneStored(v)) putText(out, f.width, v, f.width - 1);
      return;
    case E::CwLength:
      // The count of items, capped, is what the decoder later uses to cut the ID text short.
      out[0] = static_cast<uint8_t>(std::min(CountItems(v), kMaxCwIdCharacters));
      return;
    case E::VoiceLength:
      out[0] = static_cast<uint8_t>(std::min(CountItems(v), kMaxVoiceIdWords));
      return;
    case E::CwId:
    case E::VoiceId: {
      // Unused bytes hold a code of neither table; the length says where the ID ends.
      std::fill(out, out + f.width, 255);
      int n = 0;
      for (const std::string& item : blankItems(v)) {
        if (n >= f.width) break;
        std::string code = f.encoding == E::CwId ? CwCharacterToCode(item) : WordToCode(item);
        // An item without a code stores 255 as well.
        out[n++] = byteOf(code, 255);
      }
      return;
    }
    case E::SchedulerDay: {
      const std::string& week = rec.Week[f.i];
      // A monthly entry with one-character week and day stores both as one two-digit number: week
      // "2", day "3" stores 23, which the decoder splits again.
      if (rec.Monthly[f.i] == "1" && week.size() == 1 && v.size() == 1)
        out[0] = byteOf(week + v, 255);
      else
        out[0] = byteOf(v, 255);
      return;
    }
    case E::SchedulerHour:
      // 254 marks this hour, and the decoder reads 254 back as "0A".
      out[0] = (v == "99" || v == "0A") ? 254 : byteOf(v, 255);
      return;
    case E::SchedulerMinute:
    case E::SchedulerMacro:
      out[0] = byteOf(v, 255);
      return;
    case E::DtmfMemory: {
      // Spaces are dropped and the last byte is kept for the 255 end mark: "1 2 3" stores '1',
      // '2', '3', 255.
      if (isNoneStored(v)) return;
      int n = 0;
      for (char c : v) {
        if (c == ' ') continue;
        if (n >= f.width - 1) break;
        out[n++] = static_cast<uint8_t>(c);
      }
      out[n] = 255;
      return;
    }
    case E::MessageMacro: {
      // Each word takes a byte, ZERO as 255; words without a code are skipped; the last byte stays
      // 0 since the decoder reads at most width - 1 bytes.
      if (isNoneStored(v)) return;
      int n = 0;
      for (const std::string& word : blankItems(v)) {
        if (n >= f.width - 1) break;
        if (upperAscii(word) == "ZERO") {
          out[n++] = 255;
          continue;
        }
        std::string code = WordToCode(word);
        if (!code.empty()) out[n++] = byteOf(code);
      }
      return;
    }
    case E::FunctionList:
      encodeFunctionList(out, f.width, v);
      return;
    case E::MacroCode: {
      std::string digits;
      for (char c : v)
        if (c != ' ') digits += c;
      // Up to eight digits go into four bytes, the first digit of a pair in the low nibble: "12"
      // stores 0x21, "123" stores 0x21, 0x03.
      for (size_t k = 0; k < digits.size() && k / 2 < 4; ++k) {
        int nib = nibbleOf(digits[k]);
        out[k / 2] = static_cast<uint8_t>(out[k / 2] | (k % 2 ? nib << 4 : nib));
      }
      return;
    }
  }
}

// ---------------------------------------------------------------- decoding

// Numbers of the errors a damaged capture is reported with.
constexpr int kErrEndOfData = 62;
constexpr int kErrNotANumber = 13;
constexpr int kErrOverflow = 6;

// One line of a capture; `value` is a view into the text given to the decoder, which must outlive
// it.
struct Line {
  std::string_view value;  // the value text, blanks trimmed
  int byte = -1;           // its value, or -1 when it is not a whole number 0..255
};

// Digits only, no sign or blanks; stops as soon as the value passes 255, so long digit runs cannot
// overflow: "007" gives 7, "256" and "" give -1.
int byteValue(std::string_view v) {
  if (v.empty()) return -1;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    if (n > 255) return -1;
  }
  return n;
}

// Calls `take` with each line the decoder reads, in order. Lines end at CR, CR LF or LF
// (a file captured under Linux ends them with LF alone).
template <typename Take>
void forEachDecodedLine(std::string_view text, Take take) {
  size_t pos = 0;
  // Lines past kEramDecodedBytes are not read; an empty line in the middle still counts as an
  // address.
  for (int count = 0; pos < text.size() && count < kEramDecodedBytes; ++count) {
    size_t end = text.find_first_of("\r\n", pos);
    // A last line without an end is taken as well; a final line end adds no empty line, because
    // `pos` then reaches the end.
    take(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (end == std::string_view::npos) break;
    pos = end + 1;
    // CR LF is one line end, not two.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
}

// Decodes one capture into `cfg`: the constructor splits the text into lines, and run converts the
// fields.
class EramDecoder {
 public:
  EramDecoder(std::string_view text, Configuration& cfg) : cfg_(cfg) { split(text); }

  // Goes through every field in address order; a missing or unreadable line stops the run with a
  // failure, and fields decoded before it stay written into `cfg`.
  std::optional<EramDecodeFailure> run() {
    for (const MemoryField& f : MemoryMap()) {
      // The widest field is 22 bytes, so 32 always suffices.
      uint8_t b[32];
      for (int k = 0; k < f.width; ++k) {
        const int address = f.address + k;
        if (address >= static_cast<int>(lines_.size()))
          return EramDecodeFailure{f.step, kErrEndOfData,
                                   "The memory file ends after " + std::to_string(lines_.size()) + " lines; " +
                                       std::to_string(kEramDecodedBytes) + " are needed"};
        const Line& line = lines_[static_cast<size_t>(address)];
        if (line.byte < 0)
          return EramDecodeFailure{f.step, kErrNotANumber,
                                   "Line " + std::to_string(address + 1) + " (address " + std::to_string(address) +
                                       "): '" + printable(line.value) + "' is not a whole number from 0 to 255"};
        b[k] = static_cast<uint8_t>(line.byte);
      }
      // The trimmed text of the field's first line is passed too, so the number encodings can keep
      // the file's own spelling.
      if (auto failure = decode(f, b, lines_[static_cast<size_t>(f.address)].value)) return failure;
    }
    return std::nullopt;
  }

 private:
  // At most 40 characters, control characters replaced by '?', so the failure text stays one short
  // line.
  static std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
    return out;
  }

  void split(std::string_view text) {
    forEachDecodedLine(text, [this](std::string_view line) { addLine(line); });
  }

  void addLine(std::string_view line) {
    size_t comma = line.find(',');
    Line l;
    // Only the text after the first comma is the value; the address label is not checked here,
    // which is FindAddressMismatch's job.
    l.value = trimmed(comma == std::string_view::npos ? line : line.substr(comma + 1));
    l.byte = byteValue(l.value);
    lines_.push_back(l);
  }

  // Only called for fields with a setting; decode returns before this when there is none.
  std::string& target(const MemoryField& f) { return settingValue(cfg_, *f.setting, f.i, f.j); }

  std::optional<EramDecodeFailure> decode(const MemoryField& f, const uint8_t* b, std::string_view value) {
    if (!f.setting) return std::nullopt;
    // Two-byte fields are little-endian: bytes 44, 1 give 300.
    const int word = f.width >= 2 ? b[0] + 256 * b[1] : 0;
    switch (f.encoding) {
      case E::Ignored: break;
      case E::Number:
      // The file's text is copied rather than the byte, and storedForm below brings it to the
      // usual spelling.
      case E::NumberNoBlanks: target(f) = std::string(value); break;
      case E::FlagOrZero: target(f) = b[0] == 1 ? "1" : "0"; break;
      case E::Number255Empty: target(f) = b[0] == 255 ? std::string() : std::string(value); break;
      case E::Number255Zero: target(f) = b[0] == 255 ? std::string("0") : std::string(value); break;
      case E::Number255Keep:
        // A stored 255 leaves the value already in `cfg` as it is.
        if (b[0] != 255) target(f) = std::string(value);
        break;
      // A macro number above 90 reads as "90".
      case E::MacroAtMost90: target(f) = b[0] > 90 ? std::string("90") : std::string(value); break;
      case E::MeterAlarmType:
        target(f) = b[0] == 255 ? std::string("0")
                    : (b[0] >= 20 && b[0] <= 22) ? std::to_string(b[0] - 20)
                                                 : std::string(value);
        break;
      case E::Word: target(f) = std::to_string(word); break;
      case E::WordZero0000: target(f) = word == 0 ? std::string("0000") : std::to_string(word); break;
      case E::CalibrationWord:
        // Only the unset pair reads as 0: a stored 255 (255, 0) or 511 (255, 1) stays what it is.
        target(f) = (b[0] == 255 && b[1] == 255) ? std::string("0") : std::to_string(word);
        break;
      case E::MeterType: {
        std::string out;
        for (const MeterWord& m : kMeterWords)
          if (m.word == word) out = m.value;
        target(f) = out;
        break;
      }
      // Returns directly, so the set point skips storedForm below.
      case E::SetPoint: return setPoint(f, b);
      case E::Text: target(f) = text(b, f.width, f.width - 1, false); break;
      case E::TextOrZero: {
        std::string t = text(b, f.width, f.width - 1, false);
        target(f) = t.empty() ? std::string("0") : t;
        break;
      }
      case E::RemotePrefix: target(f) = text(b, f.width, f.width - 1, true); break;
      case E::Frequency: {
        std::string t;
        for (int k = 0; k < f.width - 1 && b[k] != 0; ++k)
          if (b[k] != 255) t += static_cast<char>(b[k]);
        target(f) = t.empty() ? std::string(kNoneStored) : t;
        break;
      }
      // Lengths go to members only; the ID texts at higher addresses read them, so their fields
      // must come later in the map.
      case E::CwLength: cwLength_[idIndex(f)][f.i - 1] = b[0]; break;
      case E::VoiceLength: voiceLength_[idIndex(f)][f.i - 1] = b[0]; break;
      case E::CwId: target(f) = identification(f, b, false); break;
      case E::VoiceId: target(f) = identification(f, b, true); break;
      case E::SchedulerDay:
        // A two-character value is a monthly entry: "23" sets week "2" and day "3".
        if (value.size() == 2) {
          cfg_.Week[f.i] = std::string(value.substr(0, 1));
          target(f) = std::string(value.substr(1, 1));
        } else {
          target(f) = std::string(value);
        }
        break;
      case E::SchedulerHour:
        target(f) = b[0] == 255 ? std::string("0") : b[0] == 254 ? std::string("0A") : leadingZero(value);
        break;
      case E::SchedulerMinute: target(f) = b[0] == 255 ? std::string("0") : leadingZero(value); break;
      case E::SchedulerMacro:
        // A stored 0 reads as macro "01" and 255 as "0".
        target(f) = b[0] == 0 ? std::string("01") : b[0] == 255 ? std::string("0") : leadingZero(value);
        break;
      case E::DtmfMemory: target(f) = dtmfMemory(b, f.width); break;
      case E::MessageMacro: target(f) = messageMacro(b, f.width); break;
      case E::FunctionList: target(f) = functionList(b, f.width); break;
      case E::MacroCode: target(f) = macroCode(b); break;
    }
    // Written as the pages and the load write it: a macro number 7 is "07".
    std::string& t = target(f);
    t = storedForm(*f.setting, t);
    return std::nullopt;
  }

  // "7" becomes "07"; longer text stays as it is.
  static std::string leadingZero(std::string_view v) { return v.size() == 1 ? "0" + std::string(v) : std::string(v); }

  // A text field of `width` bytes, at most `most` characters; a byte 0 ends it.
  static std::string text(const uint8_t* b, int width, int most, bool skipPrefixMarks) {
    std::string t;
    // Of the prefix's six bytes only the first five count: a mark left out among them
    // makes no room for the sixth.
    const int read = skipPrefixMarks ? most : width;
    // Example with prefix marks: bytes '1', 252, '2', '3', '4', '5' give "1234", since only five
    // bytes are read and the mark among them is dropped.
    for (int k = 0; k < read && b[k] != 0; ++k) {
      if (skipPrefixMarks && (b[k] == 252 || b[k] == 253)) continue;
      if (static_cast<int>(t.size()) < most) t += static_cast<char>(b[k]);
    }
    return t;
  }

  std::optional<EramDecodeFailure> setPoint(const MemoryField& f, const uint8_t* b) {
    // All four bytes 255 is how the encoder stores an unset set point, which reads back as "0".
    if (b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255) {
      target(f) = "0";
      return std::nullopt;
    }
    // Reassembles the float most significant byte first, as encodeField stored it.
    uint32_t bits = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    float x;
    std::memcpy(&x, &bits, sizeof x);
    // Rounded to the nearest, halves to the even neighbour (the default rounding mode).
    const double hundredfold = std::nearbyint(static_cast<double>(x) * 100.0);
    // Any whole number the text can carry is passed on for the load to check; only values
    // without one (infinities, NaN, beyond 32 bits) stop the decode.
    if (!std::isfinite(hundredfold) || std::fabs(hundredfold) > 2147483647.0)
      return EramDecodeFailure{f.step, kErrOverflow,
                               "Meter alarm " + std::to_string(f.i) + ": the set point bytes " + std::to_string(b[0]) +
                                   ", " + std::to_string(b[1]) + ", " + std::to_string(b[2]) + ", " +
                                   std::to_string(b[3]) + " are not a number"};
    // Example: 12.34f times 100 rounds to 1234, which is the text the encoder started from.
    target(f) = std::to_string(static_cast<long long>(hundredfold));
    return std::nullopt;
  }

  // Row of the length tables: ID 1 is row 0, ID 2 row 1, voice ID 3 row 2.
  static int idIndex(const MemoryField& f) {
    switch (*f.setting) {
      case S::CWID2:
      case S::VoiceID2: return 1;
      case S::VoiceID3: return 2;
      default: return 0;
    }
  }

  std::string identification(const MemoryField& f, const uint8_t* b, bool voice) {
    std::string work;
    for (int k = 0; k < f.width; ++k) {
      // Each byte becomes a code of three digits for voice and two for CW before the lookup.
      std::string code = padded(b[k], voice ? 3 : 2);
      work += voice ? CodeToWord(code) : CwCodeToCharacter(code);
      work += ' ';
    }
    // An empty word from the first byte means the ID holds nothing.
    if (work.empty() || work[0] == ' ') return {};
    // The element index is the port, so `f.i - 1` picks that port's length.
    const int n = voice ? voiceLength_[idIndex(f)][f.i - 1] : cwLength_[idIndex(f)][f.i - 1];
    std::string out;
    int kept = 0;
    size_t start = 0;
    // Keeps the first `n` items, empty items counting too: with n = 2, "A B C " gives "A B".
    while (kept < n && start <= work.size()) {
      size_t space = work.find(' ', start);
      if (space == std::string::npos) space = work.size();
      out += work.substr(start, space - start) + ' ';
      ++kept;
      start = space + 1;
    }
    return trimBlanks(out);
  }

  // The text ends at the first 255 or byte 0; the digits are joined with single spaces: '1', '2',
  // 255 gives "1 2".
  static std::string dtmfMemory(const uint8_t* b, int width) {
    int end = 0;
    while (end < width && b[end] != 255) ++end;
    std::string out;
    for (int k = 0; k < end && b[k] != 0; ++k) {
      if (!out.empty()) out += ' ';
      out += static_cast<char>(b[k]);
    }
    // A first byte 0 or space, or no digit at all, reads as kNoneStored.
    if (out.empty() || b[0] == 0 || b[0] == 32) return kNoneStored;
    return out;
  }

  static std::string messageMacro(const uint8_t* b, int width) {
    std::string out;
    // Reads at most width - 1 bytes and stops at a byte 0; 255 reads as ZERO, any other byte
    // through its three-digit word code.
    for (int k = 0; k < width - 1 && b[k] != 0; ++k) {
      if (k > 0) out += ' ';
      out += b[k] == 255 ? std::string("ZERO") : CodeToWord(padded(b[k], 3));
    }
    out = trimBlanks(out);
    return out.empty() ? std::string(kNoneStored) : out;
  }

  // A function number takes one byte, and each byte 255 adds the next one (at most three
  // times). The field's end ends the list: a number whose extension would lie beyond it
  // is dropped rather than read from the next field.
  static std::string functionList(const uint8_t* b, int width) {
    std::string out;
    int pos = 0;
    // A byte 0 ends the list: bytes 255, 45, 0 give "300".
    while (pos < width && b[pos] != 0) {
      int number = b[pos];
      uint8_t last = b[pos];
      ++pos;
      bool cut = false;
      for (int k = 0; k < 3 && last == 255; ++k) {
        if (pos >= width) {
          cut = true;
          break;
        }
        last = b[pos];
        number += last;
        ++pos;
      }
      // The cut number and anything after it are dropped.
      if (cut) break;
      out += padded(number, 3) + ' ';
    }
    if (out.empty()) return kNoneStored;
    // Removes the blank after the last number.
    out.pop_back();
    return out;
  }

  static std::string macroCode(const uint8_t* b) {
    std::string out;
    // Low nibble first, stopping at a byte 0; nibble 0 adds nothing, so 0x21, 0x03 gives "123".
    for (int k = 0; k < 4 && b[k] != 0; ++k) {
      out += kNibbleDigits[b[k] & 0x0F];
      out += kNibbleDigits[b[k] >> 4];
    }
    return out;
  }

  Configuration& cfg_;
  std::vector<Line> lines_;
  // Lengths of CW IDs 1 and 2 for each of three ports, filled from the fields at 117 to 122.
  int cwLength_[2][3] = {};
  // Lengths of voice IDs 1 to 3 for each of three ports, filled from the fields at 123 to 131.
  int voiceLength_[3][3] = {};
};

}  // namespace

// The list is built on the first call and shared by every later one.
const std::vector<MemoryField>& MemoryMap() {
  static const std::vector<MemoryField> fields = expand();
  return fields;
}

EramImage EncodeEram(const Configuration& rec) {
  // Zero-initialised, so any address no field covers stays 0.
  EramImage image{};
  for (const MemoryField& f : MemoryMap()) encodeField(f, rec, image.data() + f.address);
  return image;
}

std::string EramCaptureText(const EramImage& image) {
  std::string out;
  out.reserve(image.size() * 10);
  // One line per byte, such as "0,48" ended by CR LF, the form the decoder and FindAddressMismatch
  // read; about ten characters are reserved per line.
  for (size_t a = 0; a < image.size(); ++a) out += std::to_string(a) + "," + std::to_string(image[a]) + "\r\n";
  return out;
}

// Finds the first line whose address label is not its own line number, counting from 0; lines
// without a comma or with a label that is not all digits are skipped, but still counted.
std::optional<EramAddressMismatch> FindAddressMismatch(std::string_view fileText) {
  std::optional<EramAddressMismatch> found;
  long address = 0;
  forEachDecodedLine(fileText, [&](std::string_view line) {
    // Every line advances the address, even after a mismatch is found, so the count stays in step.
    const long at = address++;
    if (found) return;
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    const std::string_view label = trimmed(line.substr(0, comma));
    if (label.empty() || label.find_first_not_of("0123456789") != std::string_view::npos) return;
    // Leading zeros name the same address; a label too long for any address is wrong.
    const std::string_view digits = label.substr(std::min(label.find_first_not_of('0'), label.size() - 1));
    // Labels of more than six digits are reported without being parsed, so stol never sees a
    // number too large.
    if (digits.size() <= 6 && std::stol(std::string(digits)) == at) return;
    found = EramAddressMismatch{at, std::string(label)};
  });
  return found;
}

// Writes into `cfg` as it goes; on failure the fields decoded before the failing one keep their
// new values.
std::optional<EramDecodeFailure> DecodeEram(std::string_view fileText, Configuration& cfg) {
  return EramDecoder(fileText, cfg).run();
}

}  // namespace korvo
