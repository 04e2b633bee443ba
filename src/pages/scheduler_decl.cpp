// The Scheduler/Clock page, as declared.
#include "pages/page_decls.h"

#include "model/checks.h"

namespace korvo {

namespace {

using S = SettingId;

// 0..59 seconds, with one leading sign ("A", or a "-" the box has not turned yet) for a
// negative correction. The emptied box has already become "0".
std::optional<MessageDecl> clockCorrection(const PageValues& page, int, int) {
  // One leading '-', 'A' or 'a' is dropped before the number check. "A12" and "-12" are checked as
  // 12, while "AA1" leaves "A1" and fails.
  std::string_view v = page.workingCopy(S::ClockCorrection);
  if (!v.empty() && (v.front() == '-' || v.front() == 'A' || v.front() == 'a')) v.remove_prefix(1);
  // Only a remainder that CheckWholeNumber accepts within 0..59 gives no message.
  if (CheckWholeNumber(v, 0, 59) == kValid) return std::nullopt;
  return MessageDecl{"Clock Corrections",
                     "Clock correction must be an integer between 0 and 59, with a leading 'A' or '-' allowed to "
                     "indicate negative correction"};
}

// Declares one tab with three groups placed on a grid by .at. The Scheduler group's fields marked
// chosen belong to the setpoint picked in the 1..20 Setpoint Number list. Date Format holds only a
// note and no setting.
PageDecl schedulerDeclaration() {
  PageDecl d;
  TabDecl body;
  body.groups = {
      group("Scheduler",
            {
                tableList(S::DOW, "DOWSet", "Day Of The Week").chosen(),
                checkBox(S::Monthly, "DOMEnable", "Monthly").chosen(),
                tableList(S::Week, "WeekSet", "Week Of The Month").chosen().labelled("WOMLabel"),
                tableList(S::Hours, "HoursSet", "Start Hours").chosen(),
                tableList(S::Minutes, "MinutesSet", "Start Minutes").chosen().fromList(GeneratedList::Minutes),
                macroList(S::MacroToRun, "MacroSet", "Macro To Run").chosen(),
            })
          .at(0, 0, 2)
          .choose({"SetPointNumSet", "Setpoint Number", 1, 20}),
      group("Real Time Clock",
            {
                checkBox(S::SayYear, "SayYearSet", "Say Year"),
                checkBox(S::TwentyFour, "TwentyFourSet", "24 Hour Readback"),
                checkBox(S::SayHour, "HoursSelect", "Say Hours"),
                text(S::ClockCorrection, "ClockCorrectionSet", "Clock Correction").unit("seconds").field(1)
                    .upperCase().minusToA().length(3).check(clockCorrection),
            })
          .at(0, 1),
      group("Date Format",
            {note("Date Format is taken from the locale of this computer (the LC_TIME or LANG setting, chosen "
                  "under Region or Formats in the desktop's settings)")})
          .at(1, 1),
  };
  d.tabs = {body};
  d.buttonsNote = "All Setpoints";
  d.cancelSentence =
      "This will cancel all Scheduler changes made since your last Scehduler 'Apply' or Scheduler 'Cancel'\r\n\r\n"
      "It does not cancel any 'Set Clock' or 'Date Format' changes because those were processed immediately upon "
      "your input";
  d.cancelTitle = "SCHEDULER CANCEL CHANGES";
  // Earlier Applies not yet uploaded count too.
  d.unsaved = UnsavedRule::ByAnyFlag;
  // Week is tied to Monthly being anything but "0". SayHour is tied to TwentyFour being exactly
  // "1", so any other text, "0" included, fails that test.
  d.dependencies = {
      {S::Monthly, [](const std::string& v) { return v != "0"; }, {S::Week}},
      {S::TwentyFour, [](const std::string& v) { return v == "1"; }, {S::SayHour}},
  };
  // All scheduler setpoint fields form the first store group. After that, each clock setting is
  // its own group, and SayHour comes before TwentyFour.
  d.storeOrder = {
      {{S::DOW, S::Monthly, S::Week, S::Hours, S::Minutes, S::MacroToRun}},
      {{S::SayYear}},
      {{S::SayHour}},
      {{S::TwentyFour}},
      {{S::ClockCorrection}},
  };
  return d;
}

}  // namespace

// Built on the first call as a function-local static; every later call returns that same object.
const PageDecl& SchedulerDeclaration() {
  static const PageDecl d = schedulerDeclaration();
  return d;
}

}  // namespace korvo
