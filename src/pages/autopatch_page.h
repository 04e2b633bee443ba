#pragma once
// The Special codes page: the access prefixes, the user DTMF regenerate function, the
// autopatch with its 200 autodial slots and a toll restriction list of up to 100 blocked
// numbers, the pad test prefix, the pre-access and pre-command codes, the macro subset and
// the DTMF mute digit. The unlock, lock and terminator codes have a window of their own.
#include "pages/page.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvo {

class AutopatchPage : public Page {
  Q_OBJECT

 public:
  AutopatchPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

  void TollAdd_Click();
  void TollDelete_Click();
  void cmdUnlock_Click();

 protected:
  void LoadWorkingCopy() override;
  void ShowWorkingCopy() override;
  bool checkBeforeStore() override;
  void storeChanges() override;
  bool pageFlagsPending() const override;
  void valueChanged(SettingId id, int i, int j) override;

 private:
  void subsetChosen(bool start);
  void addTollLine(int entry);
  void colourTollFrame(bool changed);

  QComboBox* start_ = nullptr;
  QComboBox* end_ = nullptr;
  QListWidget* TollRestrictList_ = nullptr;
  QLineEdit* TollRestrictSet_ = nullptr;
  bool filling_ = false;
};

}  // namespace korvo
