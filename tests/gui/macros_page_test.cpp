// The Macros page on the page framework, driven through its real widgets; Erase All Macros
// against the simulated controller on both links.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "datfile/dat_load.h"
#include "gui/gui_support.h"
#include "link/link_test_helpers.h"
#include "model/macro_functions.h"
#include "pages/macros_page.h"
#include "pages/page.h"
#include "platform/wav_recorder.h"
#include "sim/simulator.h"

namespace korvo::test {
namespace {

// Index of the Macros page in the main window's tab bar. The fixture's marker() reads the
// unapplied marker at this index plus one.
constexpr int kMacrosTab = 2;

// Opens a file of defaults through File > Open and shows the Macros page. The boxes and the
// unscripted count are reset afterwards, so each test sees only its own dialogs.
class MacrosPageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("macros.dat");
    start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
    window->tabBar()->setCurrentIndex(kMacrosTab);
    page = dynamic_cast<MacrosPage*>(window->page(kMacrosTab));
    ASSERT_NE(page, nullptr);
    script->boxes.clear();
    script->unscripted = 0;
  }

  // For example, edit("MacroSet", 12) finds the box named "MacroSet_12".
  QLineEdit* edit(const char* name, int n) { return page->findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(name).arg(n)); }
  QComboBox* combo(const char* name) { return page->findChild<QComboBox*>(name); }
  void showTab(int index) { page->tabs()->setCurrentIndex(index); }
  void apply() { QTest::mouseClick(page->findChild<QPushButton*>("Apply"), Qt::LeftButton); }
  // -1 means the page holds no unapplied edit.
  int marker() const { return window->cfg().UnappliedMarker[kMacrosTab + 1]; }
  QString counter() { return page->findChild<QLineEdit*>("CharCounter")->text(); }
  // The row of the function list that holds a code.
  int functionRow(const char* code) { return *MacroCodeToRow(code) - 1; }

  std::filesystem::path dat;
  MacrosPage* page = nullptr;
};

// For example, repeated("001", 3) gives "001 001 001".
std::string repeated(const char* code, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += (k ? " " : "") + std::string(code);
  return out;
}

// Fifteen functions are the most a full macro takes. The box must be wide enough to show them all,
// with more than 6 pixels to spare for its frame and margins.
TEST_F(MacrosPageTest, AMacroOfFifteenFunctionsIsShownWhole) {
  QLineEdit* box = edit("MacroSet", 1);
  const QString longest = QString::fromStdString(repeated("001", 15));
  typeInto(box, longest);
  leaveBox(box);
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  ASSERT_EQ(box->text(), longest);
  // The text and the box's own margins and frame fit inside it.
  EXPECT_GT(box->contentsRect().width(), box->fontMetrics().horizontalAdvance(longest) + 6);
}

// Describes one macro box input. PrintTo gives Google Test a short name for each parameter in its
// failure messages.
struct MacroCase {
  const char* box;  // MacroSet (full) or ShortMacroSet
  int n;
  std::string typed;
  const char* shown;  // after leaving; nullptr: as typed
  const char* title;  // nullptr: accepted
  const char* text;
  friend void PrintTo(const MacroCase& c, std::ostream* os) { *os << c.box << c.n << "=" << c.typed; }
};

class MacroBoxCheck : public MacrosPageTest, public ::testing::WithParamInterface<MacroCase> {};

// Short macros sit on inner tab 4, and full macros ten to a tab. Macro 3 is on tab (3 - 1) / 10 =
// 0, and macro 12 on tab 11 / 10 = 1.
TEST_P(MacroBoxCheck, FunctionsMustBeKnownAndFitTheMacro) {
  const MacroCase& c = GetParam();
  const bool isShort = std::string(c.box) == "ShortMacroSet";
  showTab(isShort ? 4 : (c.n - 1) / 10);
  QLineEdit* box = edit(c.box, c.n);
  typeInto(box, QString::fromStdString(c.typed));
  leaveBox(box);
  // The text after leaving the box: the expected cleaned form when one is given, else the typed
  // text unchanged.
  EXPECT_EQ(box->text().toStdString(), c.shown ? c.shown : c.typed);
  if (!c.title) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    EXPECT_NE(window->focusWidget(), box);
    return;
  }
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, c.title);
  EXPECT_EQ(script->boxes[0].text, c.text);
  EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(window->focusWidget(), box) << "the focus stays in the box";
  // Nothing is cut on the way: Apply refuses the whole change.
  apply();
  EXPECT_EQ(script->withTitle("APPLY FAIL").size(), 1u) << script->titles();
  // The refused change never reaches the record, which keeps the defaults file's "NONE STORED".
  EXPECT_EQ(isShort ? window->cfg().ShortMacro[c.n] : window->cfg().Macro[c.n], "NONE STORED");
}

// Blank runs collapse to single blanks, and both "none" and an empty box become "NONE STORED". A
// short macro takes at most 4 functions. The titles, trailing blank included, are compared exactly
// as shown.
INSTANTIATE_TEST_SUITE_P(
    Macros, MacroBoxCheck,
    ::testing::Values(
        MacroCase{"MacroSet", 3, repeated("001", 15), nullptr, nullptr, nullptr},
        MacroCase{"MacroSet", 3, repeated("001", 16), nullptr, "Macro 3", "Macro contains more than 15 functions"},
        MacroCase{"MacroSet", 12, "701 702", nullptr, nullptr, nullptr},
        MacroCase{"MacroSet", 12, "001 255", nullptr, "Macro 12", "Macro contains invalid macro functions"},
        MacroCase{"MacroSet", 1, "  001   013 ", "001 013", nullptr, nullptr},
        MacroCase{"MacroSet", 1, "none", "NONE STORED", nullptr, nullptr},
        MacroCase{"MacroSet", 1, "", "NONE STORED", nullptr, nullptr},
        MacroCase{"ShortMacroSet", 2, "766", nullptr, nullptr, nullptr},
        MacroCase{"ShortMacroSet", 2, "766 001", nullptr, "Macro 2", "Macro contains more than 4 functions"},
        MacroCase{"ShortMacroSet", 2, "999", nullptr, "Macro 2 ", "Macro contains invalid macro functions"}));

// shown is the box text after leaving. For accepted cases it is also the value Apply must store.
struct CodeCase {
  const char* box;
  int n;
  const char* typed;
  const char* shown;
  const char* title;  // nullptr: accepted
  const char* text;
};

class MacroCodeCheck : public MacrosPageTest, public ::testing::WithParamInterface<CodeCase> {};

// An emptied code box fills in its macro's default code, and lower-case DTMF letters are
// upper-cased. A refused code stays in the box, and the focus stays there with it.
TEST_P(MacroCodeCheck, CodesAreDtmfAndAnEmptyCodeTakesTheDefault) {
  const CodeCase& c = GetParam();
  const bool isShort = std::string(c.box) == "ShortMacroCodeSet";
  showTab(isShort ? 4 : (c.n - 1) / 10);
  QLineEdit* box = edit(c.box, c.n);
  typeInto(box, c.typed);
  leaveBox(box);
  EXPECT_EQ(box->text().toStdString(), c.shown);
  if (!c.title) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    apply();
    EXPECT_EQ(isShort ? window->cfg().ShortMacroCode[c.n] : window->cfg().MacroCode[c.n], c.shown);
    return;
  }
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, c.title);
  EXPECT_EQ(script->boxes[0].text, c.text);
  EXPECT_EQ(window->focusWidget(), box);
}

// The case 12E and nine characters are refused, and each refusal title and text is compared
// verbatim.
INSTANTIATE_TEST_SUITE_P(
    Codes, MacroCodeCheck,
    ::testing::Values(CodeCase{"ShortMacroCodeSet", 7, "", "624347", nullptr, nullptr},
                      CodeCase{"MacroCodeSet", 7, "", "62437", nullptr, nullptr},
                      CodeCase{"MacroCodeSet", 4, "*a#", "*A#", nullptr, nullptr},
                      CodeCase{"MacroCodeSet", 4, "12E", "12E", "Macro Code 4", "Macro Code must be 1 to 8 DTMF characters"},
                      CodeCase{"MacroCodeSet", 4, "123456789", "123456789", "Macro Code 4",
                               "Macro Code must be 1 to 8 DTMF characters"},
                      CodeCase{"ShortMacroCodeSet", 3, "12E", "12E", "Macro Code 43",
                               "Macro Code must be 1 to 8 characters DTMF characters"}));

// Cancelling with Yes reloads the page from the configuration, so the box shows the "99" set just
// before. Emptying it then gives the default, which now differs, so only the code's flag is set.
TEST_F(MacrosPageTest, EmptiedCodeOfShortMacro7IsStoredAsTheDefaultWithItsFlag) {
  Configuration& cfg = window->cfg();
  cfg.ShortMacroCode[7] = "99";  // differs from the default, so the default is a change
  script->answers = {Answer::Yes};
  QTest::mouseClick(page->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  showTab(4);
  QLineEdit* code = edit("ShortMacroCodeSet", 7);
  ASSERT_EQ(code->text(), "99");
  typeInto(code, "");
  leaveBox(code);
  EXPECT_EQ(code->text(), "624347");
  apply();
  EXPECT_EQ(cfg.ShortMacroCode[7], "624347");
  EXPECT_TRUE(cfg.ShortMacroCodePending[7]);
  EXPECT_FALSE(cfg.ShortMacroPending[7]);
  EXPECT_FALSE(cfg.Saved);
}

// The macro box is focused directly, as a mouse click would do, so it becomes the target of the
// function list.
TEST_F(MacrosPageTest, FunctionsGoToTheCaretOfTheMacroLastEnteredAndSeparatorsInsertNothing) {
  QLineEdit* m2 = edit("MacroSet", 2);
  activate();
  m2->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(m2->text(), "") << "an empty macro is entered as an empty box";
  EXPECT_EQ(marker(), -1) << "entering is no edit";
  page->FunctionList_DblClick(functionRow("013"));
  EXPECT_EQ(m2->text(), "013 ");
  page->FunctionList_DblClick(functionRow("791"));
  EXPECT_EQ(m2->text(), "013  791");
  EXPECT_EQ(counter(), "5");
  // The row of the empty code is the first separator, and double-clicking it inserts nothing.
  page->FunctionList_DblClick(*MacroCodeToRow("") - 1);  // the first separator
  EXPECT_EQ(m2->text(), "013  791");
  // Leaving squeezes the double blank, and the tooltip then describes the cleaned macro text.
  leaveBox(m2);
  EXPECT_EQ(m2->text(), "013 791");
  EXPECT_EQ(m2->toolTip().toStdString(), MacroDescription("013 791"));
  // A code box makes its macro the target.
  QLineEdit* code5 = edit("MacroCodeSet", 5);
  activate();
  code5->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(page->targetIsShort());
  EXPECT_EQ(page->targetNumber(), 5);
  page->FunctionList_DblClick(functionRow("116"));
  EXPECT_EQ(edit("MacroSet", 5)->text(), "116 ") << "NONE STORED counts as empty";
}

// The port restriction controls are on inner tab 6. Picking a macro only shows its setting.
// Changing the setting colours the combo but keeps the marker at -1, and Apply stores macro 12's
// ports as "13" with only its flag set.
TEST_F(MacrosPageTest, PortRestrictionsAndReceiverMacrosColourButLeaveTheMarker) {
  showTab(6);
  QComboBox* macroNum = combo("MacroNum");
  QComboBox* ports = combo("PortToAllow");
  ASSERT_NE(macroNum, nullptr);
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->count(), 7);
  EXPECT_EQ(ports->currentText(), "All Ports");
  macroNum->setCurrentIndex(11);  // macro 12
  EXPECT_EQ(marker(), -1) << "choosing a macro is no edit";
  ports->setCurrentIndex(ports->findText("Ports 1 & 3"));
  EXPECT_TRUE(Page::isMarkedChanged(ports));
  EXPECT_EQ(marker(), -1);
  QComboBox* rcvPort = combo("RcvMacroPortSet");
  rcvPort->setCurrentIndex(1);  // port 2
  QComboBox* active = combo("RcvMacroActiveSet");
  // Index 6 of the active-macro combo is stored as the plain digits "7" for port 2, with only its
  // active flag set.
  active->setCurrentIndex(6);  // "7"
  EXPECT_EQ(marker(), -1);
  // Another macro shows its own ports, uncoloured; the edit of macro 12 stays.
  macroNum->setCurrentIndex(0);
  EXPECT_EQ(ports->currentText(), "All Ports");
  EXPECT_FALSE(Page::isMarkedChanged(ports));
  apply();
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.PortToAllow[12], "13");
  EXPECT_TRUE(cfg.PortToAllowPending[12]);
  EXPECT_FALSE(cfg.PortToAllowPending[1]);
  EXPECT_EQ(cfg.RcvMacroActive[2], "7") << "plain digits";
  EXPECT_TRUE(cfg.RcvMacroActivePending[2]);
  EXPECT_FALSE(cfg.RcvMacroInactivePending[2]);
}

// Cancel answered No keeps the edit. CheckUnappliedChanges then reports it, returning true with
// the page's own message.
TEST_F(MacrosPageTest, CancelChangesAndTheUnappliedMessage) {
  typeInto(edit("MacroSet", 1), "001");
  leaveBox(edit("MacroSet", 1));
  script->answers = {Answer::No};
  QTest::mouseClick(page->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "MACRO CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all Macro changes made since your last Macro 'Apply' or Macro 'Cancel'\n\n"
            "Yes to proceed, No to return to editing without cancelling");
  EXPECT_TRUE(page->CheckUnappliedChanges());
  EXPECT_EQ(script->boxes.back().title, "Unapplied Macro Changes");
}

// Erase All Macros with the simulated controller on the serial line, or the tone link
// into a recording.
class MacroEraseTest : public MacrosPageTest {
 protected:
  // A second configuration is loaded from the same defaults file, given a macro, and handed to the
  // simulator as its record, so the controller has something to erase. The recorder replaces the
  // sound output before the window starts, and every port number is routed to the simulator
  // server's device.
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("erase.dat");
    Configuration start;
    start.DatFilePath = dat.string();
    ScriptedUi quiet;
    ASSERT_EQ(FileLoad(start, quiet, clock, dir.path() / "sim-error.log"), LoadResult::Loaded);
    start.Macro[3] = "001 002";
    sim.setRecord(start);
    server = std::make_unique<SimulatorServer>(sim);
    auto owned = std::make_unique<WavRecorder>(dir.path() / "erase.wav");
    recorder = owned.get();
    soundOverride = std::move(owned);
    // Qualified by the class name because the local Configuration named start hides the member
    // function.
    MainWindowTest::start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded);
    window->tabBar()->setCurrentIndex(kMacrosTab);
    page = dynamic_cast<MacrosPage*>(window->page(kMacrosTab));
    ASSERT_NE(page, nullptr);
    // The window's copy gets the same macro plus a port restriction, so expectErasedLocally can
    // see both replaced.
    window->cfg().Macro[3] = "001 002";
    window->cfg().PortToAllow[5] = "1";
    window->link().setPortDevice([this](int) { return server->devicePath(); });
    script->boxes.clear();
  }
  void TearDown() override {
    // The base teardown runs first, so the server still exists while the window is torn down.
    MainWindowTest::TearDown();
    server.reset();
  }
  void erase() { QTest::mouseClick(page->findChild<QPushButton*>("Erase"), Qt::LeftButton); }
  // Samples the erased record at its first and last macros, short macros and receive entries. It
  // expects every sampled pending flag set, the restriction back at "123", Saved false, the marker
  // clear and the box refreshed.
  void expectErasedLocally() {
    const Configuration& cfg = window->cfg();
    EXPECT_EQ(cfg.Macro[3], "NONE STORED");
    EXPECT_EQ(cfg.PortToAllow[5], "123");
    for (int i : {1, 40}) EXPECT_TRUE(cfg.MacroPending[i] && cfg.MacroCodePending[i]);
    for (int i : {1, 50}) EXPECT_TRUE(cfg.ShortMacroPending[i] && cfg.ShortMacroCodePending[i]);
    EXPECT_TRUE(cfg.PortToAllowPending[90]);
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(cfg.RcvMacroActive[p], "90");
      EXPECT_TRUE(cfg.RcvMacroActivePending[p] && cfg.RcvMacroInactivePending[p]);
    }
    EXPECT_FALSE(cfg.Saved);
    EXPECT_EQ(marker(), -1);
    EXPECT_EQ(edit("MacroSet", 3)->text(), "NONE STORED");
  }

  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  WavRecorder* recorder = nullptr;  // owned by soundOverride
};

// With the terminator set to "D", the serial erase sends exactly these eight lines. The simulator
// ends up erased, three boxes are shown (a critical confirmation, a report and the closing note),
// and the port is closed again.
TEST_F(MacroEraseTest, SerialLinkSendsTheExactLinesAndTheControllerIsErased) {
  window->link().setComPort(1);
  window->cfg().Terminator = "D";
  const size_t before = sim.lines().size();
  script->answers = {Answer::Yes};
  erase();
  const auto all = sim.lines();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
            (std::vector<std::string>{"1*400499D", "1*400699#", "1*2113190", "1*2113090", "2*2113190", "2*2113090",
                                      "3*2113190", "3*2113090"}));
  EXPECT_EQ(sim.record().Macro[3], "NONE STORED");
  ASSERT_EQ(script->boxes.size(), 3u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "ERASING ALL MACROS and PORT RESTRICTIONS");
  EXPECT_EQ(script->boxes[0].icon, Icon::Critical);
  EXPECT_EQ(script->boxes[0].text,
            "This will IMMEDIATELY erase all macros and all port restrictions IN THE CONTROLLER\n\n"
            "Are you sure you want to proceed?\nYES to erase ALL, NO to return to editing");
  EXPECT_EQ(script->boxes[1].title, "Erase All Macros");
  EXPECT_EQ(script->boxes[1].text, "The macros were erased in the controller");
  EXPECT_EQ(script->boxes[2].title, "MACROS ERASED");
  EXPECT_EQ(script->boxes[2].text,
            "All Macros have been erased, both in Korvo and in the Quell. You should save your dat file now to "
            "reflect these changes");
  expectErasedLocally();
  EXPECT_FALSE(window->link().port().isOpen());
}

// An edit of a macro is overwritten by the erase and loses its colour. An edit of a code survives,
// still coloured, keeping the marker set until Apply stores it.
TEST_F(MacroEraseTest, ThePagesOtherUnappliedEditsOutliveTheErase) {
  window->link().setComPort(1);
  QLineEdit* code = edit("MacroCodeSet", 2);
  typeInto(code, "777");
  leaveBox(code);
  QLineEdit* macro = edit("MacroSet", 4);
  typeInto(macro, "001");
  leaveBox(macro);
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  script->answers = {Answer::Yes};
  erase();
  EXPECT_EQ(script->withTitle("MACROS ERASED").size(), 1u) << script->titles();
  EXPECT_EQ(macro->text(), "NONE STORED") << "the erase wins over an edit of a macro";
  EXPECT_FALSE(Page::isMarkedChanged(macro));
  EXPECT_EQ(code->text(), "777");
  EXPECT_TRUE(Page::isMarkedChanged(code));
  EXPECT_NE(marker(), -1) << "the code edit still holds the user";
  apply();
  EXPECT_EQ(window->cfg().MacroCode[2], "777");
  EXPECT_EQ(window->cfg().Macro[4], "NONE STORED");
  EXPECT_EQ(marker(), -1);
}

// When the only edit was to a macro, the erase leaves no unapplied change behind.
TEST_F(MacroEraseTest, AnEraseOverNoOtherEditLeavesThePageClean) {
  window->link().setComPort(1);
  QLineEdit* macro = edit("MacroSet", 4);
  typeInto(macro, "001");
  leaveBox(macro);
  script->answers = {Answer::Yes};
  erase();
  EXPECT_EQ(marker(), -1);
  EXPECT_FALSE(page->CheckUnappliedChanges());
}

// Answering No to the confirmation sends no line and changes nothing, and no box follows it.
TEST_F(MacroEraseTest, NoChangesNothing) {
  window->link().setComPort(1);
  const size_t before = sim.lines().size();
  script->answers = {Answer::No};
  erase();
  EXPECT_EQ(sim.lines().size(), before);
  EXPECT_EQ(window->cfg().Macro[3], "001 002");
  EXPECT_FALSE(window->cfg().RcvMacroActivePending[1]);
  EXPECT_EQ(script->boxes.size(), 1u);
}

TEST_F(MacroEraseTest, ARefusedEraseIsNotReportedAsErasedInTheController) {
  window->link().setComPort(1);
  // The refusal starts one command after those seen so far. The final note must say the controller
  // was not erased, no controller report appears, and the record is still erased with its flags
  // set.
  sim.options().nackAfter = static_cast<long>(sim.commandsSeen()) + 1;  // the second erase line is refused
  script->answers = {Answer::Yes};
  erase();
  const auto erased = script->withTitle("MACROS ERASED");
  ASSERT_EQ(erased.size(), 1u) << script->titles();
  EXPECT_NE(erased[0].text.find("NOT in the Quell"), std::string::npos) << erased[0].text;
  EXPECT_TRUE(script->withTitle("Erase All Macros").empty());
  // The record is erased with its flags set, so the next upload brings the controller along.
  expectErasedLocally();
  EXPECT_FALSE(window->link().port().isOpen());
}

TEST_F(MacroEraseTest, AControllerThatCannotBeReachedIsToldAndTheRecordStillErased) {
  window->link().setComPort(1);
  // A device path in the temporary folder that is never created, so opening the port fails.
  const std::string missing = (dir.path() / "no-such-tty").string();
  window->link().setPortDevice([missing](int) { return missing; });
  script->answers = {Answer::Yes};
  erase();
  const auto failure = script->withTitle("MACRO ERASE FAILURE");
  ASSERT_EQ(failure.size(), 1u) << script->titles();
  EXPECT_EQ(failure[0].icon, Icon::Critical);
  EXPECT_EQ(failure[0].text,
            "The program could not communicate with the controller and did not erase the macro data in the controller");
  const auto erased = script->withTitle("MACROS ERASED");
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_NE(erased[0].text.find("NOT in the Quell"), std::string::npos) << erased[0].text;
  expectErasedLocally();
}

// Port 0 takes the tone link with keying off. Two Yes answers are needed: the confirmation and a
// second question. Each port's unlock code and terminator precede its lines, and the expected
// digits are checked both from the recorder and by decoding the WAV file.
TEST_F(MacroEraseTest, ToneLinkPlaysTheExactDigits) {
  ControllerLink& link = window->link();
  link.setComPort(0);
  link.setDTMFDelay(40);
  link.setTxTemp(200);
  link.setKeyingEnabled(false);
  Configuration& cfg = window->cfg();
  cfg.Terminator = "D";
  cfg.Lock = "C";
  const size_t before = sim.lines().size();
  script->answers = {Answer::Yes, Answer::Yes};
  erase();
  ASSERT_EQ(script->boxes.size(), 3u) << script->titles();
  EXPECT_EQ(script->boxes[1].title, "ERASE ALL MACROS");
  EXPECT_EQ(script->boxes[1].icon, Icon::Question);
  EXPECT_EQ(script->boxes[2].title, "MACROS ERASED");
  std::string digits = cfg.CurrentPortUnlock[1] + "D" + "*400499D" + "*400699D" + "CD";
  for (int p = 1; p <= 3; ++p) digits += cfg.CurrentPortUnlock[p] + "D" + "*2113190D" + "*2113090D" + "CD";
  EXPECT_EQ(playedDigits(*recorder), digits);
  EXPECT_EQ(decodeDtmf(recorder->file()), digits);
  EXPECT_EQ(sim.lines().size(), before) << "nothing on the serial line";
  expectErasedLocally();
}

// On the tone link, a No to the second question records no sound and leaves the record and the
// page as they were.
TEST_F(MacroEraseTest, ToneLinkAnsweredNoSendsAndChangesNothing) {
  window->link().setComPort(0);
  window->link().setKeyingEnabled(false);
  script->answers = {Answer::Yes, Answer::No};
  erase();
  EXPECT_TRUE(recorder->segments.empty());
  EXPECT_EQ(window->cfg().Macro[3], "001 002");
  EXPECT_TRUE(script->withTitle("MACROS ERASED").empty());
}

}  // namespace
}  // namespace korvo::test
