#pragma once
// Shared pieces of the desktop program's tests: a script that answers the real dialogs
// (message boxes, file dialogs, input boxes) as they show, and a fixture holding a main
// window on a temporary program folder.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/sound_output.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace korvo::test {

// A message box as the user saw it, read from the widget itself.
struct ShownBox {
  Icon icon = Icon::None;
  std::vector<Answer> buttons;
  Answer defaultButton = Answer::Ok;
  std::string title;
  std::string text;  // lines joined with LF, as the box shows them
  QuestionId question = QuestionId::None;  // the question it asks, read from the box
};

// Answers the dialogs of a QtUi in order. Message boxes take the next scripted answer (the
// default button when none is left: counted in `unscripted`); file dialogs and input
// boxes take the next scripted text (nullopt: Cancel).
class DialogScript {
 public:
  explicit DialogScript(QtUi& ui);
  ~DialogScript();

  std::deque<Answer> answers;
  // Answers for questions by their id, before `answers`, which they leave alone.
  std::map<QuestionId, Answer> answersById;
  std::deque<std::optional<std::string>> texts;
  std::vector<ShownBox> boxes;
  std::vector<std::string> dialogTitles;  // every dialog, boxes included, in order
  int unscripted = 0;
  // Runs inside a box before it is answered (to look at the window behind it).
  std::function<void(const ShownBox&)> onBox;
  // The program's own windows (upload, manual send, dialer, About): the handler acts in
  // them and must close them. Taken in order; without one the window is accepted.
  std::deque<std::function<void(QDialog*)>> windows;

  // The boxes with this title.
  std::vector<ShownBox> withTitle(const std::string& title) const;
  std::string titles() const;  // for failure messages

 private:
  void handle(QDialog* dialog);
  QtUi& ui_;
};

class SilentSound : public SoundOutput {
 public:
  int plays = 0;
  bool play(const std::vector<uint8_t>&) override {
    ++plays;
    return true;
  }
  void stop() override {}
};

// A main window over a fresh program folder, shown and active so focus moves as a user's
// would.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a DAT file holding every default (HasRTC as given) into the temporary folder.
  std::filesystem::path writeDefaults(const std::string& name, bool hasRtc = false);
  // The same with some values changed by `edit` before the file is written.
  std::filesystem::path writeConfig(const std::string& name, const std::function<void(Configuration&)>& edit,
                                    bool hasRtc = false);
  // Writes korvo.ini before the window is made (call before `start`).
  void writeSettings(const std::string& text);
  // Creates and shows the main window.
  void start();
  // File > Open of `path`, answering the dialog.
  void openFile(const std::filesystem::path& path);
  // Triggers a menu item or toolbar button by its object name.
  void trigger(const char* actionName);
  // Makes the main window the active one again (after a dialog).
  void activate();
  // Types text into a box as a user does (the box takes the focus first).
  void typeInto(QLineEdit* edit, const QString& text);
  // Moves the focus out of the box with the Tab key.
  void leaveBox(QWidget* box);
  // Clicks the main window's tab of page `tab` with the mouse.
  void clickTab(int tab);

  template <class W>
  W* find(const QString& name) const {
    return window->findChild<W*>(name);
  }

  TempDir dir;
  std::filesystem::path home;
  QtUi ui;
  VirtualClock clock;
  SystemSerialPort port;
  SilentSound sound;
  // Set before `start` to hear the program through another output (a WAV recorder).
  std::unique_ptr<SoundOutput> soundOverride;
  std::unique_ptr<DialogScript> script;
  std::unique_ptr<KorvoMain> window;
};

std::string readText(const std::filesystem::path& p);

}  // namespace korvo::test
