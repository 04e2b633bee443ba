// The declared-page engine on made-up pages: four rows of the four kinds (a text box with
// the model's bounds, a choice list, a check box, and a text box behind a chooser), and a
// port-and-tone row as the courtesy tones have it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "gui/gui_support.h"
#include "link/controller_link.h"
#include "pages/page.h"

namespace korvo::test {
namespace {

using S = SettingId;

const PageInfo kInfo{4, "Test", "TestPage", "Unapplied Test Changes", "You have unapplied Test changes"};

// FanBox takes its bounds from the model; the refused-value cases show 0 and 255, and {lo} and
// {hi} are filled from them. RealLowSet is one box behind the 1 to 8 ChannelSet chooser, with {i}
// filled with the chosen channel ("Channel 5"). The field numbers are what the marker reads after
// an edit: 1 for FanBox and 2 for RealLowSet. The list and check rows have none, and an edit of
// them sets the marker to 0.
PageDecl fourRows(UnsavedRule unsaved) {
  PageDecl d;
  d.tabs = {TabDecl{"", false,
                    {
                        group("Fan",
                              {
                                  text(S::FanTime, "FanBox", "Fan").unit("minutes").field(1)
                                      .msg("Fan Timer", "Fan must be between {lo} and {hi}"),
                                  tableList(S::RadioType, "RadioTypeSet", "Radio Type"),
                                  checkBox(S::TimeoutLink, "LinkBox", "Enable Linking Control"),
                              })
                            .at(0, 0),
                        group("Channels",
                              {
                                  text(S::RealLow, "RealLowSet", "Actual Low").chosen().field(2)
                                      .msg("Channel {i}", "Actual low of channel {i} must be between {lo} and {hi}"),
                              })
                            .at(0, 1)
                            .choose({"ChannelSet", "Channel", 1, 8}),
                    }}};
  d.cancelSentence = "cancel";
  d.cancelTitle = "CANCEL";
  // The only difference between the two static declarations below.
  d.unsaved = unsaved;
  return d;
}

// A function-local static builds the declaration once. Its address stays stable, and the
// unsaved-rule test uses that address to tell the cases apart.
const PageDecl& fourRowsAtOnce() {
  static const PageDecl d = fourRows(UnsavedRule::AtOnce);
  return d;
}
const PageDecl& fourRowsByFlag() {
  static const PageDecl d = fourRows(UnsavedRule::ByAnyFlag);
  return d;
}

// Port tabs, each with a chooser of the ten tones: element (port, tone).
const PageDecl& courtesyShaped() {
  static const PageDecl d = [] {
    PageDecl p;
    // A port tab: page tab index 1 is port 2, and each port gets its own copy of the boxes, named
    // with a suffix (Tone1Set_2), and its own chooser.
    TabDecl ports{"Port", true, {}};
    // Tone1Set is bounded to 0..3500 by the model, as the port test shows. Its edit sets the
    // marker to 9, and {i} in the title becomes the port.
    ports.groups = {group("Segment 1",
                          {text(S::Tone1, "Tone1Set", "Tone 1").chosen().field(9)
                               .msg("WhichPort {i}: Tone1", "Tone invalid, must be between {lo} and {hi}")})
                        .choose({"CTSet", "Courtesy Tone Select", 1, 10}),
                    // No chooser of its own: the one declared before it on the tab.
                    group("Segment 2", {text(S::Tone3, "Tone3Set", "Tone 1").chosen().field(11)}).at(0, 1)};
    p.tabs = {ports};
    p.unsaved = UnsavedRule::ByAnyFlag;
    return p;
  }();
  return d;
}

// Option buttons: the value's button, or the declared fallback when none stands for it.
const PageDecl& optionRows() {
  static const PageDecl d = [] {
    PageDecl p;
    p.tabs = {TabDecl{"", false,
                      {group("Options",
                             {
                                 optionButtons(S::IDStartSelect, "ID Timer Start",
                                               {{"IDCOSSelect", "On COS", "0"}, {"IDPTTSelect", "On PTT", "1"}}),
                                 optionButtons(S::DTMFMuteDigitSelect, "DTMF Mute Select",
                                               {{"FirstDigitSet", "1st Digit", "1"}, {"SecondDigitSet", "2nd Digit", "2"}})
                                     .otherwise(1),
                             })}}};
    return p;
  }();
  return d;
}

// Slots behind choosers as the message macros and the autodial memories have them, and
// values shown in a form of their own.
const PageDecl& slotRows() {
  static const PageDecl d = [] {
    PageDecl p;
    p.tabs = {TabDecl{
        "",
        false,
        {
            group("Messages",
                  {text(S::MessageMacro, "MessageSet", "Message").chosen().upperCase().field(1)
                       .blankWhenFocused("NONE STORED").whenEmpty("NONE STORED").length(60)})
                .choose({"MessageNum", "Message Number", 1, 70, S::MessageMacro}),
            group("Autodial", {text(S::AutoDial, "AutoDialNumberSet", "Phone Number").chosen().upperCase().field(2)})
                .at(0, 1)
                .choose({"AutoDialSlotSet", "AutoDial Slot", 1, 200}),
            group("Pre Access",
                  {text(S::PreAccessPrefix, "PreAccessSet", "Code").upperCase().field(3)
                       .showAs([](const std::string& v) { return v == "0" ? std::string("NONE") : v; })
                       .storeAs([](const std::string& typed, const std::string&) {
                         return typed == "NONE" ? std::string("0") : typed;
                       })})
                .at(1, 0),
        }}};
    return p;
  }();
  return d;
}

class PageEngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Distinct values make every row identifiable. Channel c holds c * 11, so channel 3 shows 33
    // and channel 8 shows 88.
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    cfg.FanTime = "7";
    cfg.RadioType = "3";
    cfg.TimeoutLink = "1";
    for (int c = 1; c <= 8; ++c) cfg.RealLow[c] = std::to_string(c * 11);
  }
  // Each call replaces any earlier page. The page is shown and activated so that focus changes and
  // Tab key presses behave as in the program.
  void open(const PageDecl& decl) {
    page = std::make_unique<DeclaredPage>(ctx, kInfo, decl);
    page->Form_Load();
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  }
  template <class W>
  W* get(const char* name) const {
    return page->findChild<W*>(QString::fromLatin1(name));
  }
  void typeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    // Mouse focus counts as entering a box, which matters for the blank-on-entry slots. The
    // selection is then replaced by the typed text, or deleted when the text is empty.
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }
  // Tab moves the focus on, which runs the box's check on leaving.
  void leave(QWidget* box) { QTest::keyClick(box, Qt::Key_Tab); }
  // Channels are 1-based; the combo index is 0-based.
  void chooseChannel(int c) { get<QComboBox>("ChannelSet")->setCurrentIndex(c - 1); }

  // Members are built in declaration order. link and ctx hold references to the members above
  // them, so those must stay declared first; page, declared last, is destroyed before everything
  // it refers to.
  Configuration cfg;
  QtUi ui;
  // The scripted dialogs are bound to ui, and their shown boxes are recorded in script.boxes.
  DialogScript script{ui};
  VirtualClock clock;
  PosixSerialPort port;
  SilentSound sound;
  ControllerLink link{ui, clock, port, sound, cfg};
  PageContext ctx{cfg, ui, link, clock};
  std::unique_ptr<DeclaredPage> page;
};

TEST_F(PageEngineTest, EveryRowShowsTheRecordAndStartsClean) {
  open(fourRowsAtOnce());
  EXPECT_EQ(get<QLineEdit>("FanBox")->text(), "7");
  EXPECT_EQ(get<QComboBox>("RadioTypeSet")->currentData().toLongLong(), 3);
  EXPECT_TRUE(get<QCheckBox>("LinkBox")->isChecked());
  EXPECT_EQ(get<QComboBox>("ChannelSet")->count(), 8);
  EXPECT_EQ(get<QComboBox>("ChannelSet")->currentText(), "1");
  EXPECT_EQ(get<QLineEdit>("RealLowSet")->text(), "11");
  EXPECT_EQ(page->workingCopy(S::RealLow, 8), "88") << "every element is in the working copy, shown or not";
  EXPECT_EQ(page->marker(), -1);
  for (const char* name : {"FanBox", "RadioTypeSet", "LinkBox", "RealLowSet"})
    EXPECT_FALSE(Page::isMarkedChanged(get<QWidget>(name))) << name;
}

struct EditCase {
  const char* what;
  std::function<void(PageEngineTest&)> edit;
  const char* control;
  S id;
  // 0 for rows that hold a single value.
  int index;
  const char* value;
  // The marker that this edit is expected to set: the row's field number, or 0 for rows without
  // one.
  int marker;
};

class PageEngineEditTest : public PageEngineTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(PageEngineEditTest, AnEditGoesToTheWorkingCopyInRedAndSetsTheMarker) {
  const EditCase& c = GetParam();
  open(fourRowsAtOnce());
  c.edit(*this);
  EXPECT_EQ(page->workingCopy(c.id, c.index), c.value);
  EXPECT_TRUE(Page::isMarkedChanged(get<QWidget>(c.control)));
  EXPECT_EQ(page->marker(), c.marker);
  // The record still holds the value from SetUp.
  EXPECT_NE(settingValue(cfg, c.id, c.index), c.value) << "nothing reaches the record before Apply";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PageEngineEditTest,
    ::testing::Values(
        EditCase{"text", [](PageEngineTest& t) { t.typeInto(t.get<QLineEdit>("FanBox"), "9"); }, "FanBox",
                 S::FanTime, 0, "9", 1},
        EditCase{"list", [](PageEngineTest& t) { t.get<QComboBox>("RadioTypeSet")->setCurrentIndex(0); },
                 "RadioTypeSet", S::RadioType, 0, "1", 0},
        EditCase{"check", [](PageEngineTest& t) { t.get<QCheckBox>("LinkBox")->setChecked(false); }, "LinkBox",
                 S::TimeoutLink, 0, "0", 0},
        EditCase{"chosen element",
                 [](PageEngineTest& t) {
                   t.chooseChannel(3);
                   t.typeInto(t.get<QLineEdit>("RealLowSet"), "300");
                 },
                 "RealLowSet", S::RealLow, 3, "300", 2}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(PageEngineTest, MovingTheChooserShowsTheChosenElementAndKeepsTheMarker) {
  open(fourRowsAtOnce());
  QLineEdit* low = get<QLineEdit>("RealLowSet");
  chooseChannel(3);
  EXPECT_EQ(low->text(), "33");
  EXPECT_EQ(page->marker(), -1) << "choosing is no edit";
  // Channel 3 is edited and left, then channel 4 is chosen; its box shows the record and is not
  // red, while the marker keeps the earlier 2.
  typeInto(low, "300");
  leave(low);
  chooseChannel(4);
  EXPECT_EQ(low->text(), "44");
  EXPECT_FALSE(Page::isMarkedChanged(low)) << "channel 4 is as the record holds it";
  EXPECT_EQ(page->marker(), 2);
  chooseChannel(3);
  EXPECT_EQ(low->text(), "300");
  EXPECT_TRUE(Page::isMarkedChanged(low)) << "the edit of channel 3 is shown red again";
  // The one box serves as the control of whichever element is chosen.
  EXPECT_EQ(page->control(S::RealLow, 3), low);
  EXPECT_EQ(page->workingCopy(S::RealLow, 4), "44");
}

struct RefusedCase {
  const char* control;
  int channel;  // 0: not behind the chooser
  const char* value;
  const char* title;
  const char* text;
};

class PageEngineRefusedTest : public PageEngineTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PageEngineRefusedTest, ARefusedValueKeepsTheFocusAndApplyFails) {
  const RefusedCase& c = GetParam();
  open(fourRowsAtOnce());
  if (c.channel) chooseChannel(c.channel);
  auto* box = get<QLineEdit>(c.control);
  typeInto(box, c.value);
  leave(box);
  ASSERT_EQ(script.boxes.size(), 1u) << script.titles();
  EXPECT_EQ(script.boxes[0].title, c.title);
  EXPECT_EQ(script.boxes[0].text, c.text);
  EXPECT_EQ(script.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(page->focusWidget(), box);
  EXPECT_TRUE(Page::isMarkedChanged(box));

  // Copied, so that the record can be compared after the failed Apply.
  const Configuration before = cfg;
  EXPECT_FALSE(page->DoApply());
  // The box from leaving, then Apply's own repeat of the check on the marked field, then the
  // failure box.
  ASSERT_EQ(script.boxes.size(), 3u) << script.titles();
  EXPECT_EQ(script.boxes[1].title, c.title) << "Apply checks the marked field again";
  EXPECT_EQ(script.boxes[2].title, "APPLY FAIL");
  EXPECT_EQ(script.boxes[2].text, "Changes were NOT applied due to errors");
  EXPECT_TRUE(static_cast<const Settings&>(cfg) == static_cast<const Settings&>(before) &&
              static_cast<const PendingFlags&>(cfg) == static_cast<const PendingFlags&>(before))
      << "nothing stored, no flag set";
  EXPECT_TRUE(cfg.Saved);
  EXPECT_NE(page->marker(), -1);
}

INSTANTIATE_TEST_SUITE_P(Rows, PageEngineRefusedTest,
                         ::testing::Values(RefusedCase{"FanBox", 0, "256", "Fan Timer", "Fan must be between 0 and 255"},
                                           RefusedCase{"RealLowSet", 5, "40000", "Channel 5",
                                                       "Actual low of channel 5 must be between 0 and 32767"}));

// A numeric box that is left empty becomes "0" without any message. Word boxes behave differently;
// see the autodial number in the last test.
TEST_F(PageEngineTest, AnEmptiedBoxBecomesZeroWhenLeft) {
  open(fourRowsAtOnce());
  QLineEdit* fan = get<QLineEdit>("FanBox");
  typeInto(fan, "");
  leave(fan);
  EXPECT_EQ(fan->text(), "0");
  EXPECT_EQ(page->workingCopy(S::FanTime), "0");
  EXPECT_TRUE(script.boxes.empty()) << script.titles();
}

TEST_F(PageEngineTest, ApplyStoresEveryChangedElementWithItsOwnFlag) {
  open(fourRowsAtOnce());
  typeInto(get<QLineEdit>("FanBox"), "9");
  leave(get<QLineEdit>("FanBox"));
  get<QComboBox>("RadioTypeSet")->setCurrentIndex(0);
  get<QCheckBox>("LinkBox")->setChecked(false);
  chooseChannel(3);
  typeInto(get<QLineEdit>("RealLowSet"), "300");
  leave(get<QLineEdit>("RealLowSet"));
  // Channel 6 is edited but never left; DoApply still takes that edit.
  chooseChannel(6);
  typeInto(get<QLineEdit>("RealLowSet"), "600");
  ASSERT_TRUE(page->DoApply()) << script.titles();

  EXPECT_EQ(cfg.FanTime, "9");
  EXPECT_EQ(cfg.RadioType, "1");
  EXPECT_EQ(cfg.TimeoutLink, "0");
  EXPECT_EQ(cfg.RealLow[3], "300");
  EXPECT_EQ(cfg.RealLow[6], "600");
  PendingFlags expected;
  expected.FanTimePending = expected.RadioTypePending = expected.TimeoutLinkPending = true;
  // The RealLow elements carry MeterPending flags, one for each channel.
  expected.MeterPending[3] = expected.MeterPending[6] = true;
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == expected) << "exactly the flags of the changed elements";
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(page->marker(), -1);
  EXPECT_EQ(get<QComboBox>("ChannelSet")->currentText(), "6") << "the chosen element stays chosen";
  EXPECT_EQ(get<QLineEdit>("RealLowSet")->text(), "600");
  for (const char* name : {"FanBox", "RadioTypeSet", "LinkBox", "RealLowSet"})
    EXPECT_FALSE(Page::isMarkedChanged(get<QWidget>(name))) << name;
}

// Channel 2's flag is left set before an Apply that changes nothing. AtOnce keeps the file saved;
// ByAnyFlag marks it unsaved because a flag is still set.
TEST_F(PageEngineTest, TheUnsavedRuleDecidesWhetherLeftoverFlagsMarkTheFileUnsaved) {
  struct Case {
    const PageDecl* decl;
    bool savedAfterEmptyApply;
  } const cases[] = {{&fourRowsAtOnce(), true}, {&fourRowsByFlag(), false}};
  for (const Case& c : cases) {
    // Reset on each pass, because the first case's Apply may change cfg.
    cfg.Saved = true;
    cfg.MeterPending[2] = true;  // applied earlier, not yet uploaded
    open(*c.decl);
    ASSERT_TRUE(page->DoApply());
    EXPECT_EQ(cfg.Saved, c.savedAfterEmptyApply) << (c.decl == &fourRowsAtOnce() ? "at once" : "by flag");
  }
}

TEST_F(PageEngineTest, PortAndToneRowsFollowTheTabAndTheToneChosenOnIt) {
  // A tone 3 value for port 2 in the second segment, to check that the second frame follows the
  // same chooser.
  cfg.Tone3[2][3] = "1200";
  open(courtesyShaped());
  page->tabs()->setCurrentIndex(1);
  EXPECT_EQ(page->currentPort(), 2);
  // Each port tab has its own tone chooser; this is port 2's.
  QComboBox* tones = page->chooser("CTSet", 2);
  ASSERT_NE(tones, nullptr);
  tones->setCurrentIndex(2);  // tone 3
  QLineEdit* tone1 = get<QLineEdit>("Tone1Set_2");
  typeInto(tone1, "3501");
  leave(tone1);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].title, "WhichPort 2: Tone1");
  // 3501 is one above the top bound.
  EXPECT_EQ(script.boxes[0].text, "Tone invalid, must be between 0 and 3500");
  typeInto(tone1, "440");
  leave(tone1);
  EXPECT_EQ(script.boxes.size(), 1u) << script.titles();
  tones->setCurrentIndex(3);
  // Tone 4 of port 2 shows its record value, 0 from the defaults.
  EXPECT_EQ(tone1->text(), "0");
  tones->setCurrentIndex(2);
  EXPECT_EQ(tone1->text(), "440");
  EXPECT_TRUE(Page::isMarkedChanged(tone1));
  // 9 is the Tone1 row's field number.
  EXPECT_EQ(page->marker(), 9);
  EXPECT_EQ(get<QLineEdit>("Tone1Set_1")->text(), "0") << "port 1 shows its own tone 1";
  EXPECT_EQ(get<QLineEdit>("Tone3Set_2")->text(), "1200") << "the other frame follows the same chooser";

  ASSERT_TRUE(page->DoApply());
  EXPECT_EQ(cfg.Tone1[2][3], "440");
  PendingFlags expected;
  // The only flag: port 2, tone 3, in the last two places.
  expected.CourtesySegmentPending[1][2][3] = true;
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == expected);
  EXPECT_FALSE(cfg.Saved);
}

TEST_F(PageEngineTest, OptionButtonsShowTheirValueAndStoreTheirOwn) {
  // "" matches neither ID button, and "7" matches neither digit button.
  cfg.IDStartSelect = "";
  cfg.DTMFMuteDigitSelect = "7";
  open(optionRows());
  EXPECT_TRUE(get<QRadioButton>("IDCOSSelect")->isChecked()) << "no button stands for \"\": the first";
  EXPECT_TRUE(get<QRadioButton>("SecondDigitSet")->isChecked()) << "anything but 1 is the second digit";
  get<QRadioButton>("IDPTTSelect")->click();
  EXPECT_EQ(page->workingCopy(S::IDStartSelect), "1");
  // The radio row has no field number, so the marker is 0.
  EXPECT_EQ(page->marker(), 0);
  EXPECT_TRUE(Page::isMarkedChanged(get<QRadioButton>("IDCOSSelect"))) << "the pair is coloured as one";
  EXPECT_TRUE(Page::isMarkedChanged(get<QRadioButton>("IDPTTSelect")));
  ASSERT_TRUE(page->DoApply());
  EXPECT_EQ(cfg.IDStartSelect, "1");
  EXPECT_TRUE(cfg.IDStartSelectPending);
  // The fallback button only shows the value; the record keeps "7" rather than the button's "2".
  EXPECT_EQ(cfg.DTMFMuteDigitSelect, "7") << "showing a value is no edit";
  EXPECT_FALSE(cfg.DTMFMuteDigitSelectPending);
}

TEST_F(PageEngineTest, ASlotChooserOffersTheSlotsInUse) {
  for (bool rtc : {false, true}) {
    cfg.HasRTC = rtc;
    open(slotRows());
    // Without the clock only slots 1 to 40 are offered; the autodial count does not depend on the
    // clock.
    EXPECT_EQ(get<QComboBox>("MessageNum")->count(), rtc ? 70 : 40) << rtc;
    EXPECT_EQ(get<QComboBox>("AutoDialSlotSet")->count(), 200);
  }
}

TEST_F(PageEngineTest, AnEmptySlotIsEnteredBlankAndLeftAsItWas) {
  cfg.MessageMacro[2] = "NONE STORED";
  open(slotRows());
  // Index 1 is slot 2.
  get<QComboBox>("MessageNum")->setCurrentIndex(1);
  QLineEdit* message = get<QLineEdit>("MessageSet");
  ASSERT_EQ(message->text(), "NONE STORED");
  // Entering blanks the box, and that blanking is itself an edit, marked with field number 1.
  message->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(message->text(), "");
  EXPECT_TRUE(Page::isMarkedChanged(message));
  EXPECT_EQ(page->marker(), 1) << "emptying the box is an edit";
  leave(message);
  EXPECT_EQ(message->text(), "NONE STORED");
  EXPECT_FALSE(Page::isMarkedChanged(message));
  EXPECT_EQ(page->marker(), 1) << "still counts as edited until Apply or Cancel";
  // The text goes into the working copy upper-cased while it is typed, before the box is left.
  typeInto(message, "hello world");
  EXPECT_EQ(page->workingCopy(S::MessageMacro, 2), "HELLO WORLD");
}

TEST_F(PageEngineTest, BoxesOfWordsKeepAnEmptyValueAndShownFormsGoBackToTheRecordForm) {
  cfg.AutoDial[5] = "5551234";
  cfg.PreAccessPrefix = "0";
  open(slotRows());
  // Index 4 is slot 5.
  get<QComboBox>("AutoDialSlotSet")->setCurrentIndex(4);
  QLineEdit* number = get<QLineEdit>("AutoDialNumberSet");
  EXPECT_EQ(number->text(), "5551234");
  typeInto(number, "");
  leave(number);
  EXPECT_EQ(number->text(), "") << "no number is not the number 0";
  EXPECT_EQ(page->workingCopy(S::AutoDial, 5), "");

  QLineEdit* pre = get<QLineEdit>("PreAccessSet");
  EXPECT_EQ(pre->text(), "NONE");
  // The typed "none" maps to the record's "0", so the box matches the record and is not marked
  // red.
  typeInto(pre, "none");
  EXPECT_EQ(page->workingCopy(S::PreAccessPrefix), "0");
  EXPECT_FALSE(Page::isMarkedChanged(pre));
  typeInto(pre, "12");
  EXPECT_EQ(page->workingCopy(S::PreAccessPrefix), "12");
  // Apply stores the emptied number and the new prefix, and sets a flag for each.
  ASSERT_TRUE(page->DoApply()) << script.titles();
  EXPECT_EQ(cfg.AutoDial[5], "");
  EXPECT_TRUE(cfg.AutoDialPending[5]);
  EXPECT_EQ(cfg.PreAccessPrefix, "12");
  EXPECT_TRUE(cfg.PreAccessPrefixPending);
}

}  // namespace
}  // namespace korvo::test
