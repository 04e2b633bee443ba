#include "app/dtmf_dialer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "datfile/app_settings.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "pages/qt_text.h"

namespace korvo {

namespace {

struct Key {
  const char* caption;
  int index;
};
// The keypad as it stands: four rows, the letters on the right.
constexpr Key kKeys[4][4] = {{{"1", 1}, {"2", 2}, {"3", 3}, {"A", 13}},
                             {{"4", 4}, {"5", 5}, {"6", 6}, {"B", 14}},
                             {{"7", 7}, {"8", 8}, {"9", 9}, {"C", 15}},
                             {{"*", 11}, {"0", 0}, {"#", 12}, {"D", 16}}};

}  // namespace

DtmfDialer::DtmfDialer(ControllerLink& link, QWidget* parent)
    : QDialog(parent), link_(link), session_(std::make_unique<LinkSession>(link)) {
  setObjectName(QStringLiteral("TTPad"));
  setWindowTitle(QStringLiteral("DTMF Dialer"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  // The pad keeps its shape: the window is as large as its keys.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  txtNum = new QLineEdit(this);
  txtNum->setObjectName(QStringLiteral("txtNum"));
  // Typing goes through the window's own key handler, which plays the tone as well.
  txtNum->setReadOnly(true);
  txtNum->setFocusPolicy(Qt::NoFocus);
  txtNum->setAccessibleName(QStringLiteral("Digits played"));
  layout->addWidget(txtNum);
  auto* pad = new QGridLayout;
  pad->setSpacing(6);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const Key& k = kKeys[r][c];
      auto* b = new QPushButton(QString::fromLatin1(k.caption), this);
      b->setObjectName(QStringLiteral("cmdNum_%1").arg(k.index));
      b->setFixedSize(64, 44);
      b->setAutoDefault(false);
      b->setFocusPolicy(Qt::NoFocus);
      QFont f = b->font();
      f.setPointSizeF(f.pointSizeF() * 1.3);
      f.setBold(true);
      b->setFont(f);
      const int index = k.index;
      connect(b, &QPushButton::clicked, this, [this, index] { cmdNum_Click(index); });
      pad->addWidget(b, r, c);
    }
  }
  layout->addLayout(pad);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto button = [this, row](const char* name, const QString& caption, void (DtmfDialer::*slot)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(64);  // under the keys, column by column
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
  };
  // The buttons take no focus (a typed Space must never key the transmitter): their
  // access keys reach them.
  button("TxSet", QStringLiteral("&Tx"), &DtmfDialer::TxSet_Click);
  button("RxSet", QStringLiteral("&Rx"), &DtmfDialer::RxSet_Click);
  button("Clear", QStringLiteral("&Clear"), &DtmfDialer::Clear_Click);
  button("Exit", QStringLiteral("C&lose"), &DtmfDialer::Exit_Click);
  layout->addLayout(row);
  setFocusPolicy(Qt::StrongFocus);
}

DtmfDialer::~DtmfDialer() = default;

void DtmfDialer::cmdNum_Click(int index) {
  session_->playDigit(std::to_string(index));
  const char* caption = "";
  for (const auto& row : kKeys)
    for (const Key& k : row)
      if (k.index == index) caption = k.caption;
  txtNum->setText(txtNum->text() + QString::fromLatin1(caption));
}

void DtmfDialer::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() != 1 || !text[0].isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QDialog::keyPressEvent(event);
    return;
  }
  // Played exactly as typed: a lower-case letter is no digit code and plays nothing.
  session_->playDigit(fromQ(text));
  txtNum->setText(txtNum->text() + text);
}

void DtmfDialer::TxSet_Click() {
  link_.Pause(link_.settings().TxTemp);
  session_->keyTransmitter(true);
}

void DtmfDialer::RxSet_Click() { session_->keyTransmitter(false); }

void DtmfDialer::hideEvent(QHideEvent* event) {
  // However the pad is closed, it leaves the transmitter released.
  session_->keyTransmitter(false);
  QDialog::hideEvent(event);
}

void DtmfDialer::Clear_Click() { txtNum->clear(); }

void DtmfDialer::Exit_Click() { hide(); }

}  // namespace korvo
