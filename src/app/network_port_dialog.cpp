/*
 * A dialog that edits one network serial address. It starts from the current address when
 * ParseNetworkAddress accepts it, otherwise from port 3001. device() builds the stored string from
 * the four fields. OK runs check, which parses that string again and accepts only when it parses;
 * otherwise the parser's error appears in the red label and focus goes back to Host. Cancel
 * rejects without any check.
 */
#include "app/network_port_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/network_address.h"

namespace korvo {

// forKeying changes only the introductory text; the fields and the stored form are the same for
// both uses.
NetworkPortDialog::NetworkPortDialog(const std::string& current, bool forKeying, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NetworkPortDialog"));
  setWindowTitle(QStringLiteral("Network Port"));
  NetworkAddress start;
  start.port = 3001;
  // When `current` is empty or does not parse, `start` keeps its defaults with port 3001.
  if (auto a = ParseNetworkAddress(current)) start = *a;

  auto* layout = new QVBoxLayout(this);
  // The dialog grows when a problem is told rather than squeezing the fields.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  auto* intro = new QLabel(forKeying ? QStringLiteral("The network serial server whose RTS or DTR line keys the "
                                                      "transmitter. Keying needs RFC 2217, and a server that confirms "
                                                      "its modem lines.")
                                     : QStringLiteral("The network serial server beside the controller (ser2net or "
                                                      "its like), offering the controller's serial port on a TCP "
                                                      "port."),
                          this);
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* form = new QFormLayout;
  Host = new QLineEdit(QString::fromStdString(start.host), this);
  Host->setObjectName(QStringLiteral("Host"));
  Host->setPlaceholderText(QStringLiteral("name, IPv4 address or IPv6 address"));
  Host->setMinimumWidth(320);
  form->addRow(QStringLiteral("&Host:"), Host);
  Port = new QSpinBox(this);
  Port->setObjectName(QStringLiteral("Port"));
  // The spin box clamps to 1..65535, so port 0 can never reach device().
  Port->setRange(1, 65535);
  Port->setValue(start.port);
  form->addRow(QStringLiteral("&Port:"), Port);
  Kind = new QComboBox(this);
  Kind->setObjectName(QStringLiteral("Kind"));
  Kind->addItem(QStringLiteral("RFC 2217 (Telnet with com-port control)"));
  Kind->addItem(QStringLiteral("Raw TCP (the server's own line settings)"));
  // Index 0 is RFC 2217 and index 1 is raw TCP; device() relies on the same order.
  Kind->setCurrentIndex(start.rfc2217 ? 0 : 1);
  form->addRow(QStringLiteral("&Kind:"), Kind);
  Tls = new QCheckBox(QStringLiteral("&Encrypt with TLS (the server's certificate is checked)"), this);
  Tls->setObjectName(QStringLiteral("Tls"));
  Tls->setChecked(start.tls);
  form->addRow(QString(), Tls);
  layout->addLayout(form);

  Problem = new QLabel(this);
  Problem->setObjectName(QStringLiteral("Problem"));
  Problem->setWordWrap(true);
  Problem->setStyleSheet(QStringLiteral("color: #a00000"));
  // Hidden until check finds a problem.
  Problem->hide();
  layout->addWidget(Problem);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
  // OK is routed to check instead of accept, so bad input keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { check(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::string NetworkPortDialog::device() const {
  std::string host = Host->text().trimmed().toStdString();
  // An IPv6 address is typed as it is; stored in brackets.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return std::string(Kind->currentIndex() == 0 ? "rfc2217" : "tcp") + (Tls->isChecked() ? "+tls" : "") + "://" +
         host + ":" + std::to_string(Port->value());
}

void NetworkPortDialog::check() {
  std::string error;
  if (ParseNetworkAddress(device(), &error)) {
    accept();
    return;
  }
  Problem->setText(QString::fromStdString(error));
  Problem->show();
  // With the SetMinimumSize constraint, adjustSize grows the window to fit the message.
  adjustSize();
  Host->setFocus();
}

}  // namespace korvo
