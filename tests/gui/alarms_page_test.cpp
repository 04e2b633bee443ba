// The Logic Alarms/Remote Base page through its real widgets: the alarms and memories
// behind their lists, the radio type's dependency, the prefix and memory checks, and what
// its Apply leaves to the selective update.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

#include "gui/sim_page_fixture.h"
#include "pages/alarms_page.h"

namespace korvo::test {
namespace {

// Drives the Logic Alarms/Remote Base page of a simulator-backed main window by setting its real
// widgets, then reading back message boxes, the focus, change marks, the working copy and the
// Configuration record. Each test first opens a freshly written configuration, with or without the
// clock option, through the fixture's open helper. Edits go in by typing, leaving boxes and
// clicking, and are followed by Apply, Cancel Changes, a save or the selective update.
// Parameterised suites cover the prefix checks, the per-memory field checks and every memory form
// carried through a saved file.
constexpr int kAlarmsTab = 8;

class AlarmsPageTest : public SimPageTest {
 protected:
  // Writes alarms.dat with the optional edit applied to its Configuration and with the clock
  // option flag, opens it at tab 8 and checks that the page there is an AlarmsPage. A failed
  // ASSERT here ends only this helper, so the calling test carries on.
  void open(const std::function<void(Configuration&)>& edit = {}, bool hasRtc = false) {
    openWithSimulator(writeConfig("alarms.dat", edit, hasRtc), kAlarmsTab);
    ASSERT_NE(dynamic_cast<AlarmsPage*>(page), nullptr);
  }
  QComboBox* list(const char* name) const { return child<QComboBox>(name); }
  // The assertion stops a missing text from reaching setCurrentIndex with findText's -1, which
  // would clear the selection instead of failing.
  void pick(const char* name, const QString& text) {
    QComboBox* c = list(name);
    const int at = c->findText(text);
    ASSERT_GE(at, 0) << name << " has no " << text.toStdString();
    c->setCurrentIndex(at);
  }
  // Memories and alarms are numbered from 1 but the lists index from 0, so memory 15 is index 14.
  void chooseMemory(int n) { list("OtherMemoryNum")->setCurrentIndex(n - 1); }
  void chooseAlarm(int n) { list("AlarmNumSet")->setCurrentIndex(n - 1); }
  QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
  QLineEdit* prefix() const { return box("RemoteBasePrefixSet"); }
  QLineEdit* frequency() const { return box("OtherFreqStringSet"); }
  QLineEdit* ctcss() const { return box("OtherCTCSSSet"); }
  // Collects the titles of every message box shown so far, in order, so a test can compare the
  // whole sequence at once.
  std::vector<std::string> titles() const {
    std::vector<std::string> t;
    for (const auto& b : script->boxes) t.push_back(b.title);
    return t;
  }
};

// In the default record, memory 1's offset digit 2 selects Simplex. Icom leaves YaesuType disabled
// at Non-Yaesu, and marker -1 shows that nothing is unapplied.
TEST_F(AlarmsPageTest, OpensOnAlarmOneAndMemoryOne) {
  open();
  EXPECT_EQ(list("AlarmNumSet")->count(), 5);
  EXPECT_EQ(list("OtherMemoryNum")->count(), 10) << "without the clock option";
  EXPECT_TRUE(child<QCheckBox>("LogicAlarmEnabled")->isChecked());
  EXPECT_EQ(list("UseLowMacroSet")->currentText(), "90");
  EXPECT_EQ(list("RadioType")->currentText(), "Icom");
  EXPECT_FALSE(list("YaesuType")->isEnabled());
  EXPECT_EQ(list("YaesuType")->currentText(), "Non-Yaesu");
  EXPECT_EQ(prefix()->text(), "B4");
  EXPECT_EQ(frequency()->text(), "146520");
  EXPECT_TRUE(child<QRadioButton>("OtherSimplex")->isChecked()) << "offset digit 2";
  EXPECT_EQ(ctcss()->text(), "10");
  EXPECT_TRUE(child<QRadioButton>("OtherNoPL")->isChecked());
  EXPECT_TRUE(child<QRadioButton>("FMSet")->isChecked());
  EXPECT_EQ(marker(), -1);
}

// With the clock option the memory list grows from 10 to 40 entries. Memory 15 of the default
// record is empty, so both boxes clear and every offset, tone and mode button is left unchecked
// without counting as a change.
TEST_F(AlarmsPageTest, ARtcControllerHasFortyMemoriesAndEmptyOnesShowNothing) {
  open({}, true);
  EXPECT_EQ(list("OtherMemoryNum")->count(), 40);
  chooseMemory(15);
  EXPECT_EQ(frequency()->text(), "");
  EXPECT_EQ(ctcss()->text(), "");
  for (const char* b : {"OtherMinus", "OtherSimplex", "OtherPlus", "OtherNoPL", "OtherEncode", "OtherDecode", "LSBSet",
                        "USBSet", "CWSet", "FMSet", "AMSet"})
    EXPECT_FALSE(child<QRadioButton>(b)->isChecked()) << b << ": no button for NONE";
  EXPECT_EQ(marker(), -1);
}

// Choosing Yaesu enables the model list; any other type disables it and resets it to Non-Yaesu
// with working copy "0". Apply with Yaesu and Non-Yaesu is refused as a whole: the record keeps
// RadioType "2", nothing is pending, Saved stays true, focus returns to RadioType and marker 0
// shows the edit is still unapplied. Once FT-857 is chosen, Apply stores RadioType "3" and
// YaesuType "4".
TEST_F(AlarmsPageTest, RadioTypeYaesuNeedsAYaesuModel) {
  open();
  pick("RadioType", "Yaesu");
  EXPECT_TRUE(list("YaesuType")->isEnabled());
  pick("YaesuType", "FT-817");
  pick("RadioType", "Kenwood V7A");
  EXPECT_FALSE(list("YaesuType")->isEnabled());
  EXPECT_EQ(list("YaesuType")->currentText(), "Non-Yaesu");
  EXPECT_EQ(page->workingCopy(SettingId::YaesuType), "0");

  pick("RadioType", "Yaesu");
  apply();
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Yaesu Type");
  EXPECT_EQ(script->boxes[0].text, "Yaesu Type required with Radio Type: Yaesu");
  EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(window->focusWidget(), list("RadioType"));
  EXPECT_EQ(window->cfg().RadioType, "2") << "nothing applied";
  EXPECT_FALSE(window->cfg().RadioTypePending);
  EXPECT_TRUE(window->cfg().Saved);
  EXPECT_EQ(marker(), 0);

  pick("YaesuType", "FT-857");
  apply();
  EXPECT_EQ(window->cfg().RadioType, "3");
  EXPECT_EQ(window->cfg().YaesuType, "4");
  EXPECT_TRUE(window->cfg().RadioTypePending);
  EXPECT_EQ(marker(), -1);
}

// One prefix entry: the text typed, the NewTerminator set before it, the box titles that leaving
// the box raises, and the value expected in the record.
struct PrefixCase {
  const char* typed;
  const char* shown;        // the box when left
  const char* newTerminator;
  std::vector<std::string> titles;  // the boxes shown
  const char* stored;       // after Apply; nullptr: refused
  friend void PrintTo(const PrefixCase& c, std::ostream* os) { *os << "typed '" << c.typed << "'"; }
};

class RemoteBasePrefixTest : public AlarmsPageTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(RemoteBasePrefixTest, DtmfCharactersClearOfTheTerminators) {
  const PrefixCase& c = GetParam();
  open();
  // NewTerminator is written to the record before typing, so the check run on leaving the box
  // already sees it.
  window->cfg().NewTerminator = c.newTerminator;
  typeInto(prefix(), c.typed);
  leaveBox(prefix());
  EXPECT_EQ(prefix()->text().toStdString(), c.shown);
  EXPECT_EQ(titles(), c.titles);
  // A refused prefix keeps the focus in its box, and the test stops before Apply.
  if (!c.stored) {
    EXPECT_EQ(window->focusWidget(), prefix());
    return;
  }
  EXPECT_NE(window->focusWidget(), prefix());
  apply();
  EXPECT_EQ(window->cfg().RemoteBasePrefix, c.stored);
  // The pending flag is expected only when the stored prefix differs from the default B4; an empty
  // entry, for example, leaves B4 in place and sets no flag.
  EXPECT_EQ(window->cfg().RemoteBasePrefixPending, std::string(c.stored) != "B4");
}

// An empty entry keeps B4, and "a*1#5" is stored upper-cased as "A*1#5". "C1" checked against
// NewTerminator "c" is refused, so the comparison ignores case.
INSTANTIATE_TEST_SUITE_P(
    Values, RemoteBasePrefixTest,
    ::testing::Values(PrefixCase{"", "B4", "", {}, "B4"}, PrefixCase{"a*1#5", "a*1#5", "", {}, "A*1#5"},
                      PrefixCase{"12X", "12X", "", {"Remote Base Prefix"}, nullptr},
                      // The terminator (D) in the prefix: warned, and taken.
                      PrefixCase{"1d", "1d", "", {"Remote Base Prefix"}, "1D"},
                      // The terminator about to be programmed: refused.
                      PrefixCase{"C1", "C1", "c", {"Remote Base Prefix"}, nullptr}));

// Three entries are left in turn: a non-DTMF character, one holding the current terminator set to
// '#', and one holding NewTerminator "a", which the message quotes upper-cased as 'A'. Every one
// of the three boxes uses the exclamation icon.
TEST_F(AlarmsPageTest, PrefixMessagesWordForWord) {
  open([](Configuration& c) { c.Terminator = "#"; });
  typeInto(prefix(), "12X");
  leaveBox(prefix());
  typeInto(prefix(), "1#");
  leaveBox(prefix());
  window->cfg().NewTerminator = "a";
  typeInto(prefix(), "A2");
  leaveBox(prefix());
  ASSERT_EQ(script->boxes.size(), 3u) << script->titles();
  EXPECT_EQ(script->boxes[0].text,
            "Remote Base Setup: Remote Base Prefix is invalid.  Must be 1-5 valid DTMF characters");
  EXPECT_EQ(script->boxes[1].text,
            "*** WARNING  WARNING  WARNING ***\nThe Remote Base Prefix string contains the character that is presently "
            "defined as your DTMF Terminator ('#')\n\nChange the Terminator before trying to upload the new Remote "
            "Base Prefix or else change the Remote Base Terminator\nFailure to do so will result in loss of your new "
            "Remote Base Prefix");
  EXPECT_EQ(script->boxes[2].text,
            "The Remote Base Prefix string may not contain the character that is going to be uploaded to the "
            "controller as your new Terminator Digit ('A')");
  for (const auto& b : script->boxes) EXPECT_EQ(b.icon, Icon::Exclamation);
}

// A record prefix of "0" shows as "No Prefix" while the working copy keeps "0". Typing the shown
// text back maps to "0" again, so there is no box, no change mark and no pending flag, and Saved
// stays true after Apply.
TEST_F(AlarmsPageTest, NoPrefixSurvivesAVisitUnchanged) {
  open([](Configuration& c) { c.RemoteBasePrefix = "0"; });
  ASSERT_EQ(window->cfg().RemoteBasePrefix, "0");
  EXPECT_EQ(prefix()->text(), "No Prefix");
  EXPECT_EQ(page->workingCopy(SettingId::RemoteBasePrefix), "0");
  typeInto(prefix(), "No Prefix");  // typed back as it was shown
  leaveBox(prefix());
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  EXPECT_FALSE(Page::isMarkedChanged(prefix()));
  apply();
  EXPECT_EQ(window->cfg().RemoteBasePrefix, "0");
  EXPECT_FALSE(window->cfg().RemoteBasePrefixPending);
  EXPECT_TRUE(window->cfg().Saved);
  EXPECT_EQ(prefix()->text(), "No Prefix");
}

// "14652" is padded to six digits as "014652". Edits are held per memory: memory 1 still shows its
// untouched Simplex state, and back on memory 3 the edits remain marked. Apply appends the offset
// digit, so Plus gives "0146523", while memory 1 keeps "1465202".
TEST_F(AlarmsPageTest, AFiveDigitFrequencyIsPaddedAndAppliedWithItsOffset) {
  open();
  chooseMemory(3);
  typeInto(frequency(), "14652");
  leaveBox(frequency());
  EXPECT_EQ(frequency()->text(), "014652");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  child<QRadioButton>("OtherPlus")->setChecked(true);
  EXPECT_TRUE(Page::isMarkedChanged(child<QRadioButton>("OtherPlus")));
  // Marker 0 while an edit is still unapplied.
  EXPECT_EQ(marker(), 0);
  chooseMemory(1);
  EXPECT_FALSE(Page::isMarkedChanged(frequency()));
  EXPECT_TRUE(child<QRadioButton>("OtherSimplex")->isChecked());
  chooseMemory(3);
  EXPECT_TRUE(Page::isMarkedChanged(frequency())) << "memory 3 is still edited";
  EXPECT_TRUE(child<QRadioButton>("OtherPlus")->isChecked());
  apply();
  EXPECT_EQ(window->cfg().FreqString[3], "0146523");
  EXPECT_EQ(window->cfg().FreqString[1], "1465202");
  EXPECT_TRUE(window->cfg().RemoteMemoryPending);
  EXPECT_FALSE(window->cfg().Saved);
}

// One field check, where an empty title means the entry is accepted with no box.
struct MemoryCase {
  bool hasRtc;
  int memory;
  const char* box;  // "freq" or "ctcss"
  const char* typed;
  const char* shown;
  const char* title;  // empty: accepted
  const char* text;
  friend void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << "memory " << c.memory << " " << c.box << " '" << c.typed << "'";
  }
};

class RemoteMemoryFieldTest : public AlarmsPageTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(RemoteMemoryFieldTest, RequiredUpToTenAndInRange) {
  const MemoryCase& c = GetParam();
  open({}, c.hasRtc);
  chooseMemory(c.memory);
  // Any box name other than "freq" selects the CTCSS box.
  QLineEdit* b = std::string(c.box) == "freq" ? frequency() : ctcss();
  typeInto(b, c.typed);
  leaveBox(b);
  EXPECT_EQ(b->text().toStdString(), c.shown);
  if (!*c.title) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    return;
  }
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, c.title);
  EXPECT_EQ(script->boxes[0].text, c.text);
  EXPECT_EQ(window->focusWidget(), b);
}

// Without the clock option, memories 1–10 require both fields, and the message names the memory
// left empty. Memories 15 and 40 exist only with the option and may stay empty. CTCSS "7" is
// padded to "07", 49 is the highest code accepted and 50 is refused.
INSTANTIATE_TEST_SUITE_P(
    Values, RemoteMemoryFieldTest,
    ::testing::Values(
        MemoryCase{false, 5, "freq", "", "", "Remote Base Frequency",
                   "Remote Base Memory: Frequency is required for Remote Base Memories 1-10\nRemote Base Memory 5"},
        MemoryCase{true, 15, "freq", "", "", "", ""},
        MemoryCase{false, 2, "freq", "4462500", "4462500", "", ""},
        MemoryCase{false, 4, "ctcss", "7", "07", "", ""},
        MemoryCase{false, 4, "ctcss", "49", "49", "", ""},
        MemoryCase{false, 4, "ctcss", "50", "50", "Remote Base CTCSS",
                   "Remote Base Memory: CTCSS code invalid, must be between numeric and must be valid for the "
                   "radio\nRemote Base Memory 4"},
        MemoryCase{false, 10, "ctcss", "", "", "Remote Base CTCSS",
                   "Remote Base Memory: CTCSS is required for Remote Base Memories 1-10\nRemote Base Memory 10"},
        MemoryCase{true, 40, "ctcss", "", "", "", ""}));

// The emptied frequency raises its box on leaving, Apply raises it again and then APPLY FAIL. The
// record keeps memory 5's "1465202" and nothing is pending.
TEST_F(AlarmsPageTest, AnEmptiedFrequencyIsRefusedAgainByApply) {
  open();
  chooseMemory(5);
  typeInto(frequency(), "");
  leaveBox(frequency());
  apply();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Remote Base Frequency", "Remote Base Frequency", "APPLY FAIL"}));
  EXPECT_EQ(window->cfg().FreqString[5], "1465202");
  EXPECT_FALSE(window->cfg().RemoteMemoryPending);
}

// Memory 12 gets a frequency and Plus but no tone or mode. Apply reports the memory as
// inconsistent, quoting offset digit 3 and NONE for the rest, yet still stores "1465203", sets
// RemoteMemoryPending and leaves marker -1.
TEST_F(AlarmsPageTest, AHalfEnteredMemoryIsReportedAndStillApplied) {
  open({}, true);
  chooseMemory(12);
  typeInto(frequency(), "146520");
  leaveBox(frequency());
  QTest::mouseClick(child<QRadioButton>("OtherPlus"), Qt::LeftButton);
  apply();
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Remote Base Error");
  EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(script->boxes[0].text,
            "WARNING\n\nData for Remote Base Memories is inconsistent.  Some of the parameters for a memory have been "
            "entered and some have not been entered (value of 'NONE').\nFor example: \nRemote Base Memory = 12\n"
            "  Freq = '146520'\n  Offset = '3'\n  CTCSS = 'NONE'\n  CTCSS Mode = 'NONE'\n  Radio Mode = 'NONE'\n\n"
            "Data for the following Remote Base Memories is inconsistent and data for these individual memories will "
            "not be uploaded to the controller:\n12");
  EXPECT_EQ(window->cfg().FreqString[12], "1465203");
  EXPECT_TRUE(window->cfg().RemoteMemoryPending);
  EXPECT_EQ(marker(), -1);
}

// Every form a remote base memory can take, entered with the mouse and the keyboard,
// applied, saved and opened again: what Apply stored comes back unchanged. A frequency
// without its offset has no form the file can hold, and is refused.
struct MemoryForm {
  const char* name;
  int memory;
  const char* frequency;  // typed; nullptr: left as it is
  const char* offset;     // the button clicked; nullptr: none
  const char* ctcss;
  const char* pl;
  const char* mode;
  // The record after Apply, and again after the file is opened anew; nullptr: refused.
  const char* freqString;
  const char* ctcssCode;
  const char* ctcssMode;
  const char* radioMode;
  friend void PrintTo(const MemoryForm& f, std::ostream* os) { *os << f.name; }
};

class RemoteMemoryFormTest : public AlarmsPageTest, public ::testing::WithParamInterface<MemoryForm> {
 protected:
  // Home moves to memory 1 whatever is shown, so n - 1 Down presses land on memory n; memory 15,
  // for example, takes 14 presses.
  void pickMemory(int n) {
    // With the keyboard, as a user without a mouse picks it.
    QComboBox* c = list("OtherMemoryNum");
    activate();
    c->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c, Qt::Key_Home);
    for (int k = 1; k < n; ++k) QTest::keyClick(c, Qt::Key_Down);
    ASSERT_EQ(c->currentText().toInt(), n);
  }
  // A nullptr button is skipped, so a form field left nullptr keeps whatever the memory already
  // held.
  void click(const char* button) {
    if (button) QTest::mouseClick(child<QRadioButton>(button), Qt::LeftButton);
  }
};

TEST_P(RemoteMemoryFormTest, WhatApplyStoresOpensUnchanged) {
  const MemoryForm& f = GetParam();
  open({}, true);
  // A copy taken before any edit, so the refused case can show that the memory's record is
  // unchanged.
  const Configuration before = window->cfg();
  pickMemory(f.memory);
  if (f.frequency) {
    typeInto(frequency(), f.frequency);
    leaveBox(frequency());
  }
  click(f.offset);
  if (f.ctcss) {
    typeInto(ctcss(), f.ctcss);
    leaveBox(ctcss());
  }
  click(f.pl);
  click(f.mode);
  QTest::mouseClick(child<QPushButton>("Apply"), Qt::LeftButton);
  const Configuration& cfg = window->cfg();
  // A nullptr freqString marks a refused form: Apply stores nothing and the offset box is the only
  // complaint. The memory stays shown, with the focus on OtherMinus so the user can pick an
  // offset.
  if (!f.freqString) {
    ASSERT_EQ(script->withTitle("Remote Base Offset").size(), 1u) << script->titles();
    EXPECT_EQ(script->withTitle("Remote Base Offset")[0].text,
              "Remote Base Memory: Offset is required with a Frequency (- Minus, Simplex or + Plus)\nRemote Base "
              "Memory " + std::to_string(f.memory) + "\n\nChanges were NOT applied");
    EXPECT_EQ(script->withTitle("Remote Base Error").size(), 0u) << "nothing is stored, so nothing is warned about";
    EXPECT_EQ(cfg.FreqString[f.memory], before.FreqString[f.memory]);
    EXPECT_FALSE(cfg.RemoteMemoryPending);
    EXPECT_TRUE(cfg.Saved);
    EXPECT_NE(marker(), -1);
    EXPECT_EQ(list("OtherMemoryNum")->currentText().toInt(), f.memory) << "the memory to mend is shown";
    EXPECT_EQ(window->focusWidget(), child<QRadioButton>("OtherMinus"));
    return;
  }
  // An accepted form must not reach APPLY FAIL, and its four record fields must match before
  // saving.
  EXPECT_EQ(script->withTitle("APPLY FAIL").size(), 0u) << script->titles();
  EXPECT_EQ(cfg.FreqString[f.memory], f.freqString);
  EXPECT_EQ(cfg.CTCSS[f.memory], f.ctcssCode);
  EXPECT_EQ(cfg.CTCSSMode[f.memory], f.ctcssMode);
  EXPECT_EQ(cfg.RadioMode[f.memory], f.radioMode);
  ASSERT_EQ(marker(), -1);

  // The record is saved through the File menu, the boxes are cleared and the same file is opened
  // again. The memory must read back identically, and the error log must not report any value as
  // not valid.
  trigger("mnuFileSave");
  const std::filesystem::path file = cfg.DatFilePath;
  script->boxes.clear();
  openFile(file);
  ASSERT_TRUE(window->cfg().ConfigurationLoaded) << script->titles();
  EXPECT_EQ(window->cfg().FreqString[f.memory], f.freqString);
  EXPECT_EQ(window->cfg().CTCSS[f.memory], f.ctcssCode);
  EXPECT_EQ(window->cfg().CTCSSMode[f.memory], f.ctcssMode);
  EXPECT_EQ(window->cfg().RadioMode[f.memory], f.radioMode);
  EXPECT_EQ(readText(dir.path() / "home" / "error.log").find("not valid"), std::string::npos)
      << readText(dir.path() / "home" / "error.log");

  // The page shows the memory as it was entered, every control black.
  clickTab(kAlarmsTab);
  // The test's page pointer is taken from the window again, so child lookups go through the page
  // shown after reopening.
  page = window->page(kAlarmsTab);
  pickMemory(f.memory);
  const std::string stored = f.freqString;
  // The box shows the stored frequency without its trailing offset digit, so "0146523" shows as
  // "014652" and NONE shows as empty.
  EXPECT_EQ(frequency()->text().toStdString(), stored == "NONE" ? "" : stored.substr(0, stored.size() - 1));
  if (f.offset) EXPECT_TRUE(child<QRadioButton>(f.offset)->isChecked()) << f.offset;
  if (f.pl) EXPECT_TRUE(child<QRadioButton>(f.pl)->isChecked()) << f.pl;
  if (f.mode) EXPECT_TRUE(child<QRadioButton>(f.mode)->isChecked()) << f.mode;
  EXPECT_FALSE(Page::isMarkedChanged(frequency()));
  EXPECT_EQ(marker(), -1);
}

// Minus, Simplex and Plus append 1, 2 and 3. Encode and decode store CTCSS mode 1 and 2, USB, FM
// and AM store radio mode 2, 4 and 5, and fields left untouched read NONE. The last form has a
// frequency but no offset, so it is refused. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Forms, RemoteMemoryFormTest,
    ::testing::Values(
        MemoryForm{"every_field_of_memory_3", 3, "14652", "OtherPlus", "7", "OtherEncode", "USBSet", "0146523", "07",
                   "1", "2"},
        MemoryForm{"an_empty_memory_above_ten_filled", 15, "146940", "OtherMinus", "12", "OtherDecode", "FMSet",
                   "1469401", "12", "2", "4"},
        MemoryForm{"a_frequency_and_offset_alone", 12, "4462500", "OtherSimplex", nullptr, nullptr, nullptr,
                   "44625002", "NONE", "NONE", "NONE"},
        MemoryForm{"a_tone_without_a_frequency", 20, nullptr, nullptr, "5", "OtherEncode", "AMSet", "NONE", "05", "1",
                   "5"},
        MemoryForm{"a_frequency_without_its_offset", 14, "146520", nullptr, "10", "OtherNoPL", "FMSet", nullptr,
                   nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Alarm 3 is disabled and given low macro 5. On alarm 1 its own values show unmarked, with marker
// 0 noting the edit, and back on alarm 3 the edits remain. Apply stores "05" and "0" and flags
// only the low macro and the enable. The update then sends exactly two lines, the simulator holds
// the disabled alarm and the pending flag is cleared.
TEST_F(AlarmsPageTest, AnAlarmEditSurvivesAVisitAndApplysFlagsSendExactlyItsLines) {
  open();
  chooseAlarm(3);
  child<QCheckBox>("LogicAlarmEnabled")->setChecked(false);
  pick("UseLowMacroSet", "5");
  chooseAlarm(1);
  EXPECT_TRUE(child<QCheckBox>("LogicAlarmEnabled")->isChecked());
  EXPECT_FALSE(Page::isMarkedChanged(list("UseLowMacroSet")));
  EXPECT_EQ(marker(), 0);
  chooseAlarm(3);
  EXPECT_EQ(list("UseLowMacroSet")->currentText(), "5");
  EXPECT_TRUE(Page::isMarkedChanged(list("UseLowMacroSet")));
  apply();
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.AlarmLowMacroNum[3], "05");
  EXPECT_EQ(cfg.Alarm[3], "0");
  EXPECT_TRUE(cfg.AlarmLowMacroNumPending[3]);
  EXPECT_TRUE(cfg.AlarmPending[3]);
  EXPECT_FALSE(cfg.AlarmHighMacroNumPending[3]);
  EXPECT_EQ(selectiveUpdate(), (std::vector<std::string>{"1*2101305", "13910"}));
  EXPECT_EQ(sim.record().Alarm[3], "0");
  EXPECT_FALSE(window->cfg().AlarmPending[3]);
}

// The first line of the update carries the new prefix C7. The memory line is checked only for
// presence anywhere in the list, and both pending flags are cleared afterwards.
TEST_F(AlarmsPageTest, AppliedMemoryAndPrefixReachTheControllerThroughTheUpdate) {
  open();
  typeInto(prefix(), "C7");
  leaveBox(prefix());
  chooseMemory(3);
  typeInto(frequency(), "14652");
  leaveBox(frequency());
  child<QRadioButton>("OtherPlus")->setChecked(true);
  apply();
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  const std::vector<std::string> sent = selectiveUpdate();
  EXPECT_EQ(sent.front(), "1*2060C7");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "1**C710146523"), sent.end());
  EXPECT_EQ(sim.record().FreqString[3], "0146523");
  EXPECT_EQ(sim.record().RemoteBasePrefix, "C7");
  EXPECT_FALSE(window->cfg().RemoteMemoryPending);
  EXPECT_FALSE(window->cfg().RemoteBasePrefixPending);
}

// With Yes scripted, Cancel Changes shows its confirmation and reloads memory 2 from the record,
// so it is Simplex again, unmarked, with marker -1.
TEST_F(AlarmsPageTest, CancelChangesRestoresTheSplitMemory) {
  open();
  chooseMemory(2);
  child<QRadioButton>("OtherMinus")->setChecked(true);
  script->answers = {Answer::Yes};
  cancelChanges();
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "ALARM/REMOTE BASE CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all Alarm/RemoteBase changes made since your last Alarm/Remote Base 'Apply' or "
            "Alarm/Remote Base 'Cancel Changes'\n\nYes to proceed, No to return to editing without cancelling");
  EXPECT_TRUE(child<QRadioButton>("OtherSimplex")->isChecked());
  EXPECT_FALSE(Page::isMarkedChanged(child<QRadioButton>("OtherSimplex")));
  EXPECT_EQ(marker(), -1);
}

}  // namespace
}  // namespace korvo::test
