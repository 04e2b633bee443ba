// The DTMF memories page on the page framework, driven through its real widgets.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "gui/gui_support.h"
#include "pages/dtmf_page.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

// Index of the DTMF tab. The page's marker lives at UnappliedMarker[8], one past the index,
// because that array counts pages from 1 (TearDown walks 1 to kPageCount).
constexpr int kDtmfTab = 7;

class DtmfPageTest : public MainWindowTest {
 protected:
  // Writes a default file with or without the clock option and loads it through File Open. It then
  // shows the DTMF tab and clears the dialog log and the unscripted count, so each test sees only
  // its own boxes.
  void open(bool hasRtc) {
    dat = writeDefaults("dtmf.dat", hasRtc);
    start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
    window->tabBar()->setCurrentIndex(kDtmfTab);
    page = dynamic_cast<DtmfPage*>(window->page(kDtmfTab));
    ASSERT_NE(page, nullptr);
    script->boxes.clear();
    script->unscripted = 0;
  }
  // Every test of this fixture starts on a file without the clock option; DtmfPageWithClock
  // replaces this with open(true).
  void SetUp() override {
    MainWindowTest::SetUp();
    open(false);
  }

  // Memories are named by their number from 1, so memory(3) finds "DTMFSet_3".
  QLineEdit* memory(int n) { return page->findChild<QLineEdit*>(QStringLiteral("DTMFSet_%1").arg(n)); }
  QLineEdit* box(const char* name) { return page->findChild<QLineEdit*>(name); }
  // Live count of the characters in the memory being edited, not counting the separating spaces.
  QString counter() { return box("DigitCounter")->text(); }
  void apply() { QTest::mouseClick(page->findChild<QPushButton*>("Apply"), Qt::LeftButton); }
  // -1 means nothing on the page is unapplied. An edit sets it, and Apply or Cancel Changes reset
  // it.
  int marker() const { return window->cfg().UnappliedMarker[kDtmfTab + 1]; }

  std::filesystem::path dat;
  DtmfPage* page = nullptr;
};

TEST_F(DtmfPageTest, TypedCharactersAreSpacedUpperCasedCountedAndApplied) {
  QLineEdit* m3 = memory(3);
  typeInto(m3, "12a#");
  EXPECT_EQ(counter(), "4") << "counted while typing";
  // The marker becomes 1 on the first keystroke, before the box is left.
  EXPECT_EQ(marker(), 1);
  leaveBox(m3);
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  // Leaving formats the memory: letters are upper-cased and the characters are separated by single
  // spaces, so "12a#" becomes "1 2 A #".
  EXPECT_EQ(m3->text(), "1 2 A #");
  m3->setFocus(Qt::MouseFocusReason);
  // Entering the box again counts 4 characters, not the 7 of the spaced text.
  EXPECT_EQ(counter(), "4");
  EXPECT_EQ(page->workingCopy(SettingId::DTMF, 3), "1 2 A #");
  EXPECT_TRUE(Page::isMarkedChanged(m3));
  // The record keeps its placeholder until Apply.
  EXPECT_EQ(window->cfg().DTMF[3], "NONE STORED");
  apply();
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.DTMF[3], "1 2 A #");
  // Apply raises the pending flag of memory 3 alone; the other memories and the duration stay
  // unflagged.
  EXPECT_TRUE(cfg.DTMFPending[3]);
  EXPECT_FALSE(cfg.DTMFPending[2]);
  EXPECT_FALSE(cfg.DTMFDurPending);
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(marker(), -1);
  EXPECT_FALSE(Page::isMarkedChanged(m3));
}

// One memory edit: the text typed, whether the check accepts it, and the box text after leaving.
struct MemoryCase {
  const char* typed;
  bool valid;
  const char* stored;  // the box after leaving it
};

class DtmfMemoryCheck : public DtmfPageTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(DtmfMemoryCheck, CharactersAndLength) {
  const MemoryCase& c = GetParam();
  // The terminator is not among the characters of these cases.
  window->cfg().Terminator = "D";
  QLineEdit* m5 = memory(5);
  typeInto(m5, c.typed);
  leaveBox(m5);
  // Even a refused value is shown formatted, so "12E" appears as "1 2 E".
  EXPECT_EQ(m5->text().toStdString(), c.stored);
  if (c.valid) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    EXPECT_NE(window->focusWidget(), m5);
  } else {
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, "DTMF Memory 5");
    EXPECT_EQ(script->boxes[0].text, "Invalid DTMF String or DTMF String contains more characters than 10");
    EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(window->focusWidget(), m5);
    // Apply checks the memory again and stores nothing.
    apply();
    // Apply raises exactly one APPLY FAIL box, and memory 5's record and pending flag stay as
    // loaded.
    EXPECT_EQ(script->withTitle("APPLY FAIL").size(), 1u) << script->titles();
    EXPECT_EQ(window->cfg().DTMF[5], "NONE STORED");
    EXPECT_FALSE(window->cfg().DTMFPending[5]);
  }
}

// Ten characters is the limit, so the eleven-digit case is refused. E is refused while *, A, B, C
// and # pass. Both an emptied box and the placeholder typed in lower case store NONE STORED.
INSTANTIATE_TEST_SUITE_P(
    Memories, DtmfMemoryCheck,
    ::testing::Values(MemoryCase{"1234567890", true, "1 2 3 4 5 6 7 8 9 0"},
                      MemoryCase{"12345678901", false, "1 2 3 4 5 6 7 8 9 0 1"},
                      MemoryCase{"*ABC#", true, "* A B C #"},
                      MemoryCase{"12E", false, "1 2 E"},
                      MemoryCase{"", true, "NONE STORED"},
                      MemoryCase{"none stored", true, "NONE STORED"}));

// A memory containing the current terminator only warns and keeps the value. A memory containing
// the new terminator is refused and keeps the focus.
TEST_F(DtmfPageTest, TheTerminatorIsWarnedAboutAndTheNewTerminatorRefused) {
  window->cfg().Terminator = "D";
  QLineEdit* m2 = memory(2);
  typeInto(m2, "55d");
  leaveBox(m2);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "DTMF Strings");
  EXPECT_EQ(script->boxes[0].text,
            "*** WARNING  WARNING  WARNING ***\n"
            "The DTMF string contains the character that is presently defined as your DTMF Terminator ('D')\n\n"
            "Change the Terminator before trying to upload the new DTMF strings or else change the DTMF strings");
  EXPECT_NE(window->focusWidget(), m2) << "a warning only: the value is accepted";
  EXPECT_EQ(page->workingCopy(SettingId::DTMF, 2), "5 5 D");

  script->boxes.clear();
  // With NewTerminator set to "A", typing A into a memory is refused, and the message quotes the
  // 'A'.
  window->cfg().NewTerminator = "A";
  QLineEdit* m4 = memory(4);
  typeInto(m4, "1A");
  leaveBox(m4);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "DTMF Memory 4");
  EXPECT_NE(script->boxes[0].text.find("('A')"), std::string::npos) << script->boxes[0].text;
  EXPECT_EQ(window->focusWidget(), m4);
}

TEST_F(DtmfPageTest, EnteringAnEmptyMemoryEmptiesItAndLeavingPutsNoneStoredBack) {
  QLineEdit* m1 = memory(1);
  ASSERT_EQ(m1->text(), "NONE STORED");
  // Mouse focus counts as the user entering the box, which clears the placeholder for typing.
  activate();
  m1->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(m1->text(), "") << "ready for typing";
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(marker(), -1) << "entering is no edit";
  // Leaving a memory that was entered but not touched puts the placeholder back without counting
  // as an edit.
  leaveBox(m1);
  EXPECT_EQ(m1->text(), "NONE STORED");
  EXPECT_FALSE(Page::isMarkedChanged(m1));
  EXPECT_EQ(marker(), -1);
  // Typed and emptied again: an edit, and leaving stores NONE STORED.
  typeInto(m1, "7");
  typeInto(m1, "");
  leaveBox(m1);
  EXPECT_EQ(m1->text(), "NONE STORED");
  EXPECT_EQ(page->workingCopy(SettingId::DTMF, 1), "NONE STORED");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
}

TEST_F(DtmfPageTest, FocusHandedOnByAPageSwitchLeavesThePageClean) {
  // When the page that held the focus is hidden, Qt moves the focus on by itself, with the
  // reason a Tab key gives, possibly into the first memory here: no key was pressed, so the
  // memory is not entered and keeps showing what it holds.
  activate();
  memory(1)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(memory(1)->text(), "NONE STORED");
  EXPECT_EQ(marker(), -1);
  // CheckUnappliedChanges reports nothing, so the tab click below is not refused.
  EXPECT_FALSE(page->CheckUnappliedChanges());
  clickTab(0);
  EXPECT_EQ(window->tabBar()->currentIndex(), 0) << "the page lets the user go";
  EXPECT_EQ(memory(1)->text(), "NONE STORED");
  EXPECT_EQ(window->cfg().DTMF[1], "NONE STORED");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
}

TEST_F(DtmfPageTest, ACharacterPickedBeforeAnyBoxWasEnteredReplacesNoneStored) {
  // The page shown by a click on its tab, after a box of another page had the focus.
  clickTab(0);
  // Clicking a box on page 0 gives the focus to another page before the DTMF page is shown.
  QTest::mouseClick(window->page(0)->findChild<QLineEdit*>("HangTimer_1"), Qt::LeftButton);
  clickTab(kDtmfTab);
  ASSERT_EQ(window->currentTab(), kDtmfTab) << script->titles();
  ASSERT_EQ(memory(1)->text(), "NONE STORED");
  auto* list = page->findChild<QListWidget*>("DTMFList");
  QListWidgetItem* five = list->findItems(QStringLiteral("5"), Qt::MatchExactly).value(0);
  ASSERT_NE(five, nullptr);
  const QPoint at = list->visualItemRect(five).center();
  // A single click selects the item, and the double click inserts it into memory 1, replacing the
  // placeholder.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(memory(1)->text().trimmed(), "5");
  EXPECT_EQ(page->workingCopy(SettingId::DTMF, 1), "5");
  leaveBox(memory(1));
  EXPECT_EQ(memory(1)->text(), "5");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  apply();
  EXPECT_EQ(window->cfg().DTMF[1], "5");
}

TEST_F(DtmfPageTest, TypingIntoAMemoryTheWindowFocusedReplacesNoneStored) {
  // The window puts the focus into the first memory by itself when the page is shown; the
  // user types at once, without clicking into the box.
  activate();
  memory(1)->setFocus(Qt::OtherFocusReason);
  // Typed straight in, the characters replace the placeholder instead of being appended to it.
  QTest::keyClicks(memory(1), "12");
  EXPECT_EQ(memory(1)->text(), "12");
  EXPECT_EQ(page->workingCopy(SettingId::DTMF, 1), "12");
}

TEST_F(DtmfPageTest, ACharacterFromTheListGoesToTheCaretOfTheCurrentMemory) {
  QLineEdit* m7 = memory(7);
  typeInto(m7, "12");
  // The caret sits between the 1 and the 2 of the still unformatted "12". The inserted character
  // lands there, and the memory is re-spaced at once.
  m7->setCursorPosition(1);
  page->insertCharacter(12);  // "A"
  EXPECT_EQ(m7->text(), "1 A 2");
  // The insertion makes memory 7 the current memory, and the counter then reads 3.
  EXPECT_EQ(page->currentMemory(), 7);
  EXPECT_EQ(page->workingCopy(SettingId::DTMF, 7), "1 A 2");
  EXPECT_EQ(counter(), "3");
}

// One parameter edit: the box name, the typed text, whether it is accepted, the text shown
// afterwards, and the title and text expected when it is refused.
struct ParameterCase {
  const char* box;
  const char* typed;
  bool valid;
  const char* shown;
  const char* title;
  const char* text;
};

class DtmfParameterCheck : public DtmfPageTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(DtmfParameterCheck, BoundsAndMessages) {
  const ParameterCase& c = GetParam();
  QLineEdit* b = box(c.box);
  typeInto(b, c.typed);
  leaveBox(b);
  EXPECT_EQ(b->text().toStdString(), c.shown);
  if (c.valid) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
  } else {
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, c.title);
    EXPECT_EQ(script->boxes[0].text, c.text);
    EXPECT_EQ(window->focusWidget(), b);
  }
}

// Duration and delay accept 1 to 255. An emptied duration is shown as 1, while 0 and 256 are
// refused with the focus kept in the box.
INSTANTIATE_TEST_SUITE_P(
    Parameters, DtmfParameterCheck,
    ::testing::Values(
        ParameterCase{"DTMFDurSet", "", true, "1", "", ""},
        ParameterCase{"DTMFDurSet", "255", true, "255", "", ""},
        ParameterCase{"DTMFDurSet", "0", false, "0", "DTMF Paramters: Duration",
                      "DTMF Paramaters: Duration is invalid.  Must be integer number between 1 and 255"},
        ParameterCase{"DTMFDurSet", "256", false, "256", "DTMF Paramters: Duration",
                      "DTMF Paramaters: Duration is invalid.  Must be integer number between 1 and 255"},
        ParameterCase{"DTMFDelaySet", "256", false, "256", "DTMF Paramters: Delay",
                      "DTMF Paramaters: Delay is invalid.  Must be integer number between 1 and 255"}));

TEST_F(DtmfPageTest, WithoutTheClockOptionOnlyTwentyMemoriesAreInUse) {
  QTabWidget* tabs = page->tabs();
  // Three tabs split the 50 memories into 1-20, 21-40 and 41-50; without the clock option only the
  // first tab is enabled.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "1 - 20");
  EXPECT_EQ(tabs->tabText(1), "21 -40");
  EXPECT_EQ(tabs->tabText(2), "41-50");
  EXPECT_FALSE(tabs->isTabEnabled(1));
  EXPECT_FALSE(tabs->isTabEnabled(2));
  // A value beyond the memories in use never reaches the record.
  window->cfg().DTMF[30] = "";
  typeInto(memory(20), "9");
  leaveBox(memory(20));
  apply();
  EXPECT_EQ(window->cfg().DTMF[20], "9");
  EXPECT_EQ(window->cfg().DTMF[30], "");
  EXPECT_FALSE(window->cfg().DTMFPending[30]);
}

class DtmfPageWithClock : public DtmfPageTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    open(true);
  }
};

TEST_F(DtmfPageWithClock, FiftyMemoriesOnThreeTabs) {
  // With the clock option all three tabs are enabled, and the last memory, 50, sits on the third.
  EXPECT_TRUE(page->tabs()->isTabEnabled(1));
  EXPECT_TRUE(page->tabs()->isTabEnabled(2));
  page->tabs()->setCurrentIndex(2);
  typeInto(memory(50), "#");
  leaveBox(memory(50));
  apply();
  EXPECT_EQ(window->cfg().DTMF[50], "#");
  EXPECT_TRUE(window->cfg().DTMFPending[50]);
}

TEST_F(DtmfPageTest, CancelChangesAsksWithThePagesOwnSentence) {
  // The delay is typed but not left; Yes still restores 100, and the marker returns to -1.
  typeInto(box("DTMFDelaySet"), "50");
  script->answers = {Answer::Yes};
  QTest::mouseClick(page->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "DTMF CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all DTMF changes made since your last DTMF 'Apply' or DTMF 'Cancel Changes'\n\n"
            "Yes to proceed, No to return to editing without cancelling");
  EXPECT_EQ(box("DTMFDelaySet")->text(), "100");
  EXPECT_EQ(marker(), -1);
}

}  // namespace
}  // namespace korvo::test
