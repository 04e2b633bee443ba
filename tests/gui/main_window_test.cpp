// The main window: start-up, the file commands, the recent files, the caption, the page
// guard, the option menus and Exit, driven through the real window.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "support/scripted_ui.h"
#include "gui/gui_support.h"
#include "model/version.h"
#include "pages/page.h"
#include "pages/qt_text.h"

// Declared so the spawned program can be given a copy of this process's environment with two
// variables added.
extern char** environ;

namespace korvo::test {
namespace {

// Loads the whole file on every call, so each check reads what is on disk at that moment rather
// than what the window holds in memory.
std::string iniValue(const std::filesystem::path& file, const char* section, const char* key) {
  return IniDocument::load(file).ReadSetting(section, key);
}

TEST(QtUiTest, MessageBoxesCarryTheirIconButtonsDefaultTitleAndLines) {
  // The empty title and the CRLF breaks are the inputs under test: the empty title falls back to
  // the program's own, and each "\r\n" becomes "\n", so the blank line before "last" survives as
  // "\n\n".
  MessageBoxSpec spec{Icon::Exclamation, Buttons::YesNoCancel, Answer::No, "", "first\r\nsecond\r\n\r\nlast"};
  std::unique_ptr<QMessageBox> box(QtUi::buildMessageBox(spec, nullptr));
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  EXPECT_EQ(box->windowTitle(), "Korvo") << "a box without a title of its own takes the program's";
  EXPECT_EQ(box->text(), "first\nsecond\n\nlast");

  // With std::nullopt as the default answer, the first button of the set, Ok, becomes the default.
  std::unique_ptr<QMessageBox> ok(QtUi::buildMessageBox({Icon::Question, Buttons::OkCancel, std::nullopt, "T", "x"}, nullptr));
  EXPECT_EQ(ok->icon(), QMessageBox::Question);
  EXPECT_EQ(ok->defaultButton(), ok->button(QMessageBox::Ok)) << "no named default: the first button";
}

// Description and pattern halves come in pairs separated by "|". Only the descriptions are kept,
// joined by ";;", and spaces around a "|" are trimmed. A description without its own parenthesised
// pattern gets one built from its pattern half, as "Memory" becomes "Memory (*.mem)".
TEST(QtUiTest, FiltersBecomeQtFilters) {
  EXPECT_EQ(filterToQ("Quell Database Files (*.dat)|*.dat|All files (*.*)|*.*"),
            "Quell Database Files (*.dat);;All files (*.*)");
  EXPECT_EQ(filterToQ("Quell Database Files (*.dat) | *.dat"), "Quell Database Files (*.dat)");
  EXPECT_EQ(filterToQ("Memory|*.mem"), "Memory (*.mem)");
}

// Record text and path text take different encodings; the path bytes must come back unchanged
// after a round trip through pathToQ and pathFromQ.
TEST(QtUiTest, TextsCrossIntoQtByTheirOwnEncoding) {
  EXPECT_EQ(toQ("caf\xe9"), QString::fromUtf8("café")) << "record text is Latin-1";
  EXPECT_EQ(fromQ(QString::fromUtf8("café")), "caf\xe9");
  EXPECT_EQ(boxTextToQ("/home/j\xc3\xb6rg/a.dat"), QString::fromUtf8("/home/jörg/a.dat")) << "paths are UTF-8";
  EXPECT_EQ(pathFromQ(pathToQ("/home/j\xc3\xb6rg/a.dat")), "/home/j\xc3\xb6rg/a.dat");
}

// Before any file is open, no page exists and the tab bar and both option menus are disabled, yet
// all 11 tabs are already labelled.
TEST_F(MainWindowTest, StartsWithTheVersionCaptionAndEverythingDisabledUntilAFileIsOpen) {
  start();
  EXPECT_EQ(window->windowTitle().toStdString(), KorvoVersion());
  EXPECT_FALSE(window->tabBar()->isEnabled());
  EXPECT_FALSE(window->findChild<QMenu*>("mnuRTC")->isEnabled());
  EXPECT_FALSE(window->findChild<QMenu*>("mnuDVR")->isEnabled());
  EXPECT_EQ(window->page(0), nullptr);
  EXPECT_EQ(window->tabBar()->count(), 11);
  EXPECT_EQ(window->tabBar()->tabText(8), "Logic Alarms/R Base");
  // mnuFilesList_0 is the separator above the recent entries; it shows only when the list has at
  // least one entry.
  EXPECT_FALSE(window->action("mnuFilesList_0")->isVisible()) << "no recent files: no separator";
  EXPECT_TRUE(script->boxes.empty()) << "a first run has no korvo.ini and needs none";
}

// A file named on the command line is opened as File > Open opens the file chosen in its
// dialog: loaded with its report, or refused with the usual message, the program going on.
TEST_F(MainWindowTest, AFileNamedAtStartIsOpenedAsOpenWould) {
  // other.dat holds only a [Version] section with another firmware number, so its load gets as far
  // as the version question and no further.
  const auto good = writeDefaults("start.dat");
  test::writeFile(dir / "other.dat", "[Version]\r\nFirmwareVersion=431\r\n");
  struct Case {
    std::string path;
    bool loaded;
    std::vector<std::string> titles;
  } cases[] = {
      {good.string(), true, {}},
      {(dir / "missing.dat").string(), false, {"File Open Error"}},
      // Another firmware's file: the load asks, and No leaves the program without a file.
      {(dir / "other.dat").string(), false, {"VERSION DIFFERENCE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case rebuilds the window and clears the boxes, so the recent list, the loaded state and
    // the shown titles of one case cannot leak into the next.
    window.reset();
    script->boxes.clear();
    start();
    // The answer is queued after start() so nothing shown during start-up can use it up; only the
    // version question of other.dat consumes this No.
    script->answers = {Answer::No};
    window->openAtStart(c.path);
    EXPECT_EQ(window->cfg().ConfigurationLoaded, c.loaded);
    EXPECT_EQ(window->tabBar()->isEnabled(), c.loaded);
    // Titles are gathered in the order shown and compared whole, so an extra or missing box fails
    // the case.
    std::vector<std::string> titles;
    for (const auto& b : script->boxes) titles.push_back(b.title);
    EXPECT_EQ(titles, c.titles);
    if (c.loaded) {
      EXPECT_EQ(window->cfg().DatFilePath, c.path);
      EXPECT_EQ(window->recentFiles(), std::vector<std::string>{c.path});
      EXPECT_NE(window->page(0), nullptr);
      // A successful open writes its report to error.log in the program's home folder.
      EXPECT_NE(readText(home / "error.log").find("Load of file: " + c.path), std::string::npos);
    }
    // The missing-file message is the path, a blank line, then the reason.
    if (c.titles == std::vector<std::string>{"File Open Error"}) {
      EXPECT_EQ(script->boxes[0].text, c.path + "\n\nThe file does not exist");
    }
  }
}

// The real program, started as a file manager starts it ("korvo FILE.dat"), and with its
// sound sent to a WAV file first: the file is found either way, never the option.
TEST(StartWithFile, KorvoLoadsTheFileNamedOnItsCommandLine) {
  TempDir dir;
  Configuration cfg;
  FillDefaults(cfg);
  // The file gets the defaults and this firmware number, and its path contains a space, so the
  // program must take it as one argument.
  cfg.FirmwareVersion = "552";
  cfg.DatFilePath = (dir / "double clicked.dat").string();
  ScriptedUi quiet;
  // The quiet script takes any box that writing the file might show, so no real dialog can open
  // during the test.
  ASSERT_TRUE(FileWrite(cfg, quiet));
  // The arguments are kept in owned strings because posix_spawn wants mutable char pointers, and
  // these must outlive both argument lists.
  std::string program = KORVO_GUI_PATH, file = cfg.DatFilePath, option = "--audio-out",
              wav = (dir / "sound.wav").string();
  // The second case puts the option and its value before the file, so the program must skip the
  // option's value and still find the file at the end.
  const std::vector<std::vector<char*>> cases{{program.data(), file.data(), nullptr},
                                              {program.data(), option.data(), wav.data(), file.data(), nullptr}};
  for (size_t c = 0; c < cases.size(); ++c) {
    // Each case gets its own home folder, so an error.log left by the first case cannot satisfy
    // the second case's poll.
    const auto home = dir / ("home" + std::to_string(c));
    std::filesystem::create_directories(home);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    // The offscreen platform lets the program run without a display; KORVO_HOME points its log and
    // settings into this case's folder.
    envStore.push_back("QT_QPA_PLATFORM=offscreen");
    envStore.push_back("KORVO_HOME=" + home.string());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = cases[c];
    pid_t pid = 0;
    // With no file actions and no attributes, the child inherits this process's open descriptors
    // unchanged.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    // The splash shows for two seconds; then the load writes its report.
    std::string log;
    // Polls up to 300 times at 50 ms, about 15 seconds, which leaves room after the two-second
    // splash; it stops as soon as the report line appears.
    for (int i = 0; i < 300 && log.find("Load of file: " + file) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::filesystem::exists(home / "error.log")) log = readText(home / "error.log");
    }
    // The program keeps running after the load, so it is stopped here, and waitpid reaps it before
    // the next case or the removal of the temporary folder.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // On failure the whole log read so far is printed with the case number.
    EXPECT_NE(log.find("Load of file: " + file), std::string::npos) << "case " << c << "\n" << log;
  }
}

TEST_F(MainWindowTest, OpenShowsThePagesAndTheOptionMenusOfTheFile) {
  // The second argument asks for a file with the RTC turned on, as the ticked mnuRTCyes shows.
  auto dat = writeDefaults("open.dat", true);
  start();
  openFile(dat);
  // titles() lists every box shown, to explain a failed load.
  ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
  EXPECT_EQ(window->cfg().DatFilePath, dat.string());
  EXPECT_TRUE(window->tabBar()->isEnabled());
  EXPECT_EQ(window->tabBar()->currentIndex(), 0);
  // Opening builds every one of the kPageCount pages, but only the current tab, 0, is visible.
  for (int t = 0; t < kPageCount; ++t) EXPECT_NE(window->page(t), nullptr) << t;
  EXPECT_TRUE(window->page(0)->isVisible());
  EXPECT_FALSE(window->page(1)->isVisible());
  EXPECT_TRUE(window->action("mnuRTCyes")->isChecked());
  EXPECT_FALSE(window->action("mnuRTCno")->isChecked());
  EXPECT_TRUE(window->findChild<QMenu*>("mnuRTC")->isEnabled());
  EXPECT_EQ(window->recentFiles(), std::vector<std::string>{dat.string()});
  // Recent entries are numbered from 1; 0 is the separator.
  EXPECT_TRUE(window->action("mnuFilesList_0")->isVisible());
  EXPECT_EQ(window->action("mnuFilesList_1")->text().toStdString(), dat.string());
}

TEST_F(MainWindowTest, OpenCancelledBeepsAndAMissingFileIsRefused) {
  auto dat = writeDefaults("keep.dat");
  start();
  openFile(dat);
  script->boxes.clear();
  // A std::nullopt in texts stands for Cancel in the next file dialog.
  script->texts.push_back(std::nullopt);
  trigger("mnuFileOpen");
  // A cancelled Open only beeps: no box, and the file already open stays loaded.
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(script->boxes.empty());
  EXPECT_EQ(window->cfg().DatFilePath, dat.string()) << "a cancelled dialog keeps the file in use";

  const std::string gone = (dir.path() / "gone.dat").string();
  // A missing file both beeps, bringing the count to 2, and shows one box; the earlier file stays
  // loaded.
  openFile(gone);
  EXPECT_EQ(ui.beeps, 2);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "File Open Error");
  EXPECT_EQ(script->boxes[0].text, gone + "\n\nThe file does not exist");
  EXPECT_EQ(window->cfg().DatFilePath, dat.string());
  EXPECT_TRUE(window->cfg().ConfigurationLoaded);

  // A pipe is refused at once, named for what it is, rather than waited on.
  const std::string pipe = (dir.path() / "pipe.dat").string();
  // Opening a FIFO for reading blocks until a writer appears, so this test would hang unless the
  // window recognises the pipe before opening it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  script->boxes.clear();
  openFile(pipe);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "File Open Error");
  EXPECT_EQ(script->boxes[0].text, pipe + "\n\nThe file cannot be opened: it is a named pipe, not a file");
  EXPECT_EQ(window->cfg().DatFilePath, dat.string());
}

// The caption shows the whole path up to 40 characters and only the file name from 41 on; the
// separators are two spaces each.
TEST_F(MainWindowTest, CaptionShowsPathsBelow41CharactersWhole) {
  // Files right in the temporary folder, named so their paths have 40 and 41 characters.
  const std::string folder = dir.path().string() + "/";
  // The folder plus one 'k' and ".dat" must stay under 40 characters, so that p40 gets at least
  // one 'k'.
  ASSERT_LT(folder.size() + 5, 40u) << "temporary folder too deep for this test";
  // Fills the name with 'k' up to exactly length characters. For example, a 20-character folder
  // gets 16 'k's plus ".dat", making 40 in all.
  auto pathOf = [&](size_t length) { return folder + std::string(length - folder.size() - 4, 'k') + ".dat"; };
  const std::string p40 = pathOf(40), p41 = pathOf(41);
  ASSERT_EQ(p40.size(), 40u);
  // Both paths get the same loadable content; src.dat itself is never opened.
  std::filesystem::copy_file(writeDefaults("src.dat"), p40);
  std::filesystem::copy_file(dir.path() / "src.dat", p41);
  start();
  openFile(p40);
  EXPECT_EQ(window->windowTitle().toStdString(), "Norvane Korvo Programmer  " + KorvoVersion() + "  " + p40);
  openFile(p41);
  EXPECT_EQ(window->windowTitle().toStdString(),
            "Norvane Korvo Programmer  " + KorvoVersion() + "  " + std::filesystem::path(p41).filename().string());
}

TEST_F(MainWindowTest, RecentFilesComeBackInTheStoredOrderWithoutVanishedOnes) {
  std::vector<std::string> files;
  for (int i = 1; i <= 4; ++i) files.push_back(writeDefaults("r" + std::to_string(i) + ".dat").string());
  // The second file is removed before start-up, so the stored list has a gap at position 2.
  std::filesystem::remove(files[1]);
  writeSettings("[Main]\r\nLastRCFile(1)=" + files[0] + "\r\nLastRCFile(2)=" + files[1] +
                "\r\nLastRCFile(3)=" + files[2] + "\r\nLastRCFile(4)=" + files[3] + "\r\n");
  start();
  // The vanished file is dropped, the later entries move up, and the stored order is otherwise
  // kept.
  EXPECT_EQ(window->recentFiles(), (std::vector<std::string>{files[0], files[2], files[3]}));
  EXPECT_EQ(window->action("mnuFilesList_2")->text().toStdString(), files[2]);
  EXPECT_FALSE(window->action("mnuFilesList_4")->isVisible());
  // With nothing loaded, closing exits without asking and writes korvo.ini.
  window->close();
  ASSERT_TRUE(window->exited());
  const auto ini = home / "korvo.ini";
  EXPECT_EQ(iniValue(ini, "Main", "LastRCFile(1)"), files[0]);
  EXPECT_EQ(iniValue(ini, "Main", "LastRCFile(2)"), files[2]);
  EXPECT_EQ(iniValue(ini, "Main", "LastRCFile(3)"), files[3]);
  // The freed fourth slot is written as an empty key; ReadSetting gives "" both for an empty key
  // and a missing one, so find is what tells them apart.
  EXPECT_EQ(iniValue(ini, "Main", "LastRCFile(4)"), "");
  EXPECT_NE(IniDocument::load(ini).find("Main", "LastRCFile(4)"), std::nullopt) << "written, as empty";
}

TEST_F(MainWindowTest, OpeningMovesAFileToTheTopAndAFifthDropsTheOldest) {
  std::vector<std::string> f;
  for (int i = 1; i <= 5; ++i) f.push_back(writeDefaults("f" + std::to_string(i) + ".dat").string());
  start();
  // The files are opened from f[3] down to f[0], so the last one opened, f[0], ends up on top.
  for (int i = 3; i >= 0; --i) openFile(f[static_cast<size_t>(i)]);
  ASSERT_EQ(window->recentFiles(), (std::vector<std::string>{f[0], f[1], f[2], f[3]}));
  // Entry 3 chosen from the list goes to the top; entry 4 stays where it is.
  window->action("mnuFilesList_3")->trigger();
  EXPECT_EQ(window->cfg().DatFilePath, f[2]);
  EXPECT_EQ(window->recentFiles(), (std::vector<std::string>{f[2], f[0], f[1], f[3]}));
  // Opening entry 1 again changes nothing.
  openFile(f[2]);
  EXPECT_EQ(window->recentFiles(), (std::vector<std::string>{f[2], f[0], f[1], f[3]}));
  // A fifth file goes to the top and pushes out the bottom entry, f[3].
  openFile(f[4]);
  EXPECT_EQ(window->recentFiles(), (std::vector<std::string>{f[4], f[2], f[0], f[1]}));

  // A listed file that has vanished is refused and keeps its place.
  std::filesystem::remove(f[0]);
  script->boxes.clear();
  window->action("mnuFilesList_3")->trigger();
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "File Open Error");
  // A recent entry that has vanished gets a shorter message than File > Open gives: no path and no
  // blank line.
  EXPECT_EQ(script->boxes[0].text, "The file does not exist on this computer");
  EXPECT_EQ(window->recentFiles()[2], f[0]);
  EXPECT_EQ(window->cfg().DatFilePath, f[4]);
}

// The fixture opens a file, types an unapplied value into page 0's first hang timer, and clears
// the script, so each test sees only the boxes its own action causes.
class GuardTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("guard.dat");
    start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded);
    hang = window->page(0)->findChild<QLineEdit*>("HangTimer_1");
    typeInto(hang, "77");
    script->boxes.clear();
    script->dialogTitles.clear();
  }
  // Exactly one box, the guard's own, and one dialog title: after the refusal, no file dialog or
  // other window may open.
  void expectRefusedOnce() {
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, "Unapplied Timer Changes");
    EXPECT_EQ(script->boxes[0].text,
              "You have unapplied Timer changes, you must either apply them or cancel them before you can leave the "
              "form");
    EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(script->dialogTitles.size(), 1u) << "nothing else was asked: " << script->titles();
  }
  std::filesystem::path dat;
  QLineEdit* hang = nullptr;
};

TEST_F(GuardTest, TabChangeIsRefusedAndTheTabGoesBack) {
  // Switching the tab from code must be refused just as a click would be, and the bar must be put
  // back on tab 0.
  window->tabBar()->setCurrentIndex(2);
  expectRefusedOnce();
  EXPECT_EQ(window->tabBar()->currentIndex(), 0);
  EXPECT_EQ(window->currentTab(), 0);
  EXPECT_TRUE(window->page(0)->isVisible());
  // Once applied, the user may leave.
  QTest::mouseClick(window->page(0)->findChild<QPushButton*>("Apply"), Qt::LeftButton);
  window->tabBar()->setCurrentIndex(2);
  EXPECT_EQ(window->currentTab(), 2);
  EXPECT_TRUE(window->page(2)->isVisible());
  EXPECT_FALSE(window->page(0)->isVisible());
  // The empty pages never hold the user.
  window->tabBar()->setCurrentIndex(5);
  EXPECT_EQ(window->currentTab(), 5);
  EXPECT_EQ(script->boxes.size(), 1u);
}

TEST_F(GuardTest, OpenSaveAndManualSendAreRefused) {
  // Every command gets a cleared script, so expectRefusedOnce counts the boxes of that command
  // alone.
  for (const char* item : {"mnuFileOpen", "mnuFileSave", "mnuFileSaveAs", "MnuManualData", "mnuQuellUpload"}) {
    script->boxes.clear();
    script->dialogTitles.clear();
    trigger(item);
    SCOPED_TRACE(item);
    expectRefusedOnce();
  }
  // The refused commands never applied the typed 77; the configuration still holds its value.
  EXPECT_EQ(window->cfg().HangTime[1], "50");
}

TEST_F(GuardTest, ExitIsRefusedAndTheWindowStays) {
  // close() returns false because the window ignored the close event.
  EXPECT_FALSE(window->close());
  expectRefusedOnce();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->exited());
  // A refused exit writes no settings file at all.
  EXPECT_FALSE(std::filesystem::exists(home / "korvo.ini"));
}

class ExitTest : public MainWindowTest {
 protected:
  // The fixture leaves an applied but unsaved change (Saved false), which is what makes closing
  // ask to save; datBefore records the file's bytes beforehand.
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("exit.dat");
    start();
    openFile(dat);
    auto* hang = window->page(0)->findChild<QLineEdit*>("HangTimer_1");
    typeInto(hang, "88");
    QTest::mouseClick(window->page(0)->findChild<QPushButton*>("Apply"), Qt::LeftButton);
    ASSERT_FALSE(window->cfg().Saved);
    datBefore = readText(dat);
    script->boxes.clear();
  }
  std::filesystem::path dat;
  std::string datBefore;
};

TEST_F(ExitTest, CancelKeepsTheProgramRunningAndWritesNothing) {
  // Cancel keeps the program running, writes no korvo.ini, and keeps the applied 88.
  script->answers = {Answer::Cancel};
  EXPECT_FALSE(window->close());
  ASSERT_EQ(script->boxes.size(), 1u);
  const ShownBox& box = script->boxes[0];
  EXPECT_EQ(box.title, "Save Database");
  EXPECT_EQ(box.text,
            "You have not saved your new settings. All changes will be lost unless you do. Do you want to save the "
            "database file before exiting?");
  EXPECT_EQ(box.icon, Icon::None);
  EXPECT_EQ(box.buttons, (std::vector<Answer>{Answer::Yes, Answer::No, Answer::Cancel}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(std::filesystem::exists(home / "korvo.ini"));
  EXPECT_EQ(window->cfg().HangTime[1], "88");
}

TEST_F(ExitTest, NoWritesTheWindowAndTheRecentFilesButNotTheDatFile) {
  // The geometry is set before closing, so the written Window keys can be compared with known
  // values.
  window->resize(900, 640);
  window->move(40, 30);
  script->answers = {Answer::No};
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(window->exited());
  const auto ini = home / "korvo.ini";
  EXPECT_EQ(iniValue(ini, "Main", "Window Width"), "900");
  EXPECT_EQ(iniValue(ini, "Main", "Window Height"), "640");
  EXPECT_EQ(iniValue(ini, "Main", "Window Left"), "40");
  EXPECT_EQ(iniValue(ini, "Main", "Window Top"), "30");
  EXPECT_EQ(iniValue(ini, "Main", "Window State"), "0");
  EXPECT_EQ(iniValue(ini, "Main", "LastRCFile(1)"), dat.string());
  // No still writes the settings but leaves the DAT file's bytes untouched.
  EXPECT_EQ(readText(dat), datBefore);
}

TEST_F(ExitTest, YesSavesThroughSaveAs) {
  // The first Yes answers the save question and the second the overwrite question; both boxes
  // carry the title "Save Database".
  script->answers = {Answer::Yes, Answer::Yes};  // save, then overwrite the existing file
  script->texts = {dat.string()};
  EXPECT_TRUE(window->close());
  // The applied value reaches the file under [Timers] as HangTime(1).
  EXPECT_EQ(IniDocument::load(dat).ReadSetting("Timers", "HangTime(1)"), "88");
  ASSERT_EQ(script->withTitle("Save Database").size(), 2u) << script->titles();
  EXPECT_EQ(script->withTitle("Save Database")[1].text, "File Already Exists! Are you sure you want to overwrite?");
}

TEST_F(ExitTest, WindowGeometryComesBackAtTheNextStart) {
  // Within the offscreen screen of 800 x 600: a stored window is kept on the screen.
  window->resize(700, 500);
  window->move(12, 34);
  script->answers = {Answer::No};
  ASSERT_TRUE(window->close());
  // The window is destroyed and rebuilt from korvo.ini; showAsStored applies the stored size and
  // position.
  window.reset();
  start();
  window->showAsStored();
  EXPECT_EQ(window->size(), QSize(700, 500));
  EXPECT_EQ(window->pos(), QPoint(12, 34));
  EXPECT_EQ(window->recentFiles(), std::vector<std::string>{dat.string()});
}

TEST_F(MainWindowTest, AWindowKeyThatIsNoNumberIsReportedAndStartUpGoesOn) {
  // A non-numeric width stands before ComPort, so the test shows that the keys after the faulty
  // one are still read.
  writeSettings("[Main]\r\nWindow Width=wide\r\nComPort=3\r\n");
  start();
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "***** KORVO SYSTEM ERROR *****");
  EXPECT_NE(script->boxes[0].text.find("Location = KorvoMain: MDIForm_Load"), std::string::npos)
      << script->boxes[0].text;
  // The port was read and its menu item ticked after the error was reported, so start-up went on.
  EXPECT_EQ(window->link().settings().ComPort, 3);
  EXPECT_TRUE(window->action("mnuCom_3")->isChecked());
  EXPECT_FALSE(window->tabBar()->isEnabled());
}

TEST_F(MainWindowTest, SaveAsCancelledOrNotOverwritingKeepsTheFileInUse) {
  auto dat = writeDefaults("saveas.dat");
  auto other = writeDefaults("other.dat");
  start();
  openFile(dat);
  script->boxes.clear();
  // A cancelled Save As shows a box, where a cancelled Open only beeps.
  script->texts = {std::nullopt};
  trigger("mnuFileSaveAs");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "Save As Cancelled");
  EXPECT_EQ(script->boxes[0].text, "A SaveAs file was not selected\n\nThe data was NOT saved");

  // other.dat exists, so the overwrite question comes up, and No declines it.
  script->texts = {other.string()};
  script->answers = {Answer::No};
  trigger("mnuFileSaveAs");
  EXPECT_EQ(window->cfg().DatFilePath, dat.string()) << "a declined overwrite leaves Save writing the old file";

  // fresh.dat does not exist yet, so no overwrite question is asked; it becomes the current file,
  // the top recent entry, and part of the caption.
  const auto fresh = dir.path() / "fresh.dat";
  script->texts = {fresh.string()};
  trigger("mnuFileSaveAs");
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(window->cfg().DatFilePath, fresh.string());
  EXPECT_EQ(window->recentFiles().front(), fresh.string());
  EXPECT_NE(window->windowTitle().toStdString().find("fresh.dat"), std::string::npos);
}

TEST_F(MainWindowTest, SavingWithNothingLoadedWritesNothingAndSaysWhy) {
  start();
  trigger("mnuFileSave");
  trigger("mnuFileSaveAs");
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  for (const ShownBox& b : script->boxes) {
    EXPECT_EQ(b.title, "Nothing to Save");
    EXPECT_EQ(b.text,
              "No DAT file is open, so there is nothing to save.\n\nOpen one with File --> Open (or download from "
              "the controller) first.");
  }
  // The two titles recorded are the two boxes themselves; no file dialog opened.
  EXPECT_EQ(script->dialogTitles.size(), 2u) << "no file dialog: " << script->titles();
}

// Quit has its usual Ctrl+Q besides Ctrl+X; in a box Ctrl+X is the box's own Cut.
TEST_F(MainWindowTest, CtrlQQuitsAndCtrlXInABoxCuts) {
  const auto dat = writeDefaults("quit.dat");
  start();
  openFile(dat);
  auto* hang = window->page(0)->findChild<QLineEdit*>("HangTimer_1");
  typeInto(hang, "75");
  hang->selectAll();
  // In a focused line edit, Ctrl+X must reach the box as Cut rather than quit the program.
  QTest::keyClick(hang, Qt::Key_X, Qt::ControlModifier);
  EXPECT_FALSE(window->exited());
  EXPECT_EQ(hang->text(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "75");
  // Putting back the starting value and leaving the box commits it, so Apply finds nothing changed
  // and Saved stays true, and Ctrl+Q then exits without the save question.
  typeInto(hang, "50");
  leaveBox(hang);
  QTest::mouseClick(window->page(0)->findChild<QPushButton*>("Apply"), Qt::LeftButton);
  ASSERT_TRUE(window->cfg().Saved) << "nothing changed";

  script->boxes.clear();
  // The window must be active for its shortcut to receive the key.
  activate();
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(window->exited()) << script->titles();
}

// The toolbar as the main window's description draws it: Open, Save, three separators,
// Download, Upload, a separator, Reset Quell, Set Clock.
TEST_F(MainWindowTest, ToolbarSeparatorsStandWhereTheyBelong) {
  start();
  auto* toolbar = window->findChild<QToolBar*>("Toolbar1");
  ASSERT_NE(toolbar, nullptr);
  std::vector<std::string> items;
  // Separators are recorded as "-" so that their positions are compared along with the named
  // items.
  for (QAction* a : toolbar->actions()) items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"Open", "Save", "-", "-", "-", "Download", "Upload", "-", "Reset Quell",
                                             "Set Clock"}));
}

TEST_F(MainWindowTest, SwitchingRtcNoToRtcYesAsksWritesAndReloads) {
  // false gives an RTC-NO file, the starting point for this switch.
  auto dat = writeDefaults("rtc.dat", false);
  start();
  openFile(dat);
  ASSERT_FALSE(window->cfg().HasRTC);
  EXPECT_TRUE(window->action("mnuRTCno")->isChecked());
  script->boxes.clear();
  // Ok confirms the change; the box's default is Cancel, so pressing Enter alone would leave the
  // file as it is.
  script->answers = {Answer::Ok};
  trigger("mnuRTCyes");
  ASSERT_FALSE(script->boxes.empty());
  const ShownBox& box = script->boxes[0];
  EXPECT_EQ(box.title, "Change RTC Status");
  EXPECT_EQ(box.icon, Icon::Question);
  EXPECT_EQ(box.buttons, (std::vector<Answer>{Answer::Ok, Answer::Cancel}));
  EXPECT_EQ(box.defaultButton, Answer::Cancel);
  EXPECT_EQ(box.text,
            "You are changing this file from RTC-NO (the controller does NOT have an RTC) to RTC-YES (the controller "
            "HAS an RTC).  This will provide access to message macros 41-70, remote base memories 11-40, and DTMF "
            "21-50\n\nPlease confirm this change\n\nOK to confirm that you want to make the change\nCANCEL to cancel "
            "the change and leave the file as RTC-NO");
  // The change is written to [Version] HasRTC, then the file is reloaded; the macros at 41 and 70
  // hold "NONE STORED", showing that the wider range now exists.
  EXPECT_EQ(iniValue(dat, "Version", "HasRTC"), "1");
  const Configuration& cfg = window->cfg();
  EXPECT_TRUE(cfg.ConfigurationLoaded);
  EXPECT_TRUE(cfg.HasRTC);
  EXPECT_TRUE(window->action("mnuRTCyes")->isChecked());
  EXPECT_FALSE(window->action("mnuRTCno")->isChecked());
  EXPECT_EQ(cfg.MessageMacro[41], "NONE STORED");
  EXPECT_EQ(cfg.MessageMacro[70], "NONE STORED");
  EXPECT_NE(window->page(6), nullptr) << "the pages are shown again";

  // Already ticked: reloads without asking.
  script->boxes.clear();
  // When RTC-YES is already ticked, choosing it again reloads without asking.
  trigger("mnuRTCyes");
  EXPECT_TRUE(script->withTitle("Change RTC Status").empty());
  EXPECT_TRUE(window->action("mnuRTCyes")->isChecked());
  EXPECT_TRUE(window->cfg().ConfigurationLoaded);
}

TEST_F(MainWindowTest, RtcChangeCancelledLeavesTheFileAlone) {
  auto dat = writeDefaults("rtc-cancel.dat", false);
  start();
  openFile(dat);
  const std::string before = readText(dat);
  // After Cancel the file's bytes, the flag and both ticks stay as they were.
  script->answers = {Answer::Cancel};
  trigger("mnuRTCyes");
  EXPECT_EQ(readText(dat), before);
  EXPECT_FALSE(window->cfg().HasRTC);
  EXPECT_TRUE(window->action("mnuRTCno")->isChecked());
  EXPECT_FALSE(window->action("mnuRTCyes")->isChecked());
}

TEST_F(MainWindowTest, DvrChoiceIsWrittenToTheFileAndFollowedByTheUpload) {
  auto dat = writeDefaults("dvr.dat");
  start();
  openFile(dat);
  // Each DVR item writes [Version] DVRWrite to the open file at once (1 or 0) and moves the tick.
  trigger("mnuDVRWrite");
  EXPECT_EQ(iniValue(dat, "Version", "DVRWrite"), "1");
  EXPECT_TRUE(window->cfg().DVRWrite);
  EXPECT_TRUE(window->action("mnuDVRWrite")->isChecked());
  EXPECT_FALSE(window->action("mnuDVRNoWrite")->isChecked());
  trigger("mnuDVRNoWrite");
  EXPECT_EQ(iniValue(dat, "Version", "DVRWrite"), "0");
  EXPECT_FALSE(window->cfg().DVRWrite);
}

TEST_F(MainWindowTest, ALockCodeEqualToTheTerminatorOpensTheUnlockWindow) {
  auto dat = writeDefaults("clash.dat");
  {
    IniDocument doc = IniDocument::load(dat);
    // A lock code equal to the terminator is the clash that opening must resolve.
    doc.WriteSetting("Unlock", "Lock", "D");
    doc.WriteSetting("Unlock", "Terminator", "D");
    doc.save(dat);
  }
  start();
  std::string shownCurrentLock;
  // Handlers in windows are used up as dialogs appear; this one records the current lock, types a
  // new terminator, records it and closes.
  script->windows.push_back([&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Unlock, Lock, and Terminator");
    shownCurrentLock = d->findChild<QLineEdit*>("CurrentLock")->text().toStdString();
    auto* terminator = d->findChild<QLineEdit*>("NewTerminatorSet");
    // The focus is set first so the typed key goes to the terminator box.
    terminator->setFocus();
    QTest::keyClicks(terminator, "#");
    d->findChild<QPushButton*>("cmdRecord")->click();
    d->findChild<QPushButton*>("cmdClose")->click();
  });
  openFile(dat);
  EXPECT_TRUE(script->windows.empty()) << "the unlock window was shown";
  ASSERT_FALSE(script->withTitle("Error!").empty()) << script->titles();
  EXPECT_EQ(shownCurrentLock, "D");
  // The new terminator reaches both the configuration and the file, the clash flag is cleared, and
  // page 0 is shown afterwards.
  EXPECT_EQ(window->cfg().Terminator, "#");
  EXPECT_FALSE(window->cfg().LockTerminatorClash);
  EXPECT_EQ(iniValue(dat, "Unlock", "Terminator"), "#");
  EXPECT_TRUE(window->page(0)->isVisible());
}

TEST_F(MainWindowTest, ViewErrorLogOpensTheLogInTheEditor) {
  std::string opened;
  // The hook receives the path instead of an editor being started.
  ui.editorHook = [&](const std::string& p) { opened = p; };
  start();
  trigger("mnuErrorLog");
  EXPECT_EQ(opened, (home / "error.log").string());
}

TEST_F(MainWindowTest, ResetInDtmfModeOnlySaysSo) {
  start();
  // Port 0 is the DTMF mode this test is named for, in which Reset only shows an Ok box.
  window->link().setComPort(0);
  trigger("tbReset");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].text, "This feature can only be used with a direct serial connection");
  EXPECT_EQ(script->boxes[0].buttons, std::vector<Answer>{Answer::Ok});
}

TEST_F(MainWindowTest, LinkMenusShowEachPortsDeviceAndTheirMarks) {
  const auto missing = (dir.path() / "no-such-tty").string();
  // Com3 is pointed at a device that does not exist; Com1 and Com5 keep the device names they have
  // without a setting.
  writeSettings("[Main]\r\nComPort=2\r\n[Ports]\r\nCom3=" + missing + "\r\n");
  start();
  // The item labels are refreshed when the menu is about to show, so the signal is emitted
  // directly.
  window->findChild<QMenu*>("mnuFileConfig")->aboutToShow();
  EXPECT_EQ(window->action("mnuCom_3")->text().toStdString(), "Com3 (" + missing + ")");
  EXPECT_EQ(window->action("mnuCom_1")->text(), "Com1 (/dev/ttyUSB0)");
  EXPECT_EQ(window->action("mnuDTMFCom_5")->text(), "Use Com5 for PTT (/dev/ttyS0)");
  EXPECT_TRUE(window->action("mnuCom_2")->isChecked());

  // Choosing the missing device shows a box naming it, yet the choice is still ticked and saved.
  trigger("mnuCom_3");
  ASSERT_EQ(script->boxes.size(), 1u) << "the missing device is named";
  EXPECT_EQ(script->boxes[0].title, "Com Port");
  EXPECT_TRUE(window->action("mnuCom_3")->isChecked());
  EXPECT_FALSE(window->action("mnuCom_2")->isChecked());
  EXPECT_EQ(iniValue(home / "korvo.ini", "Main", "ComPort"), "3");

  // Tone mode with RTS sets the port to 0 and WhichSend to 2, and clears the serial tick.
  trigger("mnuUseDTMFRTS");
  EXPECT_TRUE(window->action("mnuUseDTMFRTS")->isChecked());
  EXPECT_FALSE(window->action("mnuUseDTMFDTR")->isChecked());
  EXPECT_FALSE(window->action("mnuCom_3")->isChecked());
  EXPECT_EQ(window->link().settings().ComPort, 0);
  EXPECT_EQ(window->link().settings().WhichSend, 2);
}

TEST_F(MainWindowTest, DelayItemsAskThroughInputBoxes) {
  writeSettings("[Main]\r\nComPort=2\r\n");
  start();
  // "5" is refused with the limit message; "1" is then accepted and saved. The queued Ok answers
  // the limit box.
  script->texts = {"5", "1"};
  script->answers = {Answer::Ok};
  trigger("mnuSerialDelay");
  EXPECT_EQ(window->link().settings().SerialDelay, 1);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].text, "Value may be no greater than 1");
  EXPECT_EQ(iniValue(home / "korvo.ini", "Main", "SerialDelay"), "1");

  // The tone delays take whole milliseconds only, and choose no link: the cable stays in
  // force, and the menus and the upload window say so.
  script->boxes.clear();
  // "abc" is refused with a box; "40" is then accepted and saved.
  script->texts = {"abc", "40"};
  trigger("mnuDTMFDelay");
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "DTMF Interdigit Delay");
  EXPECT_EQ(script->boxes[0].text, "Value must be a whole number of milliseconds from 0 to 60000");
  EXPECT_EQ(window->link().settings().DTMFDelay, 40);
  EXPECT_EQ(iniValue(home / "korvo.ini", "Main", "DTMFDelay"), "40");
  script->texts = {"450"};
  // The key-up delay changes no link: Com2 stays in force and serial mode holds.
  trigger("mnuConfigureTXDelay");
  EXPECT_EQ(window->link().settings().TxTemp, 450);
  EXPECT_EQ(window->link().settings().ComPort, 2);
  EXPECT_TRUE(window->link().SerialMode());
  // The menu is shown again so its ticks are refreshed.
  window->findChild<QMenu*>("mnuFileConfig")->aboutToShow();
  EXPECT_TRUE(window->action("mnuCom_2")->isChecked());

  const auto dat = writeDefaults("link.dat");
  openFile(dat);
  std::string shown;
  script->windows.push_back([&](QDialog* d) {
    shown = d->findChild<QLabel*>("LinkInForce")->text().toStdString();
    d->findChild<QPushButton*>("Close")->click();
  });
  trigger("mnuQuellUpload");
  // rfind with position 0 is a starts-with check; the device named in brackets after it is left
  // open.
  EXPECT_EQ(shown.rfind("Sends over the serial cable on Com2 (", 0), 0u) << shown;

  // Choosing the keying port is what selects the tones; the window says so.
  script->boxes.clear();
  script->answers = {Answer::Ok};
  trigger("mnuDTMFCom_3");
  // The handler is queued after the port choice, so only the upload window consumes it.
  script->windows.push_back([&](QDialog* d) {
    shown = d->findChild<QLabel*>("LinkInForce")->text().toStdString();
    d->findChild<QPushButton*>("Close")->click();
  });
  trigger("mnuQuellUpload");
  EXPECT_EQ(shown.rfind("Sends by DTMF tones through the sound output; the transmitter is keyed by RTS of Com3 (", 0),
            0u)
      << shown;
  EXPECT_FALSE(window->action("mnuCom_2")->isChecked());
}

// A program folder without the tone delays starts with ones a controller can hear and
// writes them at exit; delays the user set, 0 or empty, stay as they are.
TEST_F(MainWindowTest, MissingToneDelaysStartWithWorkingValuesAndAreWrittenAtExit) {
  // The first case shows that with no korvo.ini the default delays are written as 60 and 300. The
  // second keeps a stored 0 and fills in the missing key-up delay. The third reads an empty
  // DTMFDelay as 0 but writes it back empty.
  struct Case {
    const char* ini;  // nullptr: no korvo.ini at all
    int dtmfDelay, txTemp;
    const char* storedDelay;
    const char* storedKeyUp;
  } cases[] = {
      {nullptr, kDefaultDTMFDelayMs, kDefaultTxTempMs, "60", "300"},
      {"[Main]\r\nDTMFDelay=0\r\n", 0, kDefaultTxTempMs, "0", "300"},
      {"[Main]\r\nDTMFDelay=\r\nTxTemp=0\r\n", 0, 0, "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "(no korvo.ini)");
    window.reset();
    // The settings file is removed after the window is gone, so each case starts from only its own
    // file.
    std::filesystem::remove(home / "korvo.ini");
    if (c.ini) writeSettings(c.ini);
    start();
    EXPECT_EQ(window->link().settings().DTMFDelay, c.dtmfDelay);
    EXPECT_EQ(window->link().settings().TxTemp, c.txTemp);
    // With nothing loaded, close exits without asking, which is when the delays are written.
    ASSERT_TRUE(window->close());
    EXPECT_EQ(iniValue(home / "korvo.ini", "Main", "DTMFDelay"), c.storedDelay);
    EXPECT_EQ(iniValue(home / "korvo.ini", "Main", "TxTemp"), c.storedKeyUp);
  }
}

TEST_F(MainWindowTest, AboutShowsTheVersion) {
  start();
  std::string shown;
  script->windows.push_back([&](QDialog* d) {
    // Collects every label's text, joined by "|", and accepts the dialog so the trigger returns.
    for (QLabel* l : d->findChildren<QLabel*>()) shown += l->text().toStdString() + "|";
    d->accept();
  });
  trigger("mnuAbout");
  EXPECT_NE(shown.find("Version 5.5.2"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Korvo Quell Programmer"), std::string::npos) << shown;
}

}  // namespace
}  // namespace korvo::test
