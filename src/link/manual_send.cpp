#include "link/manual_send.h"

#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/checks.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace korvo {

std::optional<char> ManualSendKeyChar(char typed) {
  char upper = (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
  if (isDtmfCharacter(upper)) return upper;
  return std::nullopt;
}

bool SendManualLine(ControllerLink& link, std::string& line) {
  bool sent = false;
  {
    // No unlock, so no closing lock sequence: the user's own line is all that goes out.
    LinkSession session(link);
    if (!line.empty() && session.open()) {
      session.pause(100, LinkSession::PauseOn::Cable);
      sent = session.sendTyped(line);
    }
  }
  line.clear();
  return sent;
}

}  // namespace korvo
