/*
 * Builds the Macros page from its declaration and adds to the function frame a pick list of macro
 * functions, a size counter and an erase button. setTarget records the full or short macro last
 * entered, and the insert and the counter both use it. Each macro box carries a tool tip
 * describing its working copy, refreshed for all 90 boxes when the page is shown or after an
 * erase, and for one box when its value changes. Erase_Click erases in the controller, then
 * reloads only the settings the erase touched.
 */
#include "pages/macros_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "model/macro_functions.h"
#include "model/vocabulary.h"
#include "pages/page_decls.h"
#include "pages/pick_list.h"
#include "pages/qt_text.h"
#include "platform/ui.h"
#include "program/macro_erase.h"

namespace korvo {

namespace {

using S = SettingId;

}  // namespace

const PageDecl& MacrosPage::declaration() { return MacrosDeclaration(); }

MacrosPage::MacrosPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  QGroupBox* frame = groupBox(kMacroFunctionFrame);
  auto* grid = static_cast<QGridLayout*>(frame->layout());
  FunctionList_ = makePickList(FillMacroFunctionList(), "FunctionList", frame);
  // The caret stays in the macro being built.
  FunctionList_->setFocusPolicy(Qt::NoFocus);
  // Wide enough for a long sample function name plus 40 pixels.
  FunctionList_->setMinimumWidth(FunctionList_->fontMetrics().horizontalAdvance(
                                     QStringLiteral("000 Extended Logic Output 32 PULSE")) + 40);
  // Eighteen rows tall.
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
  // The base class has shown the values; tool tips for the 40 full and 50 short macros are set
  // afterwards.
  for (int n = 1; n <= 40; ++n) describe(S::Macro, n);
  for (int n = 1; n <= 50; ++n) describe(S::ShortMacro, n);
  // The counter follows the macro that is currently the target.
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
  // An empty box or one showing "NONE STORED" gets no tool tip.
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
  // A code box changes the target but leaves the counter as it was.
  if (id == S::Macro || id == S::ShortMacro) showSize(fromQ(edit->text()));
}

void MacrosPage::FunctionList_DblClick(int row) {
  QListWidgetItem* item = FunctionList_->item(row);
  if (!item) return;
  const long code = item->data(Qt::UserRole).toLongLong();
  // The code comes from the row's user data; separator rows carry 0.
  if (code == 0) return;  // a separator
  auto* box = qobject_cast<QLineEdit*>(control(targetShort_ ? S::ShortMacro : S::Macro, targetNumber_));
  if (!box) return;
  char digits[8];
  // Zero-padded to three digits, so code 7 becomes "007".
  std::snprintf(digits, sizeof digits, "%03ld", code);
  const int caret = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
  const int selected = box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
  const CaretEdit e = InsertMacroFunction(fromQ(box->text()), caret, selected, digits);
  // The limit is raised when the result is longer, since setText truncates to maxLength; it is
  // never lowered here.
  box->setMaxLength(std::max(box->maxLength(), static_cast<int>(e.text.size())));
  box->setText(toQ(e.text));
  box->setCursorPosition(e.caret);
  box->setFocus();
}

void MacrosPage::Erase_Click() {
  const MacroEraseResult r = EraseAllMacros(ctx_.cfg, ctx_.link);
  // A cancelled erase leaves the page exactly as it was.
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
