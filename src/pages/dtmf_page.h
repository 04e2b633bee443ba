#pragma once
// The DTMF memories page: the strings of up to ten DTMF characters the controller can
// send (20, or 50 with the clock option), with the tone duration and the pause between
// tones. A list of the sixteen characters inserts one at the caret of the memory last
// entered; a counter shows how many characters that memory holds.
#include "pages/page.h"

class QLineEdit;
class QListWidget;

namespace korvo {

class DtmfPage : public Page {
  Q_OBJECT

 public:
  DtmfPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

  // The number of the memory box that last got the focus (1 after loading).
  int currentMemory() const { return currentMemory_; }
  // Leaving memory n: the character check, then the terminator warnings.
  std::optional<MessageDecl> checkMemory(int n) const;
  // Inserts a character at the caret of the current memory, as a double-click does.
  void insertCharacter(int row);

 protected:
  void LoadWorkingCopy() override;
  void valueChanged(SettingId id, int i, int j) override;
  void boxFocused(SettingId id, int i, int j, QLineEdit* edit) override;

 private:
  void showCount(const std::string& text);

  int currentMemory_ = 1;
  QListWidget* DTMFList_ = nullptr;
  QLineEdit* DigitCounter_ = nullptr;
};

}  // namespace korvo
