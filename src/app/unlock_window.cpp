/*
 * Shows the five unlock codes (three port unlocks, the lock and the terminator) in a grid, each
 * row with a read-only current box and an editable new box. Typing is passed to the form's edit
 * methods, which report whether the box turns red. Leaving a box runs the form's check. The four
 * action buttons call the form and then redraw every box from `form_.view`. Each way of closing
 * passes through `form_.close()`.
 */
#include "app/unlock_window.h"

#include "pages/accessible.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/focus_guard.h"
#include "pages/qt_text.h"
#include "platform/ui.h"

namespace korvo {

namespace {

// Rows of the grid: the three port unlock codes, the lock code, the terminator.
constexpr UnlockBox kRows[5] = {UnlockBox::PortUnlock1, UnlockBox::PortUnlock2, UnlockBox::PortUnlock3,
                                UnlockBox::Lock, UnlockBox::Terminator};
// These three arrays are indexed in step with `kRows`: row i has caption i, new-box name i and
// current-box name i.
constexpr const char* kRowCaptions[5] = {"Port 1 Unlock", "Port 2 Unlock", "Port 3 Unlock", "Global Lock",
                                         "Terminator"};
constexpr const char* kNewNames[5] = {"NewPortUnlockSet_1", "NewPortUnlockSet_2", "NewPortUnlockSet_3", "NewLockSet",
                                      "NewTerminatorSet"};
constexpr const char* kCurrentNames[5] = {"CurrentPortUnlock_1", "CurrentPortUnlock_2", "CurrentPortUnlock_3",
                                          "CurrentLock", "CurrentTerminator"};

// Returns -1 for a box not in `kRows` (such as `None`), which `newBox` turns into nullptr.
int rowOf(UnlockBox box) {
  for (int i = 0; i < 5; ++i)
    if (kRows[i] == box) return i;
  return -1;
}

// Only the Active and Inactive colour groups get red text. Clearing sets a default palette, so the
// box takes its parent's colours again.
void setRed(QWidget* w, bool red) {
  describeChanged(w, red);
  if (!red) {
    w->setPalette(QPalette());
    return;
  }
  QPalette pal = w->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) pal.setColor(g, QPalette::Text, QColor(255, 0, 0));
  w->setPalette(pal);
}

}  // namespace

UnlockWindow::UnlockWindow(Configuration& cfg, ControllerLink& link, Ui& ui, QWidget* parent)
    : QDialog(parent), form_(cfg, link, ui) {
  setObjectName(QStringLiteral("frmUnlock"));
  setWindowTitle(QStringLiteral("Unlock, Lock, and Terminator"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 18);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Current"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("New"), this), 0, 2);
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(kRowCaptions[i]), this), i + 1, 0);
    current_[i] = new QLineEdit(this);
    current_[i]->setObjectName(QString::fromLatin1(kCurrentNames[i]));
    current_[i]->setReadOnly(true);
    current_[i]->setFocusPolicy(Qt::NoFocus);
    new_[i] = new QLineEdit(this);
    new_[i]->setObjectName(QString::fromLatin1(kNewNames[i]));
    // The longest codes allowed are 8 characters for the port unlocks (rows 0 to 2), 4 for the
    // lock (row 3) and 1 for the terminator (row 4).
    new_[i]->setMaxLength(i < 3 ? 8 : i == 3 ? 4 : 1);
    // Two boxes on a line: the line's caption and the column's.
    current_[i]->setAccessibleName(QString::fromLatin1(kRowCaptions[i]) + QStringLiteral(" Current"));
    new_[i]->setAccessibleName(QString::fromLatin1(kRowCaptions[i]) + QStringLiteral(" New"));
    // The filter sends each new box's FocusOut to `eventFilter`, where the check runs.
    new_[i]->installEventFilter(this);
    // `i` is captured by value, so the box shown is titled with the caption of the row that
    // refused the text.
    refuseOutsideLatin1(new_[i], [&ui, i] {
      ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kRowCaptions[i], kNotAcceptedText});
    });
    const UnlockBox box = kRows[i];
    // Only the user's typing: the window's own refills are no edits.
    connect(new_[i], &QLineEdit::textEdited, this, [this, box](const QString& t) { edited(box, t); });
    grid->addWidget(current_[i], i + 1, 1);
    grid->addWidget(new_[i], i + 1, 2);
  }
  layout->addLayout(grid);

  auto* buttons = new QVBoxLayout;
  auto button = [this, buttons](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, pressing Enter in a code box does not click one of these buttons.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  connect(button("cmdSend", QStringLiteral("&Send to the controller NOW")), &QPushButton::clicked, this, [this] {
    // `send()` returns the box to focus, or `None` for no box. The focus is set before the redraw
    // so that the whole view reflects the form after the action.
    focusBox(form_.send());
    showView(form_.view);
  });
  connect(button("cmdSave", QStringLiteral("Save to send to the controller &LATER")), &QPushButton::clicked, this,
          [this] {
            focusBox(form_.save());
            showView(form_.view);
          });
  connect(button("cmdRecord", QStringLiteral("&Record changes already made")), &QPushButton::clicked, this, [this] {
    focusBox(form_.record());
    showView(form_.view);
  });
  connect(button("cmdCancel", QStringLiteral("Ca&ncel Changes")), &QPushButton::clicked, this, [this] {
    form_.cancel();
    showView(form_.view);
  });
  connect(button("cmdClose", QStringLiteral("&Close")), &QPushButton::clicked, this, &UnlockWindow::closeWindow);
  layout->addLayout(buttons);

  // The form must be loaded before the first redraw, or the boxes would show an empty view.
  form_.load();
  showView(form_.view);
}

QLineEdit* UnlockWindow::newBox(UnlockBox box) const {
  int r = rowOf(box);
  return r < 0 ? nullptr : new_[r];
}

// The view's port arrays are read at indexes 1 to 3, one for each port. A new box is rewritten
// only when its text differs, so the cursor is not moved while the user types. `setText` does not
// emit `textEdited`, so a redraw never loops back into `edited`.
void UnlockWindow::showView(const UnlockCodesForm::View& v) {
  const std::string currents[5] = {v.currentPortUnlock[1], v.currentPortUnlock[2], v.currentPortUnlock[3],
                                   v.currentLock, v.currentTerminator};
  const std::string news[5] = {v.newPortUnlockSet[1], v.newPortUnlockSet[2], v.newPortUnlockSet[3], v.newLockSet,
                               v.newTerminatorSet};
  const bool red[5] = {v.portUnlockRed[1], v.portUnlockRed[2], v.portUnlockRed[3], v.lockRed, v.terminatorRed};
  for (int i = 0; i < 5; ++i) {
    current_[i]->setText(toQ(currents[i]));
    if (new_[i]->text() != toQ(news[i])) new_[i]->setText(toQ(news[i]));
    setRed(new_[i], red[i]);
  }
}

// The form's edit method both stores the text and tells whether the box should be red. `None`
// returns early because `newBox` would give nullptr.
void UnlockWindow::edited(UnlockBox box, const QString& text) {
  const std::string t = fromQ(text);
  bool red = false;
  switch (box) {
    case UnlockBox::PortUnlock1: red = form_.editPortUnlock(1, t); break;
    case UnlockBox::PortUnlock2: red = form_.editPortUnlock(2, t); break;
    case UnlockBox::PortUnlock3: red = form_.editPortUnlock(3, t); break;
    case UnlockBox::Lock: red = form_.editLock(t); break;
    case UnlockBox::Terminator: red = form_.editTerminator(t); break;
    case UnlockBox::None: return;
  }
  setRed(newBox(box), red);
}

bool UnlockWindow::validate(UnlockBox box) {
  switch (box) {
    case UnlockBox::PortUnlock1: return form_.checkPortUnlock(1);
    case UnlockBox::PortUnlock2: return form_.checkPortUnlock(2);
    case UnlockBox::PortUnlock3: return form_.checkPortUnlock(3);
    case UnlockBox::Lock: return form_.checkLock();
    case UnlockBox::Terminator: return form_.checkTerminator();
    case UnlockBox::None: return true;
  }
  return true;
}

// Does nothing for `None`, since `newBox` returns nullptr for it.
void UnlockWindow::focusBox(UnlockBox box) {
  if (QLineEdit* e = newBox(box)) keepFocusAfterFailedCheck(e, Qt::OtherFocusReason);
}

// A new box is checked only when the user moves the focus and the box is visible, so a window
// being hidden does not run the check. The event always goes on to QDialog, so the focus change
// itself still takes place.
bool UnlockWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    for (int i = 0; i < 5; ++i) {
      if (watched != new_[i]) continue;
      auto* focus = static_cast<QFocusEvent*>(event);
      if (userFocusChange(focus->reason()) && new_[i]->isVisible() && !validate(kRows[i]))
        keepFocusAfterFailedCheck(new_[i], focus->reason());
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog is accepted only when the form agrees to close; otherwise it stays open.
void UnlockWindow::closeWindow() {
  if (form_.close()) accept();
}

// The close request is ignored here so that the title bar cannot skip `form_.close()`. `accept()`
// in `closeWindow` hides the window when the form allows it.
void UnlockWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  closeWindow();
}

// Escape goes through the same path as the Close button.
void UnlockWindow::reject() { closeWindow(); }

}  // namespace korvo
