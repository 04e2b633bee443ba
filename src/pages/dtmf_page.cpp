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
#include "pages/pick_list.h"
#include "pages/qt_text.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

constexpr const char* kCharactersFrame = "DTMF Characters";


RowDecl memoryRow(int first, int last) {
  return text(S::DTMF, "DTMFSet", "").called("DTMF Memory").perItem(first, last).field(1).upperCase().length(40)
      .whenEmpty(kNoneStored).blankForTyping(kNoneStored).tidied(DtmfMemorySpaced)
      .check([](const Page& page, int n, int) { return static_cast<const DtmfPage&>(page).checkMemory(n); });
}

GroupDecl memories(int first, int last) {
  GroupDecl g = group("", {memoryRow(first, last)}).items(first, last);
  return g;
}

PageDecl dtmfDeclaration() {
  PageDecl d;
  d.tabs = {TabDecl{"1 - 20", false, {memories(1, 20)}}, TabDecl{"21 -40", false, {memories(21, 40)}},
            TabDecl{"41-50", false, {memories(41, 50)}}};
  d.aside = {
      group("DTMF Parameters",
            {
                text(S::DTMFDur, "DTMFDurSet", "Duration").unit("ms").field(2).whenEmpty("1").length(3)
                    .msg("DTMF Paramters: Duration",
                         "DTMF Paramaters: Duration is invalid.  Must be integer number between {lo} and {hi}"),
                text(S::DTMFDelay, "DTMFDelaySet", "Delay").unit("ms").field(3).whenEmpty("1").length(3)
                    .msg("DTMF Paramters: Delay",
                         "DTMF Paramaters: Delay is invalid.  Must be integer number between {lo} and {hi}"),
            })
          .at(0, 0),
      group(kCharactersFrame, {}).at(1, 0),
  };
  d.buttonsNote = "All Memories / Parameters";
  d.cancelSentence = "This will cancel all DTMF changes made since your last DTMF 'Apply' or DTMF 'Cancel Changes'";
  d.cancelTitle = "DTMF CANCEL CHANGES";
  d.unsaved = UnsavedRule::AtOnce;
  return d;
}

}  // namespace

const PageDecl& DtmfPage::declaration() {
  static const PageDecl d = dtmfDeclaration();
  return d;
}

DtmfPage::DtmfPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  QGroupBox* frame = groupBox(kCharactersFrame);
  auto* grid = static_cast<QGridLayout*>(frame->layout());
  DTMFList_ = makePickList(FillList(DTMFCharacters()), "DTMFList", frame);
  // The list must not take the focus: the caret stays in the memory being built.
  DTMFList_->setFocusPolicy(Qt::NoFocus);
  DTMFList_->setFixedWidth(DTMFList_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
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
    tabs()->setTabEnabled(1, all);
    tabs()->setTabEnabled(2, all);
  }
  currentMemory_ = 1;
  setLastElement(1, 1);
  showCount(workingCopy(S::DTMF, 1));
}

void DtmfPage::showCount(const std::string& text) {
  // Counted as the memory will be stored (spaced), so characters typed together count too.
  if (DigitCounter_)
    DigitCounter_->setText(QString::number(DtmfMemoryCount(DtmfMemorySpaced(upperAscii(trimBlanks(text))))));
}

void DtmfPage::valueChanged(SettingId id, int i, int) {
  if (id == S::DTMF && i == currentMemory_) showCount(workingCopy(S::DTMF, i));
}

void DtmfPage::boxFocused(SettingId id, int i, int, QLineEdit* edit) {
  if (id != S::DTMF) return;
  currentMemory_ = i;
  setLastElement(1, i);
  showCount(fromQ(edit->text()));
}

std::optional<MessageDecl> DtmfPage::checkMemory(int n) const {
  const std::string& v = workingCopy(S::DTMF, n);
  if (v == kNoneStored) return std::nullopt;
  if (!DtmfMemoryValid(v))
    return MessageDecl{"DTMF Memory {i}", "Invalid DTMF String or DTMF String contains more characters than 10"};
  const std::string value = upperAscii(v);
  const std::string terminator = upperAscii(ctx_.cfg.Terminator);
  if (!terminator.empty() && value.find(terminator) != std::string::npos) {
    // Accepted, but the controller would end the command at that character.
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "DTMF Strings",
                     std::string("*** WARNING  WARNING  WARNING ***") + kCrLf +
                         "The DTMF string contains the character that is presently defined as your DTMF Terminator ('" +
                         terminator + "')" + kCrLf + kCrLf +
                         "Change the Terminator before trying to upload the new DTMF strings or else change the DTMF "
                         "strings"});
  }
  const std::string next = upperAscii(ctx_.cfg.NewTerminator);
  if (!next.empty() && value.find(next) != std::string::npos) {
    // The engine shows the message at once; the text only has to outlive this call.
    static std::string text;
    text = "The DTMF string contains the character that will be your DTMF Terminator ('" + next +
           "') once the new codes are sent to the controller.  Change the DTMF string or the new Terminator";
    return MessageDecl{"DTMF Memory {i}", text.c_str()};
  }
  return std::nullopt;
}

void DtmfPage::insertCharacter(int row) {
  QListWidgetItem* item = DTMFList_ ? DTMFList_->item(row) : nullptr;
  auto* box = qobject_cast<QLineEdit*>(control(S::DTMF, currentMemory_));
  if (!item || !box) return;
  // A box showing "NONE STORED" takes the character as an empty one would.
  if (trimBlanks(fromQ(box->text())) == kNoneStored) box->clear();
  const std::string text = fromQ(box->text());
  const int caret = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
  const int selected = box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
  const CaretEdit e = InsertAtCaret(text, caret, selected, fromQ(item->text()));
  box->setText(toQ(e.text));
  box->setCursorPosition(e.caret);
  box->setFocus();
}

}  // namespace korvo
