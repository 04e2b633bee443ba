#pragma once
// Sending one typed command line by hand, over the cable or as tones.
#include <optional>
#include <string>
#include <string_view>

#include "link/controller_link.h"

namespace korvo {

// The typing rule of the manual send box: the character to type (letters upper-cased),
// or nullopt when the key is refused and the window beeps.
std::optional<char> ManualSendKeyChar(char typed);

// Sends the line as typed (the port digit included) and empties it. Serial port mode:
// opens the port, writes the line and CR, awaits the acknowledgement, closes the port.
// DTMF mode: keys the transmitter, waits the key-up delay, plays the line, releases it. The
// answer says whether the line went out (and was accepted); `failure`, when given, receives
// why it did not (the user has been told).
bool SendManualLine(ControllerLink& link, std::string& line, std::optional<LinkFailure>* failure = nullptr);

// Text pasted into the manual send box, under the typing rule: the characters to insert
// (letters upper-cased), or why the whole paste is refused (more than one line, or
// characters that are no DTMF characters). A line break at its end is no second line.
struct ManualPaste {
  std::string line;
  std::string refusal;  // empty: taken
};
ManualPaste ManualSendPaste(std::string_view text);

// What became of a line sent by hand, in one sentence for the window: accepted with "+",
// refused, played as tones, or not sent. `sent` and `failure` are SendManualLine's answers.
std::string ManualSendReport(const ControllerLink& link, const std::string& line, bool sent,
                             const std::optional<LinkFailure>& failure);

}  // namespace korvo
