#include "program/clock_setting.h"

#include <exception>
#include <string>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/ui.h"
#include "program/commands.h"

namespace korvo {

namespace {

constexpr int64_t kBeforeDateMs = 50;
constexpr int64_t kBetweenDateAndTimeMs = 500;

void messageBox(Ui& ui, Icon icon, const std::string& title, const std::string& text) {
  MessageBoxSpec box;
  box.icon = icon;
  box.buttons = Buttons::Ok;
  box.title = title;
  box.text = text;
  ui.message(box);
}

}  // namespace

bool SendClockSetting(LinkSession& session, bool* dateSet) {
  if (dateSet) *dateSet = false;
  // A link that did not open takes nothing, and a conversation that already failed goes no further.
  if (!session.isOpen() || session.failed()) return false;
  const LocalDateTime now = session.link().clock().localNow();
  const Command date = clockDateCommand(now);
  const Command time = clockTimeCommand(now);
  session.pause(kBeforeDateMs, LinkSession::PauseOn::Cable);
  if (!session.send(date.serial, date.tones)) return false;
  if (dateSet) *dateSet = true;
  session.pause(kBetweenDateAndTimeMs, LinkSession::PauseOn::Cable);
  return session.send(time.serial, time.tones);
}

bool SetClock(ControllerLink& link) {
  Ui& ui = link.ui();
  bool ok = false;
  try {
    LinkSession session(link);
    // A port that did not open has said so in its own box; nothing more to tell.
    if (!session.open()) return false;
    session.unlock(1);
    bool dateSet = false;
    ok = SendClockSetting(session, &dateSet);
    session.close();  // locked and released before the user is told
    if (ok)
      messageBox(ui, Icon::None, "Done", "Clock and Calendar have been successfully set");
    else if (dateSet)
      messageBox(ui, Icon::Exclamation, "Set Clock", "The Calendar (date) was set, but the Clock (time) was NOT set");
    else
      messageBox(ui, Icon::Exclamation, "Set Clock", "The Clock and Calendar were NOT set");
  } catch (const std::exception& e) {
    ReportError(ui, "Scheduler", "ClockSet_Click", "", "", e);
    ok = false;
  }
  return ok;
}

}  // namespace korvo
