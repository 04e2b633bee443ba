/*
 * Builds the frameless splash window: a dark blue panel with white text showing the program icon,
 * the program title, the product line and the long version string, stacked and centred. The window
 * is sized from its layout and placed in the middle of the primary screen.
 */
#include "app/splash.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/qt_ui.h"
#include "model/version.h"

namespace korvo {

Splash::Splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Splash"));
  // Closing only hides the window and does not delete it, so whoever created it decides when it
  // goes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 32, 40, 32);
  layout->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(QStringLiteral(":/korvo/korvo.png")).pixmap(96, 96));
  icon->setAlignment(Qt::AlignCenter);
  // Each label's font is the default font scaled by `scale`: for a 10 pt default font, 2.4 gives a
  // 24 pt title.
  auto label = [this](const QString& text, double scale, bool bold) {
    auto* l = new QLabel(text, this);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  layout->addWidget(icon);
  layout->addWidget(label(QString::fromLatin1(kProgramTitle), 2.4, true));
  layout->addWidget(label(QStringLiteral("Quell Programmer"), 1.3, false));
  layout->addSpacing(8);
  layout->addWidget(label(QString::fromStdString(LongVersion()), 1.0, false));
  // The width is at least 380 pixels and the height comes from the layout, so a short version
  // string still gives a wide window.
  setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
  // The window is centred in the screen's available area, which leaves out taskbars; with no
  // primary screen it stays where Qt puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace korvo
