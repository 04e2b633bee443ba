#include "app/upload_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/link_session.h"
#include "app/qt_ui.h"
#include "app/upload_preview_window.h"
#include "app/verify_window.h"
#include "app/window_geometry.h"
#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "platform/error_report.h"
#include "program/upload.h"

namespace korvo {

namespace {
constexpr const char* kNoPercent = "0% Complete";
constexpr const char* kVerifyKey = "VerifyAfterUpload";
const MessageBoxSpec kInterruptQuestion{Icon::None, Buttons::YesNo, std::nullopt, "Interrupt Update",
                                        "Are you sure you want to interrupt the update?", QuestionId::UploadInterrupt};
const MessageBoxSpec kWaitBox{Icon::None, Buttons::Ok, std::nullopt, "Wait",
                              "Please wait while I finish the current operation"};
}  // namespace

UploadWindow::UploadWindow(Configuration& cfg, ControllerLink& link, QtUi& ui, std::filesystem::path settingsFile,
                           QWidget* parent)
    : QDialog(parent), cfg_(cfg), link_(link), ui_(ui), settingsFile_(std::move(settingsFile)) {
  setObjectName(QStringLiteral("Update"));
  setWindowTitle(QStringLiteral("Send To Quell"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 18);
  layout->setSpacing(12);

  auto* intro = new QLabel(QStringLiteral("Send the complete configuration (the controller resets afterwards), "
                                          "or only the settings changed since the last upload."),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  // Which link the buttons below will use, so that nobody keys a transmitter unawares.
  auto* linkLine = new QLabel(boxTextToQ(LinkInForceText(link_)), this);
  linkLine->setObjectName(QStringLiteral("LinkInForce"));
  linkLine->setWordWrap(true);
  layout->addWidget(linkLine);

  auto* buttons = new QGridLayout;
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(b->sizeHint().height() + 8);
    return b;
  };
  Complete = button("Complete", QStringLiteral("&Send Complete Config"));
  Update = button("Update", QStringLiteral("&Update Changes Only"));
  Interrupt = button("Interrupt", QStringLiteral("&Interrupt Upload"));
  Close = button("Close", QStringLiteral("&Close"));
  buttons->addWidget(Complete, 0, 0);
  buttons->addWidget(Update, 0, 1);
  buttons->addWidget(Interrupt, 1, 0);
  buttons->addWidget(Close, 1, 1);
  // Before a transmitter is keyed or a remote controller touched: what would go out, and how long.
  Preview = button("Preview", QStringLiteral("&Preview What Would Be Sent..."));
  buttons->addWidget(Preview, 2, 0, 1, 2);
  layout->addLayout(buttons);
  VerifyAfterUpload = new QCheckBox(QStringLiteral("&Verify after upload"), this);
  VerifyAfterUpload->setObjectName(QStringLiteral("VerifyAfterUpload"));
  VerifyAfterUpload->setToolTip(QStringLiteral("Read the controller back once the upload has ended and list every "
                                               "setting it does not hold as the file says"));
  VerifyAfterUpload->setChecked(ReadSetting(ui_, "Update", kVerifyKey, settingsFile_) == "1");
  connect(VerifyAfterUpload, &QCheckBox::toggled, this,
          [this](bool on) { WriteSetting(ui_, "Update", kVerifyKey, on ? "1" : "0", settingsFile_); });
  layout->addWidget(VerifyAfterUpload);
  if (!OverCable(link_)) {
    VerifyAfterUpload->setEnabled(false);
    VerifyAfterUpload->setToolTip(QStringLiteral("Reading the controller back needs the serial cable (Serial Port "
                                                 "Mode)"));
  }

  ProgressLabel = new QLabel(QStringLiteral("Upload Progress"), this);
  ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  PercentProgress = new QLabel(QString::fromLatin1(kNoPercent), this);
  PercentProgress->setObjectName(QStringLiteral("PercentProgress"));
  PercentProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(ProgressLabel);
  layout->addWidget(ProgressBar1);
  layout->addWidget(PercentProgress);
  Status = new QLabel(QStringLiteral("Interrupting: the command under way is finished first; nothing after it is "
                                     "sent."),
                      this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);
  layout->addWidget(Status);
  layout->addStretch(1);

  connect(Complete, &QPushButton::clicked, this, &UploadWindow::Complete_Click);
  connect(Update, &QPushButton::clicked, this, &UploadWindow::Update_Click);
  connect(Interrupt, &QPushButton::clicked, this, &UploadWindow::Interrupt_Click);
  connect(Close, &QPushButton::clicked, this, &UploadWindow::Close_Click);
  connect(Preview, &QPushButton::clicked, this, &UploadWindow::Preview_Click);

  // Form_Load: no progress until a complete upload runs; the size and place of last time.
  ProgressBar1->hide();
  ProgressLabel->hide();
  PercentProgress->hide();
  Status->hide();
  resize(460, 320);
  setMinimumSize(420, 300);
  RestoreWindowGeometry(*this, settingsFile_, "Update");
}

UploadWindow::~UploadWindow() = default;

void UploadWindow::setButtonsForRun(bool running) {
  // Only Interrupt may act while the walk runs: a second walk on the same link would mix
  // their lines.
  Complete->setEnabled(!running);
  Update->setEnabled(!running);
  Close->setEnabled(!running);
  Preview->setEnabled(!running);
  // Reading back needs the cable.
  VerifyAfterUpload->setEnabled(!running && OverCable(link_));
  Interrupt->setEnabled(true);
  Status->hide();
}

void UploadWindow::Preview_Click() {
  // Through a network serial server every line also waits one round trip.
  UploadPreviewWindow preview(cfg_, link_.settings(), this, MeasureRoundTrip(link_));
  ui_.runModal(&preview);
}

template <class Run>
void UploadWindow::runUpload(const char* procedure, Run run) {
  UploadOptions options;
  options.progress = [this](const ProgressReport& r) { showProgress(r); };
  options.stopRequested = [this] { return interrupted_; };
  Uploader uploader(cfg_, link_, ui_, options);
  uploader_ = &uploader;
  interrupted_ = false;
  setButtonsForRun(true);
  // The window stays up, modal, until the walk has ended: the main window takes no
  // commands meanwhile, and Interrupt stays within reach.
  bool ok = false;
  try {
    ok = run(uploader);
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", procedure, "", "", e);
  }
  const bool verify = ok && !interrupted_ && verifyAfterUpload() && OverCable(link_);
  delete question_;  // a question still open has nothing left to stop
  setButtonsForRun(false);
  uploader_ = nullptr;
  interrupted_ = false;
  hide();
  // The user asked for it with the check box: no further questions. The option memories
  // read are the ones the record says it has.
  if (verify) VerifyAgainstControllerCommand(cfg_, link_, ui_, settingsFile_.parent_path(), parentWidget(), false);
}

bool UploadWindow::verifyAfterUpload() const { return VerifyAfterUpload->isChecked(); }

void UploadWindow::Complete_Click() {
  runUpload("Complete_Click", [](Uploader& u) { return u.CompleteUpload(true, true); });
}

void UploadWindow::Update_Click() {
  ProgressLabel->hide();
  ProgressBar1->hide();
  PercentProgress->hide();
  ProgressBar1->setValue(ProgressBar1->minimum());
  runUpload("Update_Click", [](Uploader& u) { return u.SelectiveUpdate(); });
}

void UploadWindow::Interrupt_Click() {
  if (running()) {
    interruptRunning();
    return;
  }
  if (ui_.message(kInterruptQuestion) != Answer::Yes) return;
  ui_.message(kWaitBox);
  interrupted_ = true;
  hide();
  ProgressBar1->setValue(ProgressBar1->minimum());
  PercentProgress->setText(QString::fromLatin1(kNoPercent));
}

QMessageBox* UploadWindow::askWithoutWaiting(const MessageBoxSpec& spec) {
  QMessageBox* box = QtUi::buildMessageBox(spec, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  ui_.openModeless(box);
  return box;
}

void UploadWindow::interruptRunning() {
  if (question_ || interrupted_) return;  // asked already
  question_ = askWithoutWaiting(kInterruptQuestion);
  // A message box finishes with the standard button that closed it.
  connect(question_, &QMessageBox::finished, this, [this](int button) {
    question_ = nullptr;
    if (button == QMessageBox::Yes && running()) confirmInterrupt();
  });
}

void UploadWindow::confirmInterrupt() {
  // No box of its own meanwhile: the line below the bar says what happens, and the walk
  // ends with the one box that tells what was sent and what is left.
  // The walk asks for it after the command under way.
  interrupted_ = true;
  // The window stays until the command under way is done, saying so.
  Interrupt->setEnabled(false);
  Status->show();
  // Room for the line below the bar, so the buttons are not squeezed to make it.
  if (height() < sizeHint().height()) resize(width(), sizeHint().height());
  ProgressBar1->setValue(ProgressBar1->minimum());
  PercentProgress->setText(QString::fromLatin1(kNoPercent));
}

void UploadWindow::Close_Click() {
  hide();
  interrupted_ = false;
  if (!link_.portOpenFailed()) SaveWindowGeometry(*this, ui_, settingsFile_, "Update", "Update");
  link_.ClosePort();
}

void UploadWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (running())
    Interrupt_Click();
  else
    Close_Click();
}

void UploadWindow::reject() {
  // Escape: as the title bar's close box.
  if (running())
    Interrupt_Click();
  else
    Close_Click();
}

void UploadWindow::showProgress(const ProgressReport& r) {
  switch (r.stage) {
    case ProgressReport::Stage::Begin:
      progressShow(r.window);
      if (!r.label.empty()) progressSetLabel(r.label);
      break;
    case ProgressReport::Stage::Step:
      progressSetValue(r.value);
      if (!r.label.empty()) progressSetLabel(r.label);
      break;
    case ProgressReport::Stage::End:
      progressHide();
      break;
  }
}

void UploadWindow::progressShow(const ProgressSpec& spec) {
  ProgressLabel->setText(boxTextToQ(spec.label));
  ProgressBar1->setRange(static_cast<int>(spec.minimum), static_cast<int>(spec.maximum));
  ProgressBar1->setValue(static_cast<int>(spec.minimum));
  PercentProgress->setText(QString::fromLatin1(kNoPercent));
  ProgressLabel->show();
  ProgressBar1->show();
  PercentProgress->show();
}

void UploadWindow::progressSetValue(long value) {
  if (value <= ProgressBar1->maximum()) ProgressBar1->setValue(static_cast<int>(value));
}

void UploadWindow::progressSetLabel(const std::string& label) { PercentProgress->setText(boxTextToQ(label)); }

void UploadWindow::progressHide() {
  ProgressBar1->setValue(0);
  ProgressBar1->hide();
  ProgressLabel->hide();
  PercentProgress->hide();
  PercentProgress->setText(QString::fromLatin1(kNoPercent));
}

}  // namespace korvo
