#pragma once
// The manual send window ("Manual Send Data To Quell"): one typed command line, sent over
// the link in force. Only the sixteen DTMF characters can be typed.
#include <QDialog>

#include <filesystem>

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
  ControllerLink& link_;
  Ui& ui_;
  std::filesystem::path settingsFile_;
  QLineEdit* ManualSendData = nullptr;
  QPushButton* cmdSend = nullptr;
  QPushButton* Close = nullptr;
};

}  // namespace korvo
