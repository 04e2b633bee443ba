// The Special Codes/Autopatch page, as declared.
#include "pages/page_decls.h"

#include "model/option_boards.h"
#include "model/setting_specs.h"

namespace korvo {

namespace {

using S = SettingId;

// Both links must dial the same digits: only what the tones can play goes in.
constexpr const char* kDialText =
    "Autopatch: Phone Number invalid.  Must be at most 24 DTMF characters (0-9, A-D, * and #)";

// "0" stands for no code and is shown as "NONE"; an emptied box or "NONE" means "0".
std::string noneShown(const std::string& v) { return v == "0" ? "NONE" : v; }
// Reverses noneShown: "NONE" or an emptied box reads back as "0", and anything else passes through
// unchanged. For example, "0" shows as "NONE", and "NONE" reads back as "0".
std::string noneRead(const std::string& v) { return v.empty() || v == "NONE" ? "0" : v; }

// A DTMF field of this page: upper case, and an emptied box is simply invalid.
RowDecl dtmfField(SettingId id, const char* object, const char* caption, int field, int length) {
  // Every DTMF code field shares this setup. Only the field number and the maximum length change,
  // for example 8 for the user prefix and 20 for the answer code.
  return text(id, object, caption).field(field).upperCase().length(length).whenEmpty(nullptr);
}

// Everything sits on one untitled tab. The frames for the macro subset, the toll restriction list
// and the unlock codes get only a note or a checkbox here; AutopatchPage's constructor finds them
// by frame name and adds the rest of their widgets.
PageDecl autopatchDeclaration() {
  PageDecl d;
  TabDecl body{"", false, {}};
  // The autodial phone number row is chosen, so it edits the slot picked in the "AutoDial Slot"
  // list, 1 to kAutopatchBoard.autoDialSlots. Its length cap comes from the setting's own hi
  // bound.
  body.groups = {
      group("User DTMF Regenerate",
            {
                dtmfField(S::DTMFRegenPrefix, "DTMFRegenPrefixSet", "User DTMF Prefix", 4, 8)
                    .msg("User DTMF Prefix",
                         "User DTMF Regenerate: User DTMF Prefix invalid.  Must be between {lo} and {hi} DTMF "
                         "characters"),
                tableList(S::DTMFPort, "DTMFPortSet", "Send To Port").portsFor(PortContext::DtmfRegenPort),
                macroList(S::DTMFSpeech, "DTMFSpeechSet", "Macro To Use").withNone(),
            })
          .at(0, 0),
      group("DTMF Pad Test",
            {dtmfField(S::DTMFTestPrefix, "DTMFTestPrefixSet", "Prefix", 9, 7)
                 .msg("DTMF Pad Test", "DTMF Pad Test: Prefix invalid.  Must be between {lo} and {hi} DTMF characters")})
          .at(1, 0),
      group("Pre Access Code",
            {dtmfField(S::PreAccessPrefix, "PreAccessSet", "Code", 10, 6).displayedAs(noneShown, noneRead)
                 .msg("Pre Access Code", "Pre Access Code invalid.  Must be between {lo} and {hi} DTMF characters")})
          .at(2, 0),
      group("Pre Command Prefix",
            {dtmfField(S::PreProgramPrefix, "PreProgramSet", "Prefix", 11, 6).displayedAs(noneShown, noneRead)
                 .msg("Pre Program Prefix",
                      "Pre Program Prefix invalid.  Must be between {lo} and {hi} DTMF characters")})
          .at(3, 0),
      group("DTMF Mute Select",
            {optionButtons(S::DTMFMuteDigitSelect, "",
                           {{"FirstDigitSet", "1st Digit", "1"}, {"SecondDigitSet", "2nd Digit", "2"}})
                 .otherwise(1)})
          .at(4, 0),
      group("Autopatch",
            {
                dtmfField(S::APPrefix, "APPrefixSet", "Prefix", 5, 10)
                    .msg("Autopatch Prefix",
                         "Autopatch: Prefix invalid.  Must be between {lo} and {hi} DTMF characters"),
                dtmfField(S::AnswerCode, "AnswerCodeSet", "Answer Code", 6, 20)
                    .msg("Answer Code",
                         "Autopatch: Answer Code invalid.  Must be between {lo} and {hi} DTMF characters"),
                // Any typed character goes in; the check catches what is not a number.
                text(S::RingNumber, "RingNumberSet", "Number of Rings to Answer").field(7).words().length(3)
                    .whenEmpty(nullptr)
                    .msg("Ring Numbers", "Autopatch: Number Of Rings To Answer invalid.  Must be between {lo} and {hi}"),
                text(S::APTimeOut, "APTimeOutSet", "Timeout").field(8).words().length(6).whenEmpty(nullptr)
                    .msg("AP Timeout", "Autopatch: Timeout invalid.  Must be between {lo} and {hi}"),
                tableList(S::EnablePatch, "EnablePatchSet", "Ports To Allow").portsFor(PortContext::AutopatchPorts),
                checkBox(S::PatchMute, "PatchMuteSet", "Patch Muting"),
            })
          .at(0, 1, 3),
      group(kMacroSubsetFrame, {checkBox(S::MacroSubsetEnable, "MacroSubsetEnable", "Enable")})
          .alsoShows({S::MacroSubset})
          .at(3, 1, 2),
      group("Autodial Memories",
            {text(S::AutoDial, "AutoDialNumberSet", "Phone Number")
                 .chosen()
                 .upperCase()
                 .length(settingSpec(S::AutoDial).hi)
                 .whenEmpty(nullptr)
                 .msg("Phone Number", kDialText)})
          .choose({"AutoDialSlotSet", "AutoDial Slot", 1, kAutopatchBoard.autoDialSlots})
          .at(0, 2),
      group(kTollRestrictFrame, {}).alsoShows({S::TollRestrict}).at(1, 2, 3),
      group(kUnlockCodesFrame,
            {note("Unlock, Lock, and Terminator Codes are processed separately from all other changes")})
          .alsoShows({S::CurrentPortUnlock, S::NewPortUnlock, S::Lock, S::NewLock, S::Terminator, S::NewTerminator})
          .at(4, 2),
  };
  d.tabs = {body};
  // Not Alt+A: that is Apply's.
  d.cancelCaption = "&Cancel Changes";
  d.cancelSentence =
      "This will cancel all Special Codes/Autopatch changes made since your last Special Codes/Autopatch 'Apply' or "
      "Special Codes/Autopatch 'Cancel Changes'";
  d.cancelTitle = "SPECIAL CODES/AUTOPATCH CANCEL CHANGES";
  // Unlike the Analog and DTMF pages, which use AtOnce, this page uses the ByAnyFlag rule;
  // AutopatchPage also overrides pageFlagsPending.
  d.unsaved = UnsavedRule::ByAnyFlag;
  // AutopatchPage::storeChanges stores AutoDial and TollRestrict itself, element by element, and
  // runs only the steps from index 2 on. Keep those two steps first, or that skip would drop
  // different settings.
  d.storeOrder = {
      {{S::AutoDial}},
      {{S::TollRestrict}},
      {{S::DTMFRegenPrefix, S::DTMFPort, S::DTMFSpeech}},
      {{S::APPrefix, S::AnswerCode, S::RingNumber, S::APTimeOut, S::EnablePatch, S::PatchMute, S::DTMFTestPrefix,
        S::PreAccessPrefix, S::PreProgramPrefix, S::MacroSubset, S::MacroSubsetEnable, S::DTMFMuteDigitSelect}},
  };
  return d;
}

}  // namespace

// Built once on first use and shared by every later call.
const PageDecl& AutopatchDeclaration() {
  static const PageDecl d = autopatchDeclaration();
  return d;
}

}  // namespace korvo
