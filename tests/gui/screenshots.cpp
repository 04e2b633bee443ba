// korvo_gui_shots OUTDIR [DATFILE]: drives the real windows of the desktop program to the
// states a user meets most (the Timers page, an edit in red, a refused value, the upload
// window while it runs, the small windows) and saves a picture of the screen for each.
// Run it on an X server, e.g.: xvfb-run -s "-screen 0 1280x900x24" korvo_gui_shots out/
// With --large-dark last: the desktop's font half as large again and a dark style, and only
// every page at 1024x700 (as a user with poor sight has them).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "app/upload_preview_window.h"
#include "app/upload_window.h"
#include "app/verify_window.h"
#include "pages/page.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "gui/gui_support.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "platform/pty.h"
#include "support/scripted_ui.h"
#include "support/fake_devices.h"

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

// The desktop as a user with poor sight may set it: a dark style and a font 1.5 times the
// usual size, before any window is made (as at a program start).
void largeDarkDesktop() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(53, 53, 56));
  dark.setColor(QPalette::Text, QColor(235, 235, 235));
  dark.setColor(QPalette::Button, QColor(60, 60, 64));
  dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
  dark.setColor(QPalette::ToolTipText, QColor(235, 235, 235));
  dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, r, QColor(128, 128, 128));
  QApplication::setPalette(dark);
  QFont f = QApplication::font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  QApplication::setFont(f);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const bool largeDark = argc > 2 && std::strcmp(argv[argc - 1], "--large-dark") == 0;
  if (largeDark) {
    --argc;
    largeDarkDesktop();
  }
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

  // Two USB adapters for the port menus to name.
  test::FakeDeviceTree devices;
  PseudoTerminal cable, keying;
  devices.plug({"ttyUSB0", "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "FTDI", "FT232R USB UART", "A10K3XYZ",
                "0403", "6001"},
               cable.slavePath());
  devices.plug({"ttyUSB1", "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                "Prolific Technology Inc.", "USB-Serial Controller", "", "067b", "2303"},
               keying.slavePath());

  QtUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  test::SilentSound sound;
  test::DialogScript script(ui);
  KorvoMain window(AppServices{ui, clock, port, sound, home});
  window.showAsStored();
  window.activateWindow();
  settle();
  if (largeDark) {
    // Every page as it opens and with a changed value in red, each shown by its shortcut.
    script.texts.push_back(dat);
    window.action("mnuFileOpen")->trigger();
    window.resize(1024, 700);
    window.activateWindow();
    settle();
    for (int tab = 0; tab < kPageCount; ++tab) {
      QTest::keyClick(&window, tab < 10 ? Qt::Key(Qt::Key_0 + (tab + 1) % 10) : Qt::Key_PageDown, Qt::ControlModifier);
      char name[96];
      std::snprintf(name, sizeof name, "90-large-dark-%02d-%s", tab, window.page(tab)->info().formName);
      shoot(name);
    }
    window.tabBar()->setCurrentIndex(0);
    auto* hang = window.page(0)->findChild<QLineEdit*>("HangTimer_1");
    hang->setFocus();
    hang->selectAll();
    QTest::keyClicks(hang, "75");
    shoot("91-large-dark-timers-edited");
    window.cfg().Saved = true;
    for (auto& m : window.cfg().UnappliedMarker) m = -1;
    window.close();
    return failures ? 1 : 0;
  }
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
  script.windows.push_back([&script](QDialog* d) {
    shoot("06-upload-window");
    auto* w = static_cast<UploadWindow*>(d);
    w->progressShow({"Send To Quell", "Upload Progress", 0, 984, true, "&Interrupt Upload"});
    w->progressSetValue(411);
    w->progressSetLabel("42% Complete");
    shoot("07-upload-running");
    w->progressHide();
    // The preview of both buttons, by the serial cable.
    script.windows.push_back([](QDialog* p) {
      shoot("07a-preview-changes-serial");
      static_cast<UploadPreviewWindow*>(p)->tabs()->setCurrentIndex(1);
      shoot("07b-preview-complete-serial");
      p->reject();
    });
    w->Preview_Click();
    w->Close_Click();
  });
  window.link().setComPort(1);
  window.action("mnuQuellUpload")->trigger();
  // And by tones, with the delays a fresh program folder starts with.
  script.windows.push_back([&script](QDialog* d) {
    script.windows.push_back([](QDialog* p) {
      shoot("07c-preview-changes-tones");
      static_cast<UploadPreviewWindow*>(p)->tabs()->setCurrentIndex(1);
      shoot("07d-preview-complete-tones");
      p->reject();
    });
    static_cast<UploadWindow*>(d)->Preview_Click();
    static_cast<UploadWindow*>(d)->Close_Click();
  });
  window.link().setComPort(0);
  window.action("mnuQuellUpload")->trigger();

  // A real complete upload by tones (into nothing), interrupted with the mouse half way:
  // the window running, then finishing the command under way, over the main window at
  // 1024x700 and again at 1600x1000 with the upload window grown.
  for (const QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
    window.resize(size);
    settle();
    const bool large = size.width() > 1024;
    script.windows.push_back([large](QDialog* d) {
      if (large) d->resize(760, 460);
      auto* bar = d->findChild<QProgressBar*>("ProgressBar1");
      auto* interrupt = d->findChild<QPushButton*>("Interrupt");
      QObject::connect(bar, &QProgressBar::valueChanged, d, [large, d, interrupt](int value) {
        if (value != 200) return;
        shoot(large ? "07g-upload-running-large" : "07e-upload-running");
        QTest::mouseClick(interrupt, Qt::LeftButton);
        for (int i = 0; i < 100 && interrupt->isEnabled(); ++i) QTest::qWait(10);
        shoot(large ? "07h-upload-interrupting-large" : "07f-upload-interrupting");
      });
      QTest::mouseClick(d->findChild<QPushButton*>("Complete"), Qt::LeftButton);
    });
    // Send Complete Configuration, Interrupt Update; then Upload Interrupted.
    script.answersById = {{QuestionId::UploadConfirmComplete, Answer::Yes}, {QuestionId::UploadInterrupt, Answer::Yes}};
    script.answers = {Answer::Ok};
    script.onBox = [large](const test::ShownBox& box) {
      if (box.title == "Upload Interrupted") shoot(large ? "07j-upload-interrupted-large" : "07i-upload-interrupted");
    };
    window.link().setComPort(0);
    window.link().setKeyingEnabled(false);
    window.action("mnuQuellUpload")->trigger();
    script.onBox = nullptr;
  }
  window.link().setKeyingEnabled(true);
  window.resize(1024, 768);

  script.windows.push_back([&script](QDialog* d) {
    auto* box = d->findChild<QLineEdit*>("ManualSendData");
    QTest::keyClicks(box, "1*21999");
    shoot("08-manual-send");
    // Sent by tones into nothing: the window says what became of the line.
    QTest::mouseClick(d->findChild<QPushButton*>("cmdSend"), Qt::LeftButton);
    shoot("08a-manual-send-played");
    QApplication::clipboard()->setText(QStringLiteral("1*21999\n2*100033\n"));
    script.onBox = [](const test::ShownBox&) { shoot("08b-manual-send-paste-refused"); };
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    script.onBox = nullptr;
    d->reject();
  });
  window.link().setComPort(0);
  window.link().setKeyingEnabled(false);
  window.action("MnuManualData")->trigger();
  window.link().setKeyingEnabled(true);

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
  shoot("12-courtesy-page");

  // The macros, DTMF memories and special codes pages, with an edit in red on each,
  // at the window's size and filling the whole screen.
  for (const char* size : {"", "-full"}) {
    if (*size) {
      window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
      settle();
    }
    const QString suffix = QString::fromLatin1(size);
    auto named = [&](const char* base) { return (QString::fromLatin1(base) + suffix).toLatin1(); };
    window.tabBar()->setCurrentIndex(2);
    Page* macros = window.page(2);
    auto* macroTabs = macros->findChild<QTabWidget*>("SSTab1");
    // As a click on the tab does: the tab bar takes the focus first.
    auto showMacroTab = [&](int index) {
      macroTabs->tabBar()->setFocus(Qt::MouseFocusReason);
      macroTabs->setCurrentIndex(index);
    };
    showMacroTab(0);
    auto* m3 = macros->findChild<QLineEdit*>("MacroSet_3");
    m3->setFocus();
    m3->selectAll();
    QTest::keyClicks(m3, "001 013 701");
    shoot(named("14-macros-1-10").constData());
    showMacroTab(4);
    shoot(named("15-macros-41-60").constData());
    showMacroTab(6);
    shoot(named("16-macros-81-90").constData());
    macros->findChild<QPushButton*>("CancelChanges")->setFocus();
    script.answers.push_back(Answer::Yes);
    QTest::mouseClick(macros->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);

    window.tabBar()->setCurrentIndex(7);
    Page* dtmf = window.page(7);
    auto* d2 = dtmf->findChild<QLineEdit*>("DTMFSet_2");
    d2->setFocus();
    QTest::keyClicks(d2, "12A#");
    shoot(named("17-dtmf-memories").constData());
    dtmf->findChild<QPushButton*>("CancelChanges")->setFocus();
    script.answers.push_back(Answer::Yes);
    QTest::mouseClick(dtmf->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);

    window.tabBar()->setCurrentIndex(9);
    Page* special = window.page(9);
    auto* toll = special->findChild<QLineEdit*>("TollRestrictSet");
    toll->setFocus();
    QTest::keyClicks(toll, "9005551212");
    QTest::mouseClick(special->findChild<QPushButton*>("TollAdd"), Qt::LeftButton);
    auto* ring = special->findChild<QLineEdit*>("RingNumberSet");
    ring->setFocus();
    ring->selectAll();
    QTest::keyClicks(ring, "4");
    shoot(named("18-special-codes").constData());
    special->findChild<QPushButton*>("CancelChanges")->setFocus();
    script.answers.push_back(Answer::Yes);
    QTest::mouseClick(special->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  }

  window.findChild<QMenu*>("mnuFileConfig")->aboutToShow();
  QMenu* serial = window.findChild<QMenu*>("mnuConfigSerialPort");
  serial->popup(window.mapToGlobal(QPoint(140, 40)));
  shoot("13-serial-port-menu");
  // A device chosen from the list names its number too.
  window.findChild<QAction*>("mnuSerialDevice_ttyUSB0")->trigger();
  window.findChild<QMenu*>("mnuFileConfig")->aboutToShow();
  serial->popup(window.mapToGlobal(QPoint(140, 40)));
  shoot("13-serial-port-menu-chosen");
  serial->hide();
  QMenu* dtmf = window.findChild<QMenu*>("mnuConfigDTMF");
  dtmf->popup(window.mapToGlobal(QPoint(140, 40)));
  shoot("13b-dtmf-port-menu");
  dtmf->hide();

  // "Network Port...": a fresh one, then one refused as typed.
  script.windows.push_back([](QDialog* d) {
    shoot("13c-network-port");
    auto* host = d->findChild<QLineEdit*>("Host");
    host->setText(QStringLiteral("hilltop.example.org"));
    d->findChild<QCheckBox*>("Tls")->setChecked(true);
    shoot("13d-network-port-filled");
    host->setText(QStringLiteral("hill top,example"));
    d->findChild<QPushButton*>("OK")->click();
    shoot("13e-network-port-refused");
    d->reject();
  });
  window.action("mnuSerialNetworkPort")->trigger();
  // The chosen network port shown by host and port in the menu.
  IniDocument ports = IniDocument::load(home / "korvo.ini");
  ports.WriteSetting("Ports", "Com4", "rfc2217+tls://hilltop.example.org:3001");
  ports.save(home / "korvo.ini");
  window.link().setComPort(4);
  window.findChild<QMenu*>("mnuFileConfig")->aboutToShow();
  serial->popup(window.mapToGlobal(QPoint(140, 40)));
  shoot("13f-serial-port-menu-network");
  serial->hide();
  {
    UploadPreviewWindow preview(window.cfg(), window.link().settings(), &window, 48.6);
    preview.show();
    shoot("07k-preview-changes-network", &preview);
  }

  // The scheduler, analog and alarm pages, each as it opens and with an edit in red.
  window.tabBar()->setCurrentIndex(3);
  shoot("40-scheduler");
  Page* scheduler = window.page(3);
  scheduler->findChild<QComboBox*>("SetPointNumSet")->setCurrentIndex(2);
  scheduler->findChild<QCheckBox*>("DOMEnable")->setChecked(true);
  scheduler->findChild<QComboBox*>("HoursSet")->setCurrentIndex(1);
  shoot("41-scheduler-edited");
  script.answers.push_back(Answer::Yes);
  scheduler->findChild<QPushButton*>("CancelChanges")->click();

  window.tabBar()->setCurrentIndex(4);
  shoot("42-analog-channel");
  Page* analog = window.page(4);
  analog->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(8);
  shoot("43-analog-alarms");

  window.tabBar()->setCurrentIndex(8);
  shoot("44-alarms-remote");
  Page* alarms = window.page(8);
  alarms->findChild<QComboBox*>("OtherMemoryNum")->setCurrentIndex(2);
  auto* freq = alarms->findChild<QLineEdit*>("OtherFreqStringSet");
  freq->setFocus();
  freq->selectAll();
  QTest::keyClicks(freq, "14652");
  alarms->findChild<QRadioButton*>("OtherPlus")->setChecked(true);
  shoot("45-alarms-remote-edited");
  window.resize(1400, 1000);
  shoot("46-alarms-remote-large");
  window.cfg().UnappliedMarker[9] = -1;

  // The pages of the port switches, courtesy tones, IDs and message macros, filling the
  // screen as a user would have them.
  // Without a window manager maximising does nothing: the window takes the screen itself.
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.activateWindow();
  window.tabBar()->setCurrentIndex(10);
  shoot("50-port-switches");
  window.page(10)->findChild<QCheckBox*>("TxEnable_2")->click();
  shoot("51-port-switches-edited");
  window.page(10)->findChild<QPushButton*>("Apply")->click();

  window.tabBar()->setCurrentIndex(1);
  Page* courtesy = window.page(1);
  courtesy->tabs()->setCurrentIndex(1);
  courtesy->chooser("CTSet", 2)->setCurrentIndex(2);
  auto* tone = courtesy->findChild<QLineEdit*>("Tone5Set_2");
  tone->setFocus();
  tone->selectAll();
  QTest::keyClicks(tone, "1200");
  shoot("52-courtesy-port2-edited");
  courtesy->findChild<QPushButton*>("Apply")->click();

  window.tabBar()->setCurrentIndex(5);
  Page* ids = window.page(5);
  auto* voice = ids->findChild<QLineEdit*>("VoiceID1Set_1");
  voice->setFocus(Qt::MouseFocusReason);
  voice->end(false);
  QTest::keyClicks(voice, " good morning");
  shoot("53-ids-voice");
  ids->findChild<QLineEdit*>("CWID1Set_1")->setFocus(Qt::MouseFocusReason);
  shoot("54-ids-cw");
  ids->findChild<QPushButton*>("Apply")->click();

  window.tabBar()->setCurrentIndex(6);
  Page* messages = window.page(6);
  auto* first = messages->findChild<QLineEdit*>("MessageSet_1");
  first->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(first, "hello good morning");
  shoot("55-messages-edited");
  messages->findChild<QPushButton*>("Apply")->click();

  window.resize(1024, 700);
  settle();
  for (int tab : {10, 1, 5, 6}) {
    window.tabBar()->setCurrentIndex(tab);
    const std::string name = "60-small-" + std::to_string(tab);
    shoot(name.c_str());
  }

  // A verify's read-back with the time left, and its result over the main window at
  // 1024x700 and larger: differences on several pages, and a controller that agrees.
  window.tabBar()->setCurrentIndex(0);
  ProgressSpec reading{"Downloading From Quell", "Downloading Data", 0, 4096, true, "&Escape"};
  ui.progressShow(reading);
  ui.progressSetValue(1200);
  ui.progressSetLabel("Downloading Data, about 35 s left");
  shoot("70-verify-progress");
  ui.progressHide();
  VerifyOutcome found;
  found.end = VerifyEnd::Differ;
  found.backupPath = (home / "Dwnld_20261213_1512.dat").string();
  found.comparison = CompareWithReadBack(window.cfg(), [&] {
    Configuration c = window.cfg();
    c.HangTime[2] = "50";
    c.TOTReset[1] = c.TOTReset[1] == "1" ? "0" : "1";
    c.MacroCode[5] = "62435";
    c.CWSpeed[3] = "20";
    c.VoiceID1[1] = "ONE TWO";
    c.TxEnable[3] = c.TxEnable[3] == "1" ? "0" : "1";
    c.MeterAlarmType[2] = "1";
    c.Hours[4] = "07";
    return c;
  }(), {});
  VerifyOutcome agree = found;
  agree.end = VerifyEnd::Agree;
  agree.comparison.differences.clear();
  for (const QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
    window.resize(size);
    settle();
    const bool large = size.width() > 1024;
    script.windows.push_back([large](QDialog* d) {
      if (large) d->resize(1100, 700);
      shoot(large ? "71-verify-differences-large" : "71-verify-differences");
      QTest::mouseClick(d->findChild<QPushButton*>("MarkForUpdate"), Qt::LeftButton);
      shoot(large ? "72-verify-marked-large" : "72-verify-marked");
      d->accept();
    });
    VerifyWindow differs(window.cfg(), found, &window);
    ui.runModal(&differs);
    script.windows.push_back([large](QDialog* d) {
      shoot(large ? "73-verify-agree-large" : "73-verify-agree");
      d->accept();
    });
    VerifyWindow agrees(window.cfg(), agree, &window);
    ui.runModal(&agrees);
    script.windows.push_back([large](QDialog* d) {
      if (large) d->resize(700, 420);
      shoot(large ? "74-upload-window-verify-large" : "74-upload-window-verify");
      d->findChild<QPushButton*>("Close")->click();
    });
    window.link().setComPort(1);
    window.action("mnuQuellUpload")->trigger();
  }

  // The configuration sheet's print preview (File > Print...), as it opens over the window.
  window.resize(1024, 700);
  settle();
  script.windows.push_back([](QDialog* d) {
    shoot("75-print-preview");
    d->reject();
  });
  window.action("mnuFilePrint")->trigger();

  // Every page as it opens, with a client area of 1024x700 (a 1024x768 screen less a title
  // bar and a panel) and at 1600x1000, each shown by a click on its tab.
  for (const QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
    window.resize(size);
    settle();
    for (int tab = 0; tab < kPageCount; ++tab) {
      QTabBar* bar = window.tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
      char name[96];
      std::snprintf(name, sizeof name, "80-page-%02d-%s-%dx%d", tab, window.page(tab)->info().formName,
                    size.width(), size.height());
      shoot(name);
    }
  }

  window.cfg().Saved = true;
  window.close();
  return failures ? 1 : 0;
}
