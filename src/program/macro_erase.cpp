/*
 * Erases every macro and port restriction in both the controller and the record. EraseAllMacros
 * asks the user, and on the tone link asks again whether the radio is ready. It then sets the
 * three receiver macros to "90" and has eraseInController send the erase over a LinkSession. After
 * closing the session it always empties the record through eraseInRecord, whatever the send
 * outcome. Exceptions from sending or closing are reported and never leave EraseAllMacros; one
 * raised while sending counts as not sent.
 */
#include "program/macro_erase.h"

#include <exception>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "platform/error_report.h"
#include "platform/ui.h"
#include "program/commands.h"

namespace korvo {

namespace {

constexpr const char* kModule = "Macros";
// The gap after each erase command, taken only on the tone link (PauseOn::Tones).
constexpr int64_t kEraseGapMs = 500;

Answer ask(Ui& ui, QuestionId question, Icon icon, const std::string& title, const std::string& text) {
  return ui.message({icon, Buttons::YesNo, std::nullopt, title, text, question});
}

void tell(Ui& ui, Icon icon, const std::string& title, const std::string& text) {
  ui.message({icon, Buttons::Ok, std::nullopt, title, text});
}

// Builds the port's active then inactive receiver macro commands from the record. They carry "90"
// only because EraseAllMacros writes those values before calling eraseInController.
std::vector<Command> receiverCommands(const Configuration& cfg, int port) {
  std::vector<Command> out = settingCommands(cfg, SettingId::RcvMacroActive, port);
  for (Command& c : settingCommands(cfg, SettingId::RcvMacroInactive, port)) out.push_back(c);
  return out;
}

// True when every command went out and, over the cable, was acknowledged.
bool eraseInController(Configuration& cfg, LinkSession& session) {
  Ui& ui = session.link().ui();
  // locks() is true on the tone link, so this box shows only over the cable.
  if (!session.open()) {
    // Over the cable the user hears it from this box too; by tones the port's box says it all.
    if (!session.locks())
      tell(ui, Icon::Critical, "MACRO ERASE FAILURE",
           "The program could not communicate with the controller and did not erase the macro data in the "
           "controller");
    return false;
  }
  // Indexes [0] and [1] below, so the erase list must hold at least two commands.
  const std::vector<Command> erase = eraseAllMacrosCommands();
  // Over the cable the controller wants the first erase closed by the terminator and the
  // second by "#"; by tones each command ends with the terminator.
  session.unlock(1);
  // A failed send returns at once with port 1 still unlocked; the caller's close() still runs.
  if (!session.send(erase[0].serial + cfg.Terminator, erase[0].tones)) return false;
  session.pause(kEraseGapMs, LinkSession::PauseOn::Tones);
  if (!session.send(erase[1].serial + "#", erase[1].tones)) return false;
  session.lock();
  session.pause(kEraseGapMs, LinkSession::PauseOn::Tones);
  // Each of ports 1..3 gets its own unlock, its two receiver macro settings and a lock, in that
  // order.
  for (int p = 1; p <= 3; ++p) {
    session.unlock(p);
    for (const Command& c : receiverCommands(cfg, p))
      if (!session.send(c.serial, c.tones)) return false;
    session.lock();
  }
  // Catches a failure the session recorded during the unlocks and locks, whose results are not
  // checked above.
  if (session.failed()) return false;
  if (!session.locks()) tell(ui, Icon::Information, "Erase All Macros", "The macros were erased in the controller");
  return true;
}

// Macros 1..40 and short macros 1..50 together cover macro numbers 1..90. "123" opens each of the
// 90 to all three ports. The pending flags make the next upload send every entry, and Saved =
// false marks the record as changed.
void eraseInRecord(Configuration& cfg) {
  for (int i = 1; i <= 40; ++i) {
    cfg.Macro[i] = kNoneStored;
    cfg.MacroPending[i] = cfg.MacroCodePending[i] = true;
  }
  for (int i = 1; i <= 50; ++i) {
    cfg.ShortMacro[i] = kNoneStored;
    cfg.ShortMacroPending[i] = cfg.ShortMacroCodePending[i] = true;
  }
  for (int i = 1; i <= 90; ++i) {
    cfg.PortToAllow[i] = "123";
    cfg.PortToAllowPending[i] = true;
  }
  cfg.Saved = false;
}

}  // namespace

// Any answer but Yes returns Cancelled before anything in the record or on the link changes.
MacroEraseResult EraseAllMacros(Configuration& cfg, ControllerLink& link) {
  Ui& ui = link.ui();
  if (ask(ui, QuestionId::MacroEraseAll, Icon::Critical, "ERASING ALL MACROS and PORT RESTRICTIONS",
          joinLines({"This will IMMEDIATELY erase all macros and all port restrictions IN THE CONTROLLER", "",
                     "Are you sure you want to proceed?", "YES to erase ALL, NO to return to editing"})) != Answer::Yes)
    return MacroEraseResult::Cancelled;
  // "NO to cancel without sending" cancels the whole erase: the record is left as it is,
  // so it still matches the controller.
  LinkSession session(link);
  // The readiness question is asked only on the tone link.
  if (session.locks() &&
      ask(ui, QuestionId::MacroEraseSend, Icon::Question, "ERASE ALL MACROS",
          joinLines({"Korvo Prepared to send commands to controller to erase all macros",
                     "Is your computer connected to the radio and is the radio tuned to the proper frequency for "
                     "repeater control?",
                     "", "YES to proceed and send the erase command, NO to cancel without sending the erase command"})) !=
          Answer::Yes)
    return MacroEraseResult::Cancelled;

  // Set before sending, so receiverCommands reads "90". The values and their pending flags stay
  // even when the send fails, so a later upload still carries them.
  for (int p = 1; p <= 3; ++p) {
    cfg.RcvMacroActive[p] = cfg.RcvMacroInactive[p] = "90";
    cfg.RcvMacroActivePending[p] = cfg.RcvMacroInactivePending[p] = true;
  }
  bool sent = false;
  try {
    sent = eraseInController(cfg, session);
  } catch (const std::exception& e) {
    // The reported routine name tells the tone link from the serial link.
    ReportError(ui, kModule, session.locks() ? "EraseMacros_DTMF" : "EraseMacros_Serial", "", "", e);
    sent = false;
  }
  try {
    // Runs after success, failure or an exception alike, so the link is never left open.
    session.close();
  } catch (const std::exception& e) {
    ReportError(ui, kModule, "Erase_Click", "", "", e);
  }
  // The record is emptied even when nothing reached the controller; the result only picks the
  // closing text.
  eraseInRecord(cfg);
  return sent ? MacroEraseResult::Erased : MacroEraseResult::NotSent;
}

// Any result but Erased, Cancelled included, gets the not-in-the-controller text.
std::string MacrosErasedText(MacroEraseResult result) {
  if (result == MacroEraseResult::Erased)
    return "All Macros have been erased, both in Korvo and in the Quell. You should save your dat file now to "
           "reflect these changes";
  return "All Macros have been erased in Korvo, but NOT in the Quell: the controller did not take the erase "
         "commands. The next upload (Update Changes Only) erases them in the Quell. You should save your dat file now "
         "to reflect these changes";
}

}  // namespace korvo
