#pragma once
// The one pattern every editing page follows: the page keeps a working copy of the values
// it edits, shows each edited-but-not-applied value in red, checks a typed value when the
// focus leaves its box (and keeps the focus there when the check fails), and only Apply
// moves the changes into the record, setting their upload-pending flags. Cancel Changes
// throws the working copy away; the main window asks the page before leaving it.
//
// A page binds each control to one element of one setting; the base class then does the
// filling, the change handling, the colours, the checks and the comparing.
#include <QWidget>

#include <functional>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/choice_tables.h"
#include "model/settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace korvo {

class Clock;
class ControllerLink;
class Ui;
struct Configuration;

// What a page needs from the program; everything outlives the page.
struct PageContext {
  Configuration& cfg;
  Ui& ui;
  ControllerLink& link;
  Clock& clock;
};

// The fixed facts of one page, in the main window's tab order.
struct PageInfo {
  int tabIndex;  // 0..10; the page's unapplied-changes marker is entry tabIndex + 1
  const char* tabCaption;
  const char* formName;
  const char* unappliedTitle;
  const char* unappliedText;
};

class Page : public QWidget {
  Q_OBJECT

 public:
  Page(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);
  ~Page() override;

  const PageInfo& info() const { return info_; }
  // -1: nothing unapplied; 0: a list or check box changed; n > 0: text field n changed last.
  int marker() const;
  void setMarker(int marker);
  int currentPort() const { return currentPort_; }

  // Fills the lists, loads and shows the working copy, selects the first tab, port 1,
  // marker -1.
  void Form_Load();
  // Record -> working copy, for every bound element.
  virtual void LoadWorkingCopy();
  // Working copy -> controls, dependent enabling, every control black.
  virtual void ShowWorkingCopy();
  // Exactly what the Apply button does; true when the changes went into the record.
  bool DoApply();
  // Asks, and on Yes reloads the working copy.
  void CancelChanges();
  // Before the main window leaves this page: true when the user must stay (the page has
  // said why).
  bool CheckUnappliedChanges();

  // The working copy of one element (index 0 for a setting without one).
  const std::string& workingCopy(SettingId id, int index = 0) const;
  // The control bound to an element, for tests and for moving the focus.
  QWidget* control(SettingId id, int index = 0) const;
  // Whether a control shows the changed (red) colour.
  static bool isMarkedChanged(const QWidget* control);

 protected:
  // How an element's index is found when Apply re-checks the last edited field.
  enum class Element { PerPort, PerItem, Single };
  // Runs a field's check on the working copy; shows the field's own message and answers
  // false when the value is invalid.
  using FieldCheck = std::function<bool(int index)>;

  // Binding controls. The control's change handler writes the working copy, colours it
  // and sets the marker (field number for text, 0 otherwise).
  QLineEdit* bindText(QLineEdit* edit, SettingId id, int index, int fieldNo, Element element, FieldCheck check,
                      bool numericOnly = true);
  // Items "1".."90"; stores the two-digit macro number ("07").
  QComboBox* bindMacroList(QComboBox* combo, SettingId id, int index);
  // One item per table row, the row's value as item data; stores the value as plain digits.
  QComboBox* bindTableList(QComboBox* combo, SettingId id, int index, const ChoiceTable& table);
  QCheckBox* bindCheck(QCheckBox* box, SettingId id, int index);

  // Page specifics.
  virtual void selectFirstTab() {}
  // Enables and disables controls that depend on other values; runs after every show and
  // after every change.
  virtual void updateDependents() {}
  // Apply's step 3: compare and store every element in the page's order (use `store`).
  virtual void storeChanges() = 0;
  virtual std::string cancelSentence() const = 0;
  virtual std::string cancelTitle() const = 0;

  // Stores one element when its working copy differs from the record: sets `flag`, and
  // marks the configuration unsaved when the page does that at once. True when stored.
  bool store(SettingId id, int index, bool& flag);
  // Pages that mark the configuration unsaved only when a flag of theirs is set turn this
  // off and answer `pageFlagsPending` (any of their upload-pending flags set, including
  // flags left by earlier Applies that have not been uploaded yet).
  bool markUnsavedAtOnce_ = true;
  virtual bool pageFlagsPending() const { return false; }

  // Runs a button's work; an unexpected error is reported with the page's name.
  void runGuarded(const char* procedure, const std::function<void()>& work);
  // Shows a field's validation message: exclamation icon, OK.
  void fieldMessage(const std::string& title, const std::string& text);
  void setCurrentPort(int port) { currentPort_ = port; }
  std::string& temp(SettingId id, int index = 0);
  const std::string& recordValue(SettingId id, int index = 0) const;

  PageContext& ctx_;

 private:
  enum class Kind { Text, MacroList, TableList, Check };
  struct Binding {
    Kind kind;
    QWidget* widget;
    SettingId id;
    int index;
    int fieldNo = 0;
    Element element = Element::Single;
    FieldCheck check;
    bool numericOnly = false;
    const ChoiceTable* table = nullptr;
  };

  bool eventFilter(QObject* watched, QEvent* event) override;
  Binding* bindingOf(const QObject* widget);
  void changed(Binding& b);
  void showValue(Binding& b);
  std::string controlValue(const Binding& b) const;
  // The validation handler: empty box -> "0", then the field's check.
  bool validate(Binding& b);
  void keepFocus(QWidget* w);
  static void setChangedColour(QWidget* w, bool changed);

  PageInfo info_;
  int currentPort_ = 1;
  std::deque<Binding> bindings_;  // stable addresses: the handlers hold them
  std::map<std::pair<SettingId, int>, std::string> working_;
  std::map<int, int> lastItem_;  // field number -> last edited element of an array field
  bool filling_ = false;
};

}  // namespace korvo
