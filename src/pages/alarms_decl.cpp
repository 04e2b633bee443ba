// The Logic Alarms/Remote Base page, as declared.
#include "pages/page_decls.h"

#include "model/checks.h"
#include "model/configuration.h"
#include "model/option_boards.h"
#include "model/vocabulary.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

// A prefix the terminator would cut short is told at once; one holding the terminator
// waiting to be programmed is refused.
std::optional<MessageDecl> prefixCheck(const PageValues& page, int, int) {
  // A prefix that is not 1 to 5 DTMF digits is refused outright.
  const std::string v = page.workingCopy(S::RemoteBasePrefix);
  if (CheckDtmfDigits(v, 1, 5) != kValid)
    return MessageDecl{"Remote Base Prefix",
                       "Remote Base Setup: Remote Base Prefix is invalid.  Must be 1-5 valid DTMF characters"};
  const Configuration& cfg = page.record();
  // Upper-cased to match the prefix field, which is kept in upper case.
  const std::string terminator = upperAscii(cfg.Terminator);
  // The empty test matters: find("") returns 0, so an empty terminator would otherwise match every
  // prefix. With terminator "#" and prefix "12#", the warning is shown but the prefix is still
  // checked against the new terminator.
  if (!terminator.empty() && v.find(terminator) != std::string::npos) {
    // Accepted, but the controller would end the command at that character.
    page.ui().message(
        {Icon::Exclamation, Buttons::Ok, std::nullopt, "Remote Base Prefix",
         std::string("*** WARNING  WARNING  WARNING ***") + kCrLf +
             "The Remote Base Prefix string contains the character that is presently defined as your DTMF "
             "Terminator ('" +
             terminator + "')" + kCrLf + kCrLf +
             "Change the Terminator before trying to upload the new Remote Base Prefix or else change the Remote "
             "Base Terminator" +
             kCrLf + "Failure to do so will result in loss of your new Remote Base Prefix"});
  }
  const std::string next = upperAscii(cfg.NewTerminator);
  if (!next.empty() && v.find(next) != std::string::npos) {
    // The engine shows the message at once; the text only has to outlive this call.
    static std::string message;
    // A single buffer serves every call, so each refusal replaces the text of the one before.
    message =
        "The Remote Base Prefix string may not contain the character that is going to be uploaded to the controller "
        "as your new Terminator Digit ('" +
        next + "')";
    return MessageDecl{"Remote Base Prefix", message.c_str()};
  }
  return std::nullopt;
}

// Memories 1-10 must hold a value; above 10 "NONE" leaves the memory empty.
std::optional<MessageDecl> frequency(const PageValues& page, int memory, int) {
  // A memory at or below the board's main-memory count must hold a frequency. Above it, "NONE"
  // passes; otherwise only a non-empty all-digit string passes. For example, memory 3 with "NONE"
  // is refused and "146520" passes, while "146.52" is refused.
  const std::string& v = page.workingCopy(S::FreqString, memory, kFrequencyPart);
  if (v == kNoneField) {
    if (memory > kClockBoard.remoteMemories.inMainMemory) return std::nullopt;
    return MessageDecl{"Remote Base Frequency",
                       "Remote Base Memory: Frequency is required for Remote Base Memories 1-10\r\n"
                       "Remote Base Memory {i}"};
  }
  if (!v.empty() && allDigits(v)) return std::nullopt;
  return MessageDecl{"Remote Base Frequency",
                     "Remote Base Memory: Frequency is invalid.  Must be numeric\r\nRemote Base Memory {i}"};
}

// Same "NONE" rule as the frequency; any other value must pass CheckWholeNumber with bounds 0 and
// 49.
std::optional<MessageDecl> ctcss(const PageValues& page, int memory, int) {
  const std::string& v = page.workingCopy(S::CTCSS, memory);
  if (v == kNoneField) {
    if (memory > kClockBoard.remoteMemories.inMainMemory) return std::nullopt;
    return MessageDecl{"Remote Base CTCSS",
                       "Remote Base Memory: CTCSS is required for Remote Base Memories 1-10\r\nRemote Base Memory {i}"};
  }
  if (CheckWholeNumber(v, 0, 49) == kValid) return std::nullopt;
  return MessageDecl{"Remote Base CTCSS",
                     "Remote Base Memory: CTCSS code invalid, must be between numeric and must be valid for the "
                     "radio\r\nRemote Base Memory {i}"};
}

// One tab holding three groups. The alarm controls are edited for the alarm number chosen from 1
// to 5, and the memory controls for the memory number chosen from 1 to 10. Frequency and offset
// are two parts of the one FreqString setting, which AlarmsPage splits and joins.
PageDecl alarmsDeclaration() {
  PageDecl d;
  TabDecl body;
  body.groups = {
      group("Logic Alarm Setup",
            {
                checkBox(S::Alarm, "LogicAlarmEnabled", "Alarm Enabled").chosen(),
                macroList(S::AlarmLowMacroNum, "UseLowMacroSet", "High-to-Low Macro To Use").chosen(),
                macroList(S::AlarmHighMacroNum, "UseHighMacroSet", "Low-to-High Macro To Use").chosen(),
            })
          .at(0, 0)
          .choose({"AlarmNumSet", "Alarm Number", 1, 5}),
      group("Remote Base Setup",
            {
                tableList(S::RadioType, "RadioType", "Radio Type"),
                tableList(S::YaesuType, "YaesuType", "Yaesu Type").labelled("YaesuLabel"),
                // A stored "0" is no prefix at all; the words go back to "0" unchanged.
                text(S::RemoteBasePrefix, "RemoteBasePrefixSet", "Remote Base Prefix").field(1).upperCase()
                    .length(5).whenEmpty("B4").shows("0", "No Prefix").check(prefixCheck),
            })
          .at(1, 0),
      group("Remote Base Memories",
            {
                text(S::FreqString, "OtherFreqStringSet", "Frequency").chosen().part(kFrequencyPart).field(2).length(10)
                    .whenEmpty(nullptr).shows(kNoneField, "").padTo(6).check(frequency),
                optionButtons(S::FreqString, "Offset",
                              {{"OtherMinus", "- Minus", "1"}, {"OtherSimplex", "Simplex", "2"}, {"OtherPlus", "+ Plus", "3"}})
                    .chosen().part(kOffsetPart).otherwise(-1),
                text(S::CTCSS, "OtherCTCSSSet", "CTCSS Code").chosen().field(3).length(2).whenEmpty(nullptr)
                    .shows(kNoneField, "").padTo(2).check(ctcss),
                optionButtons(S::CTCSSMode, "PL",
                              {{"OtherNoPL", "Off", "0"}, {"OtherEncode", "Encode", "1"}, {"OtherDecode", "Decode", "2"}})
                    .chosen().otherwise(-1),
                optionButtons(S::RadioMode, "Mode",
                              {{"LSBSet", "LSB", "1"}, {"USBSet", "USB", "2"}, {"CWSet", "CW", "3"}, {"FMSet", "FM", "4"},
                               {"AMSet", "AM", "5"}})
                    .chosen().otherwise(-1),
            })
          .at(0, 1, 2)
          .choose({"OtherMemoryNum", "Memory Number", 1, 10, S::FreqString}),
  };
  d.tabs = {body};
  d.buttonsNote = "All";
  d.cancelSentence =
      "This will cancel all Alarm/RemoteBase changes made since your last Alarm/Remote Base 'Apply' or Alarm/Remote "
      "Base 'Cancel Changes'";
  d.cancelTitle = "ALARM/REMOTE BASE CANCEL CHANGES";
  // Unsaved changes are handled at once, as UnsavedRule::AtOnce names it.
  d.unsaved = UnsavedRule::AtOnce;
  // YaesuType depends on RadioType, and only the value "3" satisfies it; AlarmsPage resets
  // YaesuType to "0" for every other radio type.
  d.dependencies = {{S::RadioType, [](const std::string& v) { return v == "3"; }, {S::YaesuType}}};
  return d;
}

}  // namespace

// Built on the first call and the same object returned afterwards; AlarmsPage::declaration hands
// it to build.
const PageDecl& AlarmsDeclaration() {
  static const PageDecl d = alarmsDeclaration();
  return d;
}

}  // namespace korvo
