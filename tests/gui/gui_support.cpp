/*
 * Drives the main window in tests and answers each of its dialogs from a script. DialogScript
 * installs itself as QtUi's dialogHook and logs message boxes with icon, buttons, title, text and
 * question id, answering them by id, then from the answers queue, then with their default button.
 * File and input dialogs take the next queued text, and any other dialog goes to the next windows
 * handler or is accepted. MainWindowTest writes dat files, builds KorvoMain in start() and types,
 * tabs out and clicks tabs as a user would; TearDown quiets the window, then destroys it before
 * the script.
 */
#include "gui/gui_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "datfile/dat_writer.h"
#include "model/settings.h"
#include "pages/qt_text.h"
#include "support/scripted_ui.h"

namespace korvo::test {

namespace {

// Warning maps to Exclamation; NoIcon and any other icon become None.
Icon iconOf(QMessageBox::Icon i) {
  switch (i) {
    case QMessageBox::Critical: return Icon::Critical;
    case QMessageBox::Question: return Icon::Question;
    case QMessageBox::Warning: return Icon::Exclamation;
    case QMessageBox::Information: return Icon::Information;
    default: return Icon::None;
  }
}

}  // namespace

std::string readText(const std::filesystem::path& p) { return readFile(p); }

DialogScript::DialogScript(QtUi& ui) : ui_(ui) {
  // The destructor clears the hook again, so QtUi stops calling into a script that no longer
  // exists.
  ui_.dialogHook = [this](QDialog* d) { handle(d); };
}

DialogScript::~DialogScript() { ui_.dialogHook = nullptr; }

std::vector<ShownBox> DialogScript::withTitle(const std::string& title) const {
  std::vector<ShownBox> out;
  for (const auto& b : boxes)
    if (b.title == title) out.push_back(b);
  return out;
}

std::string DialogScript::titles() const {
  std::string out;
  // Lists every dialog's title in order, whichever branch answered it; two boxes give "[A] [B] ".
  // The result is meant for failure messages.
  for (const auto& t : dialogTitles) out += "[" + t + "] ";
  return out;
}

void DialogScript::handle(QDialog* dialog) {
  dialogTitles.push_back(dialog->windowTitle().toStdString());
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    ShownBox shown;
    shown.icon = iconOf(box->icon());
    // In the order the program names them, whatever order the style lays them out in.
    for (Answer a : {Answer::Ok, Answer::Abort, Answer::Retry, Answer::Ignore, Answer::Yes, Answer::No, Answer::Cancel})
      if (box->button(static_cast<QMessageBox::StandardButton>(QtUi::standardButtonOf(a))))
        shown.buttons.push_back(a);
    if (box->defaultButton()) shown.defaultButton = QtUi::answerOf(box->standardButton(box->defaultButton()));
    shown.title = box->windowTitle().toStdString();
    shown.text = box->text().toStdString();
    const std::string name = box->property(QtUi::kQuestionProperty).toString().toStdString();
    shown.question = questionNamed(name).value_or(QuestionId::None);
    // A box with more than one button is a question and must carry a question id, or the test
    // fails.
    if (shown.buttons.size() > 1 && shown.question == QuestionId::None)
      ADD_FAILURE() << "a question without an id: \"" << shown.title << "\"";
    boxes.push_back(shown);
    // onBox sees each box before it is answered.
    if (onBox) onBox(shown);
    // The answer comes first from answersById for the box's question id, which is never consumed.
    // Failing that it takes the front of answers; otherwise it falls back to the default button
    // and is counted as unscripted.
    Answer a = shown.defaultButton;
    if (auto named = answersById.find(shown.question);
        shown.question != QuestionId::None && named != answersById.end()) {
      a = named->second;
    } else if (!answers.empty()) {
      a = answers.front();
      answers.pop_front();
    } else {
      ++unscripted;
    }
    QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(QtUi::standardButtonOf(a)));
    // When the chosen answer has no button on this box, the box is rejected, as Escape would do.
    if (button)
      button->click();
    else
      box->reject();
    return;
  }
  // Dialogs that are neither file nor input dialogs go to the next windows handler, or are
  // accepted when none is queued.
  if (!qobject_cast<QFileDialog*>(dialog) && !qobject_cast<QInputDialog*>(dialog)) {
    if (windows.empty()) {
      dialog->accept();
      return;
    }
    auto handler = std::move(windows.front());
    windows.pop_front();
    handler(dialog);
    return;
  }
  // File and input dialogs each take the next queued text; with none queued they are rejected,
  // like a cancelled dialog.
  std::optional<std::string> text;
  if (!texts.empty()) {
    text = texts.front();
    texts.pop_front();
  }
  if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
    if (!text) {
      files->reject();
      return;
    }
    files->selectFile(pathToQ(*text));
    static_cast<QDialog*>(files)->done(QDialog::Accepted);  // no existence check: the program makes its own
    return;
  }
  if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
    if (!text) {
      input->reject();
      return;
    }
    input->setTextValue(toQ(*text));
    input->accept();
  }
}

void MainWindowTest::SetUp() {
  home = dir.path() / "home";
  std::filesystem::create_directories(home);
  // The script binds to ui before any window exists, so it catches even the first dialog the
  // window shows.
  script = std::make_unique<DialogScript>(ui);
}

void MainWindowTest::TearDown() {
  if (window) {
    // Leave without questions: the test has looked at what it wanted.
    window->cfg().Saved = true;
    for (int i = 1; i <= kPageCount; ++i) window->cfg().UnappliedMarker[i] = -1;
    window->close();
    // The window is destroyed while the script still exists, so a dialog raised during closing is
    // still answered.
    window.reset();
  }
  script.reset();
}

std::filesystem::path MainWindowTest::writeDefaults(const std::string& name, bool hasRtc) {
  return writeConfig(name, {}, hasRtc);
}

std::filesystem::path MainWindowTest::writeConfig(const std::string& name,
                                                  const std::function<void(Configuration&)>& edit, bool hasRtc) {
  Configuration cfg;
  cfg.HasRTC = hasRtc;
  FillDefaults(cfg);
  // Every written file claims firmware 552 before edit gets a chance to change it.
  cfg.FirmwareVersion = "552";
  if (edit) edit(cfg);
  cfg.DatFilePath = (dir.path() / name).string();
  ScriptedUi quiet;
  // The file is written with a quiet ScriptedUi, so no dialog of this write reaches the window's
  // script.
  EXPECT_TRUE(FileWrite(cfg, quiet));
  return cfg.DatFilePath;
}

void MainWindowTest::writeSettings(const std::string& text) { writeFile(home / "korvo.ini", text); }

void MainWindowTest::start() {
  window = std::make_unique<KorvoMain>(
      AppServices{ui, clock, port, soundOverride ? *soundOverride : static_cast<SoundOutput&>(sound), home});
  window->resize(1024, 768);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void MainWindowTest::openFile(const std::filesystem::path& path) {
  // The path is queued for the file dialog that the Open action shows.
  script->texts.push_back(path.string());
  trigger("mnuFileOpen");
}

void MainWindowTest::trigger(const char* actionName) {
  QAction* a = window->action(actionName);
  ASSERT_NE(a, nullptr) << actionName;
  a->trigger();
}

void MainWindowTest::activate() {
  // The offscreen platform does not hand the activation back when a dialog closes.
  if (QApplication::activeWindow() != window.get()) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
}

void MainWindowTest::typeInto(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  activate();
  // Mouse focus counts as the user entering the box; the DTMF page clears its placeholder on it.
  // selectAll makes the typed text replace the old value, and an empty text becomes a Delete on
  // that selection.
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

// Tab moves the focus on, which runs the box's check on leaving; a refused box keeps the focus.
void MainWindowTest::leaveBox(QWidget* box) { QTest::keyClick(box, Qt::Key_Tab); }

void MainWindowTest::clickTab(int tab) {
  activate();
  QTabBar* bar = window->tabBar();
  // A real click on the tab's centre, so the page can refuse to be left just as it would for a
  // user.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

}  // namespace korvo::test
