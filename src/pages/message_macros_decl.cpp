// The Messages page, as declared.
#include "pages/page_decls.h"

#include "model/vocabulary.h"

namespace korvo {

namespace {

using S = SettingId;

std::optional<MessageDecl> messageCheck(const PageValues& page, int n, int) {
  // A valid message returns no message.
  if (MessageMacroValid(page.workingCopy(S::MessageMacro, n))) return std::nullopt;
  return MessageDecl{"Message Macro {i}",
                     "Invalid Message Macro Contents or Message Macro contains 'DVR20' (not allowed in Message "
                     "Macros) or Message Macro contains more than 9 words"};
}


PageDecl messageMacrosDeclaration() {
  static const char* const kTabs[] = {"1-10", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70"};
  PageDecl d;
  // Seven tabs of ten; t = 6 gives items 61 to 70 under "61-70".
  for (int t = 0; t < 7; ++t) {
    // An empty message is entered as an empty box and left as "NONE STORED".
    TabDecl tab{kTabs[t], false, {}};
    // Each box is 60 columns wide, holds up to 200 characters and has its words normalised on
    // leaving.
    tab.groups = {group("", {text(S::MessageMacro, "MessageSet", "{i}").called("Message Macro").perItem(10 * t + 1, 10 * t + 10)
                                 .upperCase().length(200).wide(60).field(1).whenEmpty(kNoneStored)
                                 .blankWhenFocused(kNoneStored).tidied(NormaliseWords).check(messageCheck)})};
    d.tabs.push_back(tab);
  }
  d.buttonsNote = "All Macros";
  d.cancelSentence =
      "This will cancel all Message Macro changes made since your last Message Macro 'Apply' or Message Macro "
      "'Cancel'";
  d.cancelTitle = "MESSAGE MACRO CANCEL CHANGES";
  // No storeOrder is set for this page; only the tabs, texts and unsaved rule are.
  d.unsaved = UnsavedRule::AtOnce;
  return d;
}

}  // namespace

const PageDecl& MessageMacrosDeclaration() {
  // Built once on the first call; later calls return the same object.
  static const PageDecl d = messageMacrosDeclaration();
  return d;
}

}  // namespace korvo
