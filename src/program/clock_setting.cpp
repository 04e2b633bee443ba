#include "program/clock_setting.h"

#include <exception>
#include <string>

#include "datfile/error_log.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/ui.h"
#include "program/commands.h"

namespace korvo {

namespace {

constexpr int64_t kBeforeDateMs = 50;
constexpr int64_t kBetweenDateAndTimeMs = 500;

bool sendLine(ControllerLink& link, const Command& c) {
  if (link.SendStr(c.serial + "\r")) link.CheckInput(c.serial);
  return !link.commandError;
}

void play(ControllerLink& link, const Command& c) {
  for (const auto& code : c.tones) link.PlayDigit(code);
  link.PlayDigit(link.record().Terminator);
}

void messageBox(Ui& ui, Icon icon, const std::string& title, const std::string& text) {
  MessageBoxSpec box;
  box.icon = icon;
  box.buttons = Buttons::Ok;
  box.title = title;
  box.text = text;
  ui.message(box);
}

}  // namespace

bool SendClockSetting(ControllerLink& link, bool* dateSet) {
  bool dateOk = false;
  if (dateSet) *dateSet = false;
  if (link.commandError) return false;
  const bool serial = link.SerialMode();
  bool ok = false;
  try {
    const LocalDateTime now = link.clock().localNow();
    const Command date = clockDateCommand(now);
    const Command time = clockTimeCommand(now);
    if (serial) {
      // A port that did not open takes nothing, and its silence is no acceptance.
      if (link.port().isOpen()) {
        link.clock().sleepMs(kBeforeDateMs);
        if (sendLine(link, date)) {
          dateOk = true;
          link.clock().sleepMs(kBetweenDateAndTimeMs);
          ok = sendLine(link, time);
        }
      }
    } else {
      link.KeyTransmitter(true);
      if (!link.portOpenFailed) {
        play(link, date);
        dateOk = !link.commandError;
        play(link, time);
        ok = !link.commandError;
      }
    }
  } catch (const std::exception& e) {
    ReportError(link.ui(), kLinkModule, "SendClockSetting", "", "", e);
    ok = false;
  }
  if (dateSet) *dateSet = dateOk;
  try {
    if (serial) {
      link.ClosePort();
    } else {
      if (!link.portOpenFailed) link.SendLock();
      link.KeyTransmitter(false);
    }
  } catch (const std::exception& e) {
    ReportError(link.ui(), kLinkModule, "SendClockSetting", "", "", e);
  }
  link.commandError = false;
  return ok;
}

bool SetClock(ControllerLink& link) {
  Ui& ui = link.ui();
  const bool serial = link.SerialMode();
  bool ok = false;
  // Nothing of this button has run yet: an old failure must not stop it.
  link.commandError = false;
  try {
    if (serial) {
      link.OpenSerialPort();
    } else {
      link.KeyTransmitter(true);
      if (!link.portOpenFailed) {
        link.Pause(link.settings.TxTemp);
        link.SendUnlock(1);
      }
    }
    // A port that did not open has said so in its own box; nothing more to tell.
    if (!link.portOpenFailed) {
      bool dateSet = false;
      ok = SendClockSetting(link, &dateSet);
      if (ok)
        messageBox(ui, Icon::None, "Done", "Clock and Calendar have been successfully set");
      else if (dateSet)
        messageBox(ui, Icon::Exclamation, "Set Clock", "The Calendar (date) was set, but the Clock (time) was NOT set");
      else
        messageBox(ui, Icon::Exclamation, "Set Clock", "The Clock and Calendar were NOT set");
    }
  } catch (const std::exception& e) {
    ReportError(ui, "Scheduler", "ClockSet_Click", "", "", e);
    ok = false;
  }
  try {
    link.portOpenFailed = false;
    if (!serial) link.KeyTransmitter(false);
    link.ClosePort();
  } catch (const std::exception& e) {
    ReportError(ui, "Scheduler", "ClockSet_Click", "", "", e);
  }
  link.commandError = false;
  return ok;
}

}  // namespace korvo
