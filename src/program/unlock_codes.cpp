/*
 * Manages the three port unlock codes, the lock code and the terminator digit. Each has a code in
 * force and a pending new code in the record, plus a pending flag. UnlockCodesForm keeps the
 * boxes' new codes and "effective" codes (new if valid, else in force) for the terminator-conflict
 * checks. send and save run sharedChecks to copy box codes into the record's pending fields; send
 * then transmits them through SendCodeChanges, which moves each sent code into force and writes it
 * to the DAT file. record writes box codes straight into force without sending, and changeMarker
 * (-1 after any reload) lets close detect unapplied edits.
 */
#include "program/unlock_codes.h"

#include <exception>
#include <utility>

#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/checks.h"
#include "model/configuration.h"
#include "model/setting_specs.h"
#include "model/vocabulary.h"
#include "platform/error_report.h"
#include "platform/ui.h"
#include "program/commands.h"

namespace korvo {

namespace {

constexpr const char* kUnlockSection = "Unlock";

void exclamation(Ui& ui, const std::string& title, const std::string& text) {
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  box.title = title;
  box.text = text;
  ui.message(box);
}

// Trims spaces and tabs and upper-cases ASCII, e.g. " 12ab " becomes "12AB".
std::string boxText(const std::string& text) { return upperAscii(trimSpaceTab(text)); }

// portKey("NewPortUnlock", 2) gives "NewPortUnlock(2)".
std::string portKey(const char* name, int port) { return std::string(name) + "(" + std::to_string(port) + ")"; }

// Writes keys of section Unlock into the DAT file at once, all in one save, so a code and
// its pending twin never disagree on disk.
void writeUnlockKeys(const Configuration& cfg, Ui& ui,
                     std::initializer_list<std::pair<std::string, const std::string*>> keys) {
  // Without a DAT file path nothing is written; the record changes stay in memory only.
  if (cfg.DatFilePath.empty()) return;
  try {
    IniDocument doc = IniDocument::load(cfg.DatFilePath);
    // Values are read through the pointers at write time, so callers update the fields before
    // calling.
    for (const auto& [key, value] : keys) doc.WriteSetting(kUnlockSection, key, *value);
    doc.save(cfg.DatFilePath);
  } catch (const std::exception& e) {
    // A load or save error is reported, not thrown, and the in-memory record keeps its changes.
    ReportError(ui, "Declarations", "WriteSetting", "", cfg.DatFilePath, e);
  }
}

// Moves a pending code into force. A flag without a pending code (left from elsewhere)
// re-sent the code in force, which stays.
void takeCode(std::string& current, std::string& pending) {
  if (pending.empty()) return;
  current = pending;
  pending.clear();
}

// One code change on the link in force; false when it failed. On the tone link it goes
// under `unlockPort`'s unlock sequence, and ends with the terminator still in force.
bool sendCodeCommand(LinkSession& session, const Command& c, const std::string& awaited, int unlockPort) {
  // An unlock that left the session failed skips the send. `awaited` is the reply text passed to
  // send.
  session.unlock(unlockPort);
  return !session.failed() && session.send(c.serial, c.tones, awaited);
}

bool sendAllCodes(Configuration& cfg, LinkSession& session, Ui& ui) {
  // Port codes go first, then the lock code, then the terminator. A failure returns at once,
  // leaving that change and all later ones pending with their flags still set.
  for (int p = 1; p <= 3; ++p) {
    if (!cfg.PortUnlockPending[p]) continue;
    Command c = portUnlockCommand(cfg, p);
    if (!sendCodeCommand(session, c, c.serial, p)) return false;
    cfg.PortUnlockPending[p] = false;
    // Locks before takeCode, so the lock sequence still uses the port code in force before this
    // change.
    session.lock();
    takeCode(cfg.CurrentPortUnlock[p], cfg.NewPortUnlock[p]);
    writeUnlockKeys(cfg, ui, {{portKey("CurrentPortUnlock", p), &cfg.CurrentPortUnlock[p]},
                              {portKey("NewPortUnlock", p), &cfg.NewPortUnlock[p]}});
  }
  if (cfg.LockPending) {
    Command c = lockCommand(cfg);
    if (!sendCodeCommand(session, c, c.serial, 1)) return false;
    cfg.LockPending = false;
    session.lock();  // still the old lock code
    takeCode(cfg.Lock, cfg.NewLock);
    writeUnlockKeys(cfg, ui, {{"Lock", &cfg.Lock}, {"NewLock", &cfg.NewLock}});
  }
  if (cfg.TerminatorPending) {
    Command c = terminatorCommand(cfg);
    // The failure message names this command without its port digit.
    if (!sendCodeCommand(session, c, c.serial.substr(1), 1)) return false;
    cfg.TerminatorPending = false;
    session.lock();  // still ending with the old terminator
    takeCode(cfg.Terminator, cfg.NewTerminator);
    writeUnlockKeys(cfg, ui, {{"Terminator", &cfg.Terminator}, {"NewTerminator", &cfg.NewTerminator}});
  }
  return true;
}

}  // namespace

// Ports outside 1..3 map to None.
UnlockBox portUnlockBox(int port) {
  switch (port) {
    case 1: return UnlockBox::PortUnlock1;
    case 2: return UnlockBox::PortUnlock2;
    case 3: return UnlockBox::PortUnlock3;
    default: return UnlockBox::None;
  }
}

std::string UpdateControllerQuestionText() {
  return joinLines({"Are you connected to the controller (serial mode)/ready to transmit updates (DTMF mode) at this "
                    "time?",
                    "", "YES, I am connected/ready to transmit and want to update the controller",
                    "NO, I am not connected/not ready to transmit",
                    "CANCEL, I do not want to update anything at this time", "",
                    "Do not answer yes if you are not connected/not ready to transmit or you risk blocking further "
                    "updates to the controller"});
}

// The digit is shown normalized by boxText.
std::string TerminatorConflictText(int port, const std::string& terminator) {
  return "Port " + std::to_string(port) + " Unlock Code cannot contain the Terminator Digit'" + boxText(terminator) +
         "'";
}

// Returns false when the link does not open, when any change fails, or on an exception; codes sent
// before a failure stay in force and on disk.
bool SendCodeChanges(Configuration& cfg, ControllerLink& link, Ui& ui) {
  bool ok = false;
  LinkSession session(link);
  try {
    if (session.open()) ok = sendAllCodes(cfg, session, ui);
  } catch (const std::exception& e) {
    ReportError(ui, kUnlockFormModule, "SendCodeChanges", "", "", e);
    ok = false;
  }
  try {
    // The closing lock sequence goes out with the codes now in force.
    if (session.isOpen()) session.lock();
    session.close();
  } catch (const std::exception& e) {
    ReportError(ui, kUnlockFormModule, "SendCodeChanges", "", "", e);
  }
  return ok;
}

UnlockCodesForm::UnlockCodesForm(Configuration& cfg, ControllerLink& link, Ui& ui)
    : cfg_(cfg), link_(link), ui_(ui) {}

// -1 marks "no edits since the last reload"; close() relies on it.
void UnlockCodesForm::load() {
  LoadWorkingCopy();
  ShowWorkingCopy();
  changeMarker = -1;
}

// An empty new code means none pending, so the effective code falls back to the one in force.
void UnlockCodesForm::LoadWorkingCopy() {
  for (int p = 1; p <= 3; ++p) {
    newPortUnlock[p] = cfg_.NewPortUnlock[p];
    effectivePortUnlock[p] = cfg_.NewPortUnlock[p].empty() ? cfg_.CurrentPortUnlock[p] : cfg_.NewPortUnlock[p];
  }
  newLock = cfg_.NewLock;
  effectiveLock = cfg_.NewLock.empty() ? cfg_.Lock : cfg_.NewLock;
  newTerminator = cfg_.NewTerminator;
  effectiveTerminator = cfg_.NewTerminator.empty() ? cfg_.Terminator : cfg_.NewTerminator;
}

// Current codes come from the record; the new-code boxes and their red marks come from the working
// copy, red meaning a new code is entered.
void UnlockCodesForm::ShowWorkingCopy() {
  for (int p = 1; p <= 3; ++p) {
    view.currentPortUnlock[p] = cfg_.CurrentPortUnlock[p];
    view.newPortUnlockSet[p] = newPortUnlock[p];
    view.portUnlockRed[p] = !newPortUnlock[p].empty();
  }
  view.currentLock = cfg_.Lock;
  view.currentTerminator = cfg_.Terminator;
  view.newLockSet = newLock;
  view.lockRed = !newLock.empty();
  view.newTerminatorSet = newTerminator;
  view.terminatorRed = !newTerminator.empty();
}

// The normalized text feeds the checks while the view keeps the text as typed. changeMarker
// records the kind of box edited last (1 port, 2 lock, 3 terminator). Returns whether the box now
// shows red.
bool UnlockCodesForm::editPortUnlock(int port, const std::string& text) {
  newPortUnlock[port] = boxText(text);
  view.newPortUnlockSet[port] = text;
  view.portUnlockRed[port] = !newPortUnlock[port].empty();
  changeMarker = 1;
  return view.portUnlockRed[port];
}

bool UnlockCodesForm::editLock(const std::string& text) {
  newLock = boxText(text);
  view.newLockSet = text;
  view.lockRed = !newLock.empty();
  changeMarker = 2;
  return view.lockRed;
}

bool UnlockCodesForm::editTerminator(const std::string& text) {
  newTerminator = boxText(text);
  view.newTerminatorSet = text;
  view.terminatorRed = !newTerminator.empty();
  changeMarker = 3;
  return view.terminatorRed;
}

// An invalid code shows the message and leaves the effective code as it was.
bool UnlockCodesForm::checkPortUnlock(int port) {
  if (newPortUnlock[port].empty()) {
    effectivePortUnlock[port] = cfg_.CurrentPortUnlock[port];
    return true;
  }
  // The port number is passed to settingValid along with the code.
  if (settingValid(cfg_, SettingId::NewPortUnlock, newPortUnlock[port], port)) {
    effectivePortUnlock[port] = newPortUnlock[port];
    return true;
  }
  exclamation(ui_, "Unlock Code Port " + std::to_string(port),
              "Unlock invalid.  Must be between 1 and 8 DTMF characters");
  return false;
}

bool UnlockCodesForm::checkLock() {
  if (newLock.empty()) {
    effectiveLock = cfg_.Lock;
    return true;
  }
  if (settingValid(cfg_, SettingId::NewLock, newLock)) {
    effectiveLock = newLock;
    return true;
  }
  exclamation(ui_, "Lock Code", "Lock code invalid.  Must be between 1 and 4 DTMF characters");
  return false;
}

bool UnlockCodesForm::checkTerminator() {
  if (newTerminator.empty()) {
    effectiveTerminator = cfg_.Terminator;
    return true;
  }
  if (settingValid(cfg_, SettingId::NewTerminator, newTerminator)) {
    effectiveTerminator = newTerminator;
    return true;
  }
  exclamation(ui_, "Terminator Code", "Terminator Digit invalid.  Must be a single DTMF character");
  return false;
}

// The effective codes as the boxes' validations leave them, without their messages: the
// conflict checks then compare what the boxes show even when a focus change went unseen.
void UnlockCodesForm::refreshEffective() {
  // An invalid entry keeps the effective value from the last refresh or validation.
  for (int p = 1; p <= 3; ++p) {
    if (newPortUnlock[p].empty())
      effectivePortUnlock[p] = cfg_.CurrentPortUnlock[p];
    else if (CheckDtmfDigits(newPortUnlock[p], 1, 8) == kValid)
      effectivePortUnlock[p] = newPortUnlock[p];
  }
  if (newLock.empty())
    effectiveLock = cfg_.Lock;
  else if (CheckDtmfDigits(newLock, 1, 4) == kValid)
    effectiveLock = newLock;
  if (newTerminator.empty())
    effectiveTerminator = cfg_.Terminator;
  else if (CheckDtmfDigits(newTerminator, 1, 1) == kValid)
    effectiveTerminator = newTerminator;
}

// Thin wrapper so the form's buttons write through the same single-save path.
void UnlockCodesForm::writeCodes(std::initializer_list<std::pair<std::string, const std::string*>> keys) {
  writeUnlockKeys(cfg_, ui_, keys);
}

// Returns the box that failed, for the caller to focus, or None. Each port is checked for a
// terminator conflict, then validated, then taken. The lock gets the same three steps; the
// terminator is only validated and taken. Example: effective port 2 code "1234" with terminator
// "3" stops at port 2, after port 1's code was already taken.
UnlockBox UnlockCodesForm::sharedChecks(Purpose purpose) {
  refreshEffective();
  const std::string terminator = boxText(effectiveTerminator);
  // Each code passed is taken at once; a later failure keeps what was taken before it.
  auto take = [&](const std::string& value, std::string& pending, bool& flag, const std::string& key) {
    if (purpose == Purpose::Send) {
      if (!value.empty()) pending = value;
      flag = !value.empty();
    } else if (!value.empty()) {
      pending = value;
      writeCodes({{key, &pending}});
    }
  };
  for (int p = 1; p <= 3; ++p) {
    if (effectivePortUnlock[p].find(terminator) != std::string::npos) {
      exclamation(ui_, "Unlock Code and Terminator Conflict", TerminatorConflictText(p, effectiveTerminator));
      return portUnlockBox(p);
    }
    if (!newPortUnlock[p].empty() && !checkPortUnlock(p)) return portUnlockBox(p);
    // Goes through a local because `take` needs a bool reference.
    bool flag = cfg_.PortUnlockPending[p];
    take(newPortUnlock[p], cfg_.NewPortUnlock[p], flag, portKey("NewPortUnlock", p));
    cfg_.PortUnlockPending[p] = flag;
  }
  if (effectiveLock.find(terminator) != std::string::npos) {
    exclamation(ui_, "Lock Code and Terminator Conflict", "Lock Code cannot contain the Terminator Digit");
    return UnlockBox::Lock;
  }
  if (!newLock.empty() && !checkLock()) return UnlockBox::Lock;
  take(newLock, cfg_.NewLock, cfg_.LockPending, "NewLock");
  if (!newTerminator.empty() && !checkTerminator()) return UnlockBox::Terminator;
  take(newTerminator, cfg_.NewTerminator, cfg_.TerminatorPending, "NewTerminator");
  return UnlockBox::None;
}

void UnlockCodesForm::afterButton() {
  LoadWorkingCopy();
  ShowWorkingCopy();
  changeMarker = -1;
}

UnlockBox UnlockCodesForm::send() {
  try {
    UnlockBox stop = sharedChecks(Purpose::Send);
    if (stop != UnlockBox::None) return stop;
    MessageBoxSpec ask;
    ask.icon = Icon::Question;
    ask.buttons = Buttons::YesNoCancel;
    ask.defaultButton = Answer::Cancel;
    ask.title = "UPDATE CONTROLLER";
    ask.question = QuestionId::UnlockUpdateController;
    ask.text = UpdateControllerQuestionText();
    // No and Cancel both land here (Cancel is the default). afterButton is not called on this
    // path, so the boxes and changeMarker stay as they were.
    if (ui_.message(ask) != Answer::Yes) {
      // The codes stay pending in the record for the next complete upload.
      MessageBoxSpec told;
      told.icon = Icon::Information;
      told.buttons = Buttons::Ok;
      told.title = "CONTROLLER NOT UPDATED";
      told.text = "The controller was NOT updated";
      ui_.message(told);
      return UnlockBox::None;
    }
    // The result is ignored. The form reloads from the record either way, so codes that did not go
    // out reappear as pending.
    SendCodeChanges(cfg_, link_, ui_);
    afterButton();
  } catch (const std::exception& e) {
    ReportError(ui_, kUnlockFormModule, "cmdSend_Click", "", "", e);
  }
  return UnlockBox::None;
}

// Takes the codes as pending and writes them to the DAT file without touching the link.
UnlockBox UnlockCodesForm::save() {
  try {
    UnlockBox stop = sharedChecks(Purpose::Save);
    if (stop != UnlockBox::None) return stop;
    afterButton();
  } catch (const std::exception& e) {
    ReportError(ui_, kUnlockFormModule, "cmdSave_Click", "", "", e);
  }
  return UnlockBox::None;
}

UnlockBox UnlockCodesForm::record() {
  try {
    // No conflict check: these codes are already in force on the controller. Each box
    // still holds a DTMF code (its own check, as when the focus left it), so the DAT
    // file never takes a code the next load would throw away.
    for (int p = 1; p <= 3; ++p)
      if (!newPortUnlock[p].empty() && !checkPortUnlock(p)) return portUnlockBox(p);
    if (!newLock.empty() && !checkLock()) return UnlockBox::Lock;
    if (!newTerminator.empty() && !checkTerminator()) return UnlockBox::Terminator;

    // Each box code goes straight into force and its pending code is cleared. Pending flags are
    // left as they are.
    for (int p = 1; p <= 3; ++p) {
      if (newPortUnlock[p].empty()) continue;
      cfg_.CurrentPortUnlock[p] = newPortUnlock[p];
      cfg_.NewPortUnlock[p].clear();
      writeCodes({{portKey("CurrentPortUnlock", p), &cfg_.CurrentPortUnlock[p]},
                  {portKey("NewPortUnlock", p), &cfg_.NewPortUnlock[p]}});
    }
    if (!newLock.empty()) {
      cfg_.Lock = newLock;
      cfg_.NewLock.clear();
      writeCodes({{"Lock", &cfg_.Lock}, {"NewLock", &cfg_.NewLock}});
    }
    if (!newTerminator.empty()) {
      cfg_.Terminator = newTerminator;
      cfg_.NewTerminator.clear();
      writeCodes({{"Terminator", &cfg_.Terminator}, {"NewTerminator", &cfg_.NewTerminator}});
    }
    afterButton();
  } catch (const std::exception& e) {
    ReportError(ui_, kUnlockFormModule, "cmdRecord_Click", "", "", e);
  }
  return UnlockBox::None;
}

// Yes reloads from the record and discards box edits. Codes that sharedChecks already took stay
// pending.
void UnlockCodesForm::cancel() {
  try {
    MessageBoxSpec ask;
    ask.icon = Icon::Question;
    ask.buttons = Buttons::YesNo;
    ask.title = "CANCEL UPDATE";
    ask.question = QuestionId::UnlockCancelUpdate;
    ask.text = joinLines({"This will cancel all changes that have not yet been sent to the controller", "",
                          "YES to proceed, NO to continue editing the data"});
    if (ui_.message(ask) == Answer::Yes) afterButton();
  } catch (const std::exception& e) {
    ReportError(ui_, kUnlockFormModule, "cmdCancel_Click", "", "", e);
  }
}

// Closing is allowed only when nothing was edited since the last load or button. Otherwise the
// user is told and the form stays open.
bool UnlockCodesForm::close() {
  if (changeMarker == -1) return true;
  exclamation(ui_, "Unapplied Changes", joinLines({"You have unapplied changes", "", "Either apply them or cancel them"}));
  return false;
}

}  // namespace korvo
