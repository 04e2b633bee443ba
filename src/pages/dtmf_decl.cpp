// The DTMF page, as declared.
#include "pages/page_decls.h"

#include "model/configuration.h"
#include "model/vocabulary.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

// One text row that is repeated for each memory from first to last. An empty memory shows
// kNoneStored, which is blanked when typing starts, and typed text is tidied by DtmfMemorySpaced.
// Each value is checked through CheckDtmfMemory with its memory number.
RowDecl memoryRow(int first, int last) {
  return text(S::DTMF, "DTMFSet", "").called("DTMF Memory").perItem(first, last).field(1).upperCase().length(40)
      .whenEmpty(kNoneStored).blankForTyping(kNoneStored).tidied(DtmfMemorySpaced)
      .check([](const PageValues& page, int n, int) { return CheckDtmfMemory(page, n); });
}

GroupDecl memories(int first, int last) {
  // The group's items range matches its row's range, so each tab lists only its own memories.
  GroupDecl g = group("", {memoryRow(first, last)}).items(first, last);
  return g;
}

PageDecl dtmfDeclaration() {
  PageDecl d;
  // Three tabs hold memories 1–20, 21–40 and 41–50, fifty memories in all.
  d.tabs = {TabDecl{"1 - 20", false, {memories(1, 20)}}, TabDecl{"21 -40", false, {memories(21, 40)}},
            TabDecl{"41-50", false, {memories(41, 50)}}};
  // The parameter fields and the DTMF characters frame are declared apart from the memory tabs.
  d.aside = {
      group("DTMF Parameters",
            {
                text(S::DTMFDur, "DTMFDurSet", "Duration").unit("ms").field(2).whenEmpty("1").length(3)
                    .msg("DTMF Paramters: Duration",
                         "DTMF Paramaters: Duration is invalid.  Must be integer number between {lo} and {hi}"),
                text(S::DTMFDelay, "DTMFDelaySet", "Delay").unit("ms").field(3).whenEmpty("1").length(3)
                    .msg("DTMF Paramters: Delay",
                         "DTMF Paramaters: Delay is invalid.  Must be integer number between {lo} and {hi}"),
            })
          .at(0, 0),
      group(kDtmfCharactersFrame, {}).at(1, 0),
  };
  d.buttonsNote = "All Memories / Parameters";
  d.cancelSentence = "This will cancel all DTMF changes made since your last DTMF 'Apply' or DTMF 'Cancel Changes'";
  d.cancelTitle = "DTMF CANCEL CHANGES";
  // No storeOrder is set for this page.
  d.unsaved = UnsavedRule::AtOnce;
  return d;
}

}  // namespace

const PageDecl& DtmfDeclaration() {
  static const PageDecl d = dtmfDeclaration();
  return d;
}

// Checks run in order: kNoneStored passes, a string DtmfMemoryValid refuses fails, a string
// holding the current terminator only triggers a warning box, and a string holding the new
// terminator fails. For example, with terminator "#", "12#" shows the warning and is still
// accepted.
std::optional<MessageDecl> CheckDtmfMemory(const PageValues& page, int n) {
  const std::string& v = page.workingCopy(S::DTMF, n);
  if (v == kNoneStored) return std::nullopt;
  if (!DtmfMemoryValid(v))
    return MessageDecl{"DTMF Memory {i}", "Invalid DTMF String or DTMF String contains more characters than 10"};
  // Both sides are upper-cased, so a lower-case letter in either one still matches.
  const std::string value = upperAscii(v);
  const std::string terminator = upperAscii(page.record().Terminator);
  // The empty check matters because find("") returns 0, which would match every string.
  if (!terminator.empty() && value.find(terminator) != std::string::npos) {
    // Accepted, but the controller would end the command at that character.
    page.ui().message({Icon::Exclamation, Buttons::Ok, std::nullopt, "DTMF Strings",
                     std::string("*** WARNING  WARNING  WARNING ***") + kCrLf +
                         "The DTMF string contains the character that is presently defined as your DTMF Terminator ('" +
                         terminator + "')" + kCrLf + kCrLf +
                         "Change the Terminator before trying to upload the new DTMF strings or else change the DTMF "
                         "strings"});
  }
  const std::string next = upperAscii(page.record().NewTerminator);
  if (!next.empty() && value.find(next) != std::string::npos) {
    // The engine shows the message at once; the text only has to outlive this call.
    static std::string text;
    // Each call overwrites this text, so only the most recently returned message's pointer stays
    // meaningful.
    text = "The DTMF string contains the character that will be your DTMF Terminator ('" + next +
           "') once the new codes are sent to the controller.  Change the DTMF string or the new Terminator";
    return MessageDecl{"DTMF Memory {i}", text.c_str()};
  }
  return std::nullopt;
}

}  // namespace korvo
