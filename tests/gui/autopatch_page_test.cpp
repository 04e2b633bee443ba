// The Special codes and autopatch page on the page framework, driven through its real
// widgets.
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/gui_support.h"
#include "pages/page.h"
#include "pages/autopatch_page.h"

namespace korvo::test {
namespace {

// Drives the Special Codes/Autopatch page of a main window opened on a default special.dat, with
// no simulator, through its real widgets and buttons. SetUp opens the file, switches to the page
// and clears the boxes that opening raised, so each test sees only its own. Tests type, paste and
// click, then check message boxes, focus, change marks, the working copy, and the Configuration's
// values and pending flags. A parameterised suite covers each text box's limits; the rest cover
// toll restrictions, autodial slots, the macro subset, access keys and the Saved flag.
constexpr int kSpecialTab = 9;

class AutopatchPageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dat = writeDefaults("special.dat");
    start();
    openFile(dat);
    ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
    window->tabBar()->setCurrentIndex(kSpecialTab);
    page = dynamic_cast<AutopatchPage*>(window->page(kSpecialTab));
    ASSERT_NE(page, nullptr);
    script->boxes.clear();
    script->unscripted = 0;
  }

  QLineEdit* edit(const char* name) { return page->findChild<QLineEdit*>(name); }
  QComboBox* combo(const char* name) { return page->findChild<QComboBox*>(name); }
  QListWidget* tollList() { return page->findChild<QListWidget*>("TollRestrictList"); }
  void click(const char* button) { QTest::mouseClick(page->findChild<QPushButton*>(button), Qt::LeftButton); }
  void apply() { click("Apply"); }
  // The unapplied-marker array is indexed one past the tab index, so this page reads entry 10.
  int marker() const { return window->cfg().UnappliedMarker[kSpecialTab + 1]; }
  // Reloads the page from the record, as a confirmed Cancel Changes does.
  void reload() {
    // The Yes answer is queued before the click so the confirmation is accepted. The box it raised
    // is then cleared so tests count only their own.
    script->answers.push_back(Answer::Yes);
    click("CancelChanges");
    script->boxes.clear();
  }
  // Types the number and pushes Add without leaving the box first.
  void addToll(const QString& number) {
    typeInto(edit("TollRestrictSet"), number);
    click("TollAdd");
  }

  std::filesystem::path dat;
  AutopatchPage* page = nullptr;
};

// Only whether stored is nullptr matters: the test reads it as accepted or refused and never
// compares the string itself.
struct FieldCase {
  const char* box;
  const char* typed;
  const char* stored;  // nullptr: refused
  const char* title;
  const char* text;
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.box << "=" << c.typed; }
};

class SpecialField : public AutopatchPageTest, public ::testing::WithParamInterface<FieldCase> {};

// An accepted entry raises no box on leaving or on Apply and leaves marker -1. A refused one keeps
// the focus, shows one exclamation box and makes Apply fail.
TEST_P(SpecialField, ChecksAndMessages) {
  const FieldCase& c = GetParam();
  QLineEdit* box = edit(c.box);
  ASSERT_NE(box, nullptr) << c.box;
  typeInto(box, c.typed);
  leaveBox(box);
  if (c.stored) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    EXPECT_NE(window->focusWidget(), box);
    apply();
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    EXPECT_EQ(marker(), -1);
    return;
  }
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, c.title);
  EXPECT_EQ(script->boxes[0].text, c.text);
  EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(window->focusWidget(), box);
  apply();
  EXPECT_EQ(script->withTitle("APPLY FAIL").size(), 1u) << script->titles();
}

// The answer code takes 1–15 DTMF characters, so 15 passes while 16 or none fail. Rings take 1–8,
// and "2x" also fails. The timeout goes up to 32767. The other prefixes stop at 8, 6, 5, 3 and 4
// characters, and E is not a DTMF character.
INSTANTIATE_TEST_SUITE_P(
    Fields, SpecialField,
    ::testing::Values(
        FieldCase{"AnswerCodeSet", "123456789012345", "123456789012345", "", ""},
        FieldCase{"AnswerCodeSet", "1234567890123456", nullptr, "Answer Code",
                  "Autopatch: Answer Code invalid.  Must be between 1 and 15 DTMF characters"},
        FieldCase{"AnswerCodeSet", "", nullptr, "Answer Code",
                  "Autopatch: Answer Code invalid.  Must be between 1 and 15 DTMF characters"},
        FieldCase{"RingNumberSet", "8", "8", "", ""},
        FieldCase{"RingNumberSet", "0", nullptr, "Ring Numbers",
                  "Autopatch: Number Of Rings To Answer invalid.  Must be between 1 and 8"},
        FieldCase{"RingNumberSet", "9", nullptr, "Ring Numbers",
                  "Autopatch: Number Of Rings To Answer invalid.  Must be between 1 and 8"},
        FieldCase{"RingNumberSet", "2x", nullptr, "Ring Numbers",
                  "Autopatch: Number Of Rings To Answer invalid.  Must be between 1 and 8"},
        FieldCase{"APTimeOutSet", "32767", "32767", "", ""},
        FieldCase{"APTimeOutSet", "32768", nullptr, "AP Timeout",
                  "Autopatch: Timeout invalid.  Must be between 1 and 32767"},
        FieldCase{"APPrefixSet", "123456789", nullptr, "Autopatch Prefix",
                  "Autopatch: Prefix invalid.  Must be between 1 and 8 DTMF characters"},
        FieldCase{"DTMFRegenPrefixSet", "1234567", nullptr, "User DTMF Prefix",
                  "User DTMF Regenerate: User DTMF Prefix invalid.  Must be between 1 and 6 DTMF characters"},
        FieldCase{"DTMFTestPrefixSet", "12E", nullptr, "DTMF Pad Test",
                  "DTMF Pad Test: Prefix invalid.  Must be between 1 and 5 DTMF characters"},
        FieldCase{"PreAccessSet", "1234", nullptr, "Pre Access Code",
                  "Pre Access Code invalid.  Must be between 1 and 3 DTMF characters"},
        FieldCase{"PreProgramSet", "12345", nullptr, "Pre Program Prefix",
                  "Pre Program Prefix invalid.  Must be between 1 and 4 DTMF characters"}));

// Lower-case a–d are stored upper-cased. Only the two edited fields get pending flags, and Saved
// is cleared.
TEST_F(AutopatchPageTest, LowerCaseDtmfLettersAreStoredUpperCaseWithTheirFlags) {
  Configuration& cfg = window->cfg();
  typeInto(edit("AnswerCodeSet"), "12abcd");
  leaveBox(edit("AnswerCodeSet"));
  typeInto(edit("APPrefixSet"), "d8");
  leaveBox(edit("APPrefixSet"));
  apply();
  EXPECT_EQ(cfg.AnswerCode, "12ABCD");
  EXPECT_EQ(cfg.APPrefix, "D8");
  EXPECT_TRUE(cfg.AnswerCodePending);
  EXPECT_TRUE(cfg.APPrefixPending);
  EXPECT_FALSE(cfg.RingNumberPending);
  EXPECT_FALSE(cfg.Saved);
}

// The record's 0 shows as NONE. After "12" is applied, both an empty entry and NONE set the
// working copy back to "0" with no message. After Apply the box shows NONE again, unmarked.
TEST_F(AutopatchPageTest, PreAccessTakesNoneForZeroBothWays) {
  Configuration& cfg = window->cfg();
  QLineEdit* pre = edit("PreAccessSet");
  EXPECT_EQ(pre->text(), "NONE") << "the record holds 0";
  typeInto(pre, "12");
  leaveBox(pre);
  apply();
  EXPECT_EQ(cfg.PreAccessPrefix, "12");
  EXPECT_TRUE(cfg.PreAccessPrefixPending);
  for (const char* typed : {"", "NONE"}) {
    typeInto(pre, typed);
    leaveBox(pre);
    EXPECT_TRUE(script->boxes.empty()) << typed << script->titles();
    EXPECT_EQ(page->workingCopy(SettingId::PreAccessPrefix), "0");
  }
  apply();
  EXPECT_EQ(cfg.PreAccessPrefix, "0");
  EXPECT_EQ(pre->text(), "NONE");
  EXPECT_FALSE(Page::isMarkedChanged(pre));
}

// Start 50 and end 10 give the working copy "5010", two digits each. Apply then refuses the whole
// page: the subset stays "0190", the valid ring count stays "2" unflagged, the marker is 7 and the
// focus is on the start list. Once the end is 60, Apply stores "5060" and the ring count.
TEST_F(AutopatchPageTest, ADescendingMacroSubsetStopsApplyEvenAfterAValidField) {
  Configuration& cfg = window->cfg();
  QComboBox* start = combo("cboMacroSubsetStart");
  QComboBox* end = combo("cboMacroSubsetEnd");
  ASSERT_EQ(start->currentText(), "1");
  ASSERT_EQ(end->currentText(), "90");
  start->setCurrentIndex(49);  // 50
  end->setCurrentIndex(9);     // 10
  EXPECT_TRUE(Page::isMarkedChanged(start));
  EXPECT_EQ(page->workingCopy(SettingId::MacroSubset), "5010");
  typeInto(edit("RingNumberSet"), "4");
  leaveBox(edit("RingNumberSet"));
  apply();
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Macro Subset");
  EXPECT_EQ(script->boxes[0].text,
            "Start and End must be valid macro numbers and Start must be less than or equal to End");
  EXPECT_EQ(cfg.MacroSubset, "0190");
  EXPECT_EQ(cfg.RingNumber, "2") << "nothing is applied";
  EXPECT_FALSE(cfg.RingNumberPending);
  EXPECT_EQ(marker(), 7);
  EXPECT_EQ(window->focusWidget(), start);

  end->setCurrentIndex(59);  // 60
  apply();
  EXPECT_EQ(cfg.MacroSubset, "5060");
  EXPECT_TRUE(cfg.MacroSubsetPending);
  EXPECT_EQ(cfg.RingNumber, "4");
}

// The record is filled with 5551001 to 5551100 and reloaded, each item showing its three-digit
// slot and number. A 101st entry is refused and changes nothing. Deleting row 6 frees slot 7, and
// the next add takes that slot rather than slot 101. It appears at the end of the list, the entry
// box empties, and Apply flags slot 7 alone and sets AutopatchChanged.
TEST_F(AutopatchPageTest, AHundredAndFirstTollRestrictionIsRefusedAndAGapIsFilledFirst) {
  Configuration& cfg = window->cfg();
  for (int e = 1; e <= 100; ++e) cfg.TollRestrict[e] = "555" + std::to_string(1000 + e);
  reload();
  ASSERT_EQ(tollList()->count(), 100);
  EXPECT_EQ(tollList()->item(6)->text(), "007 | 5551007");

  addToll("9005551212");
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Toll Restrict");
  EXPECT_EQ(script->boxes[0].text,
            "You have used all 100 of your Toll Restrictions (Blacklist).  You cannot enter additional restrictions "
            "until you delete one or more existing restrictions\n\nToll restriction was NOT added");
  EXPECT_EQ(tollList()->count(), 100);
  EXPECT_EQ(marker(), -1) << "nothing changed";

  tollList()->setCurrentRow(6);
  click("TollDelete");
  EXPECT_EQ(tollList()->count(), 99);
  EXPECT_TRUE(Page::isMarkedChanged(tollList()->parentWidget())) << "the frame shows the change";
  EXPECT_EQ(marker(), 0);
  addToll("9005551212");
  // Only the earlier refusal box is present, so the second add raised none.
  EXPECT_TRUE(script->boxes.size() == 1u) << script->titles();
  EXPECT_EQ(tollList()->item(tollList()->count() - 1)->text(), "007 | 9005551212");
  EXPECT_EQ(edit("TollRestrictSet")->text(), "");
  apply();
  EXPECT_EQ(cfg.TollRestrict[7], "9005551212");
  EXPECT_TRUE(cfg.TollRestrictPending[7]);
  EXPECT_FALSE(cfg.TollRestrictPending[8]);
  EXPECT_TRUE(cfg.AutopatchChanged);
}

// The entry drops the bar as it is typed. Delete with nothing selected shows a box, and an entry
// of spaces adds nothing and marks nothing.
TEST_F(AutopatchPageTest, TollRestrictEntryRefusesTheBarAndDeleteNeedsASelection) {
  QLineEdit* entry = edit("TollRestrictSet");
  typeInto(entry, "12|3");
  EXPECT_EQ(entry->text(), "123");
  click("TollDelete");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "Toll Restrict");
  EXPECT_EQ(script->boxes[0].text, "Nothing was selected for delete");
  // An empty entry adds nothing.
  addToll("   ");
  EXPECT_EQ(tollList()->count(), 0);
  EXPECT_EQ(marker(), -1);
}

// After a delete no row stays selected, so a second Delete complains and removes nothing. Slot 1
// is emptied in the working copy while slot 2 keeps "922".
TEST_F(AutopatchPageTest, ADeleteLeavesNothingChosenSoASecondDeleteRemovesNothing) {
  for (const char* number : {"911", "922", "933"}) addToll(number);
  ASSERT_EQ(tollList()->count(), 3);
  QTest::mouseClick(tollList()->viewport(), Qt::LeftButton, {}, tollList()->visualItemRect(tollList()->item(0)).center());
  click("TollDelete");
  EXPECT_EQ(tollList()->count(), 2);
  EXPECT_TRUE(tollList()->selectedItems().isEmpty());
  EXPECT_EQ(page->workingCopy(SettingId::TollRestrict, 1), "");
  click("TollDelete");
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].text, "Nothing was selected for delete");
  EXPECT_EQ(tollList()->count(), 2) << "an entry the user never chose stays";
  EXPECT_EQ(page->workingCopy(SettingId::TollRestrict, 2), "922");
}

// Each button's label carries its own access key. Alt with that key, sent to the focused widget,
// must click the button once.
TEST_F(AutopatchPageTest, EachButtonHasAnAccessKeyOfItsOwn) {
  auto* applyButton = page->findChild<QPushButton*>("Apply");
  auto* cancel = page->findChild<QPushButton*>("CancelChanges");
  auto* add = page->findChild<QPushButton*>("TollAdd");
  auto* del = page->findChild<QPushButton*>("TollDelete");
  EXPECT_EQ(applyButton->text(), "&Apply");
  EXPECT_EQ(cancel->text(), "&Cancel Changes");
  EXPECT_EQ(add->text(), "A&dd");
  EXPECT_EQ(del->text(), "D&elete");
  // The key pushes its button (the button shows itself pressed for a moment first).
  auto press = [](QPushButton* button, Qt::Key key) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    // The click may arrive at once or only after the button's pressed display, so up to five
    // seconds are allowed.
    return clicked.count() == 1 || clicked.wait(5000);
  };
  typeInto(edit("TollRestrictSet"), "911");
  ASSERT_TRUE(press(add, Qt::Key_D));
  ASSERT_EQ(tollList()->count(), 1);
  EXPECT_EQ(page->workingCopy(SettingId::TollRestrict, 1), "911");
  QTest::mouseClick(tollList()->viewport(), Qt::LeftButton, {}, tollList()->visualItemRect(tollList()->item(0)).center());
  ASSERT_TRUE(press(del, Qt::Key_E));
  EXPECT_EQ(tollList()->count(), 0);
  // Answering No keeps the edits, leaving the ring count for Alt+A to apply.
  script->answers = {Answer::No};
  ASSERT_TRUE(press(cancel, Qt::Key_C));
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "SPECIAL CODES/AUTOPATCH CANCEL CHANGES");
  typeInto(edit("RingNumberSet"), "3");
  ASSERT_TRUE(press(applyButton, Qt::Key_A));
  EXPECT_EQ(window->cfg().RingNumber, "3");
  EXPECT_EQ(marker(), -1);
}

// The chooser has 200 slots, and index 4 is slot 5. The typed number is marked and sets marker 0.
// Slot 200 shows empty and unmarked, and back on slot 5 the number returns upper-cased. Apply
// flags slot 5 only and returns the chooser to slot 1.
TEST_F(AutopatchPageTest, AutodialSlotsAreEditedBehindTheirChooser) {
  Configuration& cfg = window->cfg();
  QComboBox* slot = combo("AutoDialSlotSet");
  ASSERT_EQ(slot->count(), 200);
  QLineEdit* number = edit("AutoDialNumberSet");
  slot->setCurrentIndex(4);
  typeInto(number, "5551212a");
  EXPECT_EQ(marker(), 0);
  EXPECT_TRUE(Page::isMarkedChanged(number));
  slot->setCurrentIndex(199);
  EXPECT_EQ(number->text(), "");
  EXPECT_FALSE(Page::isMarkedChanged(number));
  slot->setCurrentIndex(4);
  EXPECT_EQ(number->text(), "5551212A");
  apply();
  EXPECT_EQ(cfg.AutoDial[5], "5551212A");
  EXPECT_TRUE(cfg.AutoDialPending[5]);
  EXPECT_FALSE(cfg.AutoDialPending[200]);
  EXPECT_TRUE(cfg.AutopatchChanged);
  EXPECT_EQ(slot->currentIndex(), 0) << "slot 1 after Apply";
}

// After a toll change has been applied, a later Apply clears Saved again even with Saved set and
// no flag pending.
TEST_F(AutopatchPageTest, AfterAnAutopatchChangeEveryApplyMarksUnsaved) {
  Configuration& cfg = window->cfg();
  addToll("911");
  apply();
  ASSERT_FALSE(cfg.Saved);
  cfg.Saved = true;
  cfg.TollRestrictPending[1] = false;  // as if uploaded since
  apply();
  EXPECT_FALSE(cfg.Saved) << "the autopatch-changed flag stays for the whole run";
}

// Speech macro 7 is stored as "07" with DTMFRegenPending set and Saved cleared. Once that flag is
// cleared, another Apply leaves Saved set.
TEST_F(AutopatchPageTest, ChangingOnlyTheRegenerateMacroSetsTheSharedFlag) {
  Configuration& cfg = window->cfg();
  ASSERT_FALSE(cfg.AutopatchChanged);
  QComboBox* speech = combo("DTMFSpeechSet");
  EXPECT_EQ(speech->currentText(), "NONE");
  speech->setCurrentIndex(7);  // "7"
  apply();
  EXPECT_EQ(cfg.DTMFSpeech, "07");
  EXPECT_TRUE(cfg.DTMFRegenPending);
  EXPECT_FALSE(cfg.Saved);

  cfg.Saved = true;
  cfg.DTMFRegenPending = false;
  apply();
  EXPECT_TRUE(cfg.Saved) << "no flag of the page is set any more";
}

// Port and patch set to None store "99" and "0". The second-digit option stores "2" and the subset
// enable stores "1". The change mark lands on the option button's grandparent widget, not on the
// button itself.
TEST_F(AutopatchPageTest, ListsAndOptionsStoreTheirValues) {
  Configuration& cfg = window->cfg();
  QComboBox* ports = combo("DTMFPortSet");
  EXPECT_EQ(ports->count(), 8);
  ports->setCurrentIndex(ports->findText("None"));
  QComboBox* patch = combo("EnablePatchSet");
  patch->setCurrentIndex(patch->findText("None"));
  page->findChild<QRadioButton*>("SecondDigitSet")->setChecked(true);
  EXPECT_TRUE(Page::isMarkedChanged(page->findChild<QRadioButton*>("SecondDigitSet")->parentWidget()->parentWidget()));
  EXPECT_FALSE(Page::isMarkedChanged(page->findChild<QRadioButton*>("SecondDigitSet")));
  page->findChild<QCheckBox*>("MacroSubsetEnable")->setChecked(true);
  EXPECT_EQ(marker(), 0);
  apply();
  EXPECT_EQ(cfg.DTMFPort, "99");
  EXPECT_EQ(cfg.EnablePatch, "0");
  EXPECT_EQ(cfg.DTMFMuteDigitSelect, "2");
  EXPECT_EQ(cfg.MacroSubsetEnable, "1");
  EXPECT_TRUE(cfg.EnablePatchPending && cfg.DTMFMuteDigitSelectPending && cfg.MacroSubsetEnablePending);
}

// The scripted handler records the dialog's title and closes it with the dialog's own button, and
// this page's marker stays -1.
TEST_F(AutopatchPageTest, TheUnlockButtonOpensTheUnlockWindowAndChangesNothingHere) {
  std::string title;
  script->windows.push_back([&](QDialog* d) {
    title = d->windowTitle().toStdString();
    d->findChild<QPushButton*>("cmdClose")->click();
  });
  click("cmdUnlock");
  EXPECT_EQ(title, "Unlock, Lock, and Terminator");
  EXPECT_EQ(marker(), -1);
}

// Answering No keeps the edit, so CheckUnappliedChanges returns true and its own box is the last
// one shown.
TEST_F(AutopatchPageTest, CancelChangesSentenceAndUnappliedMessage) {
  typeInto(edit("RingNumberSet"), "3");
  script->answers = {Answer::No};
  click("CancelChanges");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "SPECIAL CODES/AUTOPATCH CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all Special Codes/Autopatch changes made since your last Special Codes/Autopatch "
            "'Apply' or Special Codes/Autopatch 'Cancel Changes'\n\n"
            "Yes to proceed, No to return to editing without cancelling");
  EXPECT_TRUE(page->CheckUnappliedChanges());
  EXPECT_EQ(script->boxes.back().title, "Unapplied Special Codes/Autopatch Changes");
}

// A pasted number with line breaks, a number the tones cannot dial, a character outside
// Latin-1: the phone number box refuses each with its message and nothing reaches the
// record or the file.
TEST_F(AutopatchPageTest, APhoneNumberTheLinksCannotDialIsRefusedPastedOrTyped) {
  Configuration& cfg = window->cfg();
  QLineEdit* number = edit("AutoDialNumberSet");
  combo("AutoDialSlotSet")->setCurrentIndex(2);
  for (const QString& text : {QStringLiteral("12\n[X]\nLock=9"), QStringLiteral("555-1212"),
                              QStringLiteral("12\u20ac3"), QStringLiteral("C\u00e9")}) {
    SCOPED_TRACE(text.toStdString());
    // A character outside Latin-1 is refused as it is pasted, the box keeping its text;
    // the rest when the box is left, the focus staying in it.
    const bool atPaste = text.contains(QChar(0x20ac));
    script->boxes.clear();
    // The text arrives through the clipboard, and Ctrl+V over the full selection replaces whatever
    // the box held.
    QApplication::clipboard()->setText(text);
    activate();
    number->setFocus(Qt::MouseFocusReason);
    number->selectAll();
    const QString before = number->text();
    QTest::keyClick(number, Qt::Key_V, Qt::ControlModifier);
    if (atPaste) {
      ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
      EXPECT_EQ(number->text(), before);
    }
    leaveBox(number);
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, "Phone Number");
    EXPECT_EQ(script->boxes[0].text,
              "Autopatch: Phone Number invalid.  Must be at most 24 DTMF characters (0-9, A-D, * and #)");
    if (!atPaste) {
      EXPECT_EQ(window->focusWidget(), number);
      apply();
      EXPECT_EQ(script->boxes.back().title, "APPLY FAIL");
    }
    // Neither path stores anything, so slot 3 stays empty and unflagged.
    EXPECT_EQ(cfg.AutoDial[3], "");
    EXPECT_FALSE(cfg.AutoDialPending[3]);
  }
  // A number both links dial alike goes in.
  script->boxes.clear();
  // Star, hash and lower-case d can all be dialled, and d is stored as D.
  typeInto(number, "*1#5551212d");
  leaveBox(number);
  apply();
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  EXPECT_EQ(cfg.AutoDial[3], "*1#5551212D");
  EXPECT_TRUE(cfg.AutoDialPending[3]);
}

TEST_F(AutopatchPageTest, ATollRestrictionTheLinksCannotDialIsNotAdded) {
  Configuration& cfg = window->cfg();
  // A dash, a space and é are each refused by Add with the toll message, and the list and marker
  // stay unchanged.
  for (const QString& text : {QStringLiteral("1-900"), QStringLiteral("9 00"), QStringLiteral("9\u00e900")}) {
    SCOPED_TRACE(text.toStdString());
    script->boxes.clear();
    // Pasted: the test keyboard types only ASCII.
    QApplication::clipboard()->setText(text);
    QLineEdit* entry = edit("TollRestrictSet");
    activate();
    entry->setFocus(Qt::MouseFocusReason);
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
    click("TollAdd");
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, "Toll Restrict");
    EXPECT_EQ(script->boxes[0].text,
              "Toll restriction invalid.  Must be at most 24 DTMF characters (0-9, A-D, * and #)");
    EXPECT_EQ(tollList()->count(), 0);
    EXPECT_EQ(marker(), -1);
  }
  // Lower-case letters are the tones' upper-case ones.
  script->boxes.clear();
  addToll("1900a");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  apply();
  EXPECT_EQ(cfg.TollRestrict[1], "1900A");
}

}  // namespace
}  // namespace korvo::test
