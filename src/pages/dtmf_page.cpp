/*
 * Builds the DTMF page from its declaration, then fills the characters frame with a pick list of
 * DTMF characters and a digit counter. currentMemory_ records the memory box that last got the
 * focus. A double-click on the list inserts the character at that box's caret, and the counter
 * follows that memory's text. LoadWorkingCopy resets the target to memory 1 and enables the upper
 * memory tabs only when the configuration has the clock option.
 */
#include "pages/dtmf_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include "model/choice_tables.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "pages/page_decls.h"
#include "pages/pick_list.h"
#include "pages/qt_text.h"

namespace korvo {

namespace {

using S = SettingId;


}  // namespace

const PageDecl& DtmfPage::declaration() { return DtmfDeclaration(); }

DtmfPage::DtmfPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  QGroupBox* frame = groupBox(kDtmfCharactersFrame);
  auto* grid = static_cast<QGridLayout*>(frame->layout());
  DTMFList_ = makePickList(FillList(DTMFCharacters()), "DTMFList", frame);
  // The list must not take the focus: the caret stays in the memory being built.
  DTMFList_->setFocusPolicy(Qt::NoFocus);
  // Wide enough for four zero glyphs plus 40 pixels for the frame and scroll bar.
  DTMFList_->setFixedWidth(DTMFList_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
  // Sixteen rows plus both frame edges and 2 spare pixels, so sixteen characters show without
  // scrolling.
  DTMFList_->setMinimumHeight(DTMFList_->sizeHintForRow(0) * 16 + 2 * DTMFList_->frameWidth() + 2);
  connect(DTMFList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { runGuarded("DTMFList_DblClick", [&] { insertCharacter(DTMFList_->row(item)); }); });
  grid->addWidget(DTMFList_, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Digit Counter"), frame), 1, 0);
  DigitCounter_ = makeCounter("DigitCounter", 3, frame);
  grid->addWidget(DigitCounter_, 1, 1, Qt::AlignLeft);
}

void DtmfPage::LoadWorkingCopy() {
  Page::LoadWorkingCopy();
  // Without the clock option there are 20 memories: the upper tabs cannot be chosen.
  if (tabs()) {
    const bool all = ctx_.cfg.HasRTC;
    // Tabs 1 and 2 follow the clock option together; tab 0 is never touched here and stays as
    // built.
    tabs()->setTabEnabled(1, all);
    tabs()->setTabEnabled(2, all);
  }
  currentMemory_ = 1;
  // Field 1, element 1 becomes the last element, so it matches the memory the counter shows below.
  setLastElement(1, 1);
  showCount(workingCopy(S::DTMF, 1));
}

void DtmfPage::showCount(const std::string& text) {
  // Counted as the memory will be stored (spaced), so characters typed together count too.
  if (DigitCounter_)
    DigitCounter_->setText(QString::number(DtmfMemoryCount(DtmfMemorySpaced(upperAscii(trimBlanks(text))))));
}

void DtmfPage::valueChanged(SettingId id, int i, int) {
  // Only the targeted memory updates the counter; edits reported for other memories leave it
  // alone.
  if (id == S::DTMF && i == currentMemory_) showCount(workingCopy(S::DTMF, i));
}

void DtmfPage::boxFocused(SettingId id, int i, int, QLineEdit* edit) {
  if (id != S::DTMF) return;
  currentMemory_ = i;
  setLastElement(1, i);
  // The box's shown text is counted rather than the working copy, so the counter matches what the
  // user sees on entry.
  showCount(fromQ(edit->text()));
}

std::optional<MessageDecl> DtmfPage::checkMemory(int n) const { return CheckDtmfMemory(*this, n); }

void DtmfPage::insertCharacter(int row) {
  QListWidgetItem* item = DTMFList_ ? DTMFList_->item(row) : nullptr;
  auto* box = qobject_cast<QLineEdit*>(control(S::DTMF, currentMemory_));
  // Nothing happens for a row with no item or when the current memory has no line edit.
  if (!item || !box) return;
  // A box showing "NONE STORED" takes the character as an empty one would.
  if (trimBlanks(fromQ(box->text())) == kNoneStored) box->clear();
  const std::string text = fromQ(box->text());
  // With a selection the insert replaces it: in "12345" with "34" selected, caret is 2 and
  // selected is 2.
  const int caret = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
  const int selected = box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
  const CaretEdit e = InsertAtCaret(text, caret, selected, fromQ(item->text()));
  box->setText(toQ(e.text));
  box->setCursorPosition(e.caret);
  // The focus goes back to the memory so typing can continue after the insert.
  box->setFocus();
}

}  // namespace korvo
