#pragma once
// Why a conversation with the controller (an upload, a memory capture, a read-back) did not
// complete, and how far it had come: the link's own failure with the count of lines that
// went through before it. The command line prints its kind in a few words; the boxes that
// end an upload, a download or a verify add one line saying it.
#include <string>

#include "link/controller_link.h"

namespace korvo {

struct ConversationFailure {
  // The kind, and the box the user was shown about it (none for a cancel).
  LinkFailure link;
  // Lines that went through before it: commands the controller took, memory lines or option
  // records received. -1: not counted.
  long afterLine = -1;
  // Not the line's fault: something on this computer failed (a capture file could not be
  // written), said in a few words. Empty for every failure of the link itself.
  std::string localFault;
};

// The kind in a few words: "no answer after line 2048", "device lost", "cancelled".
std::string FailureKindText(const ConversationFailure& f);
// The line a box adds under its own text: "Reason: no answer after line 2048."
std::string FailureReasonLine(const ConversationFailure& f);

}  // namespace korvo
