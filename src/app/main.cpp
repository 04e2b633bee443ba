// korvo: the desktop program. The splash shows for two seconds, then the main window.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/splash.h"
#include "platform/alsa_sound.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "link/link_settings.h"
#include "platform/system_serial.h"
#include "platform/wav_recorder.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvo"));
  QApplication::setDesktopFileName(QStringLiteral("korvo"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvo/korvo.png")));

  std::filesystem::path appDir;
  try {
    appDir = korvo::appFolder();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromLatin1(korvo::kProgramTitle),
                          QStringLiteral("The program's folder could not be created:\n%1").arg(e.what()));
    return 2;
  }

  korvo::QtUi ui;
  korvo::SystemClock clock;
  korvo::SystemSerialPort port;
  // korvo.ini is read at every network opening, so a CA file named there counts at once.
  port.networkOptions = [appDir] { return korvo::LoadNetworkOptions(korvo::settingsFilePath(appDir)); };
  // korvo --audio-out FILE: every sound (tones, previews, recordings) goes into one WAV
  // file instead of the sound card, as korvo-cli's option of that name does.
  // "korvo FILE.dat": the file is opened once the main window is up. Qt has taken its own
  // options out of argv by now; the paths stay the bytes they were given as.
  std::string audioOut, startFile;
  for (int i = 1; i < argc && argv[i]; ++i) {
    const std::string arg = argv[i];
    if (arg == "--audio-out" && i + 1 < argc && argv[i + 1])
      audioOut = argv[++i];
    else if (startFile.empty())
      startFile = arg;
  }
  std::unique_ptr<korvo::SoundOutput> sound;
  if (!audioOut.empty())
    sound = std::make_unique<korvo::WavRecorder>(audioOut);
  else
    sound = korvo::makeSystemSoundOutput();
  std::unique_ptr<korvo::KorvoMain> mainWindow;

  korvo::Splash splash;
  splash.show();
  QTimer::singleShot(2000, &splash, [&] {
    mainWindow = std::make_unique<korvo::KorvoMain>(korvo::AppServices{ui, clock, port, *sound, appDir});
    QObject::connect(mainWindow.get(), &korvo::KorvoMain::exitFinished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    mainWindow->showAsStored();
    splash.close();
    if (!startFile.empty()) mainWindow->openAtStart(startFile);
  });
  int rc = app.exec();
  mainWindow.reset();
  return rc;
}
