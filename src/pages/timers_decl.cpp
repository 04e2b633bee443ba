// The Timers page, as declared.
#include "pages/page_decls.h"

#include "model/checks.h"

namespace korvo {

namespace {

using S = SettingId;

// Compares text, not numbers: only exactly "0" is zero, so "00" and "" both count as not zero.
bool notZero(const std::string& v) { return v != "0"; }

// The speech timer counts seconds, the pending ID timer minutes: the same port's.
std::optional<MessageDecl> pendingIdSpeech(const PageValues& page, int port, int) {
  // Passes the same port's IDSpeakTime and PIDTime to CheckPendingIdSpeech. Only a kValid result
  // means no message.
  if (CheckPendingIdSpeech(page.workingCopy(S::IDSpeakTime, port), page.workingCopy(S::PIDTime, port)) == kValid)
    return std::nullopt;
  // Unlike the .msg texts of the plain fields, this message has no {lo}/{hi}, because the limit is
  // another field's value and not a fixed range.
  return MessageDecl{"Port {i}: Pending ID Speech Timer",
                     "Invalid Pending ID Speech Timer, cannot be more than value of Pending ID Timer"};
}

// Declares the "Port" tab with true and the "Global" tab with false. The page shows the first as
// the tabs Port 1..Port 3. Across both tabs the text fields use the field numbers 1..15, each
// exactly once.
PageDecl timersDeclaration() {
  PageDecl d;
  TabDecl port{"Port", true, {}};
  // Every setting here is perPort or portKeyed. Each .msg title carries "{i}", and each range
  // message carries "{lo}" and "{hi}". In the tail message group, .items(1, 3, "Msg {i}") declares
  // items 1..3, matching the P1..P3MessageNum entries in storeOrder.
  port.groups = {
      group("Timers",
            {
                text(S::HangTime, "HangTimer", "Hang Timer").perPort().unit("1/10 seconds").field(1)
                    .msg("Port {i}: Hang Timer", "Invalid Hang Timer, must be whole number between {lo} and {hi}"),
                text(S::TimeOut, "TimeOutTimer", "Timeout Timer").perPort().unit("seconds").field(2)
                    .msg("Port {i}: Timeout Timer", "Invalid Timeout Timer, must be between {lo} and {hi}"),
                tableList(S::TOTReset, "TOTResetSet", "TOT Reset").perPort(),
                text(S::IIDTime, "IIDTimer", "Initial ID Timer").perPort().unit("minutes").field(3)
                    .msg("Port {i}: Initial ID Timer", "Invalid IID Timer, must be between {lo} and {hi}"),
                note("(note: setting this to 0 will disable IDs)"),
                text(S::PIDTime, "PIDTimer", "Pending ID Timer").perPort().unit("minutes").field(4)
                    .msg("Port {i}: Pending ID Timer", "Invalid PID Timer, must be between {lo} and {hi}"),
                text(S::IDSpeakTime, "IDSpeakTimer", "Pending ID Speech Timer").perPort().unit("seconds").field(9)
                    .check(pendingIdSpeech),
                text(S::DTMFTime, "DTMFTimer", "DTMF Mute Timer").perPort().unit("1/10 seconds").field(6)
                    .msg("Port {i}: DTMF Mute Timer", "Invalid DTMF Timer, must be between {lo} and {hi}"),
                text(S::CTCSSTime, "CTCSSTimer", "Encode Timer").perPort().unit("1/10 seconds").field(7)
                    .msg("Port {i}: Encode Timer", "Invalid CTCSS Timer, must be between {lo} and {hi}"),
                text(S::KerchunkTime, "KerchunkTimer", "Kerchunk Timer").perPort().unit("1/1000 seconds").field(8)
                    .msg("Port {i}: Kerchunk Timer", "Invalid Kerchunk Timer, must be between {lo} and {hi}"),
            })
          .at(0, 0, 2),
      group("Inactivity Timer",
            {
                text(S::InActiveTime, "InactiveTimer", "Time").perPort().unit("minutes").field(5)
                    .msg("Port {i}: Inactivity Timer", "Invalid Inactivity Timer, must be between {lo} and {hi}"),
                macroList(S::InActivityMacro, "InActivityMacroSet", "Macro To Use").perPort(),
                note("Note: Setting this to 0 will disable Inactivity Timer"),
            })
          .at(0, 1),
      group("Tail Message Program",
            {
                tableList(S::TailMessageNum, "TailMessageNumSet", "Tail Msg #").perPort(),
                text(S::AnnounceTime, "AnnounceTimer", "Timer").perPort().unit("seconds").field(10)
                    .msg("Port {i}: TailMessage Timer", "TailMessage Timer invalid, must be between {lo} and {hi}"),
                text(S::TailCounter, "TailCounterSet", "Tail Counter").perPort().field(15)
                    .msg("Tail Counter", "Tail Counter Port {i} invalid.  Must be between {lo} and {hi}"),
                // P<port>MessageNum(1..3): the digit in the key names the port.
                macroList(S::P1MessageNum, "MessageNumSet", "").portKeyed(),
            })
          .at(1, 1)
          .items(1, 3, "Msg {i}")
          .heading("Macro To Use"),
  };
  // Global settings are either single or marked perItem within a group that declares .items(1, 3).
  TabDecl global{"Global", false, {}};
  // Aux Audio Timers and General Timers declare items 1..3 for their perItem settings. Fan,
  // Speech/CW Delay and Timeout Timer Control hold single settings.
  global.groups = {
      group("Aux Audio Timers",
            {
                text(S::AuxTime, "AuxTimer", "").perItem().unit("seconds").field(11)
                    .msg("Aux Audio Timer {i}", "Aux Timer invalid, must be between {lo} and {hi}"),
            })
          .at(0, 0)
          .items(1, 3),
      group("General Timers",
            {
                text(S::GeneralTimer, "GeneralTimerSet", "").perItem().unit("seconds").field(14)
                    .msg("General Timer {i}", "General Timer invalid, must be between {lo} and {hi}"),
                macroList(S::GeneralTimerMacro, "GeneralTimerMacroSet", "Macro To Use").perItem(),
            })
          .at(0, 1)
          .items(1, 3, "Timer {i}"),
      group("Fan",
            {
                text(S::FanTime, "FanTimer", "Timer").unit("minutes").field(12)
                    .msg("Fan Timer", "Fan Timer invalid, must be between {lo} and {hi}"),
                checkBox(S::FanSelect, "FanSelect", "All Xmt Activity"),
            })
          .at(1, 0),
      group("Speech/CW Delay",
            {
                text(S::XmtDelay, "XmtDelaySet", "Before Transmit").unit("ms").field(13)
                    .msg("Speech/CW Delay Before Transmit",
                         "Speech/CW Delay Before Transmit invalid, must be between {lo} and {hi}"),
            })
          .at(1, 1),
      group("Timeout Timer Control", {checkBox(S::TimeoutLink, "TimeoutLinkSet", "Enable Linking Control")}).at(2, 0),
  };
  // Port comes before Global in this list.
  d.tabs = {port, global};
  d.buttonsNote = "All Ports and Global";
  d.cancelSentence = "This will cancel all Timer changes made since your last Timer 'Apply' or Timer 'Cancel'";
  d.cancelTitle = "TIMER CANCEL CHANGES";
  // AtOnce here, unlike the Scheduler page's ByAnyFlag.
  d.unsaved = UnsavedRule::AtOnce;
  // Both rules use notZero. TailCounter and AnnounceTime are tied to TailMessageNum, so a tail
  // message number of "00" still passes the test.
  d.dependencies = {
      // An inactivity time of 0 switches the timer off: no macro to choose.
      {S::InActiveTime, notZero, {S::InActivityMacro}},
      {S::TailMessageNum, notZero, {S::TailCounter, S::AnnounceTime}},
  };
  // Five store groups in this order: the per-port timers (PIDTime before IDSpeakTime), the three
  // port-keyed message numbers, the aux timers, the general timers with their macros, then the
  // remaining single global settings.
  d.storeOrder = {
      {{S::HangTime, S::TimeOut, S::TOTReset, S::IIDTime, S::PIDTime, S::InActiveTime, S::InActivityMacro,
        S::DTMFTime, S::CTCSSTime, S::KerchunkTime, S::IDSpeakTime, S::AnnounceTime, S::TailCounter,
        S::TailMessageNum}},
      {{S::P1MessageNum, S::P2MessageNum, S::P3MessageNum}},
      {{S::AuxTime}},
      {{S::GeneralTimer, S::GeneralTimerMacro}},
      {{S::FanTime, S::FanSelect, S::XmtDelay, S::TimeoutLink}},
  };
  return d;
}

}  // namespace

// Built on the first call as a function-local static and returned by reference ever after.
const PageDecl& TimersDeclaration() {
  static const PageDecl d = timersDeclaration();
  return d;
}

}  // namespace korvo
