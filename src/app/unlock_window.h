#pragma once
// The unlock codes window ("Unlock, Lock, and Terminator"): the codes in force and the new
// ones, sent to the controller at once, kept for the next complete upload, or recorded as
// already changed. The window only shows the core's form and passes the user's edits on.
#include <QDialog>

#include "program/unlock_codes.h"

class QLineEdit;

namespace korvo {

class ControllerLink;
class Ui;
struct Configuration;

class UnlockWindow : public QDialog {
  Q_OBJECT

 public:
  UnlockWindow(Configuration& cfg, ControllerLink& link, Ui& ui, QWidget* parent = nullptr);

  UnlockCodesForm& form() { return form_; }
  QLineEdit* newBox(UnlockBox box) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void showView(const UnlockCodesForm::View& v);
  void edited(UnlockBox box, const QString& text);
  bool validate(UnlockBox box);
  void focusBox(UnlockBox box);
  void closeWindow();

  UnlockCodesForm form_;
  QLineEdit* current_[5] = {};
  QLineEdit* new_[5] = {};
};

}  // namespace korvo
