/*
 * A dialog that takes one command line, passes every keystroke and paste through the manual-send
 * typing rule, and hands the line to the controller link. The line edit gets its input only
 * through eventFilter: allowed keys go through ManualSendKeyChar and pastes through paste.
 * cmdSend_Click sends the line, clears the box and shows the report in the status label. Closing
 * by button, title bar or Escape always runs Close_Click, which hides the window instead of
 * destroying it, saves its geometry and closes the port.
 */
#include "app/manual_send_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_geometry.h"
#include "link/controller_link.h"
#include "link/manual_send.h"
#include "pages/qt_text.h"
#include "platform/ui.h"

namespace korvo {

ManualSendWindow::ManualSendWindow(ControllerLink& link, Ui& ui, std::filesystem::path settingsFile,
                                   QWidget* parent)
    : QDialog(parent), link_(link), ui_(ui), settingsFile_(std::move(settingsFile)) {
  setObjectName(QStringLiteral("ManualSendData"));
  setWindowTitle(QStringLiteral("Manual Send Data To Quell"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 18);
  auto* prompt = new QLabel(QStringLiteral("Command line (port digit first), DTMF characters only:"), this);
  layout->addWidget(prompt);
  ManualSendData = new QLineEdit(this);
  ManualSendData->setObjectName(QStringLiteral("ManualSendData"));
  QFont mono = ManualSendData->font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  ManualSendData->setFont(mono);
  // Only typed characters and pastes that pass the typing rule reach the line, so it holds
  // nothing but DTMF characters.
  ManualSendData->setContextMenuPolicy(Qt::NoContextMenu);
  // Dropped text would reach the line without passing the filter, so drops are refused.
  ManualSendData->setAcceptDrops(false);
  // Every key and mouse event for the line passes through eventFilter before the line edit sees
  // it.
  ManualSendData->installEventFilter(this);
  layout->addWidget(ManualSendData);
  prompt->setBuddy(ManualSendData);
  // What became of the last line: the controller's answer, or why nothing went out.
  SendStatus = new QLabel(this);
  SendStatus->setObjectName(QStringLiteral("SendStatus"));
  SendStatus->setWordWrap(true);
  SendStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(SendStatus);
  auto* buttons = new QHBoxLayout;
  cmdSend = new QPushButton(QStringLiteral("&Send"), this);
  cmdSend->setObjectName(QStringLiteral("cmdSend"));
  Close = new QPushButton(QStringLiteral("&Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  // With auto-default off, neither button becomes the default for Enter. Enter in the line is
  // handled by eventFilter instead.
  cmdSend->setAutoDefault(false);
  Close->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(cmdSend);
  buttons->addWidget(Close);
  layout->addLayout(buttons);
  connect(cmdSend, &QPushButton::clicked, this, &ManualSendWindow::cmdSend_Click);
  connect(Close, &QPushButton::clicked, this, &ManualSendWindow::Close_Click);
  resize(440, 140);
  // Runs after resize, so whatever geometry it restores takes precedence over the 440 by 140
  // default.
  RestoreWindowGeometry(*this, settingsFile_, "Manualsend");
}

void ManualSendWindow::paste(QClipboard::Mode mode) {
  const QString text = QGuiApplication::clipboard()->text(mode);
  if (text.isEmpty()) return;
  // A character outside Latin-1 has no byte to send: it is refused like any other.
  QString latin1 = text;
  // Each character above U+00FF becomes '?', so fromQ is only ever handed Latin-1 code points.
  for (QChar& c : latin1)
    if (c.unicode() > 0xFF) c = QChar('?');
  const ManualPaste p = ManualSendPaste(fromQ(latin1));
  // A non-empty refusal drops the whole paste and shows the reason; nothing is inserted.
  if (!p.refusal.empty()) {
    ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Manual Send Data", p.refusal});
    return;
  }
  // QLineEdit::insert replaces any selected text and puts the accepted line at the cursor.
  ManualSendData->insert(toQ(p.line));
}

bool ManualSendWindow::eventFilter(QObject* watched, QEvent* event) {
  // A middle-button release pastes the primary selection where the platform has one. It is
  // consumed either way, so the line edit's own middle-click paste never runs.
  if (watched == ManualSendData && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
    if (QGuiApplication::clipboard()->supportsSelection()) paste(QClipboard::Selection);
    return true;
  }
  // Events for other objects and anything but key presses get the default handling.
  if (watched != ManualSendData || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The paste shortcut is tested before the typed text, because Ctrl+V also carries a control
  // character as its text.
  if (key->matches(QKeySequence::Paste)) {
    paste(QClipboard::Clipboard);
    return true;
  }
  const QString text = key->text();
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    cmdSend_Click();
    ui_.beep();  // Enter is no DTMF character either
    return true;
  }
  // Keys without text, such as the arrows, and Backspace, Escape and Tab keep their usual meaning.
  // Escape goes on to the dialog's reject.
  if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape ||
      key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
    return QDialog::eventFilter(watched, event);  // editing and moving keys work as usual
  // Anything but one ASCII character becomes '\0' before it is tested; "é" is one example.
  const char typed = text.size() == 1 && text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : '\0';
  // The character that ManualSendKeyChar returns is inserted, not the one typed. No value means a
  // beep.
  if (auto c = ManualSendKeyChar(typed)) {
    ManualSendData->insert(QString(QChar(*c)));
  } else {
    ui_.beep();
  }
  // Every other key that carries text is consumed, whether or not it was inserted.
  return true;
}

// `typed` is copied before SendManualLine, which takes the line by reference, so the report gets
// the text as the user typed it.
void ManualSendWindow::cmdSend_Click() {
  std::string line = fromQ(ManualSendData->text());
  const std::string typed = line;
  std::optional<LinkFailure> failure;
  const bool sent = SendManualLine(link_, line, &failure);
  // The box is cleared whether or not the line went out.
  ManualSendData->clear();
  SendStatus->setText(toQ(ManualSendReport(link_, typed, sent, failure)));
}

void ManualSendWindow::Close_Click() {
  hide();
  SaveWindowGeometry(*this, ui_, settingsFile_, "Manualsend", "ManualSendData");
  link_.ClosePort();
}

// Ignoring the event keeps Qt from closing the window; the title-bar close then takes the same
// path as the Close button.
void ManualSendWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  Close_Click();
}

// Escape and any other reject also end in Close_Click, so the window is only hidden and the port
// closed.
void ManualSendWindow::reject() { Close_Click(); }

}  // namespace korvo
