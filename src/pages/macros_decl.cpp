// The Macros page, as declared.
#include "pages/page_decls.h"

#include "model/macro_functions.h"
#include "model/vocabulary.h"

namespace korvo {

namespace {

using S = SettingId;

// A code box shows its working copy (trimmed, upper case) again when it is left.
std::string asWorking(const std::string& v) { return v; }

// A macro's functions must be known and fit the macro's space in the controller.
RowCheck macroCheck(SettingId id, bool isShort) {
  // The check reads item n's working copy: unknown functions are reported first, then a size over
  // the full or short limit.
  return [id, isShort](const PageValues& page, int n, int) -> std::optional<MessageDecl> {
    const std::string& v = page.workingCopy(id, n);
    if (!MacroValid(v))
      return MessageDecl{isShort ? "Macro {i} " : "Macro {i}", "Macro contains invalid macro functions"};
    if (MacroSize(v) > (isShort ? kMaxShortMacroFunctions : kMaxMacroFunctions))
      return MessageDecl{"Macro {i}",
                         isShort ? "Macro contains more than 4 functions" : "Macro contains more than 15 functions"};
    return std::nullopt;
  };
}

// With a limit of 15 functions the box is 15 * 4 - 1 = 59 columns wide: 45 digits and 14 blanks.
// An empty code box defaults to "6243" followed by the item number.
GroupDecl fullMacros(int first, int last) {
  // The box shows a macro of 15 functions whole: 15 codes of three digits and their blanks.
  return group("", {text(S::Macro, "MacroSet", "Functions").called("Macro {i} Functions").perItem().field(1).upperCase().length(80)
                        .wide(kMaxMacroFunctions * 4 - 1)
                        .whenEmpty(kNoneStored).blankForTyping(kNoneStored).tidied(NormaliseMacro)
                        .check(macroCheck(S::Macro, false)),
                    text(S::MacroCode, "MacroCodeSet", "Code").called("Macro {i} Code").perItem().field(2).upperCase().length(10)
                        .whenEmpty("6243{i}").tidied(asWorking)
                        .msg("Macro Code {i}", "Macro Code must be 1 to 8 DTMF characters")})
      .items(first, last);
}

// Short items are titled with {i+40}, so short item 1 is Macro 41 and item 10 is Macro 50; the
// default code uses the same number.
GroupDecl shortMacros(int first, int last) {
  return group("", {text(S::ShortMacro, "ShortMacroSet", "Functions").called("Macro {i+40} Functions").perItem().field(3).upperCase().length(24)
                        .whenEmpty(kNoneStored).blankForTyping(kNoneStored).tidied(NormaliseMacro)
                        .check(macroCheck(S::ShortMacro, true)),
                    text(S::ShortMacroCode, "ShortMacroCodeSet", "Code").called("Macro {i+40} Code").perItem().field(4).upperCase().length(10)
                        .whenEmpty("6243{i+40}").tidied(asWorking)
                        .msg("Macro Code {i+40}", "Macro Code must be 1 to 8 characters DTMF characters")})
      .items(first, last, "{i+40}");
}

PageDecl macrosDeclaration() {
  PageDecl d;
  // Four tabs of ten full macros; t = 2 gives items 21 to 30 under "21-30".
  for (int t = 0; t < 4; ++t) {
    static const char* const captions[] = {"1-10", "11-20", "21-30", "31-40"};
    d.tabs.push_back(TabDecl{captions[t], false, {fullMacros(t * 10 + 1, t * 10 + 10)}});
  }
  // Twenty short macros a tab, in two columns of ten.
  d.tabs.push_back(TabDecl{"41-60", false, {shortMacros(1, 10).at(0, 0), shortMacros(11, 20).at(0, 1)}});
  // Short items 21 to 40 appear as macros 61 to 80.
  d.tabs.push_back(TabDecl{"61-80", false, {shortMacros(21, 30).at(0, 0), shortMacros(31, 40).at(0, 1)}});
  // The last tab holds short items 41 to 50 (macros 81 to 90), with choosers for the macro number
  // (1 to 90) and the port (1 to 3).
  d.tabs.push_back(TabDecl{
      "81-90/Port Restrictions/RcvMacro",
      false,
      {
          shortMacros(41, 50).at(0, 0, 2),
          group("Macro Port Assignments",
                {tableList(S::PortToAllow, "PortToAllow", "Ports Allowed To Run From")
                     .chosen()
                     .portsFor(PortContext::MacroRestriction)
                     .markerless()})
              .choose({"MacroNum", "Macro Number", 1, 90})
              .at(0, 1),
          group("Rcv Macros",
                {macroList(S::RcvMacroActive, "RcvMacroActiveSet", "Macro Active").chosen().markerless(),
                 macroList(S::RcvMacroInactive, "RcvMacroInactiveSet", "Macro Inactive").chosen().markerless()})
              .choose({"RcvMacroPortSet", "Port", 1, 3})
              .at(1, 1),
      }});
  // The aside group has no rows; the page constructor adds the function list, counter and erase
  // button to it.
  d.aside = {group(kMacroFunctionFrame, {}).at(0, 0)};
  d.cancelSentence = "This will cancel all Macro changes made since your last Macro 'Apply' or Macro 'Cancel'";
  d.cancelTitle = "MACRO CANCEL CHANGES";
  d.unsaved = UnsavedRule::AtOnce;
  // Four groups of settings: full macros with their codes, short macros with theirs, port
  // assignments, then receiver macros.
  d.storeOrder = {
      {{S::Macro, S::MacroCode}},
      {{S::ShortMacro, S::ShortMacroCode}},
      {{S::PortToAllow}},
      {{S::RcvMacroActive, S::RcvMacroInactive}},
  };
  return d;
}

}  // namespace

const PageDecl& MacrosDeclaration() {
  // Built once on the first call and shared by every later call.
  static const PageDecl d = macrosDeclaration();
  return d;
}

}  // namespace korvo
