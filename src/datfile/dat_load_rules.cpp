/*
 * Builds the fixed table of checks that the DAT load runs. checkingOrder holds a list of Steps in
 * the order they are listed. Each Step pairs a loop kind (Each, Once, Courtesy or Special) with
 * the Rules for the settings it covers. Each Rule ties a SettingId to a label, which may hold {i},
 * {j} or {i+40}, and chained builder calls refine it: a case fold, a prep step, a range or named
 * Check, a report form and an effect. Rule::ranged takes its bounds from the setting's spec, so
 * most entries state no numbers of their own. The table is built once, on the first call, and
 * shared after that.
 */
#include "datfile/dat_load_rules.h"

#include <stdexcept>
#include <string>

#include "model/macro_functions.h"
#include "model/setting_specs.h"

namespace korvo::load_rules {

namespace {
using S = SettingId;
}  // namespace

// Returns a copy of this rule with the range check that the setting's spec describes, chosen by
// the spec's kind. The rule it is called on is left unchanged. For example, HangTime's spec kind
// picks one of the cases below and its lo and hi become the bounds, so the table entry needs only
// .ranged().
Rule Rule::ranged() const {
  // Looked up by the rule's id, so a ranged() entry always takes its bounds from the spec table,
  // never from the checking table.
  const SettingSpec& s = settingSpec(id);
  // Starting from a copy keeps the label, form and anything chained before ranged() (prep, case
  // fold, empty value); only the range is added on top.
  Rule r = *this;
  switch (s.kind) {
    // Whole and MacroNumber share one whole-number check bounded by the spec's lo and hi. Entries
    // that need other bounds skip ranged() and call whole() themselves: TOTReset uses 0..4, and
    // AlarmLowMacroNum uses 1..90 followed by twoDigits.
    case ValueKind::Whole:
    case ValueKind::MacroNumber: r = r.whole(s.lo, s.hi); break;
    // WholeLong goes through its own builder with the same lo and hi.
    case ValueKind::WholeLong: r = r.wholeLong(s.lo, s.hi); break;
    // Dtmf kinds also take the spec's lo and hi, but hand them to the DTMF check rather than to a
    // numeric one.
    case ValueKind::Dtmf: r = r.dtmf(s.lo, s.hi); break;
    // Flag takes no bounds from the spec.
    case ValueKind::Flag: r = r.flag(); break;
    // List settings are checked against the table the spec names.
    case ValueKind::List: r = r.list(s.table); break;
    // Code and Dial kinds get no bounds here; they go to Check::Model instead.
    case ValueKind::Code:
    case ValueKind::Dial: r = r.is(Check::Model); break;
    // Special and Unchecked kinds describe no range, so calling ranged() for one is a programming
    // error. Every ranged() call in checkingOrder runs while its static table is being
    // initialised. Such an entry therefore makes that first call throw std::logic_error naming the
    // key. Initialisation is then retried, and throws again, on each later call.
    case ValueKind::Special:
    case ValueKind::Unchecked: throw std::logic_error(std::string("no range described for ") + settingDef(id).key);
  }
  // Applied after the kind's check, whatever the kind, whenever the spec asks for two digits. It
  // is the same call AlarmLowMacroNum makes by hand after its own whole(1, 90).
  if (s.twoDigits) r = r.twoDigits();
  // The caller keeps chaining from this copy: plain(), formG() and effect_() in the table act on
  // the ranged rule.
  return r;
}

namespace {

// Makes a Rule for the id and label with the Rule's default form. R entries that report
// differently set their form later in the chain, with form_ (C, D, E, F, H or I) or with formG and
// its own text.
constexpr Rule R(SettingId id, const char* label) { return Rule{id, label}; }
// Same as R but starts the rule in Form::B, so the single letter in the table shows which entries
// use that form.
constexpr Rule B(SettingId id, const char* label) { return Rule{id, label}.form_(Form::B); }

}  // namespace

// Returns the whole table by reference to a function-local static. It is built on the first call
// only, under the language's thread-safe rules for static locals. The reference stays valid for
// the rest of the program, and each caller sees the same steps in the same order.
const std::vector<Step>& checkingOrder() {
  using L = Step::Loop;
  // Shared report text for the segment 3 and 4 tones, Tone5 to Tone8. The other formG entries pass
  // their own text, for example that an autodial slot or toll-restrict entry has been emptied.
  constexpr const char* kSegmentTone0 = "Value has been defaulted to '0'";
  // Special steps carry no rules, only a Step::Special value: RemoteMemories or UnlockCodes.
  // Port-list settings use portsIn with a PortContext in place of ranged. Settings with their own
  // checks use is(Check::...). Macro and ShortMacro use macro() with a function limit and a second
  // label for too many functions. Effect::SetPending marks the DTMF regenerate and receive-macro
  // entries, and Effect::AutopatchChanged marks the autopatch ones. SpeechOverride and
  // SpeechIDOverride share one label. The three DVR entries have empty labels and Check::None.
  static const std::vector<Step> steps = {
      {L::Each,
       {
           R(S::HangTime, "Timers: Port {i}: Hang Timer").ranged(),
           R(S::TimeOut, "Timers: Port {i}: Timeout Timer").ranged(),
           // Read as a number 0..4 ("04" passes), where the page offers the table's rows.
           R(S::TOTReset, "Timers: Port {i}: TOT Reset Point").whole(0, 4),
           R(S::IIDTime, "Timers: Port {i}: Initial ID Timer").ranged(),
           R(S::PIDTime, "Timers: Port {i}: Pending ID Timer").ranged(),
           R(S::InActiveTime, "Timers: Port {i}: Inactivity Timer").ranged(),
           R(S::InActivityMacro, "Timers: Port {i}: Inactivity Timer Macro").ranged(),
           R(S::DTMFTime, "Timers: Port {i}: DTMF Mute Timer").ranged(),
           R(S::CTCSSTime, "Timers: Port {i}: Encode Timer").ranged(),
           R(S::KerchunkTime, "Timers: Port {i}: Kerchunk Timer").ranged(),
           R(S::IDSpeakTime, "Timers: Port {i}: Pending ID Speech Timer").is(Check::PendingIdSpeech).form_(Form::D),
           R(S::AnnounceTime, "Timers: Port {i}: TailMessage Timer").ranged(),
           B(S::TailMessageNum, "Port Switches: Port {i}: Tail Message: Msg Nbr").ranged(),
           B(S::TailCounter, "Port Switches: Port {i}: Tail Message: Tail Counter:").ranged(),
       }},
      {L::Each,
       {
           B(S::P1MessageNum, "Port Switches: Port 1: Tail Message: Msg Nbr: {i}: Macro To Use").ranged(),
           B(S::P2MessageNum, "Port Switches: Port 2: Tail Message: Msg Nbr: {i}: Macro To Use").ranged(),
           B(S::P3MessageNum, "Port Switches: Port 3: Tail Message: Msg Nbr: {i}: Macro To Use").ranged(),
       }},
      {L::Each, {R(S::AuxTime, "Timers: public: Aux Audio Timers {i}").ranged().plain().form_(Form::C)}},
      {L::Each,
       {
           R(S::GeneralTimer, "Timers: public: General Timers: Timer {i}").ranged(),
           R(S::GeneralTimerMacro, "Timers: public: General Timers {i}: Macro To Use").ranged(),
       }},
      {L::Once,
       {
           R(S::FanTime, "Timers: public: Fan").ranged(),
           R(S::FanSelect, "Timers: public: Fan: All Xmt Activity").ranged(),
           R(S::XmtDelay, "Timers: public: Speech/CW Delay Before Transmit").ranged(),
           R(S::TimeoutLink, "Timers: public: Timeout Timer Control: Enable Linking Control").ranged(),
       }},
      {L::Each,
       {
           R(S::AlarmLowMacroNum,
             "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup: Alarm Number {i} Low-to-High Macro To Use")
               .prep_(Prep::ZeroTo90)
               .whole(1, 90)
               .twoDigits(),
           R(S::AlarmHighMacroNum, "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup: Alarm Number {i} Alarm High-to-Low Macro")
               .prep_(Prep::ZeroTo90)
               .ranged(),
           B(S::Alarm, "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup").ranged(),
       }},
      {L::Each,
       {
           B(S::DOW, "Scheduler/Clock: Scheduler: Setpoint {i}: Day Of The Week").ranged(),
           B(S::Monthly, "Scheduler/Clock: Scheduler: Setpoint {i}: Monthly").empty("0").ranged(),
           B(S::Week, "Scheduler/Clock: Scheduler: Setpoint {i}: Week Of The Month").empty("1").ranged(),
           B(S::Hours, "Scheduler/Clock: Scheduler: Setpoint {i}: Start Hours")
               .prep_(Prep::Hours)
               .ranged(),
           B(S::Minutes, "Scheduler/Clock: Scheduler: Setpoint {i}: Start Minutes").ranged(),
           B(S::MacroToRun, "Scheduler/Clock: Scheduler: Setpoint {i}: Macro To Run").ranged(),
       }},
      {L::Once,
       {
           B(S::TwentyFour, "Scheduler/Clock: Real Time Clock: 24 Hour Readback").ranged(),
           B(S::SayHour, "Scheduler/Clock: Real Time Clock: Say Hours").ranged(),
           B(S::SayYear, "Scheduler/Clock: Real Time Clock: Say Year").ranged(),
           B(S::ClockCorrection, "Scheduler/Clock: Real Time Clock: Clock Correction")
               .is(Check::ClockCorrection)
               .signedPlain(),
       }},
      {L::Each,
       {
           B(S::Meter, "Analog: Ch {i}: Meter Type").ranged(),
           B(S::RealLow, "Analog: Ch {i}: Actual Low Value").ranged(),
           B(S::MeterLow, "Analog: Ch {i}: Meter Low Value").ranged(),
           B(S::RealHigh, "Analog: Ch {i}: Actual High Value").ranged(),
           B(S::MeterHigh, "Analog: Ch {i}: Meter High Value").ranged(),
       }},
      {L::Once, {B(S::Vref, "Analog: Reference / Meter Alarms: Reference Voltage").ranged()}},
      {L::Each,
       {
           B(S::MeterAlarmType, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Alarm Type")
               .empty("0")
               .ranged(),
           B(S::MeterNum, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Meter Number")
               .prep_(Prep::MeterNum)
               .ranged(),
           R(S::MeterSetPoint, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Trip Value")
               .prep_(Prep::MeterSetPoint)
               .upperCase()
               .is(Check::MeterValue)
               .form_(Form::H),
           B(S::MeterMacro, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Macro To Call")
               .empty("90")
               .ranged(),
       }},
      {L::Once,
       {
           B(S::RadioType, "Logic Alarms/R Base: Remote Base Setup: Radio Type").ranged(),
           B(S::YaesuType, "Logic Alarms/R Base: Remote Base Setup: Yaesu Type")
               .prep_(Prep::Yaesu)
               .ranged()
               .plain(),
           B(S::RemoteBasePrefix, "Logic Alarms/R Base: Remote Base Setup: Remote Base Prefix").upperCase().ranged(),
       }},
      {L::Special, {}, Step::Special::RemoteMemories},
      {L::Each,
       {
           B(S::VoiceID1, "IDs: Port {i}: Voice ID 1").upperCase().prep_(Prep::Words).is(Check::VoiceId),
           B(S::VoiceID2, "IDs: Port {i}: Voice ID 2").upperCase().prep_(Prep::Words).is(Check::VoiceId),
           B(S::VoiceID3, "IDs: Port {i}: Voice ID 3").upperCase().prep_(Prep::Words).is(Check::VoiceId),
           B(S::CWID1, "IDs: Port {i}: CW ID 1").prep_(Prep::Words).is(Check::CwId),
           B(S::CWID2, "IDs: Port {i}: CW ID 2").prep_(Prep::Words).is(Check::CwId),
           B(S::CWSpeed, "IDs: Port {i}: CW Speed").ranged(),
           B(S::CWTone1, "IDs: Port {i}: CW Tone 1").ranged(),
           B(S::CWTone2, "IDs: Port {i}: CW Tone 2").is(Check::CwTone2),
           B(S::SpeechEnable, "IDs: Port {i}: Speech IDs").ranged(),
           B(S::ID1Extras, "IDs: Port {i}: ID Extras ID1").ranged(),
           B(S::ID2Extras, "IDs: Port {i}: ID Extras ID2").ranged(),
           B(S::ID3Extras, "IDs: Port {i}: ID Extras ID3").ranged(),
       }},
      {L::Special, {}, Step::Special::UnlockCodes},
      {L::Once,
       {
           B(S::DTMFRegenPrefix, "Special Codes/Autopatch: User DTMF Regenerate: User DTMF Prefix")
               .upperCase()
               .prep_(Prep::CommandPrefix)
               .ranged()
               .effect_(Effect::SetPending),
           B(S::DTMFPort, "Special Codes/Autopatch: User DTMF Regenerate: Send To Port")
               .portsIn(PortContext::DtmfRegenPort)
               .effect_(Effect::SetPending),
           R(S::DTMFSpeech, "Special Codes/Autopatch: User DTMF Regenerate: Macro To Use")
               
               .ranged()
               
               .formG("Value has been defaulted to '0' (NONE)")
               .effect_(Effect::SetPending),
           B(S::APPrefix, "Special Codes/Autopatch: Prefix").ranged().effect_(Effect::AutopatchChanged),
           B(S::AnswerCode, "Special Codes/Autopatch: Answer Code")
               .empty("5871")
               .ranged()
               .effect_(Effect::AutopatchChanged),
       }},
      {L::Each,
       {R(S::AutoDial, "Special Codes/Autopatch: Autodial Memories: Slot {i}")
            .upperCase()
            .ranged()
            .formG("The slot has been emptied")}},
      {L::Each,
       {R(S::TollRestrict, "Special Codes/Autopatch: Toll Restrict: Entry {i}")
            .upperCase()
            .ranged()
            .formG("The entry has been emptied")}},
      {L::Once,
       {
           B(S::RingNumber, "Special Codes/Autopatch: Number of Rings to Answer")
               .empty("2")
               .ranged()
               .plain()
               .effect_(Effect::AutopatchChanged),
           B(S::APTimeOut, "Special Codes/Autopatch: Timeout")
               .empty("120")
               .ranged()
               .plain()
               .effect_(Effect::AutopatchChanged),
           B(S::EnablePatch, "Special Codes/Autopatch: Ports To Allow")
               .portsIn(PortContext::AutopatchPorts)
               .effect_(Effect::AutopatchChanged),
           B(S::PatchMute, "Special Codes/Autopatch: Patch Muting").ranged().effect_(Effect::AutopatchChanged),
           B(S::DTMFTestPrefix, "Special Codes/Autopatch: DTMF Pad Test: Prefix")
               .ranged()
               .effect_(Effect::AutopatchChanged),
           B(S::PreAccessPrefix, "Special Codes/Autopatch: Pre Access Code")
               .upperCase()
               .ranged()
               .effect_(Effect::AutopatchChanged),
           B(S::PreProgramPrefix, "Special Codes/Autopatch: Pre Program Prefix")
               .upperCase()
               .empty("0")
               .ranged()
               .effect_(Effect::AutopatchChanged),
           B(S::MacroSubset, "Special Codes/Autopatch: Macro Subset: Range")
               .prep_(Prep::MacroSubset)
               .is(Check::MacroSubset),
           B(S::MacroSubsetEnable, "Special Codes/Autopatch: Macro Subset: Enable").ranged(),
           B(S::DTMFMuteDigitSelect, "Special Codes/Autopatch: DTMF Mute Select").empty("1").ranged(),
       }},
      {L::Each,
       {
           R(S::Macro, "Macros: Macro Number {i}: Contains invalid macro functions")
               .upperCase()
               .macro(kMaxMacroFunctions, "Macros: Macro Number {i}: Exceeds allowed number of macro functions")
               .form_(Form::E),
           R(S::MacroCode, "Macros: Macro Number {i}: Code").upperCase().ranged().form_(Form::F),
       }},
      {L::Each,
       {
           R(S::ShortMacro, "Macros: Macro Number {i+40} (Short Macro {i}): Contains invalid macro functions")
               .upperCase()
               .macro(kMaxShortMacroFunctions,
                      "Macros: Macro Number {i+40} (Short Macro {i}): Exceeds allowed number of macro functions")
               .form_(Form::I),
           B(S::ShortMacroCode, "Macros: Macro Number {i+40} (Short Macro {i}): Code").upperCase().ranged(),
       }},
      {L::Each,
       {B(S::PortToAllow, "Macros: Port Restrictions: Port {i}").portsIn(PortContext::MacroRestriction)}},
      {L::Each,
       {
           B(S::RcvMacroActive, "Macros: Port {i} RcvMacroActive")
               .prep_(Prep::RcvMacro)
               .ranged()
               .effect_(Effect::SetPending),
           B(S::RcvMacroInactive, "Macros: Port {i} RcvMacroInactive")
               .prep_(Prep::RcvMacro)
               .ranged()
               .effect_(Effect::SetPending),
       }},
      {L::Each,
       {B(S::MessageMacro, "Message: Number {i}").upperCase().prep_(Prep::MessageMacro).is(Check::MessageMacro)}},
      {L::Courtesy,
       {
           B(S::Delay1, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Delay to This Segment").ranged().plain(),
           B(S::Delay2, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Delay to This Segment").ranged().plain(),
           B(S::Delay3, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Delay to This Segment").ranged().plain(),
           B(S::Delay4, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Delay to This Segment").ranged().plain(),
           B(S::Dur1, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Duration").ranged().plain(),
           B(S::Dur2, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Duration").ranged().plain(),
           B(S::Dur3, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Duration").ranged().plain(),
           B(S::Dur4, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Duration").ranged().plain(),
           B(S::Tone1, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Tone 1").ranged().plain(),
           B(S::Tone2, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Tone 2").ranged().plain(),
           B(S::Tone3, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Tone 1").ranged().plain(),
           B(S::Tone4, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Tone 2").ranged().plain(),
           R(S::Tone5, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Tone 1").ranged().plain().formG(kSegmentTone0),
           R(S::Tone6, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Tone 2").ranged().plain().formG(kSegmentTone0),
           R(S::Tone7, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Tone 1").ranged().plain().formG(kSegmentTone0),
           R(S::Tone8, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Tone 2").ranged().plain().formG(kSegmentTone0),
       }},
      {L::Each, {B(S::DTMF, "DTMF: Message {i}").prep_(Prep::DtmfMemory).is(Check::DtmfMemory)}},
      {L::Once,
       {
           B(S::DTMFDur, "DTMF: DTMF Parameters: Duration").ranged(),
           B(S::DTMFDelay, "DTMF: DTMF Parameters: Delay").ranged(),
       }},
      {L::Each,
       {
           B(S::TxEnable, "Port Switches: Port {i}: Transmitter Enable").ranged(),
           B(S::RxEnable, "Port Switches: Port {i}: Receiver Enable").empty("1").ranged(),
           B(S::FDup, "Port Switches: Port {i}: Repeater Mode").ranged(),
           B(S::SpeechOverride, "Port Switches: Port {i}: Timer Encode Control: ON During ID/Speech")
               .prep_(Prep::Was208)
               .ranged(),
           B(S::SpeechIDOverride, "Port Switches: Port {i}: Timer Encode Control: ON During ID/Speech").ranged(),
           B(S::PLAccess, "Port Switches: Port {i}: Access Mode").ranged(),
           B(S::DTMFEnable, "Port Switches: Port {i}: DTMF Enable").ranged(),
           B(S::DTMFNeedPL, "Port Switches: Port {i}: DTMF Require Tone").ranged(),
           B(S::DTMFMute, "Port Switches: Port {i}: DTMF Mute").ranged(),
           B(S::DTMFCovertone, "Port Switches: Port {i}: DTMF Covertone").ranged(),
           B(S::MonMix, "Port Switches: Port {i}: Monitor Mix").ranged(),
           B(S::Kerchunk, "Port Switches: Port {i}: Kerchunk Filter").ranged(),
           B(S::CTCSSID, "Port Switches: Port {i}: Tone Encode Control: ON During ID/Speech").ranged(),
           B(S::CTCSSCT, "Port Switches: Port {i}: Tone Encode Control: Timer Starts After").ranged(),
           B(S::PLEncodePolarity, "Port Switches: Tone Encode Polarity: Port {i}").ranged(),
           B(S::COSClose, "Port Switches: DTMF Evaluate On Closure: Port {i}").empty("0").ranged(),
       }},
      {L::Once,
       {
           B(S::AllowTerminatorSpeech, "Port Switches: Allow Speech w/ Terminator").ranged(),
           B(S::IDStartSelect, "Port Switches: ID Start Select").ranged(),
       }},
      {L::Each, {R(S::DVRSeconds, "").empty("0").is(Check::None)}},
      {L::Each, {R(S::DVRTracks, "").empty("0").is(Check::None)}},
      {L::Each, {R(S::DVRRowsUsed, "").empty("0").is(Check::None)}},
  };
  // The same vector is returned every time; nothing here changes it after it is built.
  return steps;
}

}  // namespace korvo::load_rules
