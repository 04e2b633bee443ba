// korvo_a11y_probe SAMPLE.dat: shows every page (each of its tabs) and every window of the
// desktop program in turn, for a screen reader's view of them (tests/gui/a11y_check.py reads
// the accessibility tree). Before each view it prints "STATE <kind> <name>" and waits for a
// line on standard input ("next" goes on, anything else or end of input stops). Run it on X
// with accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/upload_window.h"
#include "app/verify_window.h"
#include "gui/gui_support.h"
#include "pages/page.h"

using namespace korvo;

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
}

// Tells the reader what is shown and waits, with the program alive, for its word to go on.
void announce(const std::string& kind, const std::string& name) {
  settle();
  std::printf("STATE %s %s\n", kind.c_str(), name.c_str());
  std::fflush(stdout);
  QEventLoop loop;
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  // Nobody reading: the probe ends rather than hang.
  QTimer::singleShot(180000, &loop, [] { std::exit(3); });
  loop.exec();
  std::string line;
  if (!std::getline(std::cin, line) || line != "next") std::exit(line == "quit" ? 0 : 4);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvo_a11y_probe SAMPLE.dat\n");
    return 2;
  }
  test::TempDir dir;
  const auto home = dir.path() / "home";
  std::filesystem::create_directories(home);
  const auto dat = dir.path() / "sample.dat";
  std::filesystem::copy_file(argv[1], dat);

  QtUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  test::SilentSound sound;
  test::DialogScript script(ui);
  KorvoMain window(AppServices{ui, clock, port, sound, home});
  window.resize(1024, 700);
  window.show();
  window.activateWindow();
  settle();

  script.texts.push_back(dat.string());
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  window.activateWindow();
  settle();

  // Every page, by the keyboard (the next page each time), and each tab of the page.
  for (int tab = 0; tab < kPageCount; ++tab) {
    if (tab > 0) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                                 Qt::Key_PageDown, Qt::ControlModifier);
    settle();
    Page* page = window.page(tab);
    if (window.currentTab() != tab || !page) {
      std::fprintf(stderr, "page %d did not come to the front\n", tab);
      return 5;
    }
    QTabWidget* tabs = page->tabs();
    const int count = tabs ? tabs->count() : 1;
    for (int k = 0; k < count; ++k) {
      if (k > 0) {
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
      }
      std::string name = page->info().tabCaption;
      if (tabs) name += "::" + tabs->tabText(tabs->currentIndex()).remove(QChar('&')).toStdString();
      announce("page", name);
    }
  }

  // Every window.
  auto look = [&](const char* action, const char* name) {
    script.windows.push_back([name](QDialog* d) {
      announce("window", name);
      d->reject();
    });
    window.action(action)->trigger();
    window.activateWindow();
    settle();
  };
  look("mnuAbout", "About");
  look("MnuTestPad", "DtmfDialer");
  look("MnuManualData", "ManualSend");
  window.link().setComPort(1);
  script.windows.push_back([&script](QDialog* d) {
    announce("window", "Upload");
    script.windows.push_back([](QDialog* p) {
      announce("window", "UploadPreview");
      p->reject();
    });
    static_cast<UploadWindow*>(d)->Preview_Click();
    d->reject();
  });
  window.action("mnuQuellUpload")->trigger();
  window.activateWindow();
  settle();

  // The unlock codes window, from its button on the special codes page.
  window.tabBar()->setCurrentIndex(9);
  settle();
  script.windows.push_back([](QDialog* d) {
    announce("window", "Unlock");
    d->reject();
  });
  window.page(9)->findChild<QPushButton*>("cmdUnlock")->click();
  settle();

  // A verify's result with differences on several pages.
  VerifyOutcome found;
  found.end = VerifyEnd::Differ;
  found.comparison = CompareWithReadBack(window.cfg(), [&] {
    Configuration c = window.cfg();
    c.HangTime[2] = c.HangTime[2] == "50" ? "51" : "50";
    c.MacroCode[5] = "62435";
    c.TxEnable[3] = c.TxEnable[3] == "1" ? "0" : "1";
    return c;
  }(), {});
  script.windows.push_back([](QDialog* d) {
    announce("window", "Verify");
    d->reject();
  });
  VerifyWindow verify(window.cfg(), found, &window);
  ui.runModal(&verify);

  std::printf("DONE\n");
  std::fflush(stdout);
  window.cfg().Saved = true;
  for (auto& m : window.cfg().UnappliedMarker) m = -1;
  window.close();
  return 0;
}
