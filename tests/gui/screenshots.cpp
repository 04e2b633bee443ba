// korvo_gui_shots OUTDIR [DATFILE]: drives the real windows of the desktop program to the
// states a user meets most (the Timers page, an edit in red, a refused value, the upload
// window while it runs, the small windows) and saves a picture of the screen for each.
// Run it on an X server, e.g.: xvfb-run -s "-screen 0 1280x900x24" korvo_gui_shots out/
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "app/upload_window.h"
#include "pages/page.h"
#include "datfile/dat_writer.h"
#include "gui/gui_support.h"
#include "model/settings.h"
#include "platform/scripted_ui.h"

using namespace korvo;

namespace {

QString outDir;
int failures = 0;

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

void shoot(const char* name, QWidget* onlyThis = nullptr) {
  settle();
  QPixmap pm = onlyThis ? onlyThis->grab() : QGuiApplication::primaryScreen()->grabWindow(0);
  const QString file = outDir + QChar('/') + QString::fromLatin1(name) + QStringLiteral(".png");
  if (!pm.save(file)) {
    std::fprintf(stderr, "could not save %s\n", file.toLocal8Bit().constData());
    ++failures;
  } else {
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvo_gui_shots OUTDIR [DATFILE]\n");
    return 2;
  }
  outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outDir);

  test::TempDir dir;
  const auto home = dir.path() / "home";
  std::filesystem::create_directories(home);
  std::string dat;
  if (argc > 2) {
    dat = (dir.path() / "sample.dat").string();
    std::filesystem::copy_file(argv[2], dat);
  } else {
    Configuration cfg;
    FillDefaults(cfg);
    cfg.FirmwareVersion = "552";
    cfg.DatFilePath = (dir.path() / "repeater.dat").string();
    ScriptedUi quiet;
    FileWrite(cfg, quiet);
    dat = cfg.DatFilePath;
  }

  QtUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  test::SilentSound sound;
  test::DialogScript script(ui);
  KorvoMain window(AppServices{ui, clock, port, sound, home});
  window.showAsStored();
  window.activateWindow();
  settle();
  shoot("01-start");

  script.texts.push_back(dat);
  window.action("mnuFileOpen")->trigger();
  window.activateWindow();
  shoot("02-timers-port1");
  {
    // The resident memory with a file open and every page made, for the record.
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "VmRSS:", 6) == 0) std::fprintf(stderr, "with the file open: %s", line);
    if (status) std::fclose(status);
  }

  Page* timers = window.page(0);
  auto* tabs = timers->findChild<QTabWidget*>("SSTab1");
  tabs->setCurrentIndex(1);
  auto* hang = timers->findChild<QLineEdit*>("HangTimer_2");
  hang->setFocus();
  hang->selectAll();
  QTest::keyClicks(hang, "75");
  timers->findChild<QComboBox*>("TailMessageNumSet_2")->setCurrentIndex(1);
  shoot("03-timers-port2-edited");

  // A refused value: the box is shown over the page.
  hang->setFocus();
  hang->selectAll();
  QTest::keyClicks(hang, "256");
  script.onBox = [](const test::ShownBox&) { shoot("04-validation-message"); };
  QTest::keyClick(hang, Qt::Key_Tab);
  script.onBox = nullptr;
  settle();
  QWidget* focus = QApplication::focusWidget();
  std::fprintf(stderr, "focus after the refused value: %s\n",
               focus ? focus->objectName().toLocal8Bit().constData() : "(none)");
  QTest::keyClicks(hang, QString());
  hang->selectAll();
  QTest::keyClicks(hang, "75");
  QTest::mouseClick(timers->findChild<QPushButton*>("Apply"), Qt::LeftButton);

  tabs->setCurrentIndex(3);
  shoot("05-timers-global");

  // The upload window, idle and in the middle of a complete upload.
  script.windows.push_back([](QDialog* d) {
    shoot("06-upload-window");
    auto* w = static_cast<UploadWindow*>(d);
    w->progressShow({"Send To Quell", "Upload Progress", 0, 984, true, "&Interrupt Upload"});
    w->progressSetValue(411);
    w->progressSetLabel("42% Complete");
    shoot("07-upload-running");
    w->progressHide();
    w->Close_Click();
  });
  window.action("mnuQuellUpload")->trigger();

  script.windows.push_back([](QDialog* d) {
    auto* box = d->findChild<QLineEdit*>("ManualSendData");
    QTest::keyClicks(box, "1*21999");
    shoot("08-manual-send");
    d->reject();
  });
  window.action("MnuManualData")->trigger();

  script.windows.push_back([](QDialog* d) {
    shoot("09-dtmf-dialer");
    d->findChild<QPushButton*>("Exit")->click();
  });
  window.action("MnuTestPad")->trigger();

  // The download's progress window as the transfer shows it.
  ProgressSpec spec{"Downloading From Quell", "Downloading Data", 0, 4096, true, "&Escape"};
  ui.progressShow(spec);
  ui.progressSetValue(1500);
  shoot("10-download-progress");
  ui.progressHide();

  script.windows.push_back([](QDialog* d) {
    shoot("11-about");
    d->accept();
  });
  window.action("mnuAbout")->trigger();

  window.tabBar()->setCurrentIndex(1);
  shoot("12-empty-page");

  window.findChild<QMenu*>("mnuFileConfig")->aboutToShow();
  QMenu* serial = window.findChild<QMenu*>("mnuConfigSerialPort");
  serial->popup(window.mapToGlobal(QPoint(140, 40)));
  shoot("13-serial-port-menu");
  serial->hide();

  // The pages of the port switches, courtesy tones, IDs and message macros, filling the
  // screen as a user would have them.
  // Without a window manager maximising does nothing: the window takes the screen itself.
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.activateWindow();
  window.tabBar()->setCurrentIndex(10);
  shoot("20-port-switches");
  window.page(10)->findChild<QCheckBox*>("TxEnable_2")->click();
  shoot("21-port-switches-edited");
  window.page(10)->findChild<QPushButton*>("Apply")->click();

  window.tabBar()->setCurrentIndex(1);
  Page* courtesy = window.page(1);
  courtesy->tabs()->setCurrentIndex(1);
  courtesy->chooser("CTSet", 2)->setCurrentIndex(2);
  auto* tone = courtesy->findChild<QLineEdit*>("Tone5Set_2");
  tone->setFocus();
  tone->selectAll();
  QTest::keyClicks(tone, "1200");
  shoot("22-courtesy-port2-edited");
  courtesy->findChild<QPushButton*>("Apply")->click();

  window.tabBar()->setCurrentIndex(5);
  Page* ids = window.page(5);
  auto* voice = ids->findChild<QLineEdit*>("VoiceID1Set_1");
  voice->setFocus(Qt::MouseFocusReason);
  voice->end(false);
  QTest::keyClicks(voice, " good morning");
  shoot("23-ids-voice");
  ids->findChild<QLineEdit*>("CWID1Set_1")->setFocus(Qt::MouseFocusReason);
  shoot("24-ids-cw");
  ids->findChild<QPushButton*>("Apply")->click();

  window.tabBar()->setCurrentIndex(6);
  Page* messages = window.page(6);
  auto* first = messages->findChild<QLineEdit*>("MessageSet_1");
  first->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(first, "hello good morning");
  shoot("25-messages-edited");
  messages->findChild<QPushButton*>("Apply")->click();

  window.resize(1024, 700);
  settle();
  for (int tab : {10, 1, 5, 6}) {
    window.tabBar()->setCurrentIndex(tab);
    const std::string name = "30-small-" + std::to_string(tab);
    shoot(name.c_str());
  }

  window.cfg().Saved = true;
  window.close();
  return failures ? 1 : 0;
}
