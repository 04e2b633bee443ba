// The Courtesy tones page through its real widgets: the chooser of each port, the bounds
// of the boxes, Apply's segment flags followed to the simulated controller, and Preview
// heard through a WAV recorder.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "gui/sim_fixture.h"
#include "pages/courtesy_page.h"
#include "pages/page.h"
#include "platform/alsa_sound.h"
#include "platform/wav_recorder.h"

namespace korvo::test {
namespace {

// Index of the Courtesy tab in the main window's tab bar. open() selects it and fetches its page
// by it, and the leaving check expects the bar to return to it.
constexpr int kCourtesyTab = 1;

class CourtesyPageTest : public SimulatedControllerTest {
 protected:
  // Only MainWindowTest::SetUp runs here. It prepares the home folder and the dialog script but
  // builds no window, so a test can still set soundOverride before open() starts one.
  void SetUp() override { MainWindowTest::SetUp(); }
  // Opens the page; a test that listens sets `soundOverride` first.
  void open() {
    startWithController();
    window->tabBar()->setCurrentIndex(kCourtesyTab);
    // The cast yields null when the page at this index is not a CourtesyPage, and the assertion
    // then reports it.
    page = dynamic_cast<CourtesyPage*>(window->page(kCourtesyTab));
    ASSERT_NE(page, nullptr);
  }
  QLineEdit* box(const char* name, int port) {
    // Boxes are named after their setting and port, so ("Tone1Set", 2) finds the box named
    // "Tone1Set_2".
    auto* e = page->findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(name).arg(port));
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  // Ports count from 1 and the inner tabs from 0, so port 2 shows tab 1.
  void showPort(int port) { page->tabs()->setCurrentIndex(port - 1); }
  // Tones also count from 1: tone 3 selects index 2, whose text the tests later read back as "3".
  void chooseTone(int port, int tone) { page->chooser("CTSet", port)->setCurrentIndex(tone - 1); }
  void apply() { QTest::mouseClick(page->findChild<QPushButton*>("Apply"), Qt::LeftButton); }
  // Leaving with Tab runs the box's check on leaving, so a refused value raises its box here.
  void set(const char* name, int port, const char* value) {
    typeInto(box(name, port), value);
    leaveBox(box(name, port));
  }

  CourtesyPage* page = nullptr;
};

// Each bound is tried at its limit, which is accepted silently, and one above it. The higher value
// is refused with an exclamation box naming port and field, and the focus stays put.
TEST_F(CourtesyPageTest, BoxesTakeTheirBoundsAndRefuseOneMore) {
  open();
  struct Case {
    const char* box;
    const char* value;
    const char* title;  // "" when accepted
    const char* text;
  } const cases[] = {
      {"Tone1Set", "3500", "", ""},
      {"Tone1Set", "3501", "WhichPort 2: Tone1", "Tone invalid, must be between 0 and 3500"},
      {"Tone8Set", "3501", "WhichPort 2: Tone8", "Tone invalid, must be between 0 and 3500"},
      {"Delay3Set", "10000", "", ""},
      {"Delay3Set", "10001", "WhichPort 2: Delay3", "Delay invalid, must be between 0 and 10000"},
      {"Dur2Set", "10001", "WhichPort 2: Dur2", "Duration invalid, must be between 0 and 10000"},
  };
  showPort(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + "=" + c.value);
    // Cleared for each case so the assertions see only the boxes that this case's edit raised.
    script->boxes.clear();
    QLineEdit* b = box(c.box, 2);
    typeInto(b, c.value);
    leaveBox(b);
    if (!*c.title) {
      EXPECT_TRUE(script->boxes.empty()) << script->titles();
      // An accepted value lets the Tab move the focus on to another widget.
      EXPECT_NE(window->focusWidget(), b);
      continue;
    }
    ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
    EXPECT_EQ(script->boxes[0].title, c.title);
    EXPECT_EQ(script->boxes[0].text, c.text);
    EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(window->focusWidget(), b) << "the focus stays in the refused box";
    typeInto(b, "0");  // make it leavable for the next case
    leaveBox(b);
  }
  // An emptied box stores 0.
  QLineEdit* dur = box("Dur1Set", 2);
  typeInto(dur, "");
  leaveBox(dur);
  // The emptied box is rewritten as 0, both on screen and in the working copy, instead of staying
  // blank.
  EXPECT_EQ(dur->text(), "0");
  EXPECT_EQ(page->workingCopy(SettingId::Dur1, 2, 1), "0");
}

TEST_F(CourtesyPageTest, ChoosingAnotherToneKeepsTheMarkerAndColoursByTheChosenTone) {
  open();
  showPort(2);
  chooseTone(2, 3);
  QLineEdit* tone1 = box("Tone1Set", 2);
  set("Tone1Set", 2, "440");
  // The first edit sets the page's marker to 9. The rest of the test checks that choosing tones
  // and coming back leave that value untouched.
  ASSERT_EQ(page->marker(), 9);
  EXPECT_TRUE(Page::isMarkedChanged(tone1));

  // Switching to tone 4 reloads the boxes from that tone's own values, so the 440 typed for tone 3
  // is neither shown nor coloured.
  chooseTone(2, 4);
  EXPECT_EQ(tone1->text(), "0") << "tone 4 shows its own value";
  EXPECT_FALSE(Page::isMarkedChanged(tone1)) << "and its own colour";
  EXPECT_EQ(page->marker(), 9) << "choosing is no edit";

  chooseTone(2, 3);
  EXPECT_EQ(tone1->text(), "440");
  EXPECT_TRUE(Page::isMarkedChanged(tone1));
  EXPECT_EQ(page->marker(), 9);
  EXPECT_EQ(box("Tone1Set", 1)->text(), "0") << "port 1 keeps its own choice and values";

  // Leaving with the edit unapplied is refused with the page's message.
  window->tabBar()->setCurrentIndex(0);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Unapplied Courtesy Tone Changes");
  EXPECT_EQ(window->tabBar()->currentIndex(), kCourtesyTab);
}

TEST_F(CourtesyPageTest, ApplySetsOnlyTheChangedSegmentsFlagAndTheUpdateSendsItsLine) {
  open();
  showPort(2);
  chooseTone(2, 3);
  set("Tone6Set", 2, "1200");
  apply();
  Configuration& cfg = window->cfg();
  // Tone6 is the second tone of segment 3, since Tone1 and Tone2 belong to segment 1. With port 2
  // and tone 3, the flag expected is therefore CourtesySegmentPending[3][2][3].
  EXPECT_EQ(cfg.Tone6[2][3], "1200");
  PendingFlags expected;
  expected.CourtesySegmentPending[3][2][3] = true;
  // Only the PendingFlags part of the configuration is compared, so any flag Apply raised besides
  // that one makes this fail.
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == expected);
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(page->chooser("CTSet", 2)->currentText(), "3") << "the choice survives Apply";
  EXPECT_FALSE(Page::isMarkedChanged(box("Tone6Set", 2)));

  // Segment 3 of port 2's tone 3: delay, duration and both tones, each followed by a star.
  EXPECT_EQ(selectiveUpdate(), std::vector<std::string>{"2*3303250*250*0*1200*"}) << script->titles();
  // The selective update clears the segment's flag once its line is sent, and the simulated
  // controller's record then holds the new tone.
  EXPECT_FALSE(cfg.CourtesySegmentPending[3][2][3]);
  EXPECT_EQ(sim.record().Tone6[2][3], "1200");
}

TEST_F(CourtesyPageTest, CancelChangesAsksAndRestoresTheChosenTone) {
  open();
  chooseTone(1, 5);
  set("Delay2Set", 1, "900");
  script->answers = {Answer::Yes};
  QTest::mouseClick(page->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].title, "COURTESY TONE CANCEL CHANGES");
  EXPECT_EQ(script->boxes[0].text,
            "This will cancel all Courtesy Tone changes made since your last Courtesy Tone 'Apply' or Courtesy Tone "
            "'Cancel Changes'\n\nYes to proceed, No to return to editing without cancelling");
  // Yes brings back the applied value of 250. The chosen tone 5 stays selected, and the marker
  // returns to -1, which means nothing is unapplied.
  EXPECT_EQ(box("Delay2Set", 1)->text(), "250");
  EXPECT_EQ(page->chooser("CTSet", 1)->currentText(), "5");
  EXPECT_EQ(page->marker(), -1);
}

// Preview plays the working copy (unapplied edits included): each segment's pause, then its
// two tones for its duration; a segment of no duration makes no sound.
TEST_F(CourtesyPageTest, PreviewPlaysTheChosenToneAsEdited) {
  // soundOverride takes ownership of the recorder, while the raw pointer is kept for reading its
  // segments afterwards. Both happen before open(), as its comment requires.
  auto* recorder = new WavRecorder(dir.path() / "preview.wav");
  soundOverride.reset(recorder);
  open();
  chooseTone(1, 2);
  set("Delay1Set", 1, "100");
  set("Dur1Set", 1, "200");
  set("Tone1Set", 1, "440");
  set("Tone2Set", 1, "880");
  set("Dur2Set", 1, "0");
  set("Delay4Set", 1, "0");
  QTest::mouseClick(page->findChild<QPushButton*>("Preview_1"), Qt::LeftButton);
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  // 8000 frames a second.
  const std::vector<std::pair<bool, uint32_t>> heard = [&] {
    std::vector<std::pair<bool, uint32_t>> v;
    for (const auto& s : recorder->segments) v.emplace_back(s.sound, s.frames);
    return v;
  }();
  // Delays and durations count 8 frames per millisecond. The 100 and 200 typed for segment 1 give
  // 800 and 1600 frames, and the untouched values of 250 give 2000.
  const std::vector<std::pair<bool, uint32_t>> expected{
      {false, 800}, {true, 1600},  // segment 1
      {false, 2000},               // segment 2: its pause, no sound
      {false, 2000}, {true, 2000},  // segment 3
      {true, 2000},                 // segment 4: no pause
  };
  EXPECT_EQ(heard, expected);
  // The page is enabled again once playback has returned.
  EXPECT_TRUE(page->isEnabled());
  // Dur1[1][2] is the applied duration of port 1, tone 2. It still reads 250 although the working
  // copy holds 200.
  EXPECT_EQ(window->cfg().Dur1[1][2], "250") << "Preview stores nothing";
}

TEST_F(CourtesyPageTest, PreviewOfSilenceReturnsAtOnceAndAMissingOutputIsTold) {
  soundOverride = std::make_unique<NoSoundOutput>();
  open();
  // With every delay and duration at 0 there is nothing to play, so Preview returns without
  // reaching the output and raises no box.
  for (const char* b : {"Delay1Set", "Delay2Set", "Delay3Set", "Delay4Set", "Dur1Set", "Dur2Set", "Dur3Set", "Dur4Set"})
    set(b, 1, "0");
  QTest::mouseClick(page->findChild<QPushButton*>("Preview_1"), Qt::LeftButton);
  EXPECT_TRUE(script->boxes.empty()) << "nothing to play, so nothing failed: " << script->titles();

  set("Dur3Set", 1, "100");
  QTest::mouseClick(page->findChild<QPushButton*>("Preview_1"), Qt::LeftButton);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Sound Output Error");
  EXPECT_NE(script->boxes[0].text.find("no sound support"), std::string::npos) << script->boxes[0].text;
  EXPECT_TRUE(page->isEnabled());
}

}  // namespace
}  // namespace korvo::test
