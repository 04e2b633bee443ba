// The IDs page through its real widgets: the word and character boxes with their counter
// and pick lists, the CW number boxes, the extras lists, and Apply followed through the
// selective update to the simulated controller.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/id_page.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

using S = SettingId;
// Index of the IDs page in the main window's tab bar; SetUp selects it, and the leave-refusal test
// expects the bar to stay on it.
constexpr int kIdTab = 5;

// "A B C ..." of n letters (each a vocabulary word and a CW character).
QString letters(int n) {
  // Builds n one-letter words separated by single blanks: letters(3) gives "A B C", and
  // letters(23) gives one word more than the 22 the voice box takes; k % 26 wraps back to A after
  // Z.
  QString t;
  for (int k = 0; k < n; ++k) t += (k ? QStringLiteral(" ") : QString()) + QChar('A' + k % 26);
  return t;
}

// Starts the main window with the simulated controller, shows the IDs page and keeps a pointer to
// it for every test.
class IdPageTest : public SimulatedControllerTest {
 protected:
  void SetUp() override {
    // Calls MainWindowTest::SetUp by name rather than through the direct base class, then
    // startWithController.
    MainWindowTest::SetUp();
    startWithController();
    window->tabBar()->setCurrentIndex(kIdTab);
    page = dynamic_cast<IdPage*>(window->page(kIdTab));
    // A fatal failure here stops Google Test from running the test body, so the tests can use page
    // without checking it.
    ASSERT_NE(page, nullptr);
  }
  template <class W>
  W* get(const QString& name) {
    // A missing widget is reported by its name as a non-fatal failure, and the null pointer is
    // still returned.
    W* w = page->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // Per-port boxes are named after the control and its port, so box("CWSpeedSet", 2) looks up
  // "CWSpeedSet_2".
  QLineEdit* box(const char* name, int port) { return get<QLineEdit>(QStringLiteral("%1_%2").arg(name).arg(port)); }
  QString counter() { return get<QLineEdit>("CharCounter")->text(); }
  void apply() { QTest::mouseClick(get<QPushButton>("Apply"), Qt::LeftButton); }
  // Double-clicks the list's item with this text, as a user does.
  void doubleClick(QListWidget* list, const QString& text) {
    // The ASSERT only leaves this helper, not the calling test, when no item has exactly this
    // text.
    QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    // The item is scrolled into view first so its rectangle lies inside the viewport. The single
    // click before the double-click selects the item as a real mouse would.
    list->scrollToItem(found[0]);
    const QPoint at = list->visualItemRect(found[0]).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }

  IdPage* page = nullptr;
};

TEST_F(IdPageTest, BoxesCheckTheirContentsWithTheirOwnMessages) {
  // An empty title means the box accepts the typed text. Otherwise exactly one exclamation box
  // with this title and text is expected, and both are compared character for character.
  struct Case {
    const char* box;
    int port;
    QString typed;
    const char* title;  // "" when accepted
    const char* text;
  } const cases[] = {
      {"VoiceID1Set", 1, letters(22), "", ""},
      {"VoiceID1Set", 1, letters(23), "Voice ID1 Port 1", "Invalid Voice ID contents or contains more than 22 words"},
      {"VoiceID2Set", 2, "", "Voice ID2 Port 2", "Invalid Voice ID Contents or contains more than 22 words"},
      {"VoiceID3Set", 3, "HELLO WORLDS", "Voice ID3 Port 3", "Invalid Voice ID Contents or contains more than 22 words"},
      {"CWID1Set", 1, "K 9 X", "", ""},
      {"CWID1Set", 1, "K9X", "CW ID1 Port 1", "Invalid CW ID Contents or contains more than 15 characters"},
      {"CWID2Set", 2, letters(16), "CW ID2 Port 2", "Invalid CW ID Contents or contains more than 15 characters"},
      {"CWSpeedSet", 1, "51", "CW Speed Port 1", "Entry must be whole number between 5 and 50"},
      {"CWSpeedSet", 1, "5", "", ""},
      {"CWTone1Set", 2, "0", "CW Tone 1 Port 2", "Entry must be whole number between 200 and 3500"},
      {"CwTone2Set", 3, "0", "", ""},
      {"CwTone2Set", 3, "3500", "", ""},
      {"CwTone2Set", 3, "100", "CW Tone 2 Port 3", "Entry must be whole number between 200 and 3500, or 0"},
      {"CwTone2Set", 3, "3501", "CW Tone 2 Port 3", "Entry must be whole number between 200 and 3500, or 0"},
  };
  // Each case shows the port's inner tab (port 1 is index 0), forgets earlier boxes, types, and
  // leaves with Tab.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + "_" + std::to_string(c.port) + "=" + c.typed.toStdString());
    page->tabs()->setCurrentIndex(c.port - 1);
    script->boxes.clear();
    QLineEdit* b = box(c.box, c.port);
    typeInto(b, c.typed);
    leaveBox(b);
    // An accepted box lets the focus move on, while a refused one pulls it back into the box.
    if (!*c.title) {
      EXPECT_TRUE(script->boxes.empty()) << script->titles();
      EXPECT_NE(window->focusWidget(), b);
    } else {
      ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
      EXPECT_EQ(script->boxes[0].title, c.title);
      EXPECT_EQ(script->boxes[0].text, c.text);
      EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
      EXPECT_EQ(window->focusWidget(), b);
    }
    // Back to the stored value, so the next case can leave its box.
    page->CancelChanges();
  }
}

// While typing, the text is trimmed and upper-cased but its inner runs of blanks are kept. The
// counter still counts words: "  this   is  k " gives 3. The runs shrink to single blanks only
// when the box is left.
TEST_F(IdPageTest, AVoiceIdIsUpperCasedWithSingleBlanksAndCountedWhileTyped) {
  QLineEdit* voice = box("VoiceID1Set", 1);
  typeInto(voice, "  this   is  k ");
  EXPECT_EQ(counter(), "3");
  EXPECT_EQ(page->workingCopy(S::VoiceID1, 1), "THIS   IS  K") << "trimmed and upper-cased while typed";
  leaveBox(voice);
  EXPECT_EQ(voice->text(), "THIS IS K");
  EXPECT_EQ(page->workingCopy(S::VoiceID1, 1), "THIS IS K");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();

  // Twenty-three words: the counter shows them, leaving raises the one refusal box, and Apply then
  // fails with APPLY FAIL. The record keeps its earlier "Q U E L L" with no pending flag.
  typeInto(voice, letters(23));
  EXPECT_EQ(counter(), "23") << "the counter shows the count while the box is refused";
  leaveBox(voice);
  ASSERT_EQ(script->boxes.size(), 1u);
  // Apply re-checks the last edited box and refuses.
  apply();
  EXPECT_EQ(script->boxes.back().title, "APPLY FAIL");
  EXPECT_EQ(window->cfg().VoiceID1[1], "Q U E L L");
  EXPECT_FALSE(window->cfg().VoiceID1Pending[1]);
}

// The vocabulary list stays disabled until a voice box is entered. The CW list and its label stay
// hidden until a CW box is entered.
TEST_F(IdPageTest, PickListsFollowTheBoxAndInsertAtItsCaret) {
  auto* vocab = get<QListWidget>("VocabList");
  auto* cw = get<QListWidget>("CwList");
  EXPECT_FALSE(vocab->isEnabled()) << "no box entered yet";
  EXPECT_FALSE(cw->isVisible());
  EXPECT_FALSE(get<QLabel>("CWCharLabel")->isVisible());

  page->tabs()->setCurrentIndex(1);
  QLineEdit* voice = box("VoiceID2Set", 2);
  typeInto(voice, "THIS IS");
  // With the caret after THIS (position 4), the word goes in with a blank on each side: "THIS" + "
  // DVR1 " + " IS". The caret lands after the second blank, at 4 + 6 = 10.
  voice->setCursorPosition(4);  // after THIS
  EXPECT_TRUE(vocab->isEnabled());
  doubleClick(vocab, "DVR1");
  EXPECT_EQ(voice->text(), "THIS DVR1  IS") << "the word with a blank on each side";
  EXPECT_EQ(voice->cursorPosition(), 10);
  EXPECT_EQ(window->focusWidget(), voice) << "back in the box, so leaving it checks the new text";
  EXPECT_TRUE(script->boxes.empty()) << "entering the list checks nothing: " << script->titles();

  // The blank separator line inserts nothing.
  QListWidgetItem* separator = vocab->item(236);
  ASSERT_EQ(separator->data(Qt::UserRole).toLongLong(), -1);
  vocab->scrollToItem(separator);
  QTest::mouseDClick(vocab->viewport(), Qt::LeftButton, {}, vocab->visualItemRect(separator).center());
  EXPECT_EQ(voice->text(), "THIS DVR1  IS");
  // Moving the focus to a box without a pick list checks the voice box. That squeezes the double
  // blank to "THIS DVR1 IS" and disables the list again.
  voice->setFocus(Qt::MouseFocusReason);
  box("CWSpeedSet", 2)->setFocus(Qt::MouseFocusReason);  // a box without a pick list
  EXPECT_EQ(voice->text(), "THIS DVR1 IS");
  EXPECT_FALSE(vocab->isEnabled()) << "a good box closes the list again";

  QLineEdit* cwid = box("CWID2Set", 2);
  // A CW box swaps the lists and labels. "K 9" counts 2 characters, and picking "/" at the end
  // gives "K 9 /", which counts 3.
  typeInto(cwid, "K 9");
  EXPECT_TRUE(cw->isVisible());
  EXPECT_FALSE(vocab->isVisible());
  EXPECT_TRUE(get<QLabel>("CWCharLabel")->isVisible());
  EXPECT_FALSE(get<QLabel>("WordCharLabel")->isVisible());
  EXPECT_EQ(counter(), "2");
  doubleClick(cw, "/");
  EXPECT_EQ(cwid->text(), "K 9 /");
  EXPECT_EQ(counter(), "3");
  EXPECT_EQ(page->workingCopy(S::VoiceID2, 1), "Q U E L L") << "port 1 untouched";
}

TEST_F(IdPageTest, TheVocabularyWaitsForABoxEvenWhenTheWindowFocusedOne) {
  // The page shown by clicks on the tabs, after boxes of other pages had the focus: the
  // window's own focus may land in Voice ID 1, which the user has not entered.
  clickTab(0);
  // A box on the first page takes the focus before the IDs page is shown again by mouse.
  QTest::mouseClick(window->page(0)->findChild<QLineEdit*>("HangTimer_1"), Qt::LeftButton);
  clickTab(kIdTab);
  // The tab change can be refused by a box check, so the test stops here if the page is not shown.
  ASSERT_EQ(window->currentTab(), kIdTab) << script->titles();
  auto* vocab = get<QListWidget>("VocabList");
  EXPECT_FALSE(vocab->isEnabled()) << "no box entered yet";
  const QString before = box("VoiceID1Set", 1)->text();
  // A double-click before any box was entered inserts nothing and leaves the page's marker at -1,
  // meaning no edit.
  doubleClick(vocab, "DVR1");
  EXPECT_EQ(box("VoiceID1Set", 1)->text(), before);
  EXPECT_EQ(page->marker(), -1);
  // Clicking into the box the window focused enters it.
  QTest::mouseClick(box("VoiceID1Set", 1), Qt::LeftButton);
  EXPECT_TRUE(vocab->isEnabled());
}

// The pick list does not check the box it serves; the box is checked once the focus moves
// on to anything else, so a refused ID cannot slip past while another field is edited.
TEST_F(IdPageTest, ABoxLeftForThePickListIsCheckedWhenTheFocusMovesOn) {
  // Twenty-three words are typed, then a vocabulary item is single-clicked. The box is only
  // checked when the speed box takes the focus, and the focus then returns to the refused voice
  // box.
  QLineEdit* voice = box("VoiceID1Set", 1);
  typeInto(voice, letters(23));
  auto* vocab = get<QListWidget>("VocabList");
  QListWidgetItem* word = vocab->item(5);
  QTest::mouseClick(vocab->viewport(), Qt::LeftButton, {}, vocab->visualItemRect(word).center());
  EXPECT_TRUE(script->boxes.empty()) << "entering the list checks nothing: " << script->titles();
  QLineEdit* speed = box("CWSpeedSet", 1);
  QTest::mouseClick(speed, Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Voice ID1 Port 1");
  EXPECT_EQ(window->focusWidget(), voice) << "back into the refused box";
}

// Choosing an extra colours the combo as changed but leaves the page marker at -1. Apply still
// stores it, as "11", with port 1's pending flag set.
TEST_F(IdPageTest, AnExtraAloneColoursItsListButLeavesTheMarker) {
  QComboBox* extras = get<QComboBox>("ID2ExtrasSet_1");
  extras->setCurrentIndex(extras->findText("Random Rotation"));
  EXPECT_TRUE(Page::isMarkedChanged(extras));
  EXPECT_EQ(page->marker(), -1);
  apply();
  EXPECT_EQ(window->cfg().ID2Extras[1], "11");
  EXPECT_TRUE(window->cfg().ID2ExtrasPending[1]);
}

// Three edits on three different ports. Apply must set exactly their three pending flags and no
// others, store the upper-cased "HELLO" and clear Saved.
TEST_F(IdPageTest, ApplySetsExactlyTheChangedFlagsAndTheUpdateSendsTheirLines) {
  Configuration& cfg = window->cfg();
  page->tabs()->setCurrentIndex(2);
  QLineEdit* voice = box("VoiceID1Set", 3);
  typeInto(voice, "hello");
  leaveBox(voice);
  page->tabs()->setCurrentIndex(0);
  QLineEdit* tone2 = box("CwTone2Set", 1);
  typeInto(tone2, "0");
  leaveBox(tone2);
  get<QCheckBox>("SpeechEnabled_2")->click();
  apply();
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  PendingFlags expected;
  expected.VoiceID1Pending[3] = true;
  expected.CWTone2Pending[1] = true;
  expected.SpeechEnablePending[2] = true;
  // The cast compares only the PendingFlags base of the configuration with a freshly built set.
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == expected);
  EXPECT_EQ(cfg.VoiceID1[3], "HELLO");
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(page->tabs()->currentIndex(), 0) << "the visible tab stays";

  // The selective update sends one line per set flag, in exactly this order. Afterwards every flag
  // is clear and the simulator's record holds the new voice ID.
  EXPECT_EQ(selectiveUpdate(), (std::vector<std::string>{"1*80010500", "3*8004124", "2*80080"})) << script->titles();
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == PendingFlags{});
  EXPECT_EQ(sim.record().VoiceID1[3], "HELLO");
}

// Answering No keeps the typed "30", and the marker stays at 6 (kIdTab + 1), which keeps the page
// holding the user.
TEST_F(IdPageTest, CancelChangesAsksWithTheIdSentence) {
  typeInto(box("CWSpeedSet", 1), "30");
  script->answers = {Answer::No};
  QTest::mouseClick(get<QPushButton>("CancelChanges"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "ID CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all ID changes made to all ports since your last ID 'Apply' or 'Cancel'\n\n"
            "Yes to proceed, No to return to editing without cancelling");
  EXPECT_EQ(box("CWSpeedSet", 1)->text(), "30");
  EXPECT_EQ(page->marker(), 6);
  // Leaving the page with the edit unapplied is refused with the page's own message.
  window->tabBar()->setCurrentIndex(0);
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_EQ(script->boxes[1].title, "Unapplied ID Changes");
  // The refused leave keeps the tab bar on the IDs page.
  EXPECT_EQ(window->tabBar()->currentIndex(), kIdTab);
}

}  // namespace
}  // namespace korvo::test
