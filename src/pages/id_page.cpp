/*
 * Builds the IDs page from its declaration and places beside the tabs a panel with a counter and
 * two pick lists, vocabulary words for voice IDs and CW characters for CW IDs. Only one list and
 * its counter label show at a time, switched by which kind of box got the focus. lastVoiceBox_ and
 * lastCwBox_ remember the box of each kind that last had the focus. A double-click inserts the
 * picked entry into that box on the current port.
 */
#include "pages/id_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "model/vocabulary.h"
#include "pages/page_decls.h"
#include "pages/pick_list.h"
#include "pages/qt_text.h"

namespace korvo {

namespace {

using S = SettingId;

constexpr S kVoiceIds[] = {S::VoiceID1, S::VoiceID2, S::VoiceID3};
constexpr S kCwIds[] = {S::CWID1, S::CWID2};

// Returns the 1-based voice box number, for example 2 for VoiceID2, or 0 for any other setting, so
// the result also works as a condition.
int voiceBox(S id) {
  for (int n = 0; n < 3; ++n)
    if (kVoiceIds[n] == id) return n + 1;
  return 0;
}
// Same as voiceBox for the two CW ID settings.
int cwBox(S id) {
  for (int n = 0; n < 2; ++n)
    if (kCwIds[n] == id) return n + 1;
  return 0;
}

}  // namespace

const PageDecl& IdPage::declaration() { return IdDeclaration(); }

IdPage::IdPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());

  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* counterFrame = new QGroupBox(QStringLiteral("Character Counter"), panel);
  auto* counterRow = new QVBoxLayout(counterFrame);
  CharCounter_ = makeCounter("CharCounter", 4, counterFrame);
  WordCharLabel_ = new QLabel(QStringLiteral("Words  (max 22)"), counterFrame);
  WordCharLabel_->setObjectName(QStringLiteral("WordCharLabel"));
  CWCharLabel_ = new QLabel(QStringLiteral("CW Characters (max 15)"), counterFrame);
  CWCharLabel_->setObjectName(QStringLiteral("CWCharLabel"));
  counterRow->addWidget(CharCounter_);
  counterRow->addWidget(WordCharLabel_);
  counterRow->addWidget(CWCharLabel_);
  column->addWidget(counterFrame);

  VocabLabel_ = new QLabel(QStringLiteral("Vocabulary List"), panel);
  VocabLabel_->setObjectName(QStringLiteral("VocabLabel"));
  VocabList_ = makePickList(FillVocabularyList(), "VocabList", panel);
  CwLabel_ = new QLabel(QStringLiteral("CW List"), panel);
  CwLabel_->setObjectName(QStringLiteral("CwLabel"));
  CwList_ = makePickList(FillCwList(), "CwList", panel);
  for (QListWidget* list : {VocabList_, CwList_}) {
    // Both lists get the same minimum width, measured from a long sample entry plus 40 pixels.
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("-S(MAKES_PLURAL)")) + 40);
    list->setMinimumHeight(240);
  }
  // The panel keeps the lists' width whichever label shows: the labels wrap.
  for (QLabel* l : {WordCharLabel_, CWCharLabel_}) l->setWordWrap(true);
  // The panel is pinned to the list width so switching lists or labels never resizes it.
  panel->setFixedWidth(VocabList_->minimumWidth());
  column->addWidget(VocabLabel_);
  column->addWidget(VocabList_, 1);
  column->addWidget(CwLabel_);
  column->addWidget(CwList_, 1);
  placeBesideTabs(panel);

  connect(VocabList_, &QListWidget::itemDoubleClicked, this,
          [this] { runGuarded("VocabList_DblClick", [this] { VocabList_DblClick(); }); });
  connect(CwList_, &QListWidget::itemDoubleClicked, this,
          [this] { runGuarded("CwList_DblClick", [this] { CwList_DblClick(); }); });

  // Before any box is entered: the word counter, the vocabulary shown but not usable.
  showPickList(true);
  // showPickList(true) enabled the list; it is disabled again so nothing can be inserted until a
  // voice box is entered.
  VocabList_->setEnabled(false);
  CharCounter_->setText(QStringLiteral("0"));
}

void IdPage::showPickList(bool words) {
  VocabLabel_->setVisible(words);
  VocabList_->setVisible(words);
  VocabList_->setEnabled(words);
  WordCharLabel_->setVisible(words);
  CwLabel_->setVisible(!words);
  CwList_->setVisible(!words);
  CwList_->setEnabled(!words);
  CWCharLabel_->setVisible(!words);
}

void IdPage::boxFocused(SettingId id, int i, int, QLineEdit*) {
  // Voice and CW boxes switch the list shown; any other setting returns before the counter, so it
  // keeps its value.
  if (const int n = voiceBox(id)) {
    lastVoiceBox_ = n;
    showPickList(true);
  } else if (const int c = cwBox(id)) {
    lastCwBox_ = c;
    showPickList(false);
  } else {
    return;
  }
  // Counts the working copy of port i, the port of the box that got the focus.
  CharCounter_->setText(QString::number(CountItems(workingCopy(id, i))));
}

void IdPage::valueChanged(SettingId id, int i, int) {
  if (voiceBox(id) || cwBox(id)) CharCounter_->setText(QString::number(CountItems(workingCopy(id, i))));
}

void IdPage::boxLeft(SettingId id, int, int, bool valid) {
  // After an invalid leave the list stays usable, since the focus is expected to stay in the box.
  if (!valid) return;
  if (voiceBox(id)) VocabList_->setEnabled(false);
  if (cwBox(id)) CwList_->setEnabled(false);
}

void IdPage::VocabList_DblClick() {
  // The blank separator line inserts nothing.
  if (pickedData(VocabList_) < 0) return;
  // lastVoiceBox_ runs 1..3, hence the minus one; the box is taken on the current port.
  auto* box = qobject_cast<QLineEdit*>(control(kVoiceIds[lastVoiceBox_ - 1], currentPort()));
  if (box) insertPicked(box, fromQ(VocabList_->currentItem()->text()));
}

void IdPage::CwList_DblClick() {
  // Nothing is inserted without a current row.
  if (!CwList_->currentItem()) return;
  auto* box = qobject_cast<QLineEdit*>(control(kCwIds[lastCwBox_ - 1], currentPort()));
  if (box) insertPicked(box, fromQ(CwList_->currentItem()->text()));
}

}  // namespace korvo
