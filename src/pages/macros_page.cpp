#include "pages/macros_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "model/configuration.h"
#include "model/macro_functions.h"
#include "model/vocabulary.h"
#include "pages/pick_list.h"
#include "pages/qt_text.h"
#include "platform/ui.h"
#include "program/macro_erase.h"

namespace korvo {

namespace {

using S = SettingId;

constexpr const char* kFunctionFrame = "Function List";

// A code box shows its working copy (trimmed, upper case) again when it is left.
std::string asWorking(const std::string& v) { return v; }

// A macro's functions must be known and fit the macro's space in the controller.
RowCheck macroCheck(SettingId id, bool isShort) {
  return [id, isShort](const Page& page, int n, int) -> std::optional<MessageDecl> {
    const std::string& v = page.workingCopy(id, n);
    if (!MacroValid(v))
      return MessageDecl{isShort ? "Macro {i} " : "Macro {i}", "Macro contains invalid macro functions"};
    if (MacroSize(v) > (isShort ? kMaxShortMacroFunctions : kMaxMacroFunctions))
      return MessageDecl{"Macro {i}",
                         isShort ? "Macro contains more than 4 functions" : "Macro contains more than 15 functions"};
    return std::nullopt;
  };
}

GroupDecl fullMacros(int first, int last) {
  // The box shows a macro of 15 functions whole: 15 codes of three digits and their blanks.
  return group("", {text(S::Macro, "MacroSet", "Functions").called("Macro {i} Functions").perItem().field(1).upperCase().length(80)
                        .wide(kMaxMacroFunctions * 4 - 1)
                        .whenEmpty(kNoneStored).blankForTyping(kNoneStored).tidied(NormaliseMacro)
                        .check(macroCheck(S::Macro, false)),
                    text(S::MacroCode, "MacroCodeSet", "Code").called("Macro {i} Code").perItem().field(2).upperCase().length(10)
                        .whenEmpty("6243{i}").tidied(asWorking)
                        .msg("Macro Code {i}", "Macro Code must be 1 to 8 DTMF characters")})
      .items(first, last);
}

GroupDecl shortMacros(int first, int last) {
  return group("", {text(S::ShortMacro, "ShortMacroSet", "Functions").called("Macro {i+40} Functions").perItem().field(3).upperCase().length(24)
                        .whenEmpty(kNoneStored).blankForTyping(kNoneStored).tidied(NormaliseMacro)
                        .check(macroCheck(S::ShortMacro, true)),
                    text(S::ShortMacroCode, "ShortMacroCodeSet", "Code").called("Macro {i+40} Code").perItem().field(4).upperCase().length(10)
                        .whenEmpty("6243{i+40}").tidied(asWorking)
                        .msg("Macro Code {i+40}", "Macro Code must be 1 to 8 characters DTMF characters")})
      .items(first, last, "{i+40}");
}

PageDecl macrosDeclaration() {
  PageDecl d;
  for (int t = 0; t < 4; ++t) {
    static const char* const captions[] = {"1-10", "11-20", "21-30", "31-40"};
    d.tabs.push_back(TabDecl{captions[t], false, {fullMacros(t * 10 + 1, t * 10 + 10)}});
  }
  // Twenty short macros a tab, in two columns of ten.
  d.tabs.push_back(TabDecl{"41-60", false, {shortMacros(1, 10).at(0, 0), shortMacros(11, 20).at(0, 1)}});
  d.tabs.push_back(TabDecl{"61-80", false, {shortMacros(21, 30).at(0, 0), shortMacros(31, 40).at(0, 1)}});
  d.tabs.push_back(TabDecl{
      "81-90/Port Restrictions/RcvMacro",
      false,
      {
          shortMacros(41, 50).at(0, 0, 2),
          group("Macro Port Assignments",
                {tableList(S::PortToAllow, "PortToAllow", "Ports Allowed To Run From")
                     .chosen()
                     .portsFor(PortContext::MacroRestriction)
                     .markerless()})
              .choose({"MacroNum", "Macro Number", 1, 90})
              .at(0, 1),
          group("Rcv Macros",
                {macroList(S::RcvMacroActive, "RcvMacroActiveSet", "Macro Active").chosen().markerless(),
                 macroList(S::RcvMacroInactive, "RcvMacroInactiveSet", "Macro Inactive").chosen().markerless()})
              .choose({"RcvMacroPortSet", "Port", 1, 3})
              .at(1, 1),
      }});
  d.aside = {group(kFunctionFrame, {}).at(0, 0)};
  d.cancelSentence = "This will cancel all Macro changes made since your last Macro 'Apply' or Macro 'Cancel'";
  d.cancelTitle = "MACRO CANCEL CHANGES";
  d.unsaved = UnsavedRule::AtOnce;
  d.storeOrder = {
      {{S::Macro, S::MacroCode}},
      {{S::ShortMacro, S::ShortMacroCode}},
      {{S::PortToAllow}},
      {{S::RcvMacroActive, S::RcvMacroInactive}},
  };
  return d;
}

}  // namespace

const PageDecl& MacrosPage::declaration() {
  static const PageDecl d = macrosDeclaration();
  return d;
}

MacrosPage::MacrosPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  QGroupBox* frame = groupBox(kFunctionFrame);
  auto* grid = static_cast<QGridLayout*>(frame->layout());
  FunctionList_ = makePickList(FillMacroFunctionList(), "FunctionList", frame);
  // The caret stays in the macro being built.
  FunctionList_->setFocusPolicy(Qt::NoFocus);
  FunctionList_->setMinimumWidth(FunctionList_->fontMetrics().horizontalAdvance(
                                     QStringLiteral("000 Extended Logic Output 32 PULSE")) + 40);
  FunctionList_->setMinimumHeight(FunctionList_->sizeHintForRow(0) * 18);
  connect(FunctionList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    runGuarded("FunctionList_DblClick", [&] { FunctionList_DblClick(FunctionList_->row(item)); });
  });
  grid->addWidget(FunctionList_, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Function Counter"), frame), 1, 0);
  CharCounter_ = makeCounter("CharCounter", 3, frame);
  grid->addWidget(CharCounter_, 1, 1, Qt::AlignLeft);
  Erase_ = new QPushButton(QStringLiteral("&Erase All Macros"), frame);
  Erase_->setObjectName(QStringLiteral("Erase"));
  connect(Erase_, &QPushButton::clicked, this, [this] { runGuarded("Erase_Click", [this] { Erase_Click(); }); });
  grid->addWidget(Erase_, 2, 0, 1, 2);
}

void MacrosPage::setTarget(bool isShort, int n) {
  targetShort_ = isShort;
  targetNumber_ = n;
  // Apply checks again the boxes of the macro last entered.
  for (int field : isShort ? std::initializer_list<int>{3, 4} : std::initializer_list<int>{1, 2})
    setLastElement(field, n);
}

void MacrosPage::LoadWorkingCopy() {
  Page::LoadWorkingCopy();
  setTarget(false, 1);
}

void MacrosPage::ShowWorkingCopy() {
  Page::ShowWorkingCopy();
  for (int n = 1; n <= 40; ++n) describe(S::Macro, n);
  for (int n = 1; n <= 50; ++n) describe(S::ShortMacro, n);
  showSize(workingCopy(targetShort_ ? S::ShortMacro : S::Macro, targetNumber_));
}

void MacrosPage::showSize(const std::string& macro) {
  if (CharCounter_) CharCounter_->setText(QString::number(MacroSize(macro)));
}

// The tool tip spells the macro out in words.
void MacrosPage::describe(SettingId id, int n) {
  QWidget* box = control(id, n);
  if (!box) return;
  const std::string& v = workingCopy(id, n);
  box->setToolTip(v.empty() || v == kNoneStored ? QString() : toQ(MacroDescription(v)));
}

void MacrosPage::valueChanged(SettingId id, int i, int) {
  if (id != S::Macro && id != S::ShortMacro) return;
  describe(id, i);
  showSize(workingCopy(id, i));
}

void MacrosPage::boxFocused(SettingId id, int i, int, QLineEdit* edit) {
  const bool isShort = id == S::ShortMacro || id == S::ShortMacroCode;
  setTarget(isShort, i);
  if (id == S::Macro || id == S::ShortMacro) showSize(fromQ(edit->text()));
}

void MacrosPage::FunctionList_DblClick(int row) {
  QListWidgetItem* item = FunctionList_->item(row);
  if (!item) return;
  const long code = item->data(Qt::UserRole).toLongLong();
  if (code == 0) return;  // a separator
  auto* box = qobject_cast<QLineEdit*>(control(targetShort_ ? S::ShortMacro : S::Macro, targetNumber_));
  if (!box) return;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03ld", code);
  const int caret = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
  const int selected = box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
  const CaretEdit e = InsertMacroFunction(fromQ(box->text()), caret, selected, digits);
  box->setMaxLength(std::max(box->maxLength(), static_cast<int>(e.text.size())));
  box->setText(toQ(e.text));
  box->setCursorPosition(e.caret);
  box->setFocus();
}

void MacrosPage::Erase_Click() {
  const MacroEraseResult r = EraseAllMacros(ctx_.cfg, ctx_.link);
  if (r == MacroEraseResult::Cancelled) return;
  // What the erase changed is shown again; the page's other unapplied edits (the codes)
  // stay for Apply.
  reloadSettings({S::Macro, S::ShortMacro, S::PortToAllow, S::RcvMacroActive, S::RcvMacroInactive});
  for (int n = 1; n <= 40; ++n) describe(S::Macro, n);
  for (int n = 1; n <= 50; ++n) describe(S::ShortMacro, n);
  showSize(workingCopy(targetShort_ ? S::ShortMacro : S::Macro, targetNumber_));
  for (const char* name : {"MacroNum", "RcvMacroPortSet"})
    if (QComboBox* c = chooser(name)) c->setCurrentIndex(0);
  ctx_.ui.message({Icon::Critical, Buttons::Ok, std::nullopt, kMacrosErasedTitle, MacrosErasedText(r)});
}

}  // namespace korvo
