#pragma once
// Setting the controller's clock and calendar from the computer's clock.
namespace korvo {

class ControllerLink;

// Sends the computer's date ("1*5101" mmddyy) and then its time ("1*5100" hhnnss), read
// once, on a link the caller opened (in DTMF mode after port 1's unlock sequence); each
// line is awaited in serial port mode. Closes the link afterwards (DTMF mode: the lock
// sequence, then the transmitter released) and clears the command error flag. Does
// nothing while that flag is set. True only when both commands went out and, in serial
// port mode, were accepted; `dateSet` (when given) tells whether the date command alone was.
bool SendClockSetting(ControllerLink& link, bool* dateSet = nullptr);

// The scheduler page's Set Clock button: opens the link, sends the clock setting and
// closes the link. "Done" comes only when the controller took it; a command that failed
// ends with a box saying what was set and what was not (the date may be taken and the time
// refused), and a port that did not open with the port's own message alone.
bool SetClock(ControllerLink& link);

}  // namespace korvo
