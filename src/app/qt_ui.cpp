/*
 * Puts the program's dialog interface on Qt widgets: message boxes, text input, open and save
 * dialogs, a please-wait window, a progress window and opening a file on the desktop. Every modal
 * dialog goes through runModal. runModal prepares the program's own windows for the keyboard,
 * schedules the optional dialogHook once the dialog's loop runs, and afterwards hands activation
 * back to the owning window. Box text goes through boxTextToQ, which reads valid UTF-8 as UTF-8
 * and any other bytes through toQ. QtUi owns the please-wait and progress dialogs it creates.
 */
#include "app/qt_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "pages/accessible.h"
#include "pages/qt_text.h"

namespace korvo {

namespace {

// The lead byte sets how many continuation bytes must follow, and 9 marks an invalid lead. Only
// the bit patterns are checked. Example: "\xC3" at the end gives n=1, i=0, extra=1; 1 >= 1, so the
// result is false. "\xC3\xA9" passes. The "+1" keeps single ASCII bytes from ever failing the
// length test.
bool validUtf8(const std::string& s) {
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
    if (extra == 9 || i + extra >= n + (extra == 0 ? 1 : 0)) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

// Exclamation maps to Qt's Warning icon.
QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// decodeName and encodeName convert with the local 8-bit file-name encoding, so a path makes the
// round trip unchanged.
QString pathToQ(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string pathFromQ(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString boxTextToQ(const std::string& text) {
  // Paths in a box are the file system's UTF-8; everything else is plain ASCII or Latin-1.
  QString q = validUtf8(text) ? QString::fromStdString(text) : toQ(text);
  // CR LF is replaced before any lone CR; in the other order each CR LF would become two line
  // breaks.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}

// Example: "Data files (*.dat)|*.dat|All files|*.*" becomes "Data files (*.dat);;All files (*.*)".
// "A|*.a;*.b" becomes "A (*.a *.b)". A description without a pattern stays on its own, and empty
// descriptions are dropped.
QString filterToQ(const std::string& filter) {
  if (filter.find('|') == std::string::npos) return boxTextToQ(filter);
  // Description|pattern pairs: the descriptions already name their patterns.
  QStringList parts = boxTextToQ(filter).split(QChar('|'));
  QStringList out;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    if (!pattern.isEmpty() && !description.contains(QChar('(')))
      description += QStringLiteral(" (") + pattern.split(QChar(';')).join(QChar(' ')) + QChar(')');
    if (!description.isEmpty()) out << description;
  }
  return out.join(QStringLiteral(";;"));
}

// The progress window always says "Please Wait" above what is being done.
static QString progressText(const std::string& label) {
  return QStringLiteral("Please Wait\n\n") + boxTextToQ(label);
}

QtUi::QtUi() = default;

// progressHide clears progress_ after deleteLater, so the dialog is never deleted twice.
QtUi::~QtUi() {
  delete progress_;
  delete pleaseWait_;
}

// The active modal widget comes first, so a box raised over a dialog stacks on that dialog. With
// no active window the result is null and the dialog is top-level.
QWidget* QtUi::dialogParent() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return nullptr;
}

void QtUi::handToHook(QDialog* dialog) {
  if (!dialogHook) return;
  auto hook = dialogHook;
  // A zero-delay timer fires once exec or open has started the dialog's loop. With the dialog as
  // context, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, dialog, [hook, dialog] { hook(dialog); });
}

void QtUi::prepareForKeyboard(QDialog* dialog) {
  // Our own windows: every control named from its label, the Tab key in reading order.
  // Qt's own boxes and file dialogs come ready.
  if (qobject_cast<QMessageBox*>(dialog) || qobject_cast<QFileDialog*>(dialog)) return;
  nameControls(dialog);
  orderFocus(dialog);
}

int QtUi::runModal(QDialog* dialog) {
  prepareForKeyboard(dialog);
  handToHook(dialog);
  const int result = dialog->exec();
  // Hand the activation back to the window the dialog belongs to (a window manager does
  // that by itself; without one the focus would stay nowhere).
  if (QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)
    if (owner->isVisible() && !owner->isActiveWindow()) owner->activateWindow();
  return result;
}

void QtUi::openModeless(QDialog* dialog) {
  prepareForKeyboard(dialog);
  handToHook(dialog);
  dialog->open();
}

int QtUi::standardButtonOf(Answer answer) {
  switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Ignore: return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

// Any other button value, such as no button at all, counts as Cancel.
Answer QtUi::answerOf(int standardButton) {
  switch (standardButton) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return Answer::Cancel;
  }
}

QMessageBox* QtUi::buildMessageBox(const MessageBoxSpec& spec, QWidget* parent) {
  QMessageBox::StandardButtons buttons;
  for (Answer a : buttonsOf(spec.buttons))
    buttons |= static_cast<QMessageBox::StandardButton>(standardButtonOf(a));
  QString title = spec.title.empty() ? QString::fromLatin1(kProgramTitle) : boxTextToQ(spec.title);
  auto* box = new QMessageBox(qtIcon(spec.icon), title, boxTextToQ(spec.text), buttons, parent);
  // Plain text, so a message holding "<" is never taken as rich text.
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(static_cast<QMessageBox::StandardButton>(standardButtonOf(defaultAnswer(spec))));
  // The question's name travels with the box, unseen, for whoever answers it by name.
  box->setProperty(kQuestionProperty, QString::fromLatin1(questionName(spec.question)));
  return box;
}

Answer QtUi::message(const MessageBoxSpec& spec) {
  // The box is owned by unique_ptr and deleted when message returns.
  std::unique_ptr<QMessageBox> box(buildMessageBox(spec, dialogParent()));
  runModal(box.get());
  QAbstractButton* clicked = box->clickedButton();
  if (clicked) return answerOf(box->standardButton(clicked));
  // Closed by its title bar: the answer a box gives when it is dismissed.
  auto offered = buttonsOf(spec.buttons);
  for (Answer a : {Answer::Cancel, Answer::No, Answer::Ok})
    for (Answer o : offered)
      if (o == a) return a;
  return defaultAnswer(spec);
}

std::optional<std::string> QtUi::input(const std::string& title, const std::string& prompt,
                                       const std::string& initial) {
  QInputDialog dialog(dialogParent());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(title.empty() ? QString::fromLatin1(kProgramTitle) : boxTextToQ(title));
  dialog.setLabelText(boxTextToQ(prompt));
  // The starting text goes through toQ and the result through fromQ, not through the UTF-8 check.
  dialog.setTextValue(toQ(initial));
  if (runModal(&dialog) != QDialog::Accepted) return std::nullopt;
  return fromQ(dialog.textValue());
}

std::optional<std::string> QtUi::openFileDialog(const std::string& title, const std::string& filter,
                                                const std::string& directory) {
  QFileDialog dialog(dialogParent(), boxTextToQ(title), pathToQ(directory), filterToQ(filter));
  // Qt's own dialog everywhere: the same behaviour on every desktop, and testable.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFile allows only a file that already exists to be chosen.
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return pathFromQ(dialog.selectedFiles().front());
}

std::optional<std::string> QtUi::saveFileDialog(const std::string& title, const std::string& filter,
                                                const std::string& suggested) {
  QFileDialog dialog(dialogParent(), boxTextToQ(title), QString(), filterToQ(filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The program asks its own overwrite question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!suggested.empty()) dialog.selectFile(pathToQ(suggested));
  if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return pathFromQ(dialog.selectedFiles().front());
}

void QtUi::beep() {
  // `beeps` counts every beep made through this object.
  ++beeps;
  QApplication::beep();
}

void QtUi::showPleaseWait(const std::string& caption, const std::string& text) {
  // Built once, with the dialogParent of that first call. Later calls change only the title and
  // text.
  if (!pleaseWait_) {
    // A title bar without the close and other window buttons.
    pleaseWait_ = new QDialog(dialogParent(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    pleaseWait_->setObjectName(QStringLiteral("PleaseWait"));
    auto* layout = new QVBoxLayout(pleaseWait_);
    auto* label = new QLabel(pleaseWait_);
    label->setObjectName(QStringLiteral("PleaseWaitText"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->setContentsMargins(32, 24, 32, 24);
    // Nothing else may be clicked while the file is being written.
    pleaseWait_->setWindowModality(Qt::ApplicationModal);
  }
  pleaseWait_->setWindowTitle(boxTextToQ(caption));
  pleaseWait_->findChild<QLabel*>(QStringLiteral("PleaseWaitText"))->setText(boxTextToQ(text));
  pleaseWait_->show();
  // The window paints before the caller's work starts; user input is left queued, not acted on.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::hidePleaseWait() {
  if (!pleaseWait_) return;
  pleaseWait_->hide();
  // As after a dialog: the keyboard goes back to the window that was saving (without a
  // window manager nothing else would give it back).
  if (QWidget* owner = pleaseWait_->parentWidget() ? pleaseWait_->parentWidget()->window() : nullptr)
    if (owner->isVisible() && !owner->isActiveWindow()) owner->activateWindow();
}

void QtUi::progressShow(const ProgressSpec& spec) {
  // Each call replaces the previous progress window and resets the cancelled flag.
  delete progress_;
  progress_ = new QProgressDialog(progressText(spec.label), QString(), static_cast<int>(spec.minimum),
                                  static_cast<int>(spec.maximum), dialogParent());
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->setWindowTitle(boxTextToQ(spec.caption));
  // Only the Escape button may act while the transfer runs.
  progress_->setWindowModality(Qt::ApplicationModal);
  // Shown at once, and neither hidden nor reset when the value reaches the maximum.
  progress_->setMinimumDuration(0);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setMinimumWidth(360);
  if (spec.cancelButton) {
    auto* cancel = new QPushButton(boxTextToQ(spec.cancelText), progress_);
    cancel->setObjectName(QStringLiteral("Cancel"));
    progress_->setCancelButton(cancel);
  } else {
    // A null button removes the Cancel button entirely.
    progress_->setCancelButton(nullptr);
  }
  progressCancelled_ = false;
  // Connected with progress_ as context, so the connection ends with that dialog.
  QObject::connect(progress_, &QProgressDialog::canceled, progress_, [this] { progressCancelled_ = true; });
  progress_->setValue(static_cast<int>(spec.minimum));
  // The decoders' window says what it does, without a bar.
  if (auto* bar = progress_->findChild<QProgressBar*>()) bar->setVisible(spec.showBar);
  progress_->show();
  QApplication::processEvents();
}

void QtUi::progressSetValue(long value) {
  // With no window, or a value above the maximum, nothing happens; with maximum 100, a value of
  // 120 leaves the bar where it was.
  if (progress_ && value <= progress_->maximum()) progress_->setValue(static_cast<int>(value));
}

void QtUi::progressSetLabel(const std::string& label) {
  if (progress_) progress_->setLabelText(progressText(label));
}

void QtUi::progressHide() {
  if (progress_) {
    progress_->hide();
    // Deleted on a later pass of the event loop. progress_ is cleared so the destructor and the
    // next progressShow leave this dialog alone.
    progress_->deleteLater();
    progress_ = nullptr;
  }
}

// Stays set after the window is hidden, until the next progressShow.
bool QtUi::progressCancelled() { return progressCancelled_; }

void QtUi::processEvents() { QApplication::processEvents(); }

void QtUi::openInEditor(const std::string& path) {
  // When editorHook is set it replaces the desktop entirely; otherwise the file goes to the
  // desktop's handler for its type.
  if (editorHook) {
    editorHook(path);
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pathToQ(path)))) {
    message({Icon::Exclamation, Buttons::Ok, std::nullopt, "View Error Log",
             "No text editor could be started for" + std::string(kCrLf) + path});
  }
}

}  // namespace korvo
