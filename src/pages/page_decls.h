#pragma once
// The eleven pages' declarations, without widgets: the pages build themselves from them,
// and the setting words (page_words.h), the verify result and the configuration sheet read
// them, so every program speaks of a setting as its page does.
#include <array>
#include <optional>

#include "model/configuration.h"
#include "pages/page_decl.h"

namespace korvo {

struct PageDeclEntry {
  const char* tabCaption;  // the main window's tab
  const char* formName;    // the page's name in error reports
  const PageDecl& (*declaration)();
};

// Index = tab index 0..10, in the main window's order.
const std::array<PageDeclEntry, kPageCount>& pageDeclarations();

const PageDecl& TimersDeclaration();
const PageDecl& CourtesyDeclaration();
const PageDecl& MacrosDeclaration();
const PageDecl& SchedulerDeclaration();
const PageDecl& AnalogDeclaration();
const PageDecl& IdDeclaration();
const PageDecl& MessageMacrosDeclaration();
const PageDecl& DtmfDeclaration();
const PageDecl& AlarmsDeclaration();
const PageDecl& AutopatchDeclaration();
const PageDecl& PortSwitchesDeclaration();

// Frames that a page fills with controls of its own, found by these captions.
inline constexpr const char* kCourtesySelectFrame = "Courtesy Tone";
inline constexpr const char* kMacroFunctionFrame = "Function List";
inline constexpr const char* kDtmfCharactersFrame = "DTMF Characters";
inline constexpr const char* kMacroSubsetFrame = "Macro SubSet";
inline constexpr const char* kTollRestrictFrame = "Toll Restrict";
inline constexpr const char* kUnlockCodesFrame = "Unlock, Lock, Terminator";

// The sixteen switches every port has, in Apply's order.
inline constexpr SettingId kPortSwitchesPerPort[] = {
    SettingId::TxEnable,  SettingId::RxEnable,      SettingId::FDup,     SettingId::SpeechOverride,
    SettingId::SpeechIDOverride, SettingId::PLAccess, SettingId::DTMFEnable, SettingId::DTMFNeedPL,
    SettingId::DTMFMute,  SettingId::DTMFCovertone, SettingId::MonMix,   SettingId::Kerchunk,
    SettingId::CTCSSID,   SettingId::CTCSSCT,       SettingId::PLEncodePolarity, SettingId::COSClose};

// The remote base page edits a frequency and its offset digit apart: parts of FreqString.
inline constexpr int kFrequencyPart = 0, kOffsetPart = 1;
// A field of an empty remote base memory.
inline constexpr const char* kNoneField = "NONE";

// Leaving DTMF memory n: the character check, then the terminator warnings.
std::optional<MessageDecl> CheckDtmfMemory(const PageValues& page, int n);

}  // namespace korvo
