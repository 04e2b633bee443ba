#pragma once
// Sending one typed command line by hand, over the cable or as tones.
#include <optional>
#include <string>

namespace korvo {

class ControllerLink;

// The typing rule of the manual send box: the character to type (letters upper-cased),
// or nullopt when the key is refused and the window beeps.
std::optional<char> ManualSendKeyChar(char typed);

// Sends the line as typed (the port digit included) and empties it. Serial port mode:
// opens the port, writes the line and CR, awaits the acknowledgement, closes the port.
// DTMF mode: keys the transmitter, waits the key-up delay, plays the line, releases it. The link's flags are
// cleared afterwards; the answer says whether the line went out (and was accepted).
bool SendManualLine(ControllerLink& link, std::string& line);

}  // namespace korvo
