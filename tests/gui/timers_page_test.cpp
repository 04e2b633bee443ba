// The Timers page on the page framework, driven through its real widgets.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "gui/gui_support.h"
#include "pages/page.h"
#include "pages/timers_page.h"

namespace korvo::test {
namespace {

// Each test gets a window that has opened a fresh file of defaults, with page 0 held as a
// TimersPage and the message log emptied, so the counts of boxes a test checks are its own.
class TimersPageTest : public MainWindowTest {
 protected:
  // The base SetUp runs first, then the file is written, the window started and the file opened,
  // in that order; the boxes and unscripted count left by loading are cleared last.
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("timers.dat");
    start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
    // dynamic_cast gives null when page 0 is not a TimersPage; the ASSERT stops the test there
    // rather than letting a later call go through a null pointer.
    timers = dynamic_cast<TimersPage*>(window->page(0));
    ASSERT_NE(timers, nullptr);
    script->boxes.clear();
    script->unscripted = 0;
  }

  // Boxes are found by the object name "<control>_<index>", e.g. edit("HangTimer", 2) looks for
  // "HangTimer_2"; the result is null when no such box exists.
  QLineEdit* edit(const char* control, int index) {
    return timers->findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(control).arg(index));
  }
  QComboBox* combo(const char* control, int index) {
    return timers->findChild<QComboBox*>(QStringLiteral("%1_%2").arg(control).arg(index));
  }
  // Port tabs count from 0 in the tab widget: port 1 is tab 0 and port 3 is tab 2; the tests use
  // tab 3 for the fields that belong to no port.
  void showPortTab(int port) { timers->tabs()->setCurrentIndex(port - 1); }
  // Apply is clicked with the mouse, as a user does, rather than through click().
  void apply() { QTest::mouseClick(timers->findChild<QPushButton*>("Apply"), Qt::LeftButton); }
  // The page's entry in the record's unapplied markers, UnappliedMarker[tab + 1]: the tests expect
  // -1 after Apply or Cancel, 1 once a box is typed into, and 0 after a list alone changes.
  int marker() const { return window->cfg().UnappliedMarker[1]; }

  std::filesystem::path dat;
  TimersPage* timers = nullptr;
};

// Typing marks the box red and the page unapplied; only Apply copies the value into the record,
// sets the pending flag of that one port and clears Saved.
TEST_F(TimersPageTest, HangTimeOfPort2ReachesTheRecordOnlyThroughApply) {
  Configuration& cfg = window->cfg();
  ASSERT_TRUE(cfg.Saved);
  showPortTab(2);
  QLineEdit* hang = edit("HangTimer", 2);
  typeInto(hang, "75");
  EXPECT_TRUE(Page::isMarkedChanged(hang));
  EXPECT_EQ(hang->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(marker(), 1);
  // The defaults file holds 50 for this timer, so this shows the record unchanged.
  EXPECT_EQ(cfg.HangTime[2], "50") << "typing alone changes nothing in the record";

  // Leaving the box runs its check; 75 lies within 0 to 255, so no message shows.
  leaveBox(hang);
  EXPECT_NE(window->focusWidget(), hang);
  EXPECT_TRUE(script->boxes.empty());
  apply();

  EXPECT_EQ(cfg.HangTime[2], "75");
  EXPECT_TRUE(cfg.HangTimePending[2]);
  EXPECT_FALSE(cfg.HangTimePending[1]);
  EXPECT_FALSE(cfg.HangTimePending[3]);
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(marker(), -1);
  EXPECT_FALSE(Page::isMarkedChanged(hang));
  EXPECT_EQ(hang->palette().color(QPalette::Text), QColor(0, 0, 0));
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
}

// A value out of range shows one message on leaving, keeps the focus and keeps the typed text.
TEST_F(TimersPageTest, AnInvalidValueKeepsTheFocusAndShowsItsMessage) {
  showPortTab(2);
  QLineEdit* hang = edit("HangTimer", 2);
  typeInto(hang, "256");
  leaveBox(hang);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  const ShownBox& box = script->boxes[0];
  EXPECT_EQ(box.title, "Port 2: Hang Timer");
  EXPECT_EQ(box.text, "Invalid Hang Timer, must be whole number between 0 and 255");
  EXPECT_EQ(box.icon, Icon::Exclamation);
  EXPECT_EQ(box.buttons, std::vector<Answer>{Answer::Ok});
  EXPECT_EQ(window->focusWidget(), hang) << "the focus goes back into the box";
  EXPECT_EQ(hang->text(), "256");
  EXPECT_TRUE(Page::isMarkedChanged(hang));

  // Apply re-checks the field and refuses; nothing reaches the record.
  apply();
  // Three boxes: the refusal from leaving, the same refusal again from Apply's re-check, then
  // Apply's summary.
  ASSERT_EQ(script->boxes.size(), 3u) << script->titles();
  EXPECT_EQ(script->boxes[1].title, "Port 2: Hang Timer");
  EXPECT_EQ(script->boxes[2].title, "APPLY FAIL");
  EXPECT_EQ(script->boxes[2].text, "Changes were NOT applied due to errors");
  EXPECT_EQ(window->cfg().HangTime[2], "50");
  EXPECT_FALSE(window->cfg().HangTimePending[2]);
  // Nothing was stored, so the record stays saved and the page stays marked unapplied.
  EXPECT_TRUE(window->cfg().Saved);
  EXPECT_EQ(marker(), 1);
}

// One row of the bounds table: control name, index (0 for a field whose object name has no
// suffix), the typed value, whether it is accepted, and the title and text expected when it is
// refused. PrintTo makes failures name the row, e.g. "HangTimer(1)=255".
struct FieldCase {
  const char* control;
  int index;
  const char* value;
  bool valid;
  const char* title;
  const char* text;
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.control << "(" << c.index << ")=" << c.value; }
};

// Each row runs on a fresh TimersPageTest fixture, with its own SetUp.
class TimersFieldTest : public TimersPageTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TimersFieldTest, BoundsAndMessages) {
  const FieldCase& c = GetParam();
  // Port fields sit on the tab of their port; AuxTimer and GeneralTimerSet sit on tab 3 whatever
  // their index, since there the index numbers the timer ("General Timer 3"), not a port.
  if (c.index >= 1 && c.index <= 3 && std::string(c.control) != "AuxTimer" && std::string(c.control) != "GeneralTimerSet")
    showPortTab(c.index);
  else
    timers->tabs()->setCurrentIndex(3);
  // Index 0 picks the box by its bare name, e.g. "FanTimer".
  QLineEdit* box = c.index ? edit(c.control, c.index) : timers->findChild<QLineEdit*>(c.control);
  ASSERT_NE(box, nullptr) << c.control;
  // These boxes are disabled while the tail message is NONE; choosing item 1 enables them so the
  // typing reaches them.
  if (std::string(c.control) == "TailCounterSet" || std::string(c.control) == "AnnounceTimer")
    combo("TailMessageNumSet", c.index)->setCurrentIndex(1);  // a tail message, so its boxes are open
  typeInto(box, c.value);
  leaveBox(box);
  // Accepted: no message and the focus moves on. Refused: exactly one message and the focus back
  // in the box.
  if (c.valid) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    EXPECT_NE(window->focusWidget(), box);
  } else {
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, c.title);
    EXPECT_EQ(script->boxes[0].text, c.text);
    EXPECT_EQ(window->focusWidget(), box);
  }
}

// Most rows sit on a bound: Kerchunk 32000 passes and 32001 fails, Timeout 32767 passes and 32768
// fails. Hang 255 passes, yet Tail Counter 255 fails, its limit being 254.
INSTANTIATE_TEST_SUITE_P(
    Fields, TimersFieldTest,
    ::testing::Values(
        FieldCase{"HangTimer", 1, "255", true, "", ""},
        FieldCase{"TailCounterSet", 2, "255", false, "Tail Counter",
                  "Tail Counter Port 2 invalid.  Must be between 0 and 254"},
        FieldCase{"KerchunkTimer", 3, "32000", true, "", ""},
        FieldCase{"KerchunkTimer", 3, "32001", false, "Port 3: Kerchunk Timer",
                  "Invalid Kerchunk Timer, must be between 0 and 32000"},
        FieldCase{"TimeOutTimer", 1, "32767", true, "", ""},
        FieldCase{"TimeOutTimer", 1, "32768", false, "Port 1: Timeout Timer",
                  "Invalid Timeout Timer, must be between 0 and 32767"},
        FieldCase{"DTMFTimer", 2, "100", false, "Port 2: DTMF Mute Timer",
                  "Invalid DTMF Timer, must be between 0 and 99"},
        FieldCase{"PIDTimer", 1, "300", false, "Port 1: Pending ID Timer",
                  "Invalid PID Timer, must be between 0 and 255"},
        FieldCase{"AnnounceTimer", 1, "3601", false, "Port 1: TailMessage Timer",
                  "TailMessage Timer invalid, must be between 0 and 3600"},
        FieldCase{"AuxTimer", 2, "40000", false, "Aux Audio Timer 2", "Aux Timer invalid, must be between 0 and 32767"},
        FieldCase{"GeneralTimerSet", 3, "99999", false, "General Timer 3",
                  "General Timer invalid, must be between 0 and 32767"},
        FieldCase{"FanTimer", 0, "256", false, "Fan Timer", "Fan Timer invalid, must be between 0 and 255"},
        FieldCase{"XmtDelaySet", 0, "32768", false, "Speech/CW Delay Before Transmit",
                  "Speech/CW Delay Before Transmit invalid, must be between 0 and 32767"}));

// The speech limit depends on the Pending ID Timer; the cases here fit 60 per unit: 2 allows 120,
// 5 allows 300, 10 allows 600. So 120 passes and 121 is refused.
TEST_F(TimersPageTest, PendingIdSpeechIsMeasuredAgainstThePendingIdTimer) {
  QLineEdit* pid = edit("PIDTimer", 1);
  QLineEdit* speech = edit("IDSpeakTimer", 1);
  typeInto(pid, "2");
  leaveBox(pid);
  typeInto(speech, "120");
  leaveBox(speech);
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  typeInto(speech, "121");
  leaveBox(speech);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "Port 1: Pending ID Speech Timer");
  EXPECT_EQ(script->boxes[0].text, "Invalid Pending ID Speech Timer, cannot be more than value of Pending ID Timer");
  EXPECT_EQ(window->focusWidget(), speech);
  // The box cannot be left while it holds 121.
  typeInto(pid, "3");
  // Typing into the other box tries to take the focus from the speech box; the refusal shows again
  // and the focus stays.
  ASSERT_EQ(script->boxes.size(), 2u);
  EXPECT_EQ(window->focusWidget(), speech);
  // 60 is within the 120 allowed, so the speech box now lets go.
  typeInto(speech, "60");
  // With no pending ID timer any speech time up to 15300 goes.
  typeInto(pid, "0");
  leaveBox(pid);
  typeInto(speech, "15300");
  leaveBox(speech);
  EXPECT_EQ(script->boxes.size(), 2u) << script->titles();
}

// Letters are dropped as they are typed ("1x2" shows "12"); an emptied box becomes "0" when left,
// in the box, in the page's working copy and, after Apply, in the record with its pending flag
// set.
TEST_F(TimersPageTest, TypingRefusesLettersAndAnEmptiedBoxStoresZero) {
  QLineEdit* iid = edit("IIDTimer", 1);
  typeInto(iid, "1x2");
  EXPECT_EQ(iid->text(), "12");
  typeInto(iid, "");
  leaveBox(iid);
  EXPECT_EQ(iid->text(), "0");
  // workingCopy is the page's unapplied value, kept apart from the record until Apply.
  EXPECT_EQ(timers->workingCopy(SettingId::IIDTime, 1), "0");
  apply();
  EXPECT_EQ(window->cfg().IIDTime[1], "0");
  EXPECT_TRUE(window->cfg().IIDTimePending[1]);
}

// An inactivity timer of 0 disables its macro list at once; a tail message of NONE disables its
// counter and timer boxes.
TEST_F(TimersPageTest, DependentListsFollowInactivityAndTailMessage) {
  QLineEdit* inactive = edit("InactiveTimer", 1);
  QComboBox* macro = combo("InActivityMacroSet", 1);
  ASSERT_TRUE(macro->isEnabled());
  typeInto(inactive, "0");
  EXPECT_FALSE(macro->isEnabled()) << "disabled at once, before the box is left";
  typeInto(inactive, "5");
  EXPECT_TRUE(macro->isEnabled());

  QComboBox* tail = combo("TailMessageNumSet", 2);
  QLineEdit* counter = edit("TailCounterSet", 2);
  QLineEdit* timer = edit("AnnounceTimer", 2);
  ASSERT_EQ(tail->currentText(), "NONE");
  EXPECT_FALSE(counter->isEnabled());
  EXPECT_FALSE(timer->isEnabled());
  tail->setCurrentIndex(tail->findText("1"));
  EXPECT_TRUE(counter->isEnabled());
  EXPECT_TRUE(timer->isEnabled());
  // A list change alone sets the marker to 0, not 1.
  EXPECT_EQ(marker(), 0);
  tail->setCurrentIndex(tail->findText("NONE"));
  EXPECT_FALSE(counter->isEnabled());
}

// List indexes become the record's text: InActivityMacro index 6 is "07", GeneralTimerMacro index
// 0 is "01", TOTReset index 2 is "2", MessageNumSet index 11 on slot 5 is P2MessageNum[2] = "12",
// and the checked box is "1".
TEST_F(TimersPageTest, ListsStoreTheirValuesInTheRecordForm) {
  combo("InActivityMacroSet", 3)->setCurrentIndex(6);  // the item "7"
  combo("MessageNumSet", 5)->setCurrentIndex(11);      // port 2, message 2: "12"
  combo("TOTResetSet", 1)->setCurrentIndex(2);         // "After CT Seg 2"
  timers->findChild<QCheckBox*>("FanSelect")->setChecked(true);
  combo("GeneralTimerMacroSet", 2)->setCurrentIndex(0);
  EXPECT_EQ(timers->workingCopy(SettingId::InActivityMacro, 3), "07");
  apply();
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.InActivityMacro[3], "07");
  EXPECT_EQ(cfg.P2MessageNum[2], "12");
  EXPECT_TRUE(cfg.MessageNumPending[2]);
  // Only message 2's pending flag is set; message 1 was not touched.
  EXPECT_FALSE(cfg.MessageNumPending[1]);
  EXPECT_EQ(cfg.TOTReset[1], "2");
  EXPECT_EQ(cfg.FanSelect, "1");
  EXPECT_TRUE(cfg.FanSelectPending);
  EXPECT_EQ(cfg.GeneralTimerMacro[2], "01");
  EXPECT_TRUE(cfg.GeneralTimerPending[2]);
}

// After loading, each shown value matches the record, tab 0 is shown with port 1 current, and the
// page has nothing unapplied.
TEST_F(TimersPageTest, ShownValuesFollowTheRecord) {
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(edit("HangTimer", 3)->text().toStdString(), cfg.HangTime[3]);
  EXPECT_EQ(combo("InActivityMacroSet", 1)->currentText().toStdString(), "90");
  EXPECT_EQ(combo("TOTResetSet", 2)->currentText(), "After COS");
  EXPECT_EQ(timers->tabs()->currentIndex(), 0);
  EXPECT_EQ(timers->currentPort(), 1);
  EXPECT_EQ(marker(), -1);
}

// Edits on ports 1 and 2 wait in the working copy and one Apply stores both; the global tab leaves
// the current port at the last port tab shown, here 2.
TEST_F(TimersPageTest, EditsOnSeveralPortsApplyTogetherAndTheRecheckUsesTheVisiblePort) {
  typeInto(edit("HangTimer", 1), "11");
  leaveBox(edit("HangTimer", 1));
  showPortTab(2);
  EXPECT_EQ(timers->currentPort(), 2);
  typeInto(edit("HangTimer", 2), "22");
  // Global tab: the current port stays 2.
  timers->tabs()->setCurrentIndex(3);
  EXPECT_EQ(timers->currentPort(), 2);
  apply();
  EXPECT_EQ(window->cfg().HangTime[1], "11");
  EXPECT_EQ(window->cfg().HangTime[2], "22");
  EXPECT_TRUE(window->cfg().HangTimePending[1]);
  EXPECT_TRUE(window->cfg().HangTimePending[2]);
}

// Typing the old value back turns the box black, yet the marker stays 1; Apply then finds no
// change, sets no pending flag, keeps Saved and resets the marker to -1.
TEST_F(TimersPageTest, TypingTheOldValueBackIsBlackButStillUnapplied) {
  QLineEdit* hang = edit("HangTimer", 1);
  typeInto(hang, "60");
  typeInto(hang, "50");
  EXPECT_FALSE(Page::isMarkedChanged(hang));
  EXPECT_EQ(marker(), 1);
  apply();
  EXPECT_FALSE(window->cfg().HangTimePending[1]);
  EXPECT_TRUE(window->cfg().Saved) << "nothing changed, so nothing became unsaved";
  EXPECT_EQ(marker(), -1);
}

// Cancel Changes asks first; No keeps every edit, Yes puts the record's 50 back into the box.
TEST_F(TimersPageTest, CancelChangesAsksAndNoKeepsTheEdits) {
  QLineEdit* hang = edit("HangTimer", 1);
  typeInto(hang, "60");
  leaveBox(hang);
  // Queued answers are used by the next question boxes in order.
  script->answers = {Answer::No};
  QTest::mouseClick(timers->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u);
  const ShownBox& box = script->boxes[0];
  EXPECT_EQ(box.title, "TIMER CANCEL CHANGES");
  EXPECT_EQ(box.text,
            "This will cancel all Timer changes made since your last Timer 'Apply' or Timer 'Cancel'\n\n"
            "Yes to proceed, No to return to editing without cancelling");
  EXPECT_EQ(box.icon, Icon::Question);
  EXPECT_EQ(box.buttons, (std::vector<Answer>{Answer::Yes, Answer::No}));
  EXPECT_EQ(hang->text(), "60");
  EXPECT_TRUE(Page::isMarkedChanged(hang));
  EXPECT_EQ(marker(), 1);

  script->answers = {Answer::Yes};
  QTest::mouseClick(timers->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  EXPECT_EQ(hang->text(), "50");
  EXPECT_FALSE(Page::isMarkedChanged(hang));
  EXPECT_EQ(marker(), -1);
  EXPECT_EQ(window->cfg().HangTime[1], "50");
}

// The speech timer was accepted against the pending ID timer; lowering the pending ID
// timer afterwards makes the pair one the load would refuse: Apply says so and stores nothing.
TEST_F(TimersPageTest, LoweringThePendingIdTimerBelowTheSpeechTimerStopsApply) {
  // The default Pending ID Timer is 10 (see below), so 600 passes. Lowering it to 5 cuts the limit
  // to 300; no box of the pair is being left, so only Apply finds the clash.
  Configuration& cfg = window->cfg();
  showPortTab(1);
  QLineEdit* speech = edit("IDSpeakTimer", 1);
  QLineEdit* pending = edit("PIDTimer", 1);
  typeInto(speech, "600");  // 10 minutes: just allowed
  leaveBox(speech);
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  typeInto(pending, "5");
  // Back to the box before it, so that no box of the pair holds the focus at Apply.
  QTest::keyClick(pending, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  ASSERT_NE(window->focusWidget(), speech);
  apply();
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Port 1: Pending ID Speech Timer");
  EXPECT_EQ(script->boxes[1].title, "APPLY FAIL");
  EXPECT_EQ(cfg.PIDTime[1], "10");
  EXPECT_EQ(cfg.IDSpeakTime[1], "600");
  EXPECT_FALSE(cfg.PIDTimePending[1]);
  // Apply's refusal puts the focus into the box it refused.
  EXPECT_EQ(window->focusWidget(), speech);
  // Putting the speech timer right lets both through.
  script->boxes.clear();
  // 300 is exactly the limit for a pending ID timer of 5.
  typeInto(speech, "300");
  leaveBox(speech);
  apply();
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  EXPECT_EQ(cfg.PIDTime[1], "5");
  EXPECT_EQ(cfg.IDSpeakTime[1], "300");
}

// A refused value whose box lost the focus in a way its check did not see (no window
// manager, a shortcut) is still refused at Apply, even after a list was changed since.
TEST_F(TimersPageTest, ARefusedValueThatSlippedPastItsBoxIsCaughtAtApply) {
  // setFocus with OtherFocusReason moves the focus without the box's check running, so 256 stays
  // unchecked until Apply.
  Configuration& cfg = window->cfg();
  showPortTab(1);
  QLineEdit* hang = edit("HangTimer", 1);
  typeInto(hang, "256");
  // The focus moves without the box being told by a user's action.
  QComboBox* reset = combo("TOTResetSet", 1);
  ASSERT_NE(reset, nullptr);
  reset->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  QTest::keyClick(reset, Qt::Key_Down);
  EXPECT_EQ(marker(), 0);
  apply();
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Port 1: Hang Timer");
  EXPECT_EQ(script->boxes[1].title, "APPLY FAIL");
  // Apply stores nothing when any field fails: the valid list change is not stored either, so
  // TOTReset stays "0".
  EXPECT_EQ(cfg.HangTime[1], "50");
  EXPECT_EQ(cfg.TOTReset[1], "0");
}

// While a box refuses its value, Cancel Changes is still the way out: by a mouse click and
// by its access key, also after Apply has failed. No refusal stands in the way, No goes
// back to the box, and an access key never types its letter into a digits-only box.
TEST_F(TimersPageTest, CancelChangesIsTheWayOutOfARefusedValue) {
  // A refused box holds the focus, yet Cancel Changes must still work by mouse and by access key.
  showPortTab(2);
  QLineEdit* hang = edit("HangTimer", 2);
  auto* cancel = timers->findChild<QPushButton*>("CancelChanges");
  typeInto(hang, "256");
  leaveBox(hang);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  ASSERT_EQ(window->focusWidget(), hang);

  script->answers = {Answer::No};
  activate();
  ASSERT_EQ(QApplication::focusWidget(), hang);
  // The click brings up the Cancel question at once, not a second refusal of the hang box.
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_EQ(script->boxes[1].title, "TIMER CANCEL CHANGES") << "the click reached the button: no refusal first";
  EXPECT_EQ(window->focusWidget(), hang) << "No goes back to the box being left, not "
                                         << (window->focusWidget() ? window->focusWidget()->objectName().toStdString()
                                                                   : std::string("nothing"));
  EXPECT_EQ(hang->text(), "256");
  EXPECT_EQ(marker(), 1);

  apply();
  // Apply adds two boxes, the re-check's refusal and APPLY FAIL, making four.
  ASSERT_EQ(script->boxes.size(), 4u) << script->titles();
  EXPECT_EQ(script->boxes[3].title, "APPLY FAIL");
  activate();
  ASSERT_EQ(window->focusWidget(), hang);
  script->answers = {Answer::Yes};
  // Alt+C reaches Cancel Changes through its access key; the wait covers handling that completes
  // after the key event returns.
  QTest::keyClick(hang, Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return marker() == -1; }, 5000)) << script->titles();
  ASSERT_EQ(script->boxes.size(), 5u) << script->titles();
  EXPECT_EQ(script->boxes[4].title, "TIMER CANCEL CHANGES");
  EXPECT_EQ(hang->text(), "50");
  EXPECT_EQ(window->cfg().HangTime[2], "50");

  // An Alt key that no button takes types nothing into the digits-only box either.
  typeInto(hang, "7");
  // Alt+J matches no button; the box keeps "7" and takes no letter.
  QTest::keyClick(hang, Qt::Key_J, Qt::AltModifier);
  EXPECT_EQ(hang->text(), "7");
}

// Text with a character outside Latin-1 has no form in the record: every box refuses it as
// it comes, keeps its text and says why, whatever the box holds (numbers, words, codes).
TEST_F(TimersPageTest, APasteOutsideLatin1IsRefusedByEveryBoxOfEveryPage) {
  // The text starts with a digit, so a digits-only box must refuse the whole paste rather than
  // keep the 7.
  QApplication::clipboard()->setText(QStringLiteral("7\u20AC\u03A9"));
  int boxes = 0;
  // Every enabled, writable line edit on every page gets Ctrl+V; each keeps its text and shows
  // exactly one message with an exclamation icon.
  for (int tab = 0; tab < kPageCount; ++tab) {
    clickTab(tab);
    ASSERT_EQ(window->currentTab(), tab);
    Page* p = window->page(tab);
    for (QLineEdit* e : p->findChildren<QLineEdit*>()) {
      if (!e->isEnabled() || e->isReadOnly()) continue;
      const QString before = e->text();
      const size_t shown = script->boxes.size();
      QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
      const std::string name = p->objectName().toStdString() + "/" + e->objectName().toStdString();
      EXPECT_EQ(e->text(), before) << name;
      ASSERT_EQ(script->boxes.size(), shown + 1) << name << " " << script->titles();
      EXPECT_EQ(script->boxes.back().icon, Icon::Exclamation) << name;
      ++boxes;
    }
    EXPECT_EQ(marker(), -1);
    // Page markers are indexed tab + 1; each stays -1 because no paste was taken.
    EXPECT_EQ(window->cfg().UnappliedMarker[tab + 1], -1) << "nothing was taken: the page is not edited";
  }
  // More than 100 boxes shows the loop really reached the pages' boxes.
  EXPECT_GT(boxes, 100);
  // A box's message is its field's own.
  clickTab(0);
  // The paste refusal uses the field's own title and text, the same as for an out-of-range value.
  showPortTab(1);
  script->boxes.clear();
  QTest::keyClick(edit("HangTimer", 1), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "Port 1: Hang Timer");
  EXPECT_EQ(script->boxes[0].text, "Invalid Hang Timer, must be whole number between 0 and 255");
}

}  // namespace
}  // namespace korvo::test
