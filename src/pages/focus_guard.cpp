#include "pages/focus_guard.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace korvo {

namespace {

class PressSwallower : public QObject {
 public:
  static void swallowPendingPress() {
    auto* s = new PressSwallower;
    qApp->installEventFilter(s);
    // A press that caused the focus change arrives before the event loop turns again.
    QTimer::singleShot(0, s, [s] { s->deleteLater(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (done_) return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      done_ = true;
      return true;
    }
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace

bool userFocusChange(Qt::FocusReason reason) {
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

void keepFocusAfterFailedCheck(QWidget* box, Qt::FocusReason leftBy) {
  box->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  if (leftBy == Qt::MouseFocusReason) PressSwallower::swallowPendingPress();
}

}  // namespace korvo
