/*
 * Declares, for every setting, its kind of value, its range, how its elements are numbered, the
 * pending flag it marks and any rule of its own, and answers questions about a setting's values
 * from that declaration. The declared list is turned on first use into a table indexed by
 * SettingId, and a setting that is missing or described twice throws at that point. settingSpec
 * reads the table, and the public functions build on it: finding a pending flag, padding a stored
 * value, comparing two values, checking a value, and listing what is wrong in a configuration.
 * pendingCodeFaults also checks the waiting unlock, lock and terminator codes against one another.
 */
#include "model/setting_specs.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "model/checks.h"
#include "model/macro_functions.h"
#include "model/vocabulary.h"

namespace korvo {

namespace {

using S = SettingId;

// The longest autodial number or toll restriction entry, as long as the page's boxes have
// always taken: more than any dialled number needs.
constexpr int kLongestDialText = 24;
using E = ElementRule;
using FlagFn = bool& (*)(PendingFlags&, int, int);

// A single flag covers every element; an array of flags has one per element.
bool& flagAt(bool& flag, int, int) { return flag; }
// With an array of flags, the element index i picks the flag and j is ignored. Both overloads take
// the same arguments, so OWN and SHARED work for single and array flags alike, and the flag's type
// chooses the overload.
template <int N>
bool& flagAt(FlagArr<N>& flags, int i, int) {
  return flags[i];
}

// The setting's own flag (its key followed by Pending), or a flag it shares.
#define OWN(key) [](PendingFlags& f, int i, int j) -> bool& { return flagAt(f.key##Pending, i, j); }
// SHARED names the flag itself, so several settings point at one flag, and changing any one of
// them marks the whole group as pending.
#define SHARED(flag) [](PendingFlags& f, int i, int j) -> bool& { return flagAt(f.flag, i, j); }
// A courtesy tone's segment s covers Delay<s>, Dur<s> and the tones 2s-1 and 2s.
#define SEGMENT(s) [](PendingFlags& f, int port, int tone) -> bool& { return f.CourtesySegmentPending[s][port][tone]; }
// The tail message macros of port p (P<p>MessageNum(1..3)) share that port's flag.
#define MESSAGES(p) [](PendingFlags& f, int, int) -> bool& { return f.MessageNumPending[p]; }

// Each helper fills SettingSpec by position: id, kind, lo, hi, choice table, twoDigits, element
// rule, flag accessor and rule. The tied mark is left out and is set only by tied().
SettingSpec whole(S id, int lo, int hi, E e, FlagFn f) { return {id, ValueKind::Whole, lo, hi, nullptr, false, e, f}; }
SettingSpec wholeLong(S id, int lo, int hi, E e, FlagFn f) {
  return {id, ValueKind::WholeLong, lo, hi, nullptr, false, e, f};
}
// lo and hi are 0..1 for form only: withinRange checks a flag with CheckFlag and never reads them.
SettingSpec flag(S id, E e, FlagFn f) { return {id, ValueKind::Flag, 0, 1, nullptr, false, e, f}; }
// The range stays 0..0 because a list value is checked by looking it up in the table the function
// returns, at check time.
SettingSpec list(S id, const ChoiceTable& (*t)(), E e, FlagFn f) { return {id, ValueKind::List, 0, 0, t, false, e, f}; }
// The upper bound is always 90. lo defaults to 1; DTMFSpeech passes 0. twoDigits defaults to true,
// so storedForm turns "5" into "05"; RcvMacroActive and RcvMacroInactive pass false and keep "5".
SettingSpec macroNumber(S id, E e, FlagFn f, bool twoDigits = true, int lo = 1) {
  return {id, ValueKind::MacroNumber, lo, 90, nullptr, twoDigits, e, f};
}
// For DTMF settings lo and hi count characters rather than bound a number: Lock takes 1..4 DTMF
// characters.
SettingSpec dtmf(S id, int lo, int hi, E e, FlagFn f) { return {id, ValueKind::Dtmf, lo, hi, nullptr, false, e, f}; }
// withinRange accepts any Special value, so settingValid lets the rule alone decide; lo and hi are
// carried in the spec but are not used by either check.
SettingSpec special(S id, E e, FlagFn f, RuleFn rule, int lo = 0, int hi = 0) {
  return {id, ValueKind::Special, lo, hi, nullptr, false, e, f, rule};
}
// A new code has no flag, so pendingFlag returns nullptr for it; withinRange accepts it when
// empty, which means no new code is waiting.
SettingSpec code(S id, int lo, int hi, E e) { return {id, ValueKind::Code, lo, hi, nullptr, false, e, nullptr}; }
// hi holds the longest text allowed. The element rule is always PerItem, one value per autodial
// slot or toll entry.
SettingSpec dial(S id, int longest, FlagFn f) {
  return {id, ValueKind::Dial, 0, longest, nullptr, false, E::PerItem, f};
}

// The rules of the settings with a check of their own.
bool memoryFrequency(const Settings&, std::string_view v, int m, int) { return RemoteFrequencyValid(v, m); }
bool memoryCtcss(const Settings&, std::string_view v, int m, int) { return RemoteCtcssValid(v, m); }
bool memoryCtcssMode(const Settings&, std::string_view v, int m, int) { return RemoteCtcssModeValid(v, m); }
bool memoryRadioMode(const Settings&, std::string_view v, int m, int) { return RemoteRadioModeValid(v, m); }
bool meterValue(const Settings&, std::string_view v, int, int) { return MeterValueValid(v); }
bool voiceId(const Settings&, std::string_view v, int, int) { return VoiceIdValid(v); }
bool cwId(const Settings&, std::string_view v, int, int) { return CwIdValid(v); }
// An empty message is one the upload has just cleared; the file gets "NONE STORED" for it.
bool messageMacro(const Settings&, std::string_view v, int, int) { return v.empty() || MessageMacroValid(v); }
bool dtmfMemory(const Settings&, std::string_view v, int, int) { return DtmfMemoryValid(v); }
bool macroSubset(const Settings&, std::string_view v, int, int) { return MacroSubsetValid(v); }
// A port text is valid only when FindPortSelection finds it among the selections of the given
// context; the three port rules differ only in that context.
bool regenPort(const Settings&, std::string_view v, int, int) {
  return FindPortSelection(v, PortContext::DtmfRegenPort).has_value();
}
bool patchPorts(const Settings&, std::string_view v, int, int) {
  return FindPortSelection(v, PortContext::AutopatchPorts).has_value();
}
bool macroPorts(const Settings&, std::string_view v, int, int) {
  return FindPortSelection(v, PortContext::MacroRestriction).has_value();
}
// Both limits hold at once: the text must pass MacroValid and hold at most 15 blank-separated
// items; a short macro is held to 4.
bool macro(const Settings&, std::string_view v, int, int) {
  return MacroValid(v) && CountItems(v) <= kMaxMacroFunctions;
}
bool shortMacro(const Settings&, std::string_view v, int, int) {
  return MacroValid(v) && CountItems(v) <= kMaxShortMacroFunctions;
}
// In the declared list, only IDSpeakTime is marked tied; its rule reads the same port's PIDTime.
SettingSpec tied(SettingSpec s) {
  s.tied = true;
  return s;
}
// storedForm pads a one-character value only when the setting is Whole or MacroNumber, so on a
// List setting this mark does not change what storedForm returns.
SettingSpec twoDigits(SettingSpec s) {
  s.twoDigits = true;
  return s;
}
// withinRange passes any Unchecked value, and these settings carry no flag, so pendingFlag gives
// nullptr for them.
SettingSpec unchecked(S id, E e, FlagFn f) { return {id, ValueKind::Unchecked, 0, 0, nullptr, false, e, f}; }

// A function-local static builds the list once, on the first call. Each entry describes exactly
// one SettingId; byId checks that after building.
const std::vector<SettingSpec>& declared() {
  static const std::vector<SettingSpec> specs = {
      // Timers
      whole(S::HangTime, 0, 255, E::PerPort, OWN(HangTime)),
      whole(S::TimeOut, 0, 32767, E::PerPort, OWN(TimeOut)),
      list(S::TOTReset, TOTResetPoints, E::PerPort, OWN(TOTReset)),
      whole(S::IIDTime, 0, 255, E::PerPort, OWN(IIDTime)),
      whole(S::PIDTime, 0, 255, E::PerPort, OWN(PIDTime)),
      whole(S::InActiveTime, 0, 255, E::PerPort, OWN(InActiveTime)),
      macroNumber(S::InActivityMacro, E::PerPort, OWN(InActivityMacro)),
      whole(S::DTMFTime, 0, 99, E::PerPort, OWN(DTMFTime)),
      whole(S::CTCSSTime, 0, 255, E::PerPort, OWN(CTCSSTime)),
      whole(S::KerchunkTime, 0, 32000, E::PerPort, OWN(KerchunkTime)),
      // Also bounded by the same port's PIDTime x 60.
      tied(special(S::IDSpeakTime, E::PerPort, OWN(IDSpeakTime), speechTimerValid, 0, 15300)),
      whole(S::AnnounceTime, 0, 3600, E::PerPort, OWN(AnnounceTime)),
      whole(S::AuxTime, 0, 32767, E::PerItem, OWN(AuxTime)),
      whole(S::FanTime, 0, 255, E::Single, OWN(FanTime)),
      flag(S::FanSelect, E::Single, OWN(FanSelect)),
      whole(S::XmtDelay, 0, 32767, E::Single, OWN(XmtDelay)),
      flag(S::TimeoutLink, E::Single, OWN(TimeoutLink)),
      // Port switches
      list(S::TailMessageNum, TailMessageChoices, E::PerPort, OWN(TailMessageNum)),
      whole(S::TailCounter, 0, 254, E::PerPort, OWN(TailCounter)),
      macroNumber(S::P1MessageNum, E::PerItem, MESSAGES(1)),
      macroNumber(S::P2MessageNum, E::PerItem, MESSAGES(2)),
      macroNumber(S::P3MessageNum, E::PerItem, MESSAGES(3)),
      flag(S::Alarm, E::PerItem, OWN(Alarm)),
      flag(S::TxEnable, E::PerPort, OWN(TxEnable)),
      flag(S::RxEnable, E::PerPort, OWN(RxEnable)),
      flag(S::FDup, E::PerPort, OWN(FDup)),
      flag(S::SpeechOverride, E::PerPort, OWN(SpeechOverride)),
      flag(S::SpeechIDOverride, E::PerPort, OWN(SpeechIDOverride)),
      list(S::PLAccess, AccessModes, E::PerPort, OWN(PLAccess)),
      flag(S::DTMFEnable, E::PerPort, OWN(DTMFEnable)),
      flag(S::DTMFNeedPL, E::PerPort, OWN(DTMFNeedPL)),
      flag(S::DTMFMute, E::PerPort, OWN(DTMFMute)),
      flag(S::DTMFCovertone, E::PerPort, OWN(DTMFCovertone)),
      flag(S::MonMix, E::PerPort, OWN(MonMix)),
      flag(S::Kerchunk, E::PerPort, OWN(Kerchunk)),
      flag(S::CTCSSID, E::PerPort, OWN(CTCSSID)),
      flag(S::CTCSSCT, E::PerPort, OWN(CTCSSCT)),
      flag(S::PLEncodePolarity, E::PerPort, OWN(PLEncodePolarity)),
      flag(S::COSClose, E::PerPort, OWN(COSClose)),
      flag(S::AllowTerminatorSpeech, E::Single, OWN(AllowTerminatorSpeech)),
      flag(S::IDStartSelect, E::Single, OWN(IDStartSelect)),
      // Alarms
      whole(S::GeneralTimer, 0, 32767, E::PerItem, SHARED(GeneralTimerPending)),
      macroNumber(S::GeneralTimerMacro, E::PerItem, SHARED(GeneralTimerPending)),
      macroNumber(S::AlarmLowMacroNum, E::PerItem, OWN(AlarmLowMacroNum)),
      macroNumber(S::AlarmHighMacroNum, E::PerItem, OWN(AlarmHighMacroNum)),
      // Scheduler: the six fields of a setpoint share its flag.
      list(S::DOW, SchedulerDays, E::PerItem, SHARED(SetpointPending)),
      flag(S::Monthly, E::PerItem, SHARED(SetpointPending)),
      list(S::Week, SchedulerWeeks, E::PerItem, SHARED(SetpointPending)),
      twoDigits(list(S::Hours, SchedulerHours, E::PerItem, SHARED(SetpointPending))),
      twoDigits(whole(S::Minutes, 0, 59, E::PerItem, SHARED(SetpointPending))),
      macroNumber(S::MacroToRun, E::PerItem, SHARED(SetpointPending)),
      flag(S::TwentyFour, E::Single, OWN(TwentyFour)),
      flag(S::SayHour, E::Single, OWN(SayHour)),
      flag(S::SayYear, E::Single, OWN(SayYear)),
      special(S::ClockCorrection, E::Single, OWN(ClockCorrection), clockCorrectionValid, 0, 59),
      // Analog: the five fields of a channel share its flag, so do the four of an alarm.
      list(S::Meter, MeterTypes, E::PerItem, SHARED(MeterPending)),
      wholeLong(S::RealLow, 0, 32767, E::PerItem, SHARED(MeterPending)),
      wholeLong(S::MeterLow, 0, 32767, E::PerItem, SHARED(MeterPending)),
      wholeLong(S::RealHigh, 0, 32767, E::PerItem, SHARED(MeterPending)),
      wholeLong(S::MeterHigh, 0, 32767, E::PerItem, SHARED(MeterPending)),
      whole(S::Vref, 0, 520, E::Single, OWN(Vref)),
      list(S::MeterAlarmType, MeterAlarmTypes, E::PerItem, SHARED(MeterAlarmPending)),
      whole(S::MeterNum, 1, 8, E::PerItem, SHARED(MeterAlarmPending)),
      special(S::MeterSetPoint, E::PerItem, SHARED(MeterAlarmPending), meterValue, 0, 35000),
      macroNumber(S::MeterMacro, E::PerItem, SHARED(MeterAlarmPending)),
      // Remote base
      list(S::RadioType, RadioTypes, E::Single, SHARED(RadioTypePending)),
      list(S::YaesuType, YaesuTypes, E::Single, SHARED(RadioTypePending)),
      dtmf(S::RemoteBasePrefix, 1, 5, E::Single, OWN(RemoteBasePrefix)),
      special(S::FreqString, E::PerItem, SHARED(RemoteMemoryPending), memoryFrequency),
      special(S::CTCSS, E::PerItem, SHARED(RemoteMemoryPending), memoryCtcss),
      special(S::CTCSSMode, E::PerItem, SHARED(RemoteMemoryPending), memoryCtcssMode),
      special(S::RadioMode, E::PerItem, SHARED(RemoteMemoryPending), memoryRadioMode),
      // IDs
      special(S::VoiceID1, E::PerPort, OWN(VoiceID1), voiceId, 1, 22),
      special(S::VoiceID2, E::PerPort, OWN(VoiceID2), voiceId, 1, 22),
      special(S::VoiceID3, E::PerPort, OWN(VoiceID3), voiceId, 1, 22),
      special(S::CWID1, E::PerPort, OWN(CWID1), cwId, 1, 15),
      special(S::CWID2, E::PerPort, OWN(CWID2), cwId, 1, 15),
      whole(S::CWSpeed, 5, 50, E::PerPort, OWN(CWSpeed)),
      whole(S::CWTone1, 200, 3500, E::PerPort, OWN(CWTone1)),
      // 0, or the range of the first tone.
      special(S::CWTone2, E::PerPort, OWN(CWTone2), cwTone2Valid, 200, 3500),
      flag(S::SpeechEnable, E::PerPort, OWN(SpeechEnable)),
      list(S::ID1Extras, IDExtrasChoices, E::PerPort, OWN(ID1Extras)),
      list(S::ID2Extras, IDExtrasChoices, E::PerPort, OWN(ID2Extras)),
      list(S::ID3Extras, IDExtrasChoices, E::PerPort, OWN(ID3Extras)),
      // Unlock codes; the new codes only wait to be programmed and have no flag.
      dtmf(S::CurrentPortUnlock, 1, 8, E::PerPort, SHARED(PortUnlockPending)),
      code(S::NewPortUnlock, 1, 8, E::PerPort),
      dtmf(S::Lock, 1, 4, E::Single, OWN(Lock)),
      code(S::NewLock, 1, 4, E::Single),
      dtmf(S::Terminator, 1, 1, E::Single, OWN(Terminator)),
      code(S::NewTerminator, 1, 1, E::Single),
      // The user DTMF regenerate function: three settings, one flag.
      dtmf(S::DTMFRegenPrefix, 1, 6, E::Single, SHARED(DTMFRegenPending)),
      special(S::DTMFPort, E::Single, SHARED(DTMFRegenPending), regenPort),
      macroNumber(S::DTMFSpeech, E::Single, SHARED(DTMFRegenPending), true, 0),
      // Autopatch and the special codes
      dtmf(S::APPrefix, 1, 8, E::Single, OWN(APPrefix)),
      dtmf(S::AnswerCode, 1, 15, E::Single, OWN(AnswerCode)),
      dial(S::AutoDial, kLongestDialText, OWN(AutoDial)),
      dial(S::TollRestrict, kLongestDialText, OWN(TollRestrict)),
      whole(S::RingNumber, 1, 8, E::Single, OWN(RingNumber)),
      whole(S::APTimeOut, 1, 32767, E::Single, OWN(APTimeOut)),
      special(S::EnablePatch, E::Single, OWN(EnablePatch), patchPorts),
      flag(S::PatchMute, E::Single, OWN(PatchMute)),
      dtmf(S::DTMFTestPrefix, 1, 5, E::Single, OWN(DTMFTestPrefix)),
      dtmf(S::PreAccessPrefix, 1, 3, E::Single, OWN(PreAccessPrefix)),
      dtmf(S::PreProgramPrefix, 1, 4, E::Single, OWN(PreProgramPrefix)),
      special(S::MacroSubset, E::Single, OWN(MacroSubset), macroSubset),
      flag(S::MacroSubsetEnable, E::Single, OWN(MacroSubsetEnable)),
      whole(S::DTMFMuteDigitSelect, 1, 2, E::Single, OWN(DTMFMuteDigitSelect)),
      // Macros
      special(S::Macro, E::PerItem, OWN(Macro), macro, 0, 15),
      dtmf(S::MacroCode, 1, 8, E::PerItem, OWN(MacroCode)),
      special(S::ShortMacro, E::PerItem, OWN(ShortMacro), shortMacro, 0, 4),
      dtmf(S::ShortMacroCode, 1, 8, E::PerItem, OWN(ShortMacroCode)),
      special(S::PortToAllow, E::PerItem, OWN(PortToAllow), macroPorts),
      macroNumber(S::RcvMacroActive, E::PerPort, OWN(RcvMacroActive), false),
      macroNumber(S::RcvMacroInactive, E::PerPort, OWN(RcvMacroInactive), false),
      special(S::MessageMacro, E::PerItem, OWN(MessageMacro), messageMacro, 1, 9),
      // Courtesy tones: element (port, tone); the flag is the segment's.
      whole(S::Delay1, 0, 10000, E::PerPort, SEGMENT(1)),
      whole(S::Delay2, 0, 10000, E::PerPort, SEGMENT(2)),
      whole(S::Delay3, 0, 10000, E::PerPort, SEGMENT(3)),
      whole(S::Delay4, 0, 10000, E::PerPort, SEGMENT(4)),
      whole(S::Dur1, 0, 10000, E::PerPort, SEGMENT(1)),
      whole(S::Dur2, 0, 10000, E::PerPort, SEGMENT(2)),
      whole(S::Dur3, 0, 10000, E::PerPort, SEGMENT(3)),
      whole(S::Dur4, 0, 10000, E::PerPort, SEGMENT(4)),
      whole(S::Tone1, 0, 3500, E::PerPort, SEGMENT(1)),
      whole(S::Tone2, 0, 3500, E::PerPort, SEGMENT(1)),
      whole(S::Tone3, 0, 3500, E::PerPort, SEGMENT(2)),
      whole(S::Tone4, 0, 3500, E::PerPort, SEGMENT(2)),
      whole(S::Tone5, 0, 3500, E::PerPort, SEGMENT(3)),
      whole(S::Tone6, 0, 3500, E::PerPort, SEGMENT(3)),
      whole(S::Tone7, 0, 3500, E::PerPort, SEGMENT(4)),
      whole(S::Tone8, 0, 3500, E::PerPort, SEGMENT(4)),
      // DTMF memories
      special(S::DTMF, E::PerItem, OWN(DTMF), dtmfMemory, 1, 10),
      whole(S::DTMFDur, 1, 255, E::Single, OWN(DTMFDur)),
      whole(S::DTMFDelay, 1, 255, E::Single, OWN(DTMFDelay)),
      // The voice recorder tables are sent whenever DVRWrite is set: no flags.
      unchecked(S::DVRSeconds, E::PerItem, nullptr),
      unchecked(S::DVRTracks, E::PerItem, nullptr),
      unchecked(S::DVRRowsUsed, E::PerItem, nullptr),
  };
  return specs;
}

#undef OWN
#undef SHARED
#undef SEGMENT
#undef MESSAGES

// By setting: every setting described exactly once, or the program refuses to start.
const std::vector<SettingSpec>& byId() {
  // The lambda runs once. Listing HangTime twice, for example, makes the second entry find seen
  // set and throw "setting described twice: " followed by the key, so the fault appears on the
  // first lookup rather than as a wrong spec later.
  static const std::vector<SettingSpec> table = [] {
    // The slots are indexed by the enum's numeric value, so ids must run from 0 to kSettingCount -
    // 1; a slot stays default-constructed until a declaration fills it.
    std::vector<SettingSpec> t(static_cast<size_t>(kSettingCount));
    std::vector<bool> seen(t.size(), false);
    for (const SettingSpec& s : declared()) {
      const auto at = static_cast<size_t>(s.id);
      if (seen[at]) throw std::logic_error(std::string("setting described twice: ") + settingDef(s.id).key);
      seen[at] = true;
      t[at] = s;
    }
    // The second pass catches every id that no declaration filled.
    for (size_t i = 0; i < t.size(); ++i)
      if (!seen[i]) throw std::logic_error(std::string("setting without description: ") + settingsTable()[i].key);
    return t;
  }();
  return table;
}

}  // namespace

// The first call builds and checks the whole table, so the first call can throw; id must lie
// within 0..kSettingCount - 1.
const SettingSpec& settingSpec(SettingId id) { return byId()[static_cast<size_t>(id)]; }

// i and j are handed to the setting's accessor. For courtesy tones they are the port and tone; for
// array flags i picks the element. Settings declared without an accessor give nullptr.
bool* pendingFlag(PendingFlags& flags, SettingId id, int i, int j) {
  const SettingSpec& s = settingSpec(id);
  return s.flag ? &s.flag(flags, i, j) : nullptr;
}

// Only a one-character value that is in range is padded. For Minutes, "5" becomes "05"; "45" is
// unchanged, and so is "x", which fails withinRange.
std::string storedForm(SettingId id, std::string_view value) {
  const SettingSpec& s = settingSpec(id);
  const bool number = s.kind == ValueKind::Whole || s.kind == ValueKind::MacroNumber;
  if (s.twoDigits && number && value.size() == 1 && withinRange(id, value)) return "0" + std::string(value);
  return std::string(value);
}

// Identical text always agrees. Numeric kinds also agree by value, so "05" and "5", or "007" and
// "7", agree. Every other kind, and any value with a sign or a non-digit, agrees only when the
// text is identical.
bool valuesAgree(SettingId id, std::string_view a, std::string_view b) {
  if (a == b) return true;
  const ValueKind kind = settingSpec(id).kind;
  if (kind != ValueKind::Whole && kind != ValueKind::WholeLong && kind != ValueKind::MacroNumber) return false;
  // Past nine digits the text itself is the value: no number is compared.
  auto number = [](std::string_view v) -> std::optional<long> {
    // Nine digits at most keeps std::stol within range wherever long is 32 bits. Empty text is not
    // a number, so "" never agrees with "0".
    if (v.empty() || v.size() > 9 || !allDigits(v)) return std::nullopt;
    return std::stol(std::string(v));
  };
  const auto na = number(a), nb = number(b);
  return na && nb && *na == *nb;
}

bool withinRange(SettingId id, std::string_view value) {
  const SettingSpec& s = settingSpec(id);
  switch (s.kind) {
    case ValueKind::Whole:
    case ValueKind::MacroNumber:
      // The table's bounds fit int16_t: the largest Whole bound is 32767.
      return CheckWholeNumber(value, static_cast<int16_t>(s.lo), static_cast<int16_t>(s.hi)) == kValid;
    case ValueKind::WholeLong: return CheckWholeNumberLong(value, s.lo, s.hi) == kValid;
    case ValueKind::Flag: return CheckFlag(value) == kValid;
    case ValueKind::Dtmf:
      return CheckDtmfDigits(value, static_cast<int16_t>(s.lo), static_cast<int16_t>(s.hi)) == kValid;
    case ValueKind::List: return FindValue(s.table(), value).has_value();
    case ValueKind::Code:
      // An empty Code value means no new code waits; otherwise it must be lo..hi DTMF characters,
      // such as 1..8 for NewPortUnlock.
      return value.empty() || CheckDtmfDigits(value, static_cast<int16_t>(s.lo), static_cast<int16_t>(s.hi)) == kValid;
    case ValueKind::Dial:
      // A Dial value passes with up to hi characters (24), each a DTMF character; an empty value
      // passes.
      if (value.size() > static_cast<size_t>(s.hi)) return false;
      for (char c : value)
        if (!isDtmfCharacter(c)) return false;
      return true;
    case ValueKind::Special:
    // A Special value is judged later by its rule in settingValid; an Unchecked value always
    // passes.
    case ValueKind::Unchecked: return true;
  }
  // Reached only with a ValueKind outside the enumerators listed above.
  return true;
}

// Bytes 0..31 and 127 fail; the cast to unsigned char lets bytes 128 and above pass.
bool printableText(std::string_view value) {
  for (char c : value)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// The printable check comes first, for every kind, so a Special rule never sees a control
// character.
bool settingValid(const Settings& s, SettingId id, std::string_view value, int i, int j) {
  if (!printableText(value)) return false;
  const SettingSpec& spec = settingSpec(id);
  // The rule receives the whole settings, so it can test one setting against another, as
  // IDSpeakTime does against PIDTime.
  if (spec.kind == ValueKind::Special) return spec.rule(s, value, i, j);
  return withinRange(id, value);
}

// port picks the same port's PIDTime, which CheckPendingIdSpeech uses as the second bound.
bool speechTimerValid(const Settings& s, std::string_view value, int port, int) {
  return CheckPendingIdSpeech(value, s.PIDTime[port]) == kValid;
}

// A leading 'A' marks a correction in the other direction. "A15" is checked as "15", and both
// directions allow 0..59.
bool clockCorrectionValid(const Settings&, std::string_view value, int, int) {
  const bool minus = !value.empty() && value[0] == 'A';
  return CheckWholeNumber(value.substr(minus ? 1 : 0), 0, 59) == kValid;
}

// CWTone2 is either 0 or within CWTone1's range, read from CWTone1's spec so the two stay equal:
// "0" and "800" pass, "150" fails.
bool cwTone2Valid(const Settings&, std::string_view value, int, int) {
  const SettingSpec& first = settingSpec(SettingId::CWTone1);
  return CheckWholeNumber(value, 0, 0) == kValid ||
         CheckWholeNumber(value, static_cast<int16_t>(first.lo), static_cast<int16_t>(first.hi)) == kValid;
}

// Works out the codes that will be in force once the waiting codes are programmed, and reports
// each waiting code that is invalid and each unlock or lock code that would contain the
// terminator. A clash is reported only when at least one of the two codes involved is waiting.
std::vector<CodeFault> pendingCodeFaults(const Settings& s) {
  std::vector<CodeFault> faults;
  // A failing code adds its own fault. The message comes from the spec: hi of 1, which is
  // NewTerminator, asks for a single character; otherwise the text reads "between 1 and 8", for
  // example.
  auto codeValid = [&](SettingId id, int i, const std::string& waiting) {
    if (settingValid(s, id, waiting, i)) return true;
    const SettingSpec& spec = settingSpec(id);
    faults.push_back({id, i,
                      spec.hi == 1 ? "Must be a single DTMF character"
                                   : "Must be between " + std::to_string(spec.lo) + " and " + std::to_string(spec.hi) +
                                         " DTMF characters"});
    return false;
  };
  // The codes in force afterwards: a waiting code that is valid, else the current one.
  auto effective = [&](SettingId id, int i, const std::string& waiting, const std::string& current) {
    // An empty waiting code is never checked, so an absent new code adds no fault. An invalid
    // waiting code is reported and the current code stays in force.
    return !waiting.empty() && codeValid(id, i, waiting) ? waiting : current;
  };
  const std::string terminator = effective(SettingId::NewTerminator, 0, s.NewTerminator, s.Terminator);
  // A new terminator can clash with codes that are not being changed, so a waiting terminator
  // alone is enough to test every unlock code and the lock.
  const bool terminatorWaits = !s.NewTerminator.empty();
  // Ports run 1..3.
  for (int p = 1; p <= 3; ++p) {
    const std::string unlock = effective(SettingId::NewPortUnlock, p, s.NewPortUnlock[p], s.CurrentPortUnlock[p]);
    // Example: terminator "#" waits and port 2 keeps its unlock "12#4" with no new unlock waiting;
    // the fault goes to NewTerminator, index 0. Had port 2 a waiting unlock holding '#', the fault
    // would go to NewPortUnlock, index 2.
    if ((terminatorWaits || !s.NewPortUnlock[p].empty()) && !terminator.empty() &&
        unlock.find(terminator) != std::string::npos)
      faults.push_back({s.NewPortUnlock[p].empty() ? SettingId::NewTerminator : SettingId::NewPortUnlock,
                        s.NewPortUnlock[p].empty() ? 0 : p,
                        "Port " + std::to_string(p) + " Unlock Code cannot contain the Terminator Digit'" + terminator +
                            "'"});
  }
  // The lock is handled the same way, always with index 0.
  const std::string lock = effective(SettingId::NewLock, 0, s.NewLock, s.Lock);
  if ((terminatorWaits || !s.NewLock.empty()) && !terminator.empty() && lock.find(terminator) != std::string::npos)
    faults.push_back({s.NewLock.empty() ? SettingId::NewTerminator : SettingId::NewLock, 0,
                      "Lock Code cannot contain the Terminator Digit"});
  return faults;
}

// First lists every value that fails settingValid as "key = 'value'"; cfg.HasRTC is passed on to
// forEachSettingValue. Then it adds each code fault, with its reason appended after ": ".
std::vector<std::string> recordFaults(const Configuration& cfg) {
  std::vector<std::string> faults;
  forEachSettingValue(cfg.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    const std::string& v = settingValue(cfg, def.id, i, j);
    if (!settingValid(cfg, def.id, v, i, j)) faults.push_back(datKey(def, i, j) + " = '" + v + "'");
  });
  for (const CodeFault& f : pendingCodeFaults(cfg)) {
    const SettingDef& def = settingDef(f.id);
    const std::string key = datKey(def, f.index);
    const std::string line = key + " = '" + settingValue(cfg, f.id, f.index) + "'";
    // A code failing its own rule is already listed.
    if (std::find(faults.begin(), faults.end(), line) == faults.end()) faults.push_back(line + ": " + f.reason);
  }
  return faults;
}

}  // namespace korvo
