#pragma once
// The upload window ("Send To Quell"): the complete upload with its progress bar, the
// selective update, Interrupt and Close. It shows the upload's progress reports in its own
// bar, and its Interrupt button is the upload's stop request.
#include <QDialog>
#include <QPointer>

#include <filesystem>

#include "app/qt_ui.h"
#include "platform/progress.h"

class QCheckBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace korvo {

class ControllerLink;
class Uploader;
struct Configuration;

class UploadWindow : public QDialog {
  Q_OBJECT

 public:
  UploadWindow(Configuration& cfg, ControllerLink& link, QtUi& ui, std::filesystem::path settingsFile,
               QWidget* parent = nullptr);
  ~UploadWindow() override;

  void Complete_Click();
  void Update_Click();
  void Interrupt_Click();
  void Close_Click();
  // Shows what the two upload buttons would send now; sends nothing.
  void Preview_Click();

  bool running() const { return uploader_ != nullptr; }
  bool verifyAfterUpload() const;

  // What the upload's progress reports do to the window.
  void progressShow(const ProgressSpec& spec);
  void progressSetValue(long value);
  void progressSetLabel(const std::string& label);
  void progressHide();
  void showProgress(const ProgressReport& report);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  template <class Run>
  void runUpload(const char* procedure, Run run);
  void setButtonsForRun(bool running);
  // While a walk runs its questions do not stop it: a tone command cut in two by a box
  // left open could reach the controller as two halves that mean something else.
  QMessageBox* askWithoutWaiting(const MessageBoxSpec& spec);
  void interruptRunning();
  void confirmInterrupt();

  Configuration& cfg_;
  ControllerLink& link_;
  QtUi& ui_;
  std::filesystem::path settingsFile_;
  Uploader* uploader_ = nullptr;
  bool interrupted_ = false;
  // The Interrupt question while a walk runs.
  QPointer<QMessageBox> question_;

  QPushButton* Complete = nullptr;
  QPushButton* Update = nullptr;
  QPushButton* Interrupt = nullptr;
  QPushButton* Close = nullptr;
  QPushButton* Preview = nullptr;
  // Reads the controller back after an upload that ran to its end; remembered in korvo.ini.
  QCheckBox* VerifyAfterUpload = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* ProgressLabel = nullptr;
  QLabel* PercentProgress = nullptr;
  // What the window is doing once Interrupt was confirmed.
  QLabel* Status = nullptr;
};

}  // namespace korvo
