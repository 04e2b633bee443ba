#pragma once
// The desktop program's Ui: every box, question, file dialog and progress window the core
// asks for, shown with Qt widgets. Tests reach the live dialogs through `dialogHook`, so
// they drive the same widgets a user sees.
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui.h"

class QDialog;
class QMessageBox;
class QProgressDialog;
class QWidget;

namespace korvo {

// Record text crosses with toQ / fromQ (pages/qt_text.h); file names are the file
// system's bytes (UTF-8 here) and cross with their own conversion.
QString pathToQ(const std::string& path);
std::string pathFromQ(const QString& path);
// Box texts join their lines with CR LF; Qt wants LF.
QString boxTextToQ(const std::string& text);
// "Quell Database Files (*.dat)|*.dat|All files (*.*)|*.*" as Qt's ";;"-separated filter.
QString filterToQ(const std::string& filter);

// The program's name, used as the title of boxes that have none of their own.
inline constexpr const char* kProgramTitle = "Korvo";

class QtUi : public Ui {
 public:
  QtUi();
  ~QtUi() override;

  // Builds the box for a spec exactly as `message` shows it (icon, buttons, default button,
  // title, text); the caller owns it.
  static QMessageBox* buildMessageBox(const MessageBoxSpec& box, QWidget* parent);
  // The box's property that holds the name of the question it asks ("" for none).
  static constexpr const char* kQuestionProperty = "korvoQuestion";
  // The answer a clicked standard button stands for.
  static Answer answerOf(int standardButton);
  static int standardButtonOf(Answer answer);

  Answer message(const MessageBoxSpec& box) override;
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override;
  std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& directory) override;
  std::optional<std::string> saveFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& suggested) override;
  void beep() override;
  void showPleaseWait(const std::string& caption, const std::string& text) override;
  void hidePleaseWait() override;
  void progressShow(const ProgressSpec& spec) override;
  void progressSetValue(long value) override;
  void progressSetLabel(const std::string& label) override;
  void progressHide() override;
  bool progressCancelled() override;
  void processEvents() override;
  void openInEditor(const std::string& path) override;

  // The progress dialog while it exists (download, decoding).
  QProgressDialog* progressDialog() const { return progress_; }
  QDialog* pleaseWaitWindow() const { return pleaseWait_; }

  // Test hooks. `dialogHook` is called with every modal dialog once it is showing, and
  // must close it (click a button, accept or reject). `editorHook` replaces starting the
  // editor. `beeps` counts the beeps.
  std::function<void(QDialog*)> dialogHook;
  std::function<void(const std::string&)> editorHook;
  int beeps = 0;

  // Shows a modal window of the program (upload, manual send, dialer, About) the way the
  // boxes are shown, so the test hook sees it too.
  int runModal(QDialog* dialog);
  // Shows a dialog without waiting for it (open()), for a question asked while something
  // runs on; the test hook sees it as it sees the others.
  void openModeless(QDialog* dialog);
  // The window a new dialog belongs to: the active modal window or the active window.
  static QWidget* dialogParent();

 private:
  void handToHook(QDialog* dialog);
  static void prepareForKeyboard(QDialog* dialog);

  // Guarded: a window parented to the main window goes with it, before this Ui does.
  QPointer<QProgressDialog> progress_;
  bool progressCancelled_ = false;
  QPointer<QDialog> pleaseWait_;
};

}  // namespace korvo
