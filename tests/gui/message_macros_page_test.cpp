// The Message macros page through its real widgets: the empty-message rule, the checks,
// the clock option's extra messages, Apply followed to the simulated controller, and the
// voice recorder tool recording a WAV file into a track of the simulated controller.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "gui/sim_fixture.h"
#include "link/tones.h"
#include "pages/message_macros_page.h"
#include "pages/page.h"
#include "platform/wav_recorder.h"

namespace korvo::test {
namespace {

using S = SettingId;
// Index of the Message macros page both in the main window's tab bar and in window->page(); open
// switches to it, and the tests check that a refused tab change leaves the window on it.
constexpr int kMessagesTab = 6;

// Builds on SimulatedControllerTest; window, script, sim, dir, soundOverride, typeInto, leaveBox,
// selectiveUpdate and linesSince come from there and are used as they stand.
class MessageMacrosPageTest : public SimulatedControllerTest {
 protected:
  // Calls MainWindowTest::SetUp, and the controller is started only in open, so a test can choose
  // the clock option, or install a recorder with listen, before anything starts.
  void SetUp() override { MainWindowTest::SetUp(); }
  // An ASSERT inside this void helper returns only from the helper, so if the cast fails the test
  // body carries on with page still null.
  void open(bool hasRtc = false) {
    startWithController(hasRtc);
    window->tabBar()->setCurrentIndex(kMessagesTab);
    page = dynamic_cast<MessageMacrosPage*>(window->page(kMessagesTab));
    ASSERT_NE(page, nullptr);
  }
  // EXPECT rather than ASSERT: a missing widget is reported with its object name and null is
  // handed back to the caller.
  template <class W>
  W* get(const QString& name) {
    W* w = page->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // Messages are numbered from 1 with ten to an inner tab: message 13 is on tab (13 - 1) / 10 = 1,
  // and message 70 is on tab 6. The tab is switched before the box is looked up, so the box is on
  // the shown tab when it is used.
  QLineEdit* message(int n) {
    page->tabs()->setCurrentIndex((n - 1) / 10);
    return get<QLineEdit>(QStringLiteral("MessageSet_%1").arg(n));
  }
  void click(const char* button) { QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton); }
  // A WAV file of a quarter second of two tones, in the format the tone link records.
  std::string writeWav(const char* name) {
    const auto path = dir.path() / name;
    const SoundBuffer b = TonePairImage(440, 880, 0.25);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.bytes.data()),
                                                static_cast<std::streamsize>(b.bytes.size()));
    return path.string();
  }
  // The queued path is the scripted answer to the file dialog that the GetFile button opens; the
  // assertion proves that the page took it.
  void chooseWav(const std::string& path) {
    script->texts.push_back(path);
    click("GetFile");
    ASSERT_EQ(page->wavPath(), path);
  }
  // soundOverride owns the recorder, and the raw pointer stays valid for the rest of the test.
  // Every test that uses it calls it before open.
  WavRecorder* listen() {
    auto* recorder = new WavRecorder(dir.path() / "heard.wav");
    soundOverride.reset(recorder);
    return recorder;
  }

  MessageMacrosPage* page = nullptr;
};

TEST_F(MessageMacrosPageTest, AnEmptyMessageIsEnteredEmptyAndLeftAsNoneStored) {
  open();
  QLineEdit* box = message(4);
  // An empty slot is shown as "NONE STORED", not as an empty box.
  ASSERT_EQ(box->text(), "NONE STORED");
  // The focus the window hands back by itself is no edit.
  box->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(box->text(), "NONE STORED");
  // A marker of -1 is how these tests read "the page is unedited".
  EXPECT_EQ(page->marker(), -1);
  // Focus moves to message 5 first, so that typeInto's focus on message 4 counts as entering it
  // again.
  message(5)->setFocus(Qt::OtherFocusReason);
  typeInto(box, QString());  // entering is enough; typeInto also clears, which changes nothing more
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ(get<QLineEdit>("CharCounter")->text(), "0");
  EXPECT_TRUE(Page::isMarkedChanged(box));
  EXPECT_EQ(page->marker(), 1);
  // Leaving the emptied box puts back the shown "NONE STORED" and clears its red mark, but the
  // page marker stays set.
  leaveBox(box);
  EXPECT_EQ(box->text(), "NONE STORED");
  EXPECT_FALSE(Page::isMarkedChanged(box));
  EXPECT_EQ(page->marker(), 1) << "the page still counts as edited";
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  // Because the page still counts as edited, leaving it shows the unapplied-changes prompt exactly
  // once and keeps the window on this tab.
  window->tabBar()->setCurrentIndex(0);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Unapplied Messages Changes");
  EXPECT_EQ(window->tabBar()->currentIndex(), kMessagesTab);
  click("Apply");
  // Apply, when the only edit was entering an empty slot, sets no pending flag at all and resets
  // the marker.
  EXPECT_TRUE(static_cast<const PendingFlags&>(window->cfg()) == PendingFlags{}) << "nothing changed";
  EXPECT_EQ(page->marker(), -1);
}

TEST_F(MessageMacrosPageTest, LeavingThePageFromAFilledBoxEditsNoEmptyOne) {
  open();
  QLineEdit* box = message(1);
  typeInto(box, "hello one");
  // DoApply is called directly rather than through the button, so the focus does not move out of
  // the box.
  ASSERT_TRUE(page->DoApply());  // the focus is still in the box
  ASSERT_EQ(window->focusWidget(), box);
  // Hiding the page passes the focus on to the next box, message 2; that must neither mark an edit
  // nor blank the box.
  window->tabBar()->setCurrentIndex(0);
  ASSERT_EQ(window->tabBar()->currentIndex(), 0) << script->titles();
  EXPECT_EQ(page->marker(), -1) << "the focus passed on by the hidden page is no edit";
  EXPECT_EQ(get<QLineEdit>("MessageSet_2")->text(), "NONE STORED");
  // Going back and leaving again raises no prompt, which shows the page was left clean.
  window->tabBar()->setCurrentIndex(kMessagesTab);
  window->tabBar()->setCurrentIndex(0);
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
}

TEST_F(MessageMacrosPageTest, MessagesAreCheckedWhenLeft) {
  open();
  // The single message that each rejected entry gets, whatever the reason.
  const std::string text =
      "Invalid Message Macro Contents or Message Macro contains 'DVR20' (not allowed in Message Macros) or Message "
      "Macro contains more than 9 words";
  // The nine-word limit is exercised at nine and ten words, and DVR19 next to DVR20. "HELLO WORLD"
  // has neither too many words nor DVR20 and is still refused, so the check covers the contents as
  // well.
  struct Case {
    QString typed;
    bool valid;
  } const cases[] = {
      {"ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE", true},
      {"ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN", false},
      {"HELLO DVR19", true},
      {"HELLO DVR20", false},
      {"HELLO WORLD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Cleared for each case, so that only the boxes raised by this case are counted.
    script->boxes.clear();
    QLineEdit* box = message(13);
    typeInto(box, c.typed);
    leaveBox(box);
    if (c.valid) {
      EXPECT_TRUE(script->boxes.empty()) << script->titles();
    } else {
      ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
      EXPECT_EQ(script->boxes[0].title, "Message Macro 13");
      EXPECT_EQ(script->boxes[0].text, text);
      EXPECT_EQ(script->boxes[0].icon, Icon::Exclamation);
      // A refused entry keeps the focus in its box.
      EXPECT_EQ(window->focusWidget(), box);
    }
    // Cancelling resets the working copy, so each case starts from a clean page.
    page->CancelChanges();
  }
}

TEST_F(MessageMacrosPageTest, ATypedMessageIsNormalisedAppliedAndSentAsItsLine) {
  open();
  QLineEdit* box = message(3);
  typeInto(box, "hello  one ");
  // The counter shows 2 for this eleven-character text, the number of words; in the empty-message
  // test it shows 0.
  EXPECT_EQ(get<QLineEdit>("CharCounter")->text(), "2");
  leaveBox(box);
  // Leaving upper-cases the text, collapses the double space and trims the trailing space.
  EXPECT_EQ(box->text(), "HELLO ONE");
  click("Apply");
  Configuration& cfg = window->cfg();
  EXPECT_EQ(cfg.MessageMacro[3], "HELLO ONE");
  PendingFlags expected;
  expected.MessageMacroPending[3] = true;
  // Apply sets exactly one flag, the one for slot 3, and marks the file unsaved.
  EXPECT_TRUE(static_cast<const PendingFlags&>(cfg) == expected);
  EXPECT_FALSE(cfg.Saved);
  // The selective update sends one line for slot 3, after which the simulated controller's own
  // record holds the text.
  EXPECT_EQ(selectiveUpdate(), std::vector<std::string>{"1*210303124001"}) << script->titles();
  EXPECT_EQ(sim.record().MessageMacro[3], "HELLO ONE");
}

TEST_F(MessageMacrosPageTest, TheClockOptionDecidesHowManyMessagesThereAre) {
  for (bool rtc : {false, true}) {
    SCOPED_TRACE(rtc ? "with the clock" : "without the clock");
    // On the second pass the first window is torn down and the fixture set up afresh, so open can
    // start a controller with the clock.
    if (window) TearDown(), MainWindowTest::SetUp();
    open(rtc);
    // There are seven inner tabs. Tabs 0 to 3 (messages 1 to 40) are always enabled; the rest are
    // enabled only with the clock.
    for (int t = 0; t < 7; ++t) EXPECT_EQ(page->tabs()->isTabEnabled(t), t < 4 || rtc) << "tab " << t;
    // Without the clock, message 41 is not even given the empty-slot text.
    EXPECT_EQ(page->workingCopy(S::MessageMacro, 41), rtc ? "NONE STORED" : "");
    if (!rtc) continue;
    // Message 70 is the last slot, on tab 6, and exists only with the clock.
    QLineEdit* last = message(70);
    typeInto(last, "GOOD MORNING");
    leaveBox(last);
    click("Apply");
    EXPECT_EQ(window->cfg().MessageMacro[70], "GOOD MORNING");
    EXPECT_TRUE(window->cfg().MessageMacroPending[70]);
  }
}

TEST_F(MessageMacrosPageTest, AVocabularyWordGoesIntoTheMessageLastEntered) {
  open();
  QLineEdit* box = message(2);
  // Message 2 is entered and emptied, which makes it the box the vocabulary list writes into.
  typeInto(box, QString());
  auto* vocab = get<QListWidget>("VocabList");
  QListWidgetItem* word = vocab->findItems("DVR1", Qt::MatchExactly).front();
  vocab->scrollToItem(word);
  // A single click selects the word, and the double click inserts it; the focus goes back to the
  // message box.
  QTest::mouseClick(vocab->viewport(), Qt::LeftButton, {}, vocab->visualItemRect(word).center());
  QTest::mouseDClick(vocab->viewport(), Qt::LeftButton, {}, vocab->visualItemRect(word).center());
  EXPECT_EQ(box->text(), "DVR1 ");
  EXPECT_EQ(window->focusWidget(), box);
  leaveBox(box);
  // The trailing space that the insertion adds is trimmed when the box is left.
  EXPECT_EQ(page->workingCopy(S::MessageMacro, 2), "DVR1");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
}

TEST_F(MessageMacrosPageTest, SendToQuellRecordsTheWavIntoTheChosenTrack) {
  // Installed before open, so that the sound played by the page reaches the recorder.
  WavRecorder* recorder = listen();
  open();
  const std::string wav = writeWav("greeting.wav");
  chooseWav(wav);
  // Cancelling the dialog later keeps the file.
  script->texts.push_back(std::nullopt);
  click("GetFile");
  EXPECT_EQ(page->wavPath(), wav);

  // The combo index is 0-based, so index 11 is track 12.
  get<QComboBox>("DVRTrackSet")->setCurrentIndex(11);
  ASSERT_EQ(page->currentTrack(), 12);
  // Only the lines sent from here on are compared.
  const size_t before = sim.lines().size();
  click("SendToQuell");
  // "G" and "S" come without an answer: the controller's side may still be reading them.
  for (int i = 0; i < 300 && sim.recorderLog().size() < 4; ++i) QTest::qWait(10);
  EXPECT_EQ(linesSince(before), (std::vector<std::string>{"1*700212", "1*700112", "G", "S"}));
  // The simulated controller clears, readies, records and stops the chosen track, in that order.
  EXPECT_EQ(sim.recorderLog(), (std::vector<std::string>{"clear 12", "ready 12", "record 12", "stop 12"}));
  ASSERT_EQ(recorder->segments.size(), 1u);
  EXPECT_TRUE(recorder->segments[0].sound);
  // The file is played as a single sound segment.
  EXPECT_EQ(recorder->segments[0].frames, 2000u) << "the whole file was played";
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].text, "Wav File Upload Complete.");
  EXPECT_EQ(script->boxes[0].icon, Icon::None);
  // After the upload the port is closed again and no command error is left set.
  EXPECT_FALSE(window->link().port().isOpen());
  EXPECT_FALSE(window->link().commandError());
}

// Nothing may report a recording that did not happen: a file that cannot be played is
// refused before the controller hears anything, and a refused command plays nothing.
TEST_F(MessageMacrosPageTest, NoRecordingIsStartedOrReportedThatCannotHappen) {
  WavRecorder* recorder = listen();
  open();
  const auto notWav = dir.path() / "notes.wav";
  // A text file with a .wav name.
  std::ofstream(notWav) << "these are my notes, not a sound\n";
  chooseWav(notWav.string());
  size_t before = sim.lines().size();
  click("SendToQuell");
  // Nothing at all is sent to the controller for a file that cannot be played.
  EXPECT_TRUE(linesSince(before).empty());
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Wav File");
  EXPECT_NE(script->boxes[0].text.find("cannot be played"), std::string::npos) << script->boxes[0].text;
  EXPECT_TRUE(recorder->segments.empty());

  // The controller refuses to clear the track: nothing more is sent, nothing played.
  chooseWav(writeWav("greeting.wav"));
  script->boxes.clear();
  // Refuses every command after the ones seen so far, so the first command of this send is the one
  // refused.
  sim.options().nackAfter = static_cast<long>(sim.commandsSeen());
  before = sim.lines().size();
  click("SendToQuell");
  // Only the first command goes out, and nothing follows the refusal.
  EXPECT_EQ(linesSince(before), std::vector<std::string>{"1*70021"});
  EXPECT_TRUE(recorder->segments.empty());
  for (const ShownBox& b : script->boxes) EXPECT_NE(b.text, "Wav File Upload Complete.");
  EXPECT_FALSE(script->boxes.empty()) << "the refusal is told";
  EXPECT_FALSE(window->link().commandError()) << "cleared at the end";
}

TEST_F(MessageMacrosPageTest, SendToQuellByRadioKeysPlaysTheCommandsThenTheFile) {
  WavRecorder* recorder = listen();
  open();
  // Port 0 here means the commands go out as tones instead of over the serial link.
  window->link().setComPort(0);  // DTMF mode
  window->link().setKeyingEnabled(false);
  chooseWav(writeWav("greeting.wav"));
  get<QComboBox>("DVRTrackSet")->setCurrentIndex(11);
  // A second press while the first is being sent (the link serves the window between
  // digits) starts nothing.
  QTimer::singleShot(0, page, [this] { click("SendToQuell"); });
  click("SendToQuell");
  std::vector<uint32_t> sounds;
  for (const auto& s : recorder->segments)
    if (s.sound) sounds.push_back(s.frames);
  // Unlock 17306 and the terminator (6), *7002 12 and the terminator (8), *7001 12 and the
  // terminator (8), the file, then the lock code and the terminator (2).
  ASSERT_EQ(sounds.size(), 25u);
  EXPECT_EQ(sounds[22], 2000u) << "the file after the commands";
  // A single completion box shows that the second press started no second upload.
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].text, "Wav File Upload Complete.");
}

}  // namespace
}  // namespace korvo::test
