#include "program/macro_erase.h"

#include <exception>

#include "datfile/error_log.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "platform/ui.h"
#include "program/commands.h"

namespace korvo {

namespace {

constexpr const char* kModule = "Macros";
constexpr int64_t kEraseGapMs = 500;

Answer ask(Ui& ui, Icon icon, const std::string& title, const std::string& text) {
  return ui.message({icon, Buttons::YesNo, std::nullopt, title, text});
}

void tell(Ui& ui, Icon icon, const std::string& title, const std::string& text) {
  ui.message({icon, Buttons::Ok, std::nullopt, title, text});
}

bool sendLine(ControllerLink& link, const std::string& line) {
  link.lastCommandText = line;
  if (link.SendStr(line + "\r")) link.CheckInput(line);
  return !link.commandError;
}

void play(ControllerLink& link, const Command& c) {
  for (const auto& code : c.tones) link.PlayDigit(code);
  link.PlayDigit(link.record().Terminator);
}

std::vector<Command> receiverCommands(const Configuration& cfg, int port) {
  std::vector<Command> out = settingCommands(cfg, SettingId::RcvMacroActive, port);
  for (Command& c : settingCommands(cfg, SettingId::RcvMacroInactive, port)) out.push_back(c);
  return out;
}

// True when every command went out and was acknowledged.
bool eraseSerial(Configuration& cfg, ControllerLink& link) {
  Ui& ui = link.ui();
  link.OpenSerialPort();
  if (link.portOpenFailed) {
    tell(ui, Icon::Critical, "MACRO ERASE FAILURE",
         "The program could not communicate with the controller and did not erase the macro data in the "
         "controller");
    return false;
  }
  const std::vector<Command> erase = eraseAllMacrosCommands();
  // The controller wants the first erase closed by the terminator and the second by "#".
  if (!sendLine(link, erase[0].serial + cfg.Terminator)) return false;
  if (!sendLine(link, erase[1].serial + "#")) return false;
  for (int p = 1; p <= 3; ++p)
    for (const Command& c : receiverCommands(cfg, p))
      if (!sendLine(link, c.serial)) return false;
  tell(ui, Icon::Information, "Erase All Macros", "The macros were erased in the controller");
  return true;
}

bool eraseTones(Configuration& cfg, ControllerLink& link) {
  // The transmitter must be keyed, or the tones go nowhere.
  link.KeyTransmitter(true);
  if (link.portOpenFailed) return false;
  link.Pause(link.settings.TxTemp);
  const std::vector<Command> erase = eraseAllMacrosCommands();
  link.SendUnlock(1);
  play(link, erase[0]);
  link.Pause(kEraseGapMs);
  play(link, erase[1]);
  link.SendLock();
  link.Pause(kEraseGapMs);
  for (int p = 1; p <= 3; ++p) {
    link.SendUnlock(p);
    for (const Command& c : receiverCommands(cfg, p)) play(link, c);
    link.SendLock();
  }
  return !link.commandError;
}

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

MacroEraseResult EraseAllMacros(Configuration& cfg, ControllerLink& link) {
  Ui& ui = link.ui();
  if (ask(ui, Icon::Critical, "ERASING ALL MACROS and PORT RESTRICTIONS",
          joinLines({"This will IMMEDIATELY erase all macros and all port restrictions IN THE CONTROLLER", "",
                     "Are you sure you want to proceed?", "YES to erase ALL, NO to return to editing"})) != Answer::Yes)
    return MacroEraseResult::Cancelled;
  const bool serial = link.SerialMode();
  // "NO to cancel without sending" cancels the whole erase: the record is left as it is,
  // so it still matches the controller.
  if (!serial &&
      ask(ui, Icon::Question, "ERASE ALL MACROS",
          joinLines({"Korvo Prepared to send commands to controller to erase all macros",
                     "Is your computer connected to the radio and is the radio tuned to the proper frequency for "
                     "repeater control?",
                     "", "YES to proceed and send the erase command, NO to cancel without sending the erase command"})) !=
          Answer::Yes)
    return MacroEraseResult::Cancelled;

  for (int p = 1; p <= 3; ++p) {
    cfg.RcvMacroActive[p] = cfg.RcvMacroInactive[p] = "90";
    cfg.RcvMacroActivePending[p] = cfg.RcvMacroInactivePending[p] = true;
  }
  bool sent = false;
  link.commandError = false;
  try {
    sent = serial ? eraseSerial(cfg, link) : eraseTones(cfg, link);
  } catch (const std::exception& e) {
    ReportError(ui, kModule, serial ? "EraseMacros_Serial" : "EraseMacros_DTMF", "", "", e);
    sent = false;
  }
  try {
    if (!serial) link.KeyTransmitter(false);
    link.ClosePort();
  } catch (const std::exception& e) {
    ReportError(ui, kModule, "Erase_Click", "", "", e);
  }
  link.portOpenFailed = false;
  link.commandError = false;
  eraseInRecord(cfg);
  return sent ? MacroEraseResult::Erased : MacroEraseResult::NotSent;
}

std::string MacrosErasedText(MacroEraseResult result) {
  if (result == MacroEraseResult::Erased)
    return "All Macros have been erased, both in Korvo and in the Quell. You should save your dat file now to "
           "reflect these changes";
  return "All Macros have been erased in Korvo, but NOT in the Quell: the controller did not take the erase "
         "commands. The next upload (Update Changes Only) erases them in the Quell. You should save your dat file now "
         "to reflect these changes";
}

}  // namespace korvo
