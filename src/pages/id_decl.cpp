// The IDs page, as declared.
#include "pages/page_decls.h"

#include "model/checks.h"
#include "model/vocabulary.h"

namespace korvo {

namespace {

using S = SettingId;

// The texts the checks show; the numbers are the limits of the words and characters.
RowCheck voiceIdCheck(S id, const char* title, const char* text) {
  // The check reads the working copy of the given port and ignores the third argument; title and
  // text are passed through unchanged.
  return [id, title, text](const PageValues& page, int port, int) -> std::optional<MessageDecl> {
    if (VoiceIdValid(page.workingCopy(id, port))) return std::nullopt;
    return MessageDecl{title, text};
  };
}
// The message text is fixed; only the title varies with the CW ID.
RowCheck cwIdCheck(S id, const char* title) {
  return [id, title](const PageValues& page, int port, int) -> std::optional<MessageDecl> {
    if (CwIdValid(page.workingCopy(id, port))) return std::nullopt;
    return MessageDecl{title, "Invalid CW ID Contents or contains more than 15 characters"};
  };
}
// The second CW tone may be off (0) as well.
std::optional<MessageDecl> cwTone2Check(const PageValues& page, int port, int) {
  const std::string& v = page.workingCopy(S::CWTone2, port);
  // "0" passes by the second range and "3500" by the first; "150" fails both and gets the message.
  if (CheckWholeNumber(v, 200, 3500) == kValid || CheckWholeNumber(v, 0, 0) == kValid) return std::nullopt;
  return MessageDecl{"CW Tone 2 Port {i}", "Entry must be whole number between 200 and 3500, or 0"};
}


// The length defaults to 400; a caller can set another, as the CW ID rows do with length(200)
// after this call.
RowDecl wordBox(S id, const char* object, const char* caption, int field, RowCheck check) {
  // A box of words: letters typed freely, upper-cased into the working copy, blanks
  // collapsed when left; an empty box stays empty (and is refused).
  return text(id, object, caption).perPort().upperCase().whenEmpty(nullptr).length(400).field(field)
      .tidied(NormaliseWords).check(std::move(check));
}

// A single tab of per-port rows whose groups are placed by at(row, column): voice IDs and extras
// on row 0, CW IDs and CW on row 1, speech on row 2.
PageDecl idDeclaration() {
  TabDecl ports{"Port", true, {}};
  ports.groups = {
      group("Voice IDs",
            {
                wordBox(S::VoiceID1, "VoiceID1Set", "Voice ID 1", 1,
                        voiceIdCheck(S::VoiceID1, "Voice ID1 Port {i}",
                                     "Invalid Voice ID contents or contains more than 22 words")),
                wordBox(S::VoiceID2, "VoiceID2Set", "Voice ID 2", 2,
                        voiceIdCheck(S::VoiceID2, "Voice ID2 Port {i}",
                                     "Invalid Voice ID Contents or contains more than 22 words")),
                wordBox(S::VoiceID3, "VoiceID3Set", "Voice ID 3", 3,
                        voiceIdCheck(S::VoiceID3, "Voice ID3 Port {i}",
                                     "Invalid Voice ID Contents or contains more than 22 words")),
            })
          .at(0, 0),
      group("ID Extras",
            {
                // Choosing an extra alone does not hold the user on the page.
                tableList(S::ID1Extras, "ID1ExtrasSet", "Voice ID 1").perPort().markerless(),
                tableList(S::ID2Extras, "ID2ExtrasSet", "Voice ID 2").perPort().markerless(),
                tableList(S::ID3Extras, "ID3ExtrasSet", "Voice ID 3").perPort().markerless(),
            })
          .at(0, 1),
      group("CW IDs",
            {
                wordBox(S::CWID1, "CWID1Set", "CW ID 1", 4, cwIdCheck(S::CWID1, "CW ID1 Port {i}")).length(200),
                wordBox(S::CWID2, "CWID2Set", "CW ID 2", 5, cwIdCheck(S::CWID2, "CW ID2 Port {i}")).length(200),
            })
          .at(1, 0),
      group("CW",
            {
                text(S::CWSpeed, "CWSpeedSet", "CW Speed").perPort().unit("WPM").field(6)
                    .msg("CW Speed Port {i}", "Entry must be whole number between {lo} and {hi}"),
                text(S::CWTone1, "CWTone1Set", "CW Tone 1").perPort().unit("Hz").field(7)
                    .msg("CW Tone 1 Port {i}", "Entry must be whole number between {lo} and {hi}"),
                text(S::CWTone2, "CwTone2Set", "CW Tone 2").perPort().unit("Hz").field(8).check(cwTone2Check),
            })
          .at(1, 1),
      group("Speech IDs", {checkBox(S::SpeechEnable, "SpeechEnabled", "Enabled").perPort()}).at(2, 0),
  };
  // The cancel texts and buttons note are given as plain strings; no aside group is declared for
  // this page.
  PageDecl d;
  d.tabs = {ports};
  d.buttonsNote = "All Ports";
  d.cancelSentence = "This will cancel all ID changes made to all ports since your last ID 'Apply' or 'Cancel'";
  d.cancelTitle = "ID CANCEL CHANGES";
  d.unsaved = UnsavedRule::ByAnyFlag;
  // One sequence of twelve settings: the IDs first, then speed, tones and speech, and the three
  // extras last.
  d.storeOrder = {{{S::VoiceID1, S::VoiceID2, S::VoiceID3, S::CWID1, S::CWID2, S::CWSpeed, S::CWTone1, S::CWTone2,
                    S::SpeechEnable, S::ID1Extras, S::ID2Extras, S::ID3Extras}}};
  return d;
}

}  // namespace

const PageDecl& IdDeclaration() {
  // A function-local static is built on the first call, once even under concurrent calls, and
  // every call returns the same object.
  static const PageDecl d = idDeclaration();
  return d;
}

}  // namespace korvo
