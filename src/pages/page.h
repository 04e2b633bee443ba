#pragma once
// The one pattern every editing page follows: the page keeps a working copy of the values
// it edits, shows each edited-but-not-applied value in red, checks a typed value when the
// focus leaves its box (and keeps the focus there when the check fails), and only Apply
// moves the changes into the record, setting their upload-pending flags. Cancel Changes
// throws the working copy away; the main window asks the page before leaving it.
//
// How to write a page
// -------------------
// 1. Declare it (page_decl.h) in <page>_decl.cpp, listed in page_decls.cpp: the
//    declarations know no widgets and belong to the core, so the setting words, the verify
//    result, korvo-cli's JSON and the configuration sheet read the same ones. A page is a
//    PageDecl: tabs of groups of rows. Each row is one control bound to one setting,
//    written as one line:
//
//      text(S::HangTime, "HangTimer", "Hang Timer").perPort().unit("1/10 seconds").field(1)
//          .msg("Port {i}: Hang Timer", "Invalid Hang Timer, must be whole number between {lo} and {hi}")
//
//    - the control: text, macroList (withNone() puts "NONE" 0 first), tableList (the
//      setting's own table unless given; portsFor(context), fromList(generated list)),
//      checkBox, optionButtons (otherwise(n): the button when no value matches), note;
//    - the element: single (default), perPort() on a port tab (or in a forPort(p) frame),
//      perItem(first, last) (or the group's items), portKeyed() for P<port><key>(item),
//      chosen() for a row behind a chooser;
//    - a text row's field number (the marker's value) and its message; the check is the
//      setting's own range from the model (model/setting_specs.h). A page whose bounds
//      differ on purpose says so with range(lo, hi); a check of its own goes in check()
//      and reads the page through PageValues (working copy, record, Ui);
//    - a frame whose setting the page shows with controls of its own: alsoShows({...}).
//      Words and codes: upperCase() or words(); whenEmpty("NONE STORED") for what an
//      emptied box becomes, blankWhenFocused("NONE STORED") for an empty slot entered;
//      showAs()/storeAs() where the box shows a value in a form of its own.
//    - markerless(): a list that colours itself but does not count as an edit.
//    A group with items(first, last, "Timer {i}") becomes a table: one line per item, one
//    column per row. A group with choose({"CTSet", "Courtesy Tone Select", 1, 10}) gets a
//    list that picks the element the chosen() rows of the tab show (the long arrays:
//    courtesy tones, autodial slots, memories, setpoints, macro port restrictions; give
//    a setting instead of the last number for the slots HasRTC puts in use); moving it
//    keeps the marker and re-colours every control against the record for the new element.
//    Tabs: perPort (three tabs "Port n") or count with a caption "Ch {i}"; both set the
//    current port (element), which Apply's re-check uses.
//    Upload-pending flags come from the model's description of each setting; Apply stores
//    in storeOrder (or in the order of the rows), element by element, ascending; unsaved
//    says when the file becomes unsaved.
// 2. Make the class: derive from Page and call build(declaration()) in the constructor (the
//    declaration must outlive the page: the <Page>Declaration() function keeps it in a
//    function-local static). A page with
//    nothing of its own is a DeclaredPage. Own code goes in:
//    - a special check: check() on the row (answers the message, or nullopt);
//    - a button's work: add the button to a group's box (groupBox(caption, port)) and run
//      its work through runGuarded();
//    - counters and insert targets: valueChanged() and boxFocused();
//    - an odd dependency: override updateDependents() (call the base first);
//    - a panel beside the tabs (counters, pick lists, a tool): placeBesideTabs(); a pick
//      list that inserts into the box being written is entered without checking that box
//      (enterWithoutCheck, or makePickList in pick_list.h);
//    - reacting to a box: boxFocused(), boxLeft() (after its check) and valueChanged();
//      a word box shows its tidied form when left with tidied() on the row;
//    - a different Apply: override storeChanges() (store() / storeStep() do one element)
//      or pageFlagsPending().
// 3. Register it: one line in page_registry.cpp, `make<YourPage>` (or
//    `makeDeclared<&yourDeclaration>`) in its tab's entry.
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/choice_tables.h"
#include "model/setting_specs.h"
#include "model/settings.h"
#include "pages/page_decl.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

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
  // Opens the unlock codes window, modal; the desktop program sets it, so that no page
  // needs to know the program's windows.
  std::function<void()> openUnlockCodes = {};
};

// The fixed facts of one page, in the main window's tab order.
struct PageInfo {
  int tabIndex;  // 0..10; the page's unapplied-changes marker is entry tabIndex + 1
  const char* tabCaption;
  const char* formName;
  const char* unappliedTitle;
  const char* unappliedText;
};

class Page : public QWidget, public PageValues {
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
  // Record -> working copy, for every element of every edited setting.
  virtual void LoadWorkingCopy();
  // Working copy -> controls, dependent enabling, every control black.
  virtual void ShowWorkingCopy();
  // Exactly what the Apply button does; true when the changes went into the record.
  bool DoApply();
  // Asks, and on Yes reloads the working copy.
  void CancelChanges();
  // Before the main window leaves this page: true when the user must stay (the page has
  // said why). Lists that leave the marker alone count as well once the user changed one.
  bool CheckUnappliedChanges();
  // Record -> working copy for these settings only, shown again; the page's other unapplied
  // edits stay. With nothing left that differs from the record, the page is clean again.
  void reloadSettings(const std::vector<SettingId>& ids);

  // The working copy of one element (index 0 for a setting without one).
  const std::string& workingCopy(SettingId id, int i = 0, int j = 0) const override;
  const Configuration& record() const override;
  Ui& ui() const override;
  // The control showing an element now, for tests and for moving the focus.
  QWidget* control(SettingId id, int i = 0, int j = 0) const;
  // The tab control of a declared page with tabs, else nullptr.
  QTabWidget* tabs() const { return SSTab1_; }
  // A declared chooser (the port's, on a port tab); nullptr when there is none.
  QComboBox* chooser(const char* object, int port = 0) const;
  // Whether a control shows the changed (red) colour.
  static bool isMarkedChanged(const QWidget* control);
  // Entering `w` does not check the box being left: a pick list that inserts into that box
  // must be usable while the box is still being written.
  static void enterWithoutCheck(QWidget* w);

 protected:
  // How an element's index is found when Apply re-checks the last edited field.
  using Element = ElementRule;

  // Builds the whole page from its declaration; call once from the constructor.
  void build(const PageDecl& decl);
  // The frame of a declared group, to add a page's own controls to it.
  QGroupBox* groupBox(const char* caption, int port = 0) const;

  // Binding controls by hand, for controls outside the declaration. The control's change
  // handler writes the working copy, colours it and sets the marker (0).
  // One item per table row, the row's value as item data; stores the value as plain digits.
  QComboBox* bindTableList(QComboBox* combo, SettingId id, int index, const ChoiceTable& table);
  QCheckBox* bindCheck(QCheckBox* box, SettingId id, int index);

  // Page specifics.
  // After a control changed its element's working copy (counters, odd dependencies).
  virtual void valueChanged(SettingId, int /*i*/, int /*j*/) {}
  // The user entered a text box (insert targets, current element): with the mouse or the
  // Tab key, or by clicking or typing into a box the window had focused by itself.
  virtual void boxFocused(SettingId, int /*i*/, int /*j*/, QLineEdit*) {}
  // A text box was left and checked (`valid` tells the outcome).
  virtual void boxLeft(SettingId, int /*i*/, int /*j*/, bool /*valid*/) {}
  // Puts a page's own panel (pick lists, counters, a tool) to the right of the tab control.
  void placeBesideTabs(QWidget* panel);
  // Which element Apply re-checks for a field of items (the base remembers the last
  // edited one).
  void setLastElement(int fieldNo, int i, int j = 0) { lastItem_[fieldNo] = {i, j}; }
  virtual void selectFirstTab();
  // Enables and disables controls that depend on other values; runs after every show and
  // after every change. The base runs the declared dependencies.
  virtual void updateDependents();
  // Apply's step 3: compare and store every element in the page's order (use `store`).
  virtual void storeChanges();
  // Shows a control (or a frame's caption alone) in the changed colour, or not.
  static void markChanged(QWidget* w, bool changed);
  virtual std::string cancelSentence() const;
  virtual std::string cancelTitle() const;
  // What a control is coloured against: the record's value, unless the page keeps its own
  // reference (the parts of a setting it splits).
  virtual std::string referenceValue(SettingId id, int i, int j) const;
  // A page's checks across fields, after the last edited field passed and before anything
  // is stored; false stops Apply (the page has said why).
  virtual bool checkBeforeStore() { return true; }

  // Stores one element when its working copy differs from the record: sets `flag`, and
  // marks the configuration unsaved when the page does that at once. True when stored.
  bool store(SettingId id, int index, bool& flag);
  // The same with the setting's own upload-pending flag from the model.
  bool store(SettingId id, int i, int j = 0);
  // One declared storing step over all its elements.
  void storeStep(const StoreStep& step);
  // Pages that mark the configuration unsaved only when a flag of theirs is set turn this
  // off and answer `pageFlagsPending` (any of their upload-pending flags set, including
  // flags left by earlier Applies that have not been uploaded yet).
  bool markUnsavedAtOnce_ = true;
  virtual bool pageFlagsPending() const;

  // Runs a button's work; an unexpected error is reported with the page's name.
  void runGuarded(const char* procedure, const std::function<void()>& work);
  // Shows a field's validation message: exclamation icon, OK.
  void fieldMessage(const std::string& title, const std::string& text);
  void setCurrentPort(int port) { currentPort_ = port; }
  std::string& temp(SettingId id, int i = 0, int j = 0);
  const std::string& recordValue(SettingId id, int i = 0, int j = 0) const;
  // Every element (i, j) of a setting in use, ascending.
  std::vector<std::pair<int, int>> elementsOf(SettingId id) const;

  PageContext& ctx_;

 private:
  enum class Kind { Text, MacroList, TableList, Check, Options };
  struct Chooser;
  struct Binding {
    Kind kind;
    QWidget* widget;
    SettingId id;
    int i, j;
    int fieldNo = 0;
    Element element = Element::Single;
    bool numericOnly = false;
    const ChoiceTable* table = nullptr;
    // Declared rows.
    const RowDecl* row = nullptr;
    int port = 0;                 // the tab's port, 0 off the port tabs
    Chooser* chooser = nullptr;   // the chooser that picks this row's element
    std::vector<QRadioButton*> buttons;
    QWidget* label = nullptr;  // the caption, when it follows the control's enabling
  };
  struct Chooser {
    QComboBox* combo;
    const ChooserDecl* decl;
    int port;
    int chosen = 1;
  };
  using Key = std::tuple<SettingId, int, int>;

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The user entered a text box: an empty slot shows empty, the page hears of it.
  void enter(Binding& b);
  Binding* bindingOf(const QObject* widget);
  void changed(Binding& b);
  void showValue(Binding& b);
  std::string controlValue(const Binding& b) const;
  // The validation handler: empty box -> "0", then the field's check.
  bool validate(Binding& b);
  bool checkDeclared(Binding& b);
  // The field's message for a value the setting cannot hold at all (or the common one).
  // `describe`: the box holds the refused value, so its description says the refusal too.
  void tellNotAccepted(const Binding& b, bool describe = false);
  void keepFocus(QWidget* w);
  static void setChangedColour(QWidget* w, bool changed);
  void colour(Binding& b);
  Binding* recheckTarget(int marker);
  // Apply's re-check of every changed box, then (after the page's own rules across fields)
  // of every edited element against the model; false (the user has been told) stops Apply.
  bool recheckChanged();
  bool recheckModel();
 protected:
  // The record as Apply would leave it: every working value laid over the record's.
  Settings workingRecord() const;

 private:

  // Building.
  Chooser* tabChooser_ = nullptr;  // the chooser declared last on the tab being built
  const TabDecl* buildingTab_ = nullptr;      // the tab being built; nullptr beside the tabs
  const GroupDecl* buildingGroup_ = nullptr;  // the group being built
  // The words a screen reader says for a declared control, and its range or rule.
  void speak(QWidget* control, const RowDecl& row, SettingId id, int port, int item, Chooser* chooser,
             const std::vector<QRadioButton*>& buttons);
  void buildTab(QWidget* tab, const TabDecl& decl, int port);
  void buildGroup(QGridLayout* grid, const GroupDecl& g, int port, QWidget* tab);
  QWidget* makeControl(const RowDecl& row, int port, int item, QWidget* parent, Chooser* chooser);
  void choose(Chooser& c, int element);
  std::vector<SettingId> editedSettings() const;
  static std::vector<ListItem> listItems(const RowDecl& row, SettingId id);
  std::string expand(const char* tmpl, int i, int j, int lo, int hi) const;

  PageInfo info_;
  int currentPort_ = 1;
  std::deque<Binding> bindings_;  // stable addresses: the handlers hold them
  std::deque<Chooser> choosers_;
  std::map<Key, std::string> working_;
  std::map<int, std::pair<int, int>> lastItem_;  // field number -> last edited element
  bool filling_ = false;
  // A list that leaves the marker alone was changed by the user since the last load, Apply
  // or Cancel Changes.
  bool listEdited_ = false;
  // A box left for a pick list without its check: checked when the focus moves on to
  // anything but the box or a pick list.
  Binding* leftUnchecked_ = nullptr;
  // The box the user entered last and has not left; a box the window focused by itself is
  // not entered until the user clicks or types into it.
  Binding* entered_ = nullptr;
  void focusMoved(QWidget* now);
  const PageDecl* decl_ = nullptr;
  QTabWidget* SSTab1_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;  // what scrolls: the tabs or the fields, and panels beside them
  std::vector<std::pair<std::pair<std::string, int>, QGroupBox*>> boxes_;
};

// A page that is nothing but its declaration.
class DeclaredPage : public Page {
  Q_OBJECT

 public:
  DeclaredPage(PageContext& ctx, const PageInfo& info, const PageDecl& decl, QWidget* parent = nullptr)
      : Page(ctx, info, parent) {
    build(decl);
  }
};

}  // namespace korvo
