#pragma once
// The IDs page: each port's voice IDs (vocabulary words), CW IDs (CW characters), CW speed
// and tones, speech ID switch and ID extras, one port per tab; beside the tabs the word or
// character counter and the pick lists that insert at the caret of the box being written.
#include "pages/page.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace korvo {

class IdPage : public Page {
  Q_OBJECT

 public:
  IdPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

 protected:
  void boxFocused(SettingId id, int i, int j, QLineEdit* box) override;
  void boxLeft(SettingId id, int i, int j, bool valid) override;
  void valueChanged(SettingId id, int i, int j) override;

 private:
  void showPickList(bool words);
  void VocabList_DblClick();
  void CwList_DblClick();

  QLineEdit* CharCounter_ = nullptr;
  QLabel* WordCharLabel_ = nullptr;
  QLabel* CWCharLabel_ = nullptr;
  QLabel* VocabLabel_ = nullptr;
  QLabel* CwLabel_ = nullptr;
  QListWidget* VocabList_ = nullptr;
  QListWidget* CwList_ = nullptr;
  // The voice ID box (1..3) and CW ID box (1..2) that last had the focus.
  int lastVoiceBox_ = 1;
  int lastCwBox_ = 1;
};

}  // namespace korvo
