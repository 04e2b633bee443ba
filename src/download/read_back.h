#pragma once
// Reading the controller's memories back without touching the record being edited: the
// main memory, and the clock and autopatch boards' memories when asked, decoded into a
// record of their own. One conversation; it always ends with the lock sequence written
// and the port closed, also when it fails or the user cancels.
#include <optional>
#include <string>

#include "download/transfers.h"
#include "model/configuration.h"

namespace korvo {

class ControllerLink;

struct ReadBackChoices {
  bool rtc = false;  // the clock board's memory too
  bool ap = false;   // the autopatch board's memory too
};

enum class ReadBackEnd { Complete, Failed, Cancelled };

struct ReadBackResult {
  ReadBackEnd end = ReadBackEnd::Failed;
  // What the controller holds, decoded; HasRTC as chosen. Settings no memory holds are
  // left as ClearConfiguration leaves them.
  Configuration decoded;
  std::string problem;  // why it did not complete
  // What the line did when a capture failed or was stopped; none when the capture came in
  // whole and only its decode or file failed.
  std::optional<ConversationFailure> failure;
};

// `link` is open or openable in serial port mode; its record supplies the lock code that
// closes a conversation broken off before the controller's own code was read. The
// captures go to `paths`. Every step's report carries, beside the bar, the time probably
// left for the whole read-back ("Downloading Data, about 42 s left") when that changes.
ReadBackResult readBack(ControllerLink& link, const ReadBackChoices& choices, const CapturePaths& paths,
                        TransferOptions options = {});

// Seconds the read-back of a controller holding `rec` takes on the wire at 9600 baud,
// with the pauses of the option captures.
double ReadBackWireSeconds(const Configuration& rec, const ReadBackChoices& choices);

// "about 42 s left", "about 2 min left".
std::string TimeLeftText(double seconds);

}  // namespace korvo
