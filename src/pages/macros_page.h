#pragma once
// The Macros page: the 40 full and 50 short macros with the codes that run them, the
// ports each macro may run from and the receiver macros of each port. Functions are picked
// by name from the function list and inserted at the caret of the macro last entered;
// the counter shows the bytes the macro takes in the controller. "Erase All Macros"
// erases them in the controller at once.
#include "pages/page.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvo {

class MacrosPage : public Page {
  Q_OBJECT

 public:
  MacrosPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

  // The macro box that functions are inserted into: full (1..40) or short (1..50).
  bool targetIsShort() const { return targetShort_; }
  int targetNumber() const { return targetNumber_; }
  // What a double-click on a row of the function list does.
  void FunctionList_DblClick(int row);
  void Erase_Click();

 protected:
  void LoadWorkingCopy() override;
  void ShowWorkingCopy() override;
  void valueChanged(SettingId id, int i, int j) override;
  void boxFocused(SettingId id, int i, int j, QLineEdit* edit) override;

 private:
  void setTarget(bool isShort, int n);
  void showSize(const std::string& macro);
  void describe(SettingId id, int n);

  bool targetShort_ = false;
  int targetNumber_ = 1;
  QListWidget* FunctionList_ = nullptr;
  QLineEdit* CharCounter_ = nullptr;
  QPushButton* Erase_ = nullptr;
};

}  // namespace korvo
