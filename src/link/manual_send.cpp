#include "link/manual_send.h"

#include "link/controller_link.h"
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
  const bool serial = link.SerialMode();
  if (!line.empty()) {
    if (serial) {
      link.portOpenFailed = true;
      link.OpenSerialPort();
      if (link.portOpenFailed) {
        link.portOpenFailed = false;  // its message has been shown; nothing is sent
      } else {
        link.clock().sleepMs(100);
        link.lastCommandText = line;
        if (link.SendStr(line + "\r")) link.CheckInput(line);
        sent = !link.commandError;
      }
    } else {
      link.portOpenFailed = false;
      link.KeyTransmitter(true);
      if (link.portOpenFailed) {
        link.portOpenFailed = false;
      } else {
        // The transmitter needs its key-up time, or the first digits never go on the air.
        link.Pause(link.settings.TxTemp);
        link.PlayDigits(line);
        link.KeyTransmitter(false);
        sent = !link.commandError;
      }
    }
  }
  line.clear();
  if (serial) {
    link.ClosePort();
  } else {
    // No closing lock sequence: the transmitter is released by now, so its tones would
    // only reach the speaker (or, through a VOX, lock the controller unasked).
    link.KeyTransmitter(false);
  }
  link.commandError = false;
  return sent;
}

}  // namespace korvo
