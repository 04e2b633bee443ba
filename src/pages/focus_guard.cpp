/*
 * Two application-wide event filters support the checks made when a box is left. InputWatch is
 * created once on first use, owned by the application, and never consumes an event. It records
 * whether a plain Tab or Backtab press is pending, and which widget last got the focus and whether
 * the user caused it. focusGivenByUser combines that record with the focus reason.
 * keepFocusAfterFailedCheck puts the focus back and, when the box was left by mouse, installs a
 * PressSwallower that drops one press before the next event-loop turn.
 */
#include "pages/focus_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace korvo {

namespace {

class PressSwallower : public QObject {
 public:
  static void swallowPendingPress() {
    // Filters every object in the application; the zero timer below deletes it on the next turn of
    // the loop, pressed or not.
    auto* s = new PressSwallower;
    qApp->installEventFilter(s);
    // A press that caused the focus change arrives before the event loop turns again.
    QTimer::singleShot(0, s, [s] { s->deleteLater(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // One press is eaten at most; later events pass even if deletion has not happened yet.
    if (done_) return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      done_ = true;
      // Returning true stops the press or double-click from reaching its target.
      return true;
    }
    return false;
  }

 private:
  bool done_ = false;
};

// Remembers whether the Tab key is being pressed, and who got the focus last and why.
class InputWatch : public QObject {
 public:
  static InputWatch& get() {
    static InputWatch* watch = [] {
      auto* w = new InputWatch;
      w->setParent(qApp);
      qApp->installEventFilter(w);
      return w;
    }();
    return *watch;
  }

  bool lastFocusByUser(const QWidget* box) const { return focused_ == box && byUser_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not in the mask, so Shift+Tab still counts; Ctrl, Alt or Meta with Tab does
        // not.
        tabPressed_ = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                      !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (tabPressed_) {
          // The focus moves while the key is delivered; a Tab that moved nothing expires.
          QTimer::singleShot(0, this, [this] { tabPressed_ = false; });
        }
        break;
      }
      case QEvent::MouseButtonPress:
      // A mouse press cancels a pending Tab, so a focus change it causes is credited to the mouse
      // reason instead.
      case QEvent::MouseButtonDblClick: tabPressed_ = false; break;
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        focused_ = qobject_cast<QWidget*>(watched);
        // Mouse and shortcut reasons always count as the user's. Tab and Backtab reasons count
        // only while a real key press is pending.
        byUser_ = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
                  ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabPressed_);
        // Cleared so a later automatic focus change with a Tab reason is not credited to the same
        // key press.
        tabPressed_ = false;
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  bool tabPressed_ = false;
  QPointer<QWidget> focused_;
  bool byUser_ = false;
};

}  // namespace

void watchUserInput() { InputWatch::get(); }

bool focusGivenByUser(const QWidget* box, Qt::FocusReason reason) {
  // Both conditions must hold: a user-type reason and the watch's record that this same widget got
  // the focus by user action.
  return userFocusChange(reason) && InputWatch::get().lastFocusByUser(box);
}

bool userFocusChange(Qt::FocusReason reason) {
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

void keepFocusAfterFailedCheck(QWidget* box, Qt::FocusReason leftBy) {
  // OtherFocusReason is not a user reason, so the box's own focusGivenByUser check is false for
  // this refocus.
  box->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  // Only a mouse leave leaves a press in flight; leaving by keyboard has nothing to drop.
  if (leftBy == Qt::MouseFocusReason) PressSwallower::swallowPendingPress();
}

}  // namespace korvo
