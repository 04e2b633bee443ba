// The Scheduler/Clock page through its real widgets, with the simulated controller behind
// the serial link for Set Clock and for the lines its Apply leaves to the selective update.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/sim_page_fixture.h"
#include "pages/scheduler_page.h"

namespace korvo::test {
namespace {

// Index of the page that every test in this fixture opens, passed to openWithSimulator in SetUp.
constexpr int kSchedulerTab = 3;

// Each test starts from a freshly written scheduler.dat whose setpoint 2 has the hour "99", opened
// with the simulated controller on the Scheduler page.
class SchedulerPageTest : public SimPageTest {
 protected:
  void SetUp() override {
    SimPageTest::SetUp();
    // Setpoint 2 runs every hour; the file keeps that as "0A".
    openWithSimulator(writeConfig("scheduler.dat", [](Configuration& c) { c.Hours[2] = "99"; }), kSchedulerTab);
    // Being in SetUp, a failure here ends the test before its body runs, so the bodies may use the
    // page's widgets without checking the page's type.
    ASSERT_NE(dynamic_cast<SchedulerPage*>(page), nullptr);
  }
  QComboBox* list(const char* name) const { return child<QComboBox>(name); }
  // Setpoints are numbered from 1 and the chooser from 0: setpoint 3 is entry 2.
  void chooseSetpoint(int n) { list("SetPointNumSet")->setCurrentIndex(n - 1); }
  // Selects by the shown text rather than by index, and stops the test with the chooser's name and
  // the text when findText finds nothing (-1).
  void pick(const char* name, const QString& text) {
    QComboBox* c = list(name);
    const int at = c->findText(text);
    ASSERT_GE(at, 0) << name << " has no " << text.toStdString();
    c->setCurrentIndex(at);
  }
  QLineEdit* correction() const { return child<QLineEdit>("ClockCorrectionSet"); }
};

// Setpoint 1 shows the values written by writeConfig. Choosing setpoint 2 shows its stored "99" as
// "Every Hour", and only fills the widgets from the record.
TEST_F(SchedulerPageTest, OpensOnSetpointOneAndShowsEveryHour) {
  EXPECT_EQ(window->cfg().Hours[2], "99") << "the load turns the file's 0A back into 99";
  EXPECT_EQ(list("SetPointNumSet")->currentText(), "1");
  EXPECT_EQ(list("HoursSet")->currentText(), "Disabled");
  EXPECT_EQ(list("DOWSet")->currentText(), "Everyday");
  EXPECT_EQ(list("MinutesSet")->currentText(), "00");
  EXPECT_EQ(list("MacroSet")->currentText(), "90");
  chooseSetpoint(2);
  EXPECT_EQ(list("HoursSet")->currentText(), "Every Hour");
  // A value filled in from the record is not marked as changed.
  EXPECT_FALSE(Page::isMarkedChanged(list("HoursSet")));
  EXPECT_EQ(marker(), -1) << "choosing a setpoint is no edit";
}

// An unapplied edit is kept per setpoint: leaving setpoint 3 shows setpoint 7's own values, and
// coming back shows the edit again, still marked.
TEST_F(SchedulerPageTest, AnEditedHourSurvivesAVisitToAnotherSetpoint) {
  chooseSetpoint(3);
  pick("HoursSet", "5 AM");
  EXPECT_TRUE(Page::isMarkedChanged(list("HoursSet")));
  // The first edit moves marker() from -1 to 0, and a later change of setpoint leaves it there.
  EXPECT_EQ(marker(), 0);
  chooseSetpoint(7);
  EXPECT_EQ(list("HoursSet")->currentText(), "Disabled");
  EXPECT_FALSE(Page::isMarkedChanged(list("HoursSet"))) << "setpoint 7 is as the record has it";
  EXPECT_EQ(marker(), 0);
  chooseSetpoint(3);
  EXPECT_EQ(list("HoursSet")->currentText(), "5 AM");
  EXPECT_TRUE(Page::isMarkedChanged(list("HoursSet")));
  // Until Apply the record keeps setpoint 3's stored hour.
  EXPECT_EQ(window->cfg().Hours[3], "25") << "not applied yet";

  // Apply writes "5 AM" as the two digits "05", flags only setpoint 3 as pending, clears Saved and
  // the marker, and keeps the chosen setpoint.
  apply();
  const Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.Hours[3], "05");
  EXPECT_TRUE(cfg.SetpointPending[3]);
  EXPECT_FALSE(cfg.SetpointPending[7]);
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(marker(), -1);
  EXPECT_EQ(list("SetPointNumSet")->currentText(), "3") << "the current setpoint survives Apply";
  EXPECT_FALSE(Page::isMarkedChanged(list("HoursSet")));
}

// The week chooser and its label follow the current setpoint's monthly box, and "say hours"
// follows the 24-hour box.
TEST_F(SchedulerPageTest, MonthlyOpensTheWeekAndTwentyFourHourOpensSayHours) {
  QComboBox* week = list("WeekSet");
  QLabel* weekLabel = child<QLabel>("WOMLabel");
  ASSERT_NE(weekLabel, nullptr);
  EXPECT_FALSE(week->isEnabled());
  EXPECT_FALSE(weekLabel->isEnabled());
  // Checking the monthly box on setpoint 1 enables the week. Setpoint 4 was never made monthly, so
  // switching to it disables the week again.
  child<QCheckBox>("DOMEnable")->setChecked(true);
  EXPECT_TRUE(week->isEnabled());
  EXPECT_TRUE(weekLabel->isEnabled());
  chooseSetpoint(4);
  EXPECT_FALSE(week->isEnabled()) << "setpoint 4 is not monthly";
  chooseSetpoint(1);
  EXPECT_TRUE(week->isEnabled());

  auto* sayHours = child<QCheckBox>("HoursSelect");
  EXPECT_FALSE(sayHours->isEnabled());
  EXPECT_TRUE(sayHours->isChecked()) << "disabled, but its stored value is shown";
  child<QCheckBox>("TwentyFourSet")->setChecked(true);
  EXPECT_TRUE(sayHours->isEnabled());
  sayHours->setChecked(false);
  // Of the two announcement flags, only SayHourPending is set, because only the "say hours" value
  // changed.
  apply();
  EXPECT_EQ(window->cfg().Monthly[1], "1");
  EXPECT_EQ(window->cfg().TwentyFour, "1");
  EXPECT_EQ(window->cfg().SayHour, "0");
  EXPECT_TRUE(window->cfg().SayHourPending);
  EXPECT_FALSE(window->cfg().SayYearPending);
}

// One typed correction: the text the box holds after focus leaves it, whether that text is
// accepted, and what Apply stores.
struct CorrectionCase {
  const char* typed;
  const char* shown;  // what the box holds when left
  bool valid;
  // Read only for accepted cases; refused cases leave it empty.
  const char* stored = "";  // in the record after Apply, when valid
  // Names each case in gtest's output by its typed text alone.
  friend void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << "typed '" << c.typed << "'"; }
};

class ClockCorrectionTest : public SchedulerPageTest, public ::testing::WithParamInterface<CorrectionCase> {};

// An accepted value raises no box, and Apply marks it pending only when it differs from "0". A
// refused value raises one exclamation box and keeps the focus in the field; a later Apply then
// fails and leaves the record at "0".
TEST_P(ClockCorrectionTest, SignedSecondsUpToFiftyNine) {
  const CorrectionCase& c = GetParam();
  typeInto(correction(), c.typed);
  leaveBox(correction());
  EXPECT_EQ(correction()->text().toStdString(), c.shown);
  if (c.valid) {
    EXPECT_TRUE(script->boxes.empty()) << script->titles();
    apply();
    EXPECT_EQ(window->cfg().ClockCorrection, c.stored);
    EXPECT_EQ(window->cfg().ClockCorrectionPending, std::string(c.stored) != "0");
  } else {
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, "Clock Corrections");
    EXPECT_EQ(script->boxes[0].text,
              "Clock correction must be an integer between 0 and 59, with a leading 'A' or '-' allowed to indicate "
              "negative correction");
    EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(window->focusWidget(), correction());
    apply();
    // The box from leaving the field, plus two from Apply, of which the last is titled "APPLY
    // FAIL".
    ASSERT_EQ(script->boxes.size(), 3u) << script->titles();
    EXPECT_EQ(script->boxes[2].title, "APPLY FAIL");
    EXPECT_EQ(window->cfg().ClockCorrection, "0");
    EXPECT_FALSE(window->cfg().ClockCorrectionPending);
  }
}

// Examples: "-5" is shown as "A5" as soon as the field is left, "a5" stays lower-case until stored
// as "A5", and an empty field becomes "0". "60" and "A60" are refused as over 59. "5-" and "--5"
// are refused even after their signs are turned into "A".
INSTANTIATE_TEST_SUITE_P(Values, ClockCorrectionTest,
                         ::testing::Values(CorrectionCase{"A5", "A5", true, "A5"},
                                           // The record's minus sign is "A": a typed one is turned at once,
                                           // a lower-case one when stored.
                                           CorrectionCase{"-5", "A5", true, "A5"}, CorrectionCase{"a5", "a5", true, "A5"},
                                           CorrectionCase{"59", "59", true, "59"}, CorrectionCase{"", "0", true, "0"},
                                           CorrectionCase{"60", "60", false}, CorrectionCase{"5-", "5A", false},
                                           CorrectionCase{"--5", "AA5", false}, CorrectionCase{"A60", "A60", false}));

// While any setpoint flag waits for an upload, each Apply clears Saved, even with nothing edited.
TEST_F(SchedulerPageTest, ApplyWithoutChangesStillMarksUnsavedWhileAFlagWaits) {
  chooseSetpoint(5);
  pick("MinutesSet", "45");
  apply();
  ASSERT_TRUE(window->cfg().SetpointPending[5]);
  // Stands in for a save: Saved is set while SetpointPending[5] stays.
  window->cfg().Saved = true;  // as after a save: the flag stays until an upload
  apply();
  EXPECT_FALSE(window->cfg().Saved) << "setpoint 5 is still to be uploaded";
}

// After Apply, the selective update sends exactly two lines, one for setpoint 7 and one for the
// correction, in that order. Their flags are then cleared, and the simulator's record holds the
// new values.
TEST_F(SchedulerPageTest, ApplysFlagsSendExactlyTheChangedSetpointAndCorrection) {
  chooseSetpoint(7);
  child<QCheckBox>("DOMEnable")->setChecked(true);
  pick("WeekSet", "2nd");
  pick("DOWSet", "Wednesday");
  pick("HoursSet", "Every Hour");
  pick("MinutesSet", "30");
  pick("MacroSet", "12");
  typeInto(correction(), "-3");
  leaveBox(correction());
  apply();
  ASSERT_TRUE(script->boxes.empty()) << script->titles();
  EXPECT_EQ(selectiveUpdate(), (std::vector<std::string>{"1*400107230A3012", "1*5105A3"}));
  EXPECT_FALSE(window->cfg().SetpointPending[7]);
  EXPECT_FALSE(window->cfg().ClockCorrectionPending);
  // "Every Hour" reaches the controller's record as "99".
  EXPECT_EQ(sim.record().Hours[7], "99");
  EXPECT_EQ(sim.record().ClockCorrection, "A3");
}

// Set Clock sends two lines built from clock.local, and says "Done" only when both are accepted.
// It does not touch the record, and it leaves the edit made before it unapplied.
TEST_F(SchedulerPageTest, SetClockSaysDoneOnlyWhenTheControllerTookBoth) {
  clock.local = {2026, 3, 7, 21, 4, 9};
  chooseSetpoint(3);
  pick("HoursSet", "1 PM");  // an unapplied edit stays as it is
  const Settings before = window->cfg();
  child<QPushButton>("ClockSet")->click();
  EXPECT_EQ(sim.lines(), (std::vector<std::string>{"1*5101030726", "1*5100210409"}));
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Done");
  EXPECT_EQ(script->boxes[0].text, "Clock and Calendar have been successfully set");
  EXPECT_EQ(marker(), 0);
  // The cast compares only the Settings part of the configuration with the copy taken before the
  // click.
  EXPECT_TRUE(static_cast<const Settings&>(window->cfg()) == before) << "the record is not touched";
  // The serial port is closed again after the exchange.
  EXPECT_FALSE(window->link().port().isOpen());

  // The controller refuses from now on: its refusal is told, and no "Done" follows.
  script->boxes.clear();
  // With nackAfter at 0, the simulator refuses every line from here on.
  sim.options().nackAfter = 0;
  child<QPushButton>("ClockSet")->click();
  std::vector<std::string> titles;
  for (const auto& b : script->boxes) titles.push_back(b.title);
  // The communications error comes first, and then the page's own "Set Clock" notice in place of
  // "Done".
  EXPECT_EQ(titles, (std::vector<std::string>{"Quell Communications Error", "Set Clock"}));
  EXPECT_EQ(script->boxes.back().text, "The Clock and Calendar were NOT set");
  EXPECT_FALSE(window->link().port().isOpen());
}

// Cancel Changes asks first. With Yes, setpoint 9's hour goes back to the record's value while the
// chooser stays on 9, the marker is cleared, and nothing is flagged.
TEST_F(SchedulerPageTest, CancelChangesTellsWhatItDoesNotCancel) {
  chooseSetpoint(9);
  pick("HoursSet", "3 AM");
  // Queued answer to the confirmation that cancelChanges raises.
  script->answers = {Answer::Yes};
  cancelChanges();
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "SCHEDULER CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all Scheduler changes made since your last Scehduler 'Apply' or Scheduler 'Cancel'\n\n"
            "It does not cancel any 'Set Clock' or 'Date Format' changes because those were processed immediately "
            "upon your input\n\nYes to proceed, No to return to editing without cancelling");
  EXPECT_EQ(list("HoursSet")->currentText(), "Disabled");
  EXPECT_EQ(list("SetPointNumSet")->currentText(), "9");
  EXPECT_EQ(marker(), -1);
  EXPECT_FALSE(window->cfg().SetpointPending[9]);
}

}  // namespace
}  // namespace korvo::test
