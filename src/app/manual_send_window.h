#pragma once
// The manual send window ("Manual Send Data To Quell"): one typed command line, sent over
// the link in force. Only the sixteen DTMF characters can be typed.
#include <QClipboard>
#include <QDialog>

#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvo {

class ControllerLink;
class Ui;

class ManualSendWindow : public QDialog {
  Q_OBJECT

 public:
  ManualSendWindow(ControllerLink& link, Ui& ui, std::filesystem::path settingsFile, QWidget* parent = nullptr);

  void cmdSend_Click();
  void Close_Click();
  QLineEdit* box() const { return ManualSendData; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // A paste from the clipboard (or the selection): taken whole under the typing rule, or
  // refused whole with the reason.
  void paste(QClipboard::Mode mode);

  ControllerLink& link_;
  Ui& ui_;
  std::filesystem::path settingsFile_;
  QLineEdit* ManualSendData = nullptr;
  QLabel* SendStatus = nullptr;
  QPushButton* cmdSend = nullptr;
  QPushButton* Close = nullptr;
};

}  // namespace korvo
