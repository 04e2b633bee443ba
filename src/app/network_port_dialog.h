#pragma once
// "Network Port...": the network serial server beside the controller, by host, TCP port,
// kind (RFC 2217 or raw) and TLS. OK refuses what is no host and port, saying why.
#include <QDialog>

#include <string>


class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace korvo {

class NetworkPortDialog : public QDialog {
  Q_OBJECT

 public:
  // `current`: the network port in use, shown to start from; empty for a fresh one.
  NetworkPortDialog(const std::string& current, bool forKeying, QWidget* parent = nullptr);

  // The port as it is stored: "rfc2217+tls://host:3001".
  std::string device() const;

 private:
  void check();

  QLineEdit* Host = nullptr;
  QSpinBox* Port = nullptr;
  QComboBox* Kind = nullptr;
  QCheckBox* Tls = nullptr;
  QLabel* Problem = nullptr;
};

}  // namespace korvo
