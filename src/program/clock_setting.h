#pragma once
// Setting the controller's clock and calendar from the computer's clock.
namespace korvo {

class ControllerLink;
class LinkSession;

// Sends the computer's date ("1*5101" mmddyy) and then its time ("1*5100" hhnnss), read
// once, in a conversation the caller opened (by tones after port 1's unlock sequence);
// each line is awaited over the cable. Does nothing in a conversation that already
// failed. True only when both commands went out and, over the cable, were accepted;
// `dateSet` (when given) tells whether the date command alone was.
bool SendClockSetting(LinkSession& session, bool* dateSet = nullptr);

// The scheduler page's Set Clock button: opens the link, sends the clock setting and
// closes the link. "Done" comes only when the controller took it; a command that failed
// ends with a box saying what was set and what was not (the date may be taken and the time
// refused), and a port that did not open with the port's own message alone.
bool SetClock(ControllerLink& link);

}  // namespace korvo
