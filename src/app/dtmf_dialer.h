#pragma once
// The DTMF dialer ("DTMF Dialer"): sixteen keys that play single DTMF tones through the
// sound card, and Tx/Rx to key and release the transmitter, for testing the tone link.
#include <QDialog>
#include <memory>

class QLineEdit;

namespace korvo {

class ControllerLink;
class LinkSession;

class DtmfDialer : public QDialog {
  Q_OBJECT

 public:
  explicit DtmfDialer(ControllerLink& link, QWidget* parent = nullptr);
  ~DtmfDialer() override;

  // Button with digit code `index` (0..9, 11 star, 12 hash, 13..16 A..D).
  void cmdNum_Click(int index);
  void TxSet_Click();
  void RxSet_Click();
  void Clear_Click();
  void Exit_Click();
  QLineEdit* numberBox() const { return txtNum; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ControllerLink& link_;
  // The pad's own conversation with the link, for as long as it is open: it shows what
  // fails and releases a transmitter keyed here.
  std::unique_ptr<LinkSession> session_;
  QLineEdit* txtNum = nullptr;
};

}  // namespace korvo
