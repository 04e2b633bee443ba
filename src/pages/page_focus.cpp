#include "pages/page.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "model/choice_tables.h"
#include "pages/focus_guard.h"
#include "pages/qt_text.h"

// Entering and leaving a page's boxes: what counts as the user's own move, and when a box
// is checked on the way out.

namespace korvo {

void Page::focusMoved(QWidget* now) {
  Binding* b = leftUnchecked_;
  if (!b || !now || now == b->widget || now->property("korvoEnterWithoutCheck").toBool()) return;
  leftUnchecked_ = nullptr;
  // Only what the user moves to inside this window counts (not a message box).
  if (now->window() != window() || !b->widget->isVisible()) return;
  const bool valid = validate(*b);
  if (!valid)
    keepFocusAfterFailedCheck(b->widget, QApplication::mouseButtons() != Qt::NoButton ? Qt::MouseFocusReason
                                                                                       : Qt::TabFocusReason);
  boxLeft(b->id, b->i, b->j, valid);
}

Page::Binding* Page::bindingOf(const QObject* widget) {
  for (auto& b : bindings_)
    if (b.widget == widget) return &b;
  return nullptr;
}

void Page::keepFocus(QWidget* w) { keepFocusAfterFailedCheck(w, Qt::OtherFocusReason); }

namespace {

// A key that changes a box's text (not one that moves the caret, the focus or a shortcut).
bool typesText(const QKeyEvent* key) {
  if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)) return true;
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
  const QString text = key->text();
  return text.size() == 1 && text[0].isPrint();
}

}  // namespace

void Page::enter(Binding& b) {
  entered_ = &b;
  auto* edit = static_cast<QLineEdit*>(b.widget);
  // An empty slot entered is an empty box, ready for typing. A quiet blank is no edit until
  // something is typed; a plain blank is an edit of its own.
  if (b.row && b.row->blankOnFocus && trimBlanks(fromQ(edit->text())) == b.row->blankOnFocus) {
    QSignalBlocker quiet(b.row->quietBlank ? edit : nullptr);
    edit->clear();
  }
  boxFocused(b.id, b.i, b.j, edit);
}

bool Page::eventFilter(QObject* watched, QEvent* event) {
  Binding* b = bindingOf(watched);
  if (!b || b->kind != Kind::Text) return QWidget::eventFilter(watched, event);
  // A box that has the focus from the window (a page shown, a box hidden) is entered once
  // the user clicks or types into it.
  if (entered_ != b && b->widget->hasFocus() &&
      (event->type() == QEvent::MouseButtonPress ||
       (event->type() == QEvent::KeyPress && typesText(static_cast<QKeyEvent*>(event)))))
    enter(*b);
  if (event->type() == QEvent::KeyPress && b->row && b->row->minusAsA &&
      static_cast<QKeyEvent*>(event)->text() == QStringLiteral("-")) {
    // The record writes a minus sign as "A": the box shows what will be stored.
    static_cast<QLineEdit*>(b->widget)->insert(QStringLiteral("A"));
    return true;
  }
  if (event->type() == QEvent::KeyPress && b->numericOnly) {
    // Number-only typing: printable keys other than digits are refused, with Alt or Meta
    // held too (an access key no button took must not type its letter). Pasted text is
    // still caught by the check.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (!(key->modifiers() & Qt::ControlModifier) && text.size() == 1 && text[0].isPrint() && !text[0].isDigit())
      return true;
  } else if (event->type() == QEvent::FocusIn) {
    if (leftUnchecked_ == b) leftUnchecked_ = nullptr;
    // Only the user's own entering counts, never the focus the window moves by itself (a
    // page or tab shown, the focus passed on from a box hidden under it): looking at a page
    // must not edit it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (focusGivenByUser(b->widget, reason) && b->widget->isVisible())
      enter(*b);
    else if (entered_ != b)
      entered_ = nullptr;
  } else if (event->type() == QEvent::FocusOut) {
    auto* focus = static_cast<QFocusEvent*>(event);
    auto* edit = static_cast<QLineEdit*>(b->widget);
    // A message box or a menu over the window takes the focus only for a while.
    if (focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason)
      entered_ = nullptr;
    if (b->row && b->row->quietBlank && trimBlanks(fromQ(edit->text())).empty() &&
        workingCopy(b->id, b->i, b->j) == b->row->blankOnFocus) {
      // Entered and left without typing: nothing changed. Shown as a slot again, the box is
      // entered anew when the user comes back to it (even from a menu over the window).
      entered_ = nullptr;
      QSignalBlocker quiet(edit);
      edit->setText(QString::fromLatin1(b->row->blankOnFocus));
      return QWidget::eventFilter(watched, event);
    }
    // The widget taking the focus is already known while the box loses it.
    const QWidget* to = QApplication::focusWidget();
    const bool unchecked = to && to->property("korvoEnterWithoutCheck").toBool();
    if (unchecked) leftUnchecked_ = b;
    if (userFocusChange(focus->reason()) && b->widget->isVisible() && !unchecked) {
      const bool valid = validate(*b);
      if (!valid) keepFocusAfterFailedCheck(b->widget, focus->reason());
      boxLeft(b->id, b->i, b->j, valid);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Page::enterWithoutCheck(QWidget* w) { w->setProperty("korvoEnterWithoutCheck", true); }

}  // namespace korvo
