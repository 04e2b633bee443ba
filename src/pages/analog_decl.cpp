// The Analog page, as declared.
#include "pages/page_decls.h"

#include "model/choice_tables.h"

namespace korvo {

namespace {

using S = SettingId;

// Hundredths of the channel's unit, "A" in front for a negative trip value.
std::optional<MessageDecl> tripValue(const PageValues& page, int alarm, int) {
  // No message when the working copy's trip value for this alarm passes MeterValueValid. The third
  // index is ignored because meter alarms have one index only.
  if (MeterValueValid(page.workingCopy(S::MeterSetPoint, alarm))) return std::nullopt;
  // The {lo} and {hi} in the text are filled in wherever the declaration is shown, not here.
  return MessageDecl{"Meter Trip Value",
                     "Trip Value invalid, must be between {lo} and {hi} with a leading 'A' allowed to indicate negative"};
}

// Two tabs: the per-channel calibration tab, then the reference voltage and meter alarm tab, in
// the order listed at the tabs assignment below.
PageDecl analogDeclaration() {
  PageDecl d;
  // The channel rows are perPort, so each row edits the value of the channel whose tab is showing.
  TabDecl channel{"Ch {i}", false, {}, 8};
  channel.groups = {
      group("",
            {
                tableList(S::Meter, "MeterType", "Meter Type").perPort(),
                text(S::RealLow, "RealLowSetting", "Actual Low Value").perPort().field(1)
                    .msg("Real Low", "Real Low invalid, must be between {lo} and {hi}"),
                text(S::MeterLow, "MeterLowSetting", "Meter Low Value").perPort().field(2)
                    .msg("Meter Low", "Meter Low invalid, must be between {lo} and {hi}"),
                text(S::RealHigh, "RealHighSetting", "Actual High Value").perPort().field(3)
                    .msg("Real High", "Real High invalid, must be between {lo} and {hi}"),
                text(S::MeterHigh, "MeterHighSetting", "Meter High Value").perPort().field(4)
                    .msg("Meter High", "Meter High invalid, must be between {lo} and {hi}"),
            })
          .at(0, 0),
  };
  // The alarm rows are marked chosen, so they edit the alarm picked in the "Alarm Number" list (1
  // to 8) that the group's choose adds.
  TabDecl alarms{"Reference / Meter Alarms", false, {}};
  alarms.groups = {
      group("Reference Voltage",
            {text(S::Vref, "VrefSetting", "Vref").field(5).msg("VREF", "VREF invalid, must be between {lo} and {hi}")})
          .at(0, 0),
      group("Meter Alarms",
            {
                tableList(S::MeterNum, "MeterNumSet", "Meter Number").chosen().fromList(GeneratedList::MeterNumbers),
                tableList(S::MeterAlarmType, "MeterAlarmTypeSet", "Alarm Type").chosen(),
                text(S::MeterSetPoint, "MeterSetPointSet", "Trip Value").chosen().field(6).upperCase().minusToA()
                    .check(tripValue),
                macroList(S::MeterMacro, "MeterMacroSet", "Macro To Call").chosen(),
            })
          .at(1, 0)
          .choose({"MeterAlarmNumSet", "Alarm Number", 1, 8}),
  };
  d.tabs = {channel, alarms};
  d.cancelSentence = "This will cancel all Analog changes made since your last Analog 'Apply' or Analog 'Cancel Changes'";
  d.cancelTitle = "ANALOG CANCEL CHANGES";
  d.unsaved = UnsavedRule::AtOnce;
  // Three store steps in this order: the channel calibration settings, then Vref, then the four
  // meter alarm settings. Each inner list is one step.
  d.storeOrder = {
      {{S::Meter, S::RealLow, S::MeterLow, S::RealHigh, S::MeterHigh}},
      {{S::Vref}},
      {{S::MeterAlarmType, S::MeterNum, S::MeterSetPoint, S::MeterMacro}},
  };
  return d;
}

}  // namespace

// The declaration is built on the first call only and kept in a function-local static. C++ makes
// that first initialisation thread-safe, and every later call returns the same object.
const PageDecl& AnalogDeclaration() {
  static const PageDecl d = analogDeclaration();
  return d;
}

}  // namespace korvo
