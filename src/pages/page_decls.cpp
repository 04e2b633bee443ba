/*
 * Maps each main-window tab index to its tab caption, its name in error reports and the function
 * that returns its page declaration, so every reader of the pages looks them up in one place.
 */
#include "pages/page_decls.h"

namespace korvo {

const std::array<PageDeclEntry, kPageCount>& pageDeclarations() {
  // Built once, on the first call; the position of each entry is its tab index, so this order must
  // follow the main window's tabs.
  static const std::array<PageDeclEntry, kPageCount> entries{{
      {"Timers", "Timers", &TimersDeclaration},
      {"Courtesy Tones", "Courtesy", &CourtesyDeclaration},
      {"Macros", "Macros", &MacrosDeclaration},
      {"Scheduler/Clock", "Scheduler", &SchedulerDeclaration},
      {"Analog", "Analog", &AnalogDeclaration},
      {"IDs", "ID", &IdDeclaration},
      {"Messages", "MessageMacros", &MessageMacrosDeclaration},
      {"DTMF", "DTMF", &DtmfDeclaration},
      {"Logic Alarms/R Base", "Alarms_Remote", &AlarmsDeclaration},
      {"Special Codes/Autopatch", "SpecialCodes", &AutopatchDeclaration},
      {"Port Switches", "PortSwitches", &PortSwitchesDeclaration},
  }};
  return entries;
}

}  // namespace korvo
