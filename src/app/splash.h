#pragma once
// The splash window: the program's title, its version and the product line, for two
// seconds before the main window opens.
#include <QWidget>

namespace korvo {

class Splash : public QWidget {
  Q_OBJECT

 public:
  explicit Splash(QWidget* parent = nullptr);
};

}  // namespace korvo
