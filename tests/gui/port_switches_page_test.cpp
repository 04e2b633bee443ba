// The Port switches page, driven through its real widgets; its Apply followed through the
// selective update to the simulated controller.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/page.h"
#include "pages/port_switches_page.h"

namespace korvo::test {
namespace {

using S = SettingId;
// Index of the Port switches page among the window's tabs.
constexpr int kPortSwitchesTab = 10;

class PortSwitchesPageTest : public SimulatedControllerTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    startWithController();
    window->tabBar()->setCurrentIndex(kPortSwitchesTab);
    // dynamic_cast yields null if the page at this tab is not a PortSwitchesPage, which the
    // assertion then reports.
    page = dynamic_cast<PortSwitchesPage*>(window->page(kPortSwitchesTab));
    ASSERT_NE(page, nullptr);
  }
  template <class W>
  W* get(const QString& name) {
    // EXPECT rather than ASSERT: a missing widget records a failure naming it but still returns
    // null.
    W* w = page->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  void apply() { QTest::mouseClick(get<QPushButton>("Apply"), Qt::LeftButton); }
  // The configuration seen through its PendingFlags base, so all flags compare at once.
  const PendingFlags& flags() { return window->cfg(); }

  PortSwitchesPage* page = nullptr;
};

// Each pair checks its second button only for a stored "1"; "", "0" and "2" all check the first.
TEST_F(PortSwitchesPageTest, OptionPairsShowTheSecondButtonOnlyForExactlyOne) {
  struct Case {
    const char* stored;
    bool second;
  } const cases[] = {{"", false}, {"0", false}, {"1", true}, {"2", false}};
  for (const Case& c : cases) {
    Configuration& cfg = window->cfg();
    cfg.CTCSSCT[2] = c.stored;
    cfg.PLEncodePolarity[3] = c.stored;
    cfg.COSClose[1] = c.stored;
    cfg.IDStartSelect = c.stored;
    // Reloaded for each case, so the buttons show the values just written.
    page->Form_Load();
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
    EXPECT_EQ(get<QRadioButton>("PLCT_2")->isChecked(), c.second);
    EXPECT_EQ(get<QRadioButton>("PLCOS_2")->isChecked(), !c.second);
    EXPECT_EQ(get<QRadioButton>("PLHigh_3")->isChecked(), c.second);
    EXPECT_EQ(get<QRadioButton>("PLCloseSet_1")->isChecked(), c.second);
    EXPECT_EQ(get<QRadioButton>("IDPTTSelect")->isChecked(), c.second);
    // Loading values into the controls must leave the page unedited.
    EXPECT_EQ(page->marker(), -1) << "showing values is no edit";
  }
}

// Every control of the page edits its own setting and element, and Apply sets exactly that
// setting's upload-pending flag.
TEST_F(PortSwitchesPageTest, EachControlStoresItsValueAndSetsExactlyItsOwnFlag) {
  struct Case {
    const char* control;
    S id;
    int port;
    const char* value;  // what the record holds afterwards
  } const cases[] = {
      {"TxEnable_1", S::TxEnable, 1, "0"},
      {"RxEnable_2", S::RxEnable, 2, "0"},
      {"FDup_3", S::FDup, 3, "0"},
      {"AccessMode_2", S::PLAccess, 2, "2"},
      {"DTMFEnable_1", S::DTMFEnable, 1, "0"},
      {"DTMFNeedPL_2", S::DTMFNeedPL, 2, "0"},
      {"DTMFMute_3", S::DTMFMute, 3, "0"},
      {"DTMFCovertone_1", S::DTMFCovertone, 1, "0"},
      {"MonMix_2", S::MonMix, 2, "0"},
      {"Kerchunk_3", S::Kerchunk, 3, "0"},
      {"SpeechOverride_1", S::SpeechOverride, 1, "0"},
      {"SpeechIDOverride_2", S::SpeechIDOverride, 2, "0"},
      {"PLID_3", S::CTCSSID, 3, "1"},
      {"PLCOS_1", S::CTCSSCT, 1, "0"},
      {"PLHigh_2", S::PLEncodePolarity, 2, "1"},
      {"PLCloseSet_3", S::COSClose, 3, "1"},
      {"AllowTerminatorSpeechSet", S::AllowTerminatorSpeech, 0, "1"},
      {"IDPTTSelect", S::IDStartSelect, 0, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Configuration& cfg = window->cfg();
    // Resetting the base part to a default PendingFlags clears every flag, and Saved is set, so
    // each case starts clean and the comparison below sees only this control's flag.
    static_cast<PendingFlags&>(cfg) = PendingFlags{};
    cfg.Saved = true;
    QWidget* w = page->findChild<QWidget*>(c.control);
    ASSERT_NE(w, nullptr);
    // A check box click toggles it and a radio click selects it; for a list, "Tone Only" is
    // chosen, which the table expects to store "2" for AccessMode_2.
    if (auto* box = qobject_cast<QCheckBox*>(w))
      box->click();
    else if (auto* option = qobject_cast<QRadioButton*>(w))
      option->click();
    else if (auto* list = qobject_cast<QComboBox*>(w))
      list->setCurrentIndex(list->findText("Tone Only"));
    EXPECT_TRUE(Page::isMarkedChanged(w));
    EXPECT_EQ(page->marker(), 0);
    apply();
    // The expected value is what the record holds after one click from the defaults, as listed in
    // the table.
    EXPECT_EQ(settingValue(cfg, c.id, c.port), c.value);
    PendingFlags expected;
    *pendingFlag(expected, c.id, c.port) = true;
    EXPECT_TRUE(flags() == expected);
    EXPECT_FALSE(cfg.Saved);
    // Apply leaves the page unedited: marker back to -1 and the changed colour gone.
    EXPECT_EQ(page->marker(), -1);
    EXPECT_FALSE(Page::isMarkedChanged(w));
  }
}

// With nothing edited, Apply clears Saved only while a per-port switch waits for upload; a
// controller-wide flag waiting does not count, but changing that switch now does.
TEST_F(PortSwitchesPageTest, ApplyingNothingMarksUnsavedOnlyWhileASwitchWaitsForUpload) {
  Configuration& cfg = window->cfg();
  apply();
  EXPECT_TRUE(cfg.Saved) << "no flag set: nothing to save";
  cfg.AllowTerminatorSpeechPending = true;  // a controller-wide switch waiting counts not
  apply();
  EXPECT_TRUE(cfg.Saved);
  cfg.MonMixPending[3] = true;  // applied earlier, not yet uploaded
  apply();
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(page->marker(), -1);
  // A controller-wide switch changed now marks the file unsaved at once.
  cfg.MonMixPending[3] = false;
  cfg.AllowTerminatorSpeechPending = false;
  cfg.Saved = true;
  get<QCheckBox>("AllowTerminatorSpeechSet")->click();
  apply();
  EXPECT_FALSE(cfg.Saved);
  EXPECT_TRUE(cfg.AllowTerminatorSpeechPending);
}

TEST_F(PortSwitchesPageTest, CancelAndLeavingAskWithThePagesOwnTexts) {
  QCheckBox* tx = get<QCheckBox>("TxEnable_2");
  tx->click();
  // Leaving the page with an edit asks once, and the window is expected to stay on this tab.
  window->tabBar()->setCurrentIndex(0);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Unapplied Port Switch Changes");
  EXPECT_EQ(window->tabBar()->currentIndex(), kPortSwitchesTab);

  // Queued before the click so the confirmation that follows is answered Yes.
  script->answers = {Answer::Yes};
  QTest::mouseClick(get<QPushButton>("CancelChanges"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 2u);
  EXPECT_EQ(script->boxes[1].title, "PORT SWITCH CANCEL CHANGES");
  EXPECT_EQ(script->boxes[1].text,
            "This will cancel all Port Switch changes made since your last Port Switch 'Apply' or Port Switch "
            "'Cancel Changes'\n\nYes to proceed, No to return to editing without cancelling");
  // The cancel puts the box back as loaded, so it is expected checked again, with its colour and
  // the marker cleared.
  EXPECT_TRUE(tx->isChecked());
  EXPECT_FALSE(Page::isMarkedChanged(tx));
  EXPECT_EQ(page->marker(), -1);
}

TEST_F(PortSwitchesPageTest, SelectiveUpdateSendsExactlyTheChangedSwitches) {
  get<QCheckBox>("TxEnable_2")->click();
  get<QRadioButton>("PLCloseSet_3")->click();
  get<QCheckBox>("AllowTerminatorSpeechSet")->click();
  apply();
  // The vector comparison also fixes the order in which the three changes are sent.
  EXPECT_EQ(selectiveUpdate(), (std::vector<std::string>{"22110", "3221", "1*20911"})) << script->titles();
  // After upload the per-port flags are cleared and the simulated controller's record holds each
  // new value.
  EXPECT_FALSE(window->cfg().TxEnablePending[2]);
  EXPECT_FALSE(window->cfg().COSClosePending[3]);
  EXPECT_EQ(sim.record().TxEnable[2], "0");
  EXPECT_EQ(sim.record().COSClose[3], "1");
  EXPECT_EQ(sim.record().AllowTerminatorSpeech, "1");
}

}  // namespace
}  // namespace korvo::test
