#pragma once
// Erasing every macro and port restriction in the controller at once (the macros page's
// "Erase All Macros"), and in the record, so that the next upload agrees with what the
// controller holds.
#include <string>

namespace korvo {

class ControllerLink;
struct Configuration;

enum class MacroEraseResult {
  Cancelled,  // the user said No: nothing sent, nothing changed
  Erased,     // the controller took (serial) or was played (tones) every erase command
  NotSent,    // erased in the record only: the controller could not be reached or refused
};

// Asks, sends the erase over the link in force, then empties every macro and opens every
// macro to all ports in the record, setting their upload-pending flags. The receiver
// macros become "90". Opens and closes the link itself.
MacroEraseResult EraseAllMacros(Configuration& cfg, ControllerLink& link);

// The closing message for a result other than Cancelled: critical icon, title "MACROS ERASED".
std::string MacrosErasedText(MacroEraseResult result);
inline constexpr const char* kMacrosErasedTitle = "MACROS ERASED";

}  // namespace korvo
