#pragma once
// Reading the controller's memories back without touching the record being edited: the
// main memory, and the clock and autopatch boards' memories when asked, decoded into a
// record of their own. One conversation; it always ends with the lock sequence written
// and the port closed, also when it fails or the user cancels.
#include <functional>
#include <string>

#include "download/transfers.h"
#include "model/configuration.h"

namespace korvo {

class ControllerLink;

struct ReadBackChoices {
  bool rtc = false;  // the clock board's memory too
  bool ap = false;   // the autopatch board's memory too
};

// Where the read-back is: the memory under way ("Quell", "RTC", "Ovix"), its pieces done
// of about how many, and the seconds probably left for the whole read-back.
struct ReadBackStatus {
  std::string memory;
  long done = 0;
  long total = 0;
  double secondsLeft = 0;
};

struct ReadBackHooks {
  std::function<void(const ReadBackStatus&)> progress;
  // True: stop now (besides the progress window's own Escape).
  std::function<bool()> cancel;
};

enum class ReadBackEnd { Complete, Failed, Cancelled };

struct ReadBackResult {
  ReadBackEnd end = ReadBackEnd::Failed;
  // What the controller holds, decoded; HasRTC as chosen. Settings no memory holds are
  // left as ClearConfiguration leaves them.
  Configuration decoded;
  std::string problem;  // why it did not complete
};

// `link` is open or openable in serial port mode; its record supplies the lock code that
// closes a conversation broken off before the controller's own code was read. The
// captures go to `paths`.
ReadBackResult readBack(ControllerLink& link, const ReadBackChoices& choices, const CapturePaths& paths,
                        const ReadBackHooks& hooks = {}, TransferOptions options = {});

// Seconds the read-back of a controller holding `rec` takes on the wire at 9600 baud,
// with the pauses of the option captures.
double ReadBackWireSeconds(const Configuration& rec, const ReadBackChoices& choices);

// "about 42 s left", "about 2 min left".
std::string TimeLeftText(double seconds);

}  // namespace korvo
