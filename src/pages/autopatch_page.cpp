/*
 * Builds the Special Codes/Autopatch page from its declaration, then adds the widgets the
 * declaration leaves out: two combo boxes that edit the start and end halves of the MacroSubset
 * setting, the numbered toll restriction list with its entry box and Add/Delete buttons, and a
 * button that opens the unlock codes window. Edits go into the working copy through temp(), and
 * change markers compare against recordValue. ShowWorkingCopy fills the hand-built widgets with
 * filling_ set, so their signals make no edits while it does so. storeChanges stores the autodial
 * and toll entries one element at a time, raising AutopatchChanged, before running the remaining
 * declared steps.
 */
#include "pages/autopatch_page.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

#include "datfile/app_settings.h"
#include "model/configuration.h"
#include "model/option_boards.h"
#include "model/setting_specs.h"
#include "model/vocabulary.h"
#include "pages/page_decls.h"
#include "pages/qt_text.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

// Entries are numbered 1 to kTollEntries, and every loop on this page runs over that range.
constexpr int kTollEntries = kAutopatchBoard.tollEntries;
// Only what the tones can play goes in.
constexpr const char* kTollText =
    "Toll restriction invalid.  Must be at most 24 DTMF characters (0-9, A-D, * and #)";

// The list's lines use "|" between number and entry, so the entry box refuses it.
class PipeRefuser : public QObject {
 public:
  PipeRefuser(Ui& ui, QObject* parent) : QObject(parent), ui_(ui) {}
  // Swallows a typed "|" and beeps, since returning true stops the key press there. Every other
  // event goes on to the default handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("|")) {
      ui_.beep();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Ui& ui_;
};

// Zero-pads to at least two digits: 7 gives "07", 12 gives "12". The subset halves are kept as two
// characters each.
std::string twoDigits(long n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

}  // namespace

const PageDecl& AutopatchPage::declaration() { return AutopatchDeclaration(); }

AutopatchPage::AutopatchPage(PageContext& ctx, const PageInfo& info, QWidget* parent)
    : Page(ctx, info, parent) {
  build(declaration());

  // The macro subset: two lists that edit the two halves of one setting.
  QGroupBox* subset = groupBox(kMacroSubsetFrame);
  // The cast relies on build() having given every declared frame a grid layout.
  auto* sg = static_cast<QGridLayout*>(subset->layout());
  // The rows added here go above the frame's stretch.
  for (int r = 0; r < sg->rowCount(); ++r) sg->setRowStretch(r, 0);
  // New rows start below whatever the declaration already put in the frame.
  int row = sg->rowCount();
  for (bool isStart : {true, false}) {
    auto* combo = new QComboBox(subset);
    combo->setObjectName(isStart ? QStringLiteral("cboMacroSubsetStart") : QStringLiteral("cboMacroSubsetEnd"));
    combo->setMaxVisibleItems(15);
    combo->setMinimumContentsLength(2);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Each item carries its macro number as data, and that number is what ShowWorkingCopy matches
    // and subsetChosen stores.
    for (const ListItem& item : FillList(GeneratedList::MacroNumbers))
      combo->addItem(toQ(item.text), QVariant::fromValue<qlonglong>(item.data));
    sg->addWidget(new QLabel(isStart ? QStringLiteral("Start") : QStringLiteral("End"), subset), row, 0);
    sg->addWidget(combo, row++, 1, Qt::AlignLeft);
    // Changing either combo runs subsetChosen; the captured isStart says which half to write.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, isStart] { subsetChosen(isStart); });
    (isStart ? start_ : end_) = combo;
  }
  // The stretch goes on the row below the last combo, so the combos stay at the top of the frame.
  sg->setRowStretch(row, 1);

  // The toll restriction list: entries keep their numbers; a deleted one leaves a gap.
  QGroupBox* toll = groupBox(kTollRestrictFrame);
  auto* tg = static_cast<QGridLayout*>(toll->layout());
  // The monospace heading lines up with the list lines, which addTollLine formats as "007 |
  // entry".
  auto* heading = new QLabel(QStringLiteral("Pos  | Item"), toll);
  heading->setFont(QFont(QStringLiteral("Monospace")));
  tg->addWidget(heading, 0, 0, 1, 3);
  TollRestrictList_ = new QListWidget(toll);
  TollRestrictList_->setObjectName(QStringLiteral("TollRestrictList"));
  TollRestrictList_->setFont(QFont(QStringLiteral("Monospace")));
  // Tall enough for about six lines of the list's font.
  TollRestrictList_->setMinimumHeight(TollRestrictList_->fontMetrics().height() * 6);
  tg->addWidget(TollRestrictList_, 1, 0, 1, 3);
  TollRestrictSet_ = new QLineEdit(toll);
  TollRestrictSet_->setObjectName(QStringLiteral("TollRestrictSet"));
  TollRestrictSet_->setMaxLength(settingSpec(S::TollRestrict).hi);
  // The filter is parented to the entry box, so it is deleted along with the box.
  TollRestrictSet_->installEventFilter(new PipeRefuser(ctx_.ui, TollRestrictSet_));
  refuseOutsideLatin1(TollRestrictSet_, [this] { fieldMessage(kTollRestrictFrame, kNotAcceptedText); });
  tg->addWidget(TollRestrictSet_, 2, 0);
  // Alt+A is Apply's: Add and Delete have keys of their own.
  auto* add = new QPushButton(QStringLiteral("A&dd"), toll);
  add->setObjectName(QStringLiteral("TollAdd"));
  auto* del = new QPushButton(QStringLiteral("D&elete"), toll);
  del->setObjectName(QStringLiteral("TollDelete"));
  tg->addWidget(add, 2, 1);
  tg->addWidget(del, 2, 2);
  tg->setColumnStretch(0, 1);
  // Only the list row (row 1) grows when the frame is resized.
  for (int r = 0; r < tg->rowCount(); ++r) tg->setRowStretch(r, r == 1 ? 1 : 0);
  connect(add, &QPushButton::clicked, this, [this] { runGuarded("TollAdd_Click", [this] { TollAdd_Click(); }); });
  connect(del, &QPushButton::clicked, this,
          [this] { runGuarded("TollDelete_Click", [this] { TollDelete_Click(); }); });

  // The unlock codes frame gets its button below the declared note; the stretch on the row after
  // it keeps the button near the top.
  QGroupBox* unlock = groupBox(kUnlockCodesFrame);
  auto* ug = static_cast<QGridLayout*>(unlock->layout());
  auto* cmdUnlock = new QPushButton(QStringLiteral("Change Unlock, Lock, Terminator Codes"), unlock);
  cmdUnlock->setObjectName(QStringLiteral("cmdUnlock"));
  for (int r = 0; r < ug->rowCount(); ++r) ug->setRowStretch(r, 0);
  const int last = ug->rowCount();
  ug->addWidget(cmdUnlock, last, 0, 1, 2, Qt::AlignLeft);
  ug->setRowStretch(last + 1, 1);
  connect(cmdUnlock, &QPushButton::clicked, this,
          [this] { runGuarded("cmdUnlock_Click", [this] { cmdUnlock_Click(); }); });
}

void AutopatchPage::LoadWorkingCopy() {
  Page::LoadWorkingCopy();
  // Toll entries are trimmed once, right after the base class loads them, so the list lines and
  // the Add slot search see no padding blanks.
  for (int e = 1; e <= kTollEntries; ++e) temp(S::TollRestrict, e) = trimBlanks(temp(S::TollRestrict, e));
}

void AutopatchPage::ShowWorkingCopy() {
  // The slot list goes back to slot 1 with every show.
  if (QComboBox* slot = chooser("AutoDialSlotSet")) slot->setCurrentIndex(0);
  Page::ShowWorkingCopy();
  // setCurrentIndex emits currentIndexChanged. filling_ makes subsetChosen ignore those signals,
  // so showing the page does not rewrite the setting or set the marker.
  filling_ = true;
  const std::string& subset = workingCopy(S::MacroSubset);
  // The setting's first two and last two characters feed the Start and End combos. For example,
  // "0512" gives "05" and "12". A value shorter than two characters leaves End with an empty part.
  for (auto [combo, part] : {std::pair{start_, subset.substr(0, 2)}, std::pair{end_, subset.size() >= 2 ? subset.substr(subset.size() - 2) : std::string()}}) {
    // The combo whose item data equals the number is selected. If no item matches, the combo keeps
    // its previous index.
    const long n = LenientNumber(part);
    for (int k = 0; k < combo->count(); ++k)
      if (combo->itemData(k).toLongLong() == n) combo->setCurrentIndex(k);
    markChanged(combo, false);
  }
  TollRestrictList_->clear();
  for (int e = 1; e <= kTollEntries; ++e)
    if (!recordValue(S::TollRestrict, e).empty()) addTollLine(e);
  colourTollFrame(false);
  // The mute frame's change colour is cleared along with the subset combos on every show.
  if (QGroupBox* mute = groupBox("DTMF Mute Select")) markChanged(mute, false);
  filling_ = false;
}

// Rebuilds the setting from both halves. For example, with "0512" and End set to 20, the setting
// becomes "0520". The combo is marked when its two digits differ from the same half of the record.
void AutopatchPage::subsetChosen(bool isStart) {
  if (filling_) return;
  QComboBox* combo = isStart ? start_ : end_;
  // An index of -1 means nothing is chosen, so there is nothing to store.
  if (combo->currentIndex() < 0) return;
  std::string& subset = temp(S::MacroSubset);
  const std::string record = recordValue(S::MacroSubset);
  std::string first = subset.substr(0, 2), last = subset.size() >= 2 ? subset.substr(subset.size() - 2) : "";
  const std::string chosen = twoDigits(combo->currentData().toLongLong());
  (isStart ? first : last) = chosen;
  subset = first + last;
  const std::string recordPart = isStart ? record.substr(0, 2) : (record.size() >= 2 ? record.substr(record.size() - 2) : "");
  markChanged(combo, chosen != recordPart);
  setMarker(0);
}

// MacroSubsetValid checks the whole four-character value; the message text says that both halves
// must be macro numbers with Start at most End. On failure, focus goes to the Start combo.
bool AutopatchPage::checkBeforeStore() {
  if (MacroSubsetValid(workingCopy(S::MacroSubset))) return true;
  fieldMessage("Macro Subset", "Start and End must be valid macro numbers and Start must be less than or equal to End");
  start_->setFocus();
  return false;
}

// An autodial or toll element for which store returns true sets AutopatchChanged. The flag is
// never cleared here, so pageFlagsPending keeps reporting it.
void AutopatchPage::storeChanges() {
  // An autodial or toll restriction change is remembered for the rest of the run.
  for (SettingId id : {S::AutoDial, S::TollRestrict})
    for (auto [i, j] : elementsOf(id))
      if (store(id, i, j)) ctx_.cfg.AutopatchChanged = true;
  const auto& steps = declaration().storeOrder;
  // Starts at index 2 because the first two declared steps, AutoDial and TollRestrict, were stored
  // element by element above.
  for (size_t k = 2; k < steps.size(); ++k) storeStep(steps[k]);
}

void AutopatchPage::valueChanged(SettingId id, int, int) {
  // Only the mute digit needs handling here; every other setting is left to the base class.
  if (id != S::DTMFMuteDigitSelect) return;
  // The two digit buttons show a change on their frame, not on themselves.
  for (const char* name : {"FirstDigitSet", "SecondDigitSet"})
    if (auto* b = findChild<QWidget*>(QString::fromLatin1(name))) markChanged(b, false);
  if (QGroupBox* frame = groupBox("DTMF Mute Select"))
    markChanged(frame, workingCopy(S::DTMFMuteDigitSelect) != recordValue(S::DTMFMuteDigitSelect));
}

// Pending while AutopatchChanged is set, or while the base class reports pending flags.
bool AutopatchPage::pageFlagsPending() const { return ctx_.cfg.AutopatchChanged || Page::pageFlagsPending(); }

void AutopatchPage::addTollLine(int entry) {
  char number[8];
  // The entry number is padded to three digits, so entry 7 shows as "007 | " followed by the entry
  // text.
  std::snprintf(number, sizeof number, "%03d", entry);
  auto* line = new QListWidgetItem(QString::fromLatin1(number) + QStringLiteral(" | ") +
                                       toQ(workingCopy(S::TollRestrict, entry)),
                                   TollRestrictList_);
  // The line keeps its entry number in UserRole, so Delete clears the right entry wherever the
  // line sits in the list.
  line->setData(Qt::UserRole, entry);
}

void AutopatchPage::colourTollFrame(bool changed) {
  if (QGroupBox* frame = groupBox(kTollRestrictFrame)) markChanged(frame, changed);
}

// The trimmed, upper-cased text goes into the lowest-numbered empty entry. For example, with
// entries 1, 2 and 4 in use it goes to 3, and its line is appended at the list's end.
void AutopatchPage::TollAdd_Click() {
  // Upper case, as the tones play it; anything else the tones cannot play is refused.
  const std::string entryText = upperAscii(trimBlanks(fromQ(TollRestrictSet_->text())));
  // Validity is checked before emptiness, but an empty text skips the check and returns quietly on
  // the next line.
  if (!entryText.empty() && !settingValid(ctx_.cfg, S::TollRestrict, entryText, 1)) {
    fieldMessage(kTollRestrictFrame, kTollText);
    TollRestrictSet_->setFocus();
    return;
  }
  if (entryText.empty()) return;
  for (int e = 1; e <= kTollEntries; ++e) {
    if (!workingCopy(S::TollRestrict, e).empty()) continue;
    temp(S::TollRestrict, e) = entryText;
    addTollLine(e);
    TollRestrictSet_->clear();
    TollRestrictSet_->setFocus();
    // The frame's colour reflects only the slot just filled, compared against the record's value
    // for that slot.
    colourTollFrame(entryText != recordValue(S::TollRestrict, e));
    setMarker(0);
    return;
  }
  // Reached only when every entry from 1 to kTollEntries is in use.
  fieldMessage(kTollRestrictFrame, std::string("You have used all 100 of your Toll Restrictions (Blacklist).  You cannot enter "
                                       "additional restrictions until you delete one or more existing restrictions") +
                               kCrLf + kCrLf + "Toll restriction was NOT added");
  TollRestrictSet_->setFocus();
}

// Only a line that is both current and selected can be deleted. Its entry is emptied in the
// working copy, which leaves a gap the next Add will fill.
void AutopatchPage::TollDelete_Click() {
  QListWidgetItem* line = TollRestrictList_->currentItem();
  if (!line || !line->isSelected()) {
    fieldMessage(kTollRestrictFrame, "Nothing was selected for delete");
    TollRestrictList_->setFocus();
    return;
  }
  // Deleting the item also removes it from the list widget.
  temp(S::TollRestrict, line->data(Qt::UserRole).toInt()).clear();
  delete line;
  // The list would pick the next line by itself: a second Delete must not remove an entry
  // the user never chose.
  TollRestrictList_->clearSelection();
  TollRestrictList_->setCurrentItem(nullptr);
  // The frame is marked changed on every delete, without comparing against the record.
  colourTollFrame(true);
  setMarker(0);
}

// Does nothing when no unlock codes handler was supplied in the context.
void AutopatchPage::cmdUnlock_Click() {
  // The window sends or keeps the codes itself; nothing on this page changes.
  if (ctx_.openUnlockCodes) ctx_.openUnlockCodes();
}

}  // namespace korvo
