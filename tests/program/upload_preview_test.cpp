// The preview of an upload: what the real walk then sends, line for line and digit for
// digit, with nothing of the record changed and the time the real link spends.
#include "program/upload_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "datfile/app_settings.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/vocabulary.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "platform/serial_port.h"
#include "platform/wav_recorder.h"
#include "program/sim_link_fixture.h"
#include "program/upload.h"

namespace korvo {
namespace {

// Joins the lines of every group in order and drops titles and notes, giving the same shape as the
// simulator's received lines or the played digit string.
std::vector<std::string> flatten(const UploadPreview& p) {
  std::vector<std::string> out;
  for (const auto& g : p.groups) out.insert(out.end(), g.lines.begin(), g.lines.end());
  return out;
}

// Two records match when their Settings and PendingFlags parts are equal and Terminator, Lock and
// NewLock also match.
bool sameRecord(const Configuration& a, const Configuration& b) {
  return static_cast<const Settings&>(a) == static_cast<const Settings&>(b) &&
         static_cast<const PendingFlags&>(a) == static_cast<const PendingFlags&>(b) && a.Terminator == b.Terminator &&
         a.Lock == b.Lock && a.NewLock == b.NewLock;
}

// The simulator starts from a cleared record and the link's record is saved as up.dat.
class PreviewSerialTest : public test::SimLinkTest {
 protected:
  void SetUp() override {
    SimLinkTest::SetUp();
    Configuration start;
    ClearConfiguration(start);
    sim.setRecord(start);
    saveRecordAs("up.dat");
  }
  // The reset is not awaited: give the far end a moment to read it.
  void awaitLine(const std::string& last) {
    // Polls every 10 ms, up to 200 times (about 2 s), and returns either way; the comparison that
    // follows reports any line still missing.
    for (int k = 0; k < 200 && (sim.lines().empty() || sim.lines().back() != last); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

TEST_F(PreviewSerialTest, SelectiveUpdateShowsExactlyTheLineSentAndTouchesNothing) {
  cfg.HangTime[2] = "15";
  cfg.HangTimePending[2] = true;
  const Configuration before = cfg;
  const std::string fileBefore = test::readFile(cfg.DatFilePath);
  // The preview builds its lines from the link's settings on a copy of the record, so it needs
  // neither the port nor the file.
  const UploadPreview p = PreviewUpload(cfg, link.settings(), false, false);
  EXPECT_TRUE(sameRecord(cfg, before)) << "the preview walks a copy";
  EXPECT_EQ(test::readFile(cfg.DatFilePath), fileBefore);
  EXPECT_TRUE(sim.lines().empty()) << "nothing reached the controller";
  EXPECT_FALSE(port.isOpen());
  ASSERT_EQ(p.groups.size(), 1u);
  // Only the pending hang time gives a line: port digit 2, "*1000", then "15".
  EXPECT_EQ(p.groups[0].title, "Port timers, port 2");
  EXPECT_EQ(p.groups[0].lines, std::vector<std::string>{"2*100015"});
  EXPECT_EQ(p.commands, 1);
  EXPECT_FALSE(p.tones);
  // The priming CR, then the line with its CR, then the "+": 1 + 9 + 1 characters of ten bits.
  EXPECT_DOUBLE_EQ(p.wireMs, SerialWireMs(11));

  Uploader up(cfg, link, ui);
  // The real walk must send exactly the previewed lines in the same order.
  ASSERT_TRUE(up.SelectiveUpdate());
  EXPECT_EQ(sim.lines(), flatten(p));
}

TEST_F(PreviewSerialTest, CompleteUploadShowsEveryLineInTheOrderSent) {
  cfg.NewLock = "7";
  cfg.NewPortUnlock[3] = "3579";
  cfg.MessageMacro[2] = kNoneStored;
  const Configuration before = cfg;
  const UploadPreview p = PreviewUpload(cfg, link.settings(), true, true);
  EXPECT_TRUE(sameRecord(cfg, before)) << "codes stay waiting, messages stay as they are";
  const auto shown = flatten(p);
  // The command count matches the number of lines shown.
  EXPECT_EQ(p.commands, static_cast<long>(shown.size()));
  ASSERT_FALSE(p.groups.empty());
  EXPECT_EQ(p.groups.front().title, "Terminator");
  EXPECT_EQ(p.groups.back().title, "Reset");
  // Prescribed pauses alone: 50 ms after each of the 120 courtesy segments, 100 ms after
  // each of the 100 toll entries; the wire adds more on top.
  EXPECT_GT(p.wireMs, 120 * 50 + 100 * 100 + SerialWireMs(shown.size() * 2));

  Uploader up(cfg, link, ui);
  ASSERT_TRUE(up.CompleteUpload(false, true));
  // The complete upload ends with the reset line "1*21999"; waiting for it stops the comparison
  // from running before the last line has arrived.
  awaitLine("1*21999");
  EXPECT_EQ(sim.lines(), shown);
}

// By tones the preview hears what the recording holds, and its time is the recording's length.
TEST(PreviewTones, DigitsAndLengthAreThoseOfTheRecording) {
  struct Case {
    const char* name;
    bool complete;
    int delay, keyUp;
  } cases[] = {{"complete upload", true, 60, 300}, {"selective update", false, 0, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    Configuration cfg;
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    cfg.NewTerminator = "#";
    cfg.CWID1[3] = "K 9";
    cfg.CWID1Pending[3] = true;
    cfg.HangTime[2] = "22";
    cfg.HangTimePending[2] = true;
    LinkSettings s;
    s.DTMFDelay = c.delay;
    s.TxTemp = c.keyUp;
    const Configuration before = cfg;
    const UploadPreview p = PreviewUpload(cfg, s, c.complete, true);
    EXPECT_TRUE(sameRecord(cfg, before));
    EXPECT_TRUE(p.tones);

    ScriptedUi ui;
    VirtualClock clock;
    PosixSerialPort port;
    WavRecorder recorder(dir / "up.wav");
    ControllerLink link(ui, clock, port, recorder, cfg);
    link.setSettings(s);
    link.setKeyingEnabled(false);
    Uploader up(cfg, link, ui, UploadOptions{false, {}});
    // Keying is off and the recorder captures every segment the link plays, so the preview's
    // digits and time can be checked against what was actually recorded.
    ASSERT_TRUE(c.complete ? up.CompleteUpload(false, true) : up.SelectiveUpdate());
    std::string shown;
    for (const auto& line : flatten(p)) shown += line;
    EXPECT_EQ(test::playedDigits(recorder), shown);
    // The preview's digit count is the total length of all its lines joined.
    EXPECT_EQ(p.digits, static_cast<long>(shown.size()));
    uint64_t frames = 0;
    for (const auto& seg : recorder.segments) frames += seg.frames;
    EXPECT_DOUBLE_EQ(p.wireMs, static_cast<double>(frames) / 8.0) << "8000 frames a second";
    if (!c.complete) {
      // Port 2's unlock sequence, its hang time, the lock; port 3's unlock, CW ID, lock; the end.
      ASSERT_EQ(p.groups.size(), 3u);
      EXPECT_EQ(p.groups[0].title, "Port timers, port 2");
      EXPECT_EQ(p.groups[0].lines.size(), 3u);
      EXPECT_EQ(p.groups[0].notes, (std::vector<std::string>{"unlock, port 2", "", "lock"}));
      EXPECT_EQ(p.groups[1].title, "CW IDs, port 3");
      EXPECT_EQ(p.groups[2].title, "End of the upload");
      EXPECT_EQ(p.commands, 2);
    }
  }
}

// Worked limits: 999.4 ms rounds to "999 ms" but 999.6 rounds up to a second, giving "1.0 s". 9960
// ms would be "10.0 s", so whole seconds take over, and 59600 ms reaches a minute and becomes "1
// min 00 s".
TEST(PreviewText, DurationsAndSummaries) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {{0, "0 ms"},          {21.9, "22 ms"},       {999.4, "999 ms"},   {999.6, "1.0 s"},
               {4'540, "4.5 s"},        {9'960, "10 s"},       {59'400, "59 s"},    {59'600, "1 min 00 s"},
               {133'000, "2 min 13 s"}, {3'599'000, "59 min 59 s"}, {3'725'000, "1 h 02 min 05 s"}};
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.ms), c.text) << c.ms;

  LinkSettings s;
  s.DTMFDelay = 60;
  s.TxTemp = 300;
  UploadPreview p;
  p.commands = 3;
  p.digits = 40;
  p.wireMs = 5'000;
  // By serial the summary names the 9600 baud wire. By tones it adds the digit count and shows
  // DTMFDelay as both tone and gap length and TxTemp as key-up, and "command" loses its plural
  // when the count is 1.
  EXPECT_EQ(PreviewSummary(p, s), "3 commands, about 5.0 s on the wire (9600 baud and the prescribed pauses)");
  p.tones = true;
  EXPECT_EQ(PreviewSummary(p, s), "3 commands, 40 digits, about 5.0 s on the air (60 ms tones, 60 ms gaps, 300 ms key-up)");
  p.commands = 1;
  EXPECT_EQ(PreviewSummary(p, s), "1 command, 40 digits, about 5.0 s on the air (60 ms tones, 60 ms gaps, 300 ms key-up)");
}

}  // namespace
}  // namespace korvo
