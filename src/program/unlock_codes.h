#pragma once
// The unlock, lock and terminator codes, changed apart from every other setting: the
// window's whole logic without its widgets, and the sending of the code changes. The
// desktop window shows `view`, forwards its boxes' edits and focus changes and its
// buttons, and moves the focus where a handler says.
#include <initializer_list>
#include <string>
#include <utility>

#include "model/indexed_array.h"

namespace korvo {

class ControllerLink;
class Ui;
struct Configuration;

inline constexpr const char* kUnlockFormModule = "frmUnlock";

// The New boxes, for handing the focus back.
enum class UnlockBox { None, PortUnlock1, PortUnlock2, PortUnlock3, Lock, Terminator };
UnlockBox portUnlockBox(int port);

// Sends every code change whose upload-pending flag is set: the port unlock codes 1..3,
// the lock code, the terminator, in that order. Each code moves into force in the record,
// and into section Unlock of the DAT file, only once the controller took it (serial port
// mode) or it was played (DTMF mode); the first failure leaves it and every later change
// pending. Opens and closes the link itself. True when everything due went out.
bool SendCodeChanges(Configuration& cfg, ControllerLink& link, Ui& ui);

class UnlockCodesForm {
 public:
  UnlockCodesForm(Configuration& cfg, ControllerLink& link, Ui& ui);

  // What the boxes show.
  struct View {
    IndexedArray<std::string, 3> currentPortUnlock, newPortUnlockSet;
    std::string currentLock, currentTerminator, newLockSet, newTerminatorSet;
    // A New box is red while it holds a value.
    IndexedArray<bool, 3> portUnlockRed{};
    bool lockRed = false, terminatorRed = false;
  };
  View view;

  // The working copy: the boxes' values (trimmed, upper-cased, "" for no change) and the
  // codes in force after the change, which the conflict checks compare.
  IndexedArray<std::string, 3> newPortUnlock, effectivePortUnlock;
  std::string newLock, effectiveLock, newTerminator, effectiveTerminator;
  // -1: nothing typed since load, send, save, record or cancel; 1, 2, 3: an unlock, the
  // lock or the terminator box was edited.
  int changeMarker = -1;

  // When the window opens: the working copy from the record, shown, nothing typed.
  void load();
  void LoadWorkingCopy();
  void ShowWorkingCopy();

  // A user's edit of a New box (not the window's own refills). Answer: the box is red.
  bool editPortUnlock(int port, const std::string& text);
  bool editLock(const std::string& text);
  bool editTerminator(const std::string& text);

  // Run when the focus leaves a New box (and for the box that has the focus before a
  // button acts). Answer: the focus may leave; false: the box keeps it.
  bool checkPortUnlock(int port);
  bool checkLock();
  bool checkTerminator();

  // The window's buttons. Send, Save and Record answer the box that must take the focus
  // back because a check stopped them (None when they went through or were declined).
  UnlockBox send();
  UnlockBox save();
  UnlockBox record();
  void cancel();
  // True: the window may close.
  bool close();

 private:
  enum class Purpose { Send, Save };
  UnlockBox sharedChecks(Purpose purpose);
  void refreshEffective();
  void afterButton();
  void writeCodes(std::initializer_list<std::pair<std::string, const std::string*>> keys);

  Configuration& cfg_;
  ControllerLink& link_;
  Ui& ui_;
};

// The texts of the window's boxes, for the tests.
std::string UpdateControllerQuestionText();
std::string TerminatorConflictText(int port, const std::string& terminator);

}  // namespace korvo
