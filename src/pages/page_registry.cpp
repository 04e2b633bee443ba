/*
 * Builds the main window's page definitions, one per tab: each pairs a PageInfo with a factory
 * that creates the page's widget. The PageInfo takes its caption and form name from
 * pageDeclarations() at the same tab index, and adds the title and text of the unapplied-changes
 * message. Two fixed permutations of the tab indexes give the order in which pages are shown and
 * the order in which they are unloaded.
 */
#include "pages/page_registry.h"

#include "pages/alarms_page.h"
#include "pages/analog_page.h"
#include "pages/courtesy_page.h"
#include "pages/dtmf_page.h"
#include "pages/id_page.h"
#include "pages/macros_page.h"
#include "pages/message_macros_page.h"
#include "pages/port_switches_page.h"
#include "pages/scheduler_page.h"
#include "pages/autopatch_page.h"
#include "pages/page_decls.h"
#include "pages/timers_page.h"

namespace korvo {

namespace {

// The tab's caption and the page's name come with its declaration.
PageInfo info(int tab, const char* unappliedTitle, const char* unappliedText) {
  // The tab must lie in 0..kPageCount-1; std::array's operator[] does no bounds check.
  const PageDeclEntry& e = pageDeclarations()[static_cast<size_t>(tab)];
  // The caption and form name come from the declaration table, so a page's tab and its error
  // reports use the same words.
  return {tab, e.tabCaption, e.formName, unappliedTitle, unappliedText};
}

template <class P>
Page* make(PageContext& ctx, const PageInfo& info, QWidget* parent) {
  // P must take (PageContext&, const PageInfo&, QWidget*); the new page gets the given parent.
  return new P(ctx, info, parent);
}

// A page that is nothing but its declaration: makeDeclared<&itsDeclaration>.
template <const PageDecl& (*Decl)()>
[[maybe_unused]] Page* makeDeclared(PageContext& ctx, const PageInfo& info, QWidget* parent) {
  // Decl() is called on each construction, and the PageDecl it returns is handed to DeclaredPage
  // as it stands.
  return new DeclaredPage(ctx, info, Decl(), parent);
}

}  // namespace

// A new page goes in by naming its class in its tab's entry: make<CourtesyPage> in place
// of make<PlaceholderPage> (and its header above), or makeDeclared<&itsDeclaration>.
const std::array<PageDef, kPageCount>& pageDefs() {
  // Built once, on the first call. The number passed to info() must equal the entry's position:
  // entry 1 passes 1 and so takes "Courtesy Tones" and "Courtesy" from the declaration table.
  static const std::array<PageDef, kPageCount> defs{{
      {info(0, "Unapplied Timer Changes",
        "You have unapplied Timer changes, you must either apply them or cancel them before you can leave the form"),
       make<TimersPage>},
      {info(1, "Unapplied Courtesy Tone Changes",
        "You have unapplied Courtesy Tone changes, you must either apply them or cancel them before you can leave "
        "the form"),
       make<CourtesyPage>},
      {info(2, "Unapplied Macro Changes",
        "You have unapplied Macro changes, you must either apply them or cancel them before you can leave the form"),
       make<MacrosPage>},
      {info(3, "Unapplied Scheduler Changes",
        "You have unapplied Scheduler changes, you must either apply them or cancel them before you can leave the "
        "form"),
       make<SchedulerPage>},
      {info(4, "Unapplied Analog Changes",
        "You have unapplied Analog changes, you must either apply them or cancel them before you can leave the form"),
       make<AnalogPage>},
      {info(5, "Unapplied ID Changes",
        "You have unapplied ID changes, you must either apply them or cancel them before you can leave the form"),
       make<IdPage>},
      {info(6, "Unapplied Messages Changes",
        "You have unapplied Messages changes, you must either apply them or cancel them before you can leave the "
        "form"),
       make<MessageMacrosPage>},
      {info(7, "Unapplied DTMF Changes",
        "You have unapplied DTMF changes, you must either apply them or cancel them before you can leave the form"),
       make<DtmfPage>},
      {info(8, "Unapplied Alarm/Remote Base Changes",
        "You have unapplied Alarm/Remote Base changes, you must either apply them or cancel them before you can "
        "leave the form"),
       make<AlarmsPage>},
      {info(9, "Unapplied Special Codes/Autopatch Changes",
        "You have unapplied Special Codes/Autopatch changes, you must either apply them or cancel them before you "
        "can leave the form"),
       make<AutopatchPage>},
      {info(10, "Unapplied Port Switch Changes",
        "You have unapplied Port Switch changes, you must either apply them or cancel them before you can leave the "
        "form"),
       make<PortSwitchesPage>},
  }};
  return defs;
}

// Each tab index 0..10 appears exactly once; the first page shown is tab 4 (Analog), the last tab
// 9 (SpecialCodes).
const std::array<int, kPageCount>& pageShowOrder() {
  // Analog, ID, Alarms_Remote, Macros, Scheduler, Courtesy, MessageMacros, DTMF, Timers,
  // PortSwitches, SpecialCodes.
  static const std::array<int, kPageCount> order{4, 5, 8, 2, 3, 1, 6, 7, 0, 10, 9};
  return order;
}

// The same indexes in another order: Timers (0) comes fourth here, and DTMF (7) is unloaded last.
const std::array<int, kPageCount>& pageUnloadOrder() {
  // Analog, ID, Alarms_Remote, Timers, Macros, Scheduler, Courtesy, MessageMacros,
  // PortSwitches, SpecialCodes, DTMF.
  static const std::array<int, kPageCount> order{4, 5, 8, 0, 2, 3, 1, 6, 10, 9, 7};
  return order;
}

}  // namespace korvo
