// The Analog page through its real widgets: the channel tabs, the reference and the meter
// alarms behind their list, and what its Apply leaves to the selective update.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "gui/sim_page_fixture.h"
#include "pages/analog_page.h"

namespace korvo::test {
namespace {

// Drives the Analog page of a simulator-backed main window, opened on default settings in SetUp,
// through its inner tabs: Ch 1 to Ch 8, then a ninth tab for the reference and the meter alarms.
// Tests type into boxes, leave them and read back message boxes, focus, change marks, the record
// and the simulator. Parameterised suites cover the trip value and the channel and reference
// ranges. Apply stores into the Configuration, and the selective update sends only what it
// flagged.
constexpr int kAnalogTab = 4;
constexpr int kAlarmsTab = 8;  // "Reference / Meter Alarms", after "Ch 1".."Ch 8"

class AnalogPageTest : public SimPageTest {
 protected:
  void SetUp() override {
    SimPageTest::SetUp();
    openWithSimulator(writeDefaults("analog.dat"), kAnalogTab);
    ASSERT_NE(dynamic_cast<AnalogPage*>(page), nullptr);
  }
  // This indexes the page's inner tab widget, not the main window's tabs.
  void showTab(int index) { page->tabs()->setCurrentIndex(index); }
  void chooseAlarm(int n) { child<QComboBox>("MeterAlarmNumSet")->setCurrentIndex(n - 1); }
  QLineEdit* trip() const { return child<QLineEdit>("MeterSetPointSet"); }
};

// The port follows the inner tab and is one above its index, so tab 5 is port 6.
TEST_F(AnalogPageTest, TabsAndChannelControls) {
  ASSERT_EQ(page->tabs()->count(), 9);
  EXPECT_EQ(page->tabs()->tabText(0), "Ch 1");
  EXPECT_EQ(page->tabs()->tabText(7), "Ch 8");
  EXPECT_EQ(page->tabs()->tabText(8), "Reference / Meter Alarms");
  EXPECT_EQ(page->currentPort(), 1);
  showTab(5);
  EXPECT_EQ(page->currentPort(), 6) << "the channel follows the tab";
  EXPECT_EQ(child<QComboBox>("MeterType_6")->currentText(), "OFF");
  EXPECT_EQ(child<QLineEdit>("VrefSetting")->text(), "500");
  EXPECT_EQ(child<QComboBox>("MeterAlarmTypeSet")->currentText(), "Disabled");
}

struct TripCase {
  const char* typed;
  const char* shown;
  bool valid;
  // This value is read only when valid is true.
  const char* stored = "";  // in the record after Apply, when valid
  friend void PrintTo(const TripCase& c, std::ostream* os) { *os << "typed '" << c.typed << "'"; }
};

class TripValueTest : public AnalogPageTest, public ::testing::WithParamInterface<TripCase> {};

TEST_P(TripValueTest, HundredthsUpTo35000WithALeadingA) {
  const TripCase& c = GetParam();
  showTab(kAlarmsTab);
  chooseAlarm(3);
  typeInto(trip(), c.typed);
  // Checked before leaving the box, because the minus becomes A while typing: "-250" already shows
  // "A250".
  EXPECT_EQ(trip()->text().toStdString(), c.shown) << "a typed minus shows as A at once";
  leaveBox(trip());
  if (c.valid) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    apply();
    EXPECT_EQ(window->cfg().MeterSetPoint[3], c.stored);
    EXPECT_TRUE(window->cfg().MeterAlarmPending[3]);
    EXPECT_FALSE(window->cfg().MeterAlarmPending[1]);
  } else {
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, "Meter Trip Value");
    EXPECT_EQ(script->boxes[0].text,
              "Trip Value invalid, must be between 0 and 35000 with a leading 'A' allowed to indicate negative");
    EXPECT_EQ(window->focusWidget(), trip());
  }
}

// 35000 is the highest value accepted, and A0 is accepted too. A lower-case a shows as typed but
// is stored as A. 35001, with or without A, and a decimal point are all refused with the same
// message.
INSTANTIATE_TEST_SUITE_P(Values, TripValueTest,
                         ::testing::Values(TripCase{"35000", "35000", true, "35000"}, TripCase{"A0", "A0", true, "A0"},
                                           TripCase{"-250", "A250", true, "A250"}, TripCase{"a12", "a12", true, "A12"},
                                           TripCase{"35001", "35001", false}, TripCase{"A35001", "A35001", false},
                                           TripCase{"2.5", "2.5", false}));

struct RangeCase {
  const char* box;
  int tab;
  const char* value;
  const char* title;  // empty: accepted
  const char* text;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.box << "=" << c.value; }
};

class AnalogRangeTest : public AnalogPageTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(AnalogRangeTest, BoundsAndMessages) {
  const RangeCase& c = GetParam();
  showTab(c.tab);
  QLineEdit* box = child<QLineEdit>(c.box);
  ASSERT_NE(box, nullptr) << c.box;
  typeInto(box, c.value);
  leaveBox(box);
  if (!*c.title) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    return;
  }
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, c.title);
  EXPECT_EQ(script->boxes[0].text, c.text);
  EXPECT_EQ(window->focusWidget(), box);
}

// The four channel values accept 0 to 32767 and VREF accepts 0 to 520; each refused value keeps
// the focus in its box.
INSTANTIATE_TEST_SUITE_P(
    Fields, AnalogRangeTest,
    ::testing::Values(RangeCase{"RealLowSetting_1", 0, "32767", "", ""},
                      RangeCase{"RealLowSetting_1", 0, "32768", "Real Low", "Real Low invalid, must be between 0 and 32767"},
                      RangeCase{"MeterLowSetting_4", 3, "40000", "Meter Low",
                                "Meter Low invalid, must be between 0 and 32767"},
                      RangeCase{"RealHighSetting_2", 1, "99999", "Real High",
                                "Real High invalid, must be between 0 and 32767"},
                      RangeCase{"MeterHighSetting_8", 7, "32768", "Meter High",
                                "Meter High invalid, must be between 0 and 32767"},
                      RangeCase{"VrefSetting", kAlarmsTab, "520", "", ""},
                      RangeCase{"VrefSetting", kAlarmsTab, "521", "VREF", "VREF invalid, must be between 0 and 520"}));

// "-75" on alarm 2 shows as "A75". Alarm 5 then shows its own unmarked "0" while the marker keeps
// its value, and back on alarm 2 the edit is marked again.
TEST_F(AnalogPageTest, AnEditedTripValueSurvivesAVisitToAnotherAlarm) {
  showTab(kAlarmsTab);
  chooseAlarm(2);
  typeInto(trip(), "-75");
  leaveBox(trip());
  EXPECT_EQ(marker(), 6);
  chooseAlarm(5);
  EXPECT_EQ(trip()->text(), "0");
  EXPECT_FALSE(Page::isMarkedChanged(trip()));
  EXPECT_EQ(marker(), 6);
  chooseAlarm(2);
  EXPECT_EQ(trip()->text(), "A75");
  EXPECT_TRUE(Page::isMarkedChanged(trip()));
  // Apply re-checks the alarm shown; alarm 5 is shown instead and is good, alarm 2 went in
  // when its box was left.
  chooseAlarm(5);
  apply();
  EXPECT_EQ(window->cfg().MeterSetPoint[2], "A75");
  EXPECT_TRUE(window->cfg().MeterAlarmPending[2]);
  EXPECT_FALSE(window->cfg().MeterAlarmPending[5]);
}

// The box filters to digits while typing, so "12x" shows "12". An emptied channel box or trip box
// becomes "0" on leaving, with no message.
TEST_F(AnalogPageTest, EmptiedBoxesBecomeZero) {
  showTab(2);
  QLineEdit* low = child<QLineEdit>("RealLowSetting_3");
  typeInto(low, "12x");
  EXPECT_EQ(low->text(), "12") << "digits only";
  leaveBox(low);
  typeInto(low, "");
  leaveBox(low);
  EXPECT_EQ(low->text(), "0");
  showTab(kAlarmsTab);
  typeInto(trip(), "");
  leaveBox(trip());
  EXPECT_EQ(trip()->text(), "0");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
}

// Channel 3, VREF and alarm 4 are edited. The trip box is never left, yet Apply still takes "-250"
// as A250. The update sends exactly four lines in a fixed order, clears all three pending flags
// and leaves A250 in the simulator's record.
TEST_F(AnalogPageTest, ApplysFlagsSendExactlyTheChangedChannelReferenceAndAlarm) {
  showTab(2);
  child<QComboBox>("MeterType_3")->setCurrentIndex(1);  // "Volts"
  typeInto(child<QLineEdit>("RealHighSetting_3"), "150");
  leaveBox(child<QLineEdit>("RealHighSetting_3"));
  showTab(kAlarmsTab);
  typeInto(child<QLineEdit>("VrefSetting"), "512");
  leaveBox(child<QLineEdit>("VrefSetting"));
  chooseAlarm(4);
  child<QComboBox>("MeterNumSet")->setCurrentIndex(2);        // meter 3
  child<QComboBox>("MeterAlarmTypeSet")->setCurrentIndex(1);  // "Low"
  typeInto(trip(), "-250");
  child<QComboBox>("MeterMacroSet")->setCurrentIndex(6);      // "07"
  apply();
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.Meter[3], "1");
  EXPECT_EQ(cfg.MeterNum[4], "3");
  EXPECT_EQ(cfg.MeterMacro[4], "07");
  EXPECT_FALSE(cfg.Saved);
  const std::vector<std::string> sent = selectiveUpdate();
  EXPECT_EQ(sent, (std::vector<std::string>{"1*20643*1*0*0*150*0*", "1*2065512", "1*20664*3*1*A250*07*", "1160041"}));
  EXPECT_FALSE(window->cfg().MeterPending[3]);
  EXPECT_FALSE(window->cfg().VrefPending);
  EXPECT_FALSE(window->cfg().MeterAlarmPending[4]);
  EXPECT_EQ(sim.record().MeterSetPoint[4], "A250");
}

// With Yes scripted, Cancel Changes reloads VREF from the record, so it reads 500 again, and the
// marker returns to -1.
TEST_F(AnalogPageTest, CancelChangesRestoresTheRecord) {
  showTab(kAlarmsTab);
  typeInto(child<QLineEdit>("VrefSetting"), "100");
  script->answers = {Answer::Yes};
  cancelChanges();
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "ANALOG CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all Analog changes made since your last Analog 'Apply' or Analog 'Cancel Changes'\n\n"
            "Yes to proceed, No to return to editing without cancelling");
  EXPECT_EQ(child<QLineEdit>("VrefSetting")->text(), "500");
  EXPECT_EQ(marker(), -1);
}

}  // namespace
}  // namespace korvo::test
