// Ctrl-C on the command line cancels the process's token: every wait of the link sees it,
// the upload ends after the command under way, the lock sequence is played where the
// controller was unlocked, the port is closed and the transmitter released.
#include <gtest/gtest.h>

#include <thread>

#include "platform/cancel.h"
#include "platform/pty.h"
#include "platform/wav_recorder.h"
#include "program/sim_link_fixture.h"
#include "program/upload.h"
#include "program/upload_preview.h"

namespace korvo::test {
namespace {

// A recorder that cancels the token at its `cancelAt`-th event: a tone, or the silence of a
// pause (the key-up delay, a gap before a digit), so a stop falls inside a digit or a gap.
class CancellingRecorder : public WavRecorder {
 public:
  CancellingRecorder(std::filesystem::path file, CancelToken& token, int cancelAt)
      : WavRecorder(std::move(file)), token_(token), cancelAt_(cancelAt) {}
  bool play(const std::vector<uint8_t>& wav) override {
    event();
    return WavRecorder::play(wav);
  }
  void silence(int ms) override {
    event();
    WavRecorder::silence(ms);
  }

 private:
  void event() {
    if (++events_ == cancelAt_) token_.cancel();
  }
  CancelToken& token_;
  int cancelAt_;
  int events_ = 0;
};

class CancelledUpload : public SimLinkTest {
 protected:
  CancelToken token;
};

TEST_F(CancelledUpload, SerialWaitForASilentControllerEndsAtOnceAndClosesThePort) {
  sim.options().silentAfter = 3;
  RecordingPort recording(port);
  ControllerLink cut(ui, clock, recording, sound, cfg);
  cut.setComPort(1);
  cut.setPortDevice([this](int) { return device; });
  cut.setCancelToken(&token);
  // Ctrl-C a few polls into the wait for the fourth answer.
  int polls = 0;
  ui.onProcessEvents = [&] {
    if (sim.commandsSeen() >= 4 && ++polls == 5) token.cancel();
  };
  Uploader up(cfg, cut, ui);
  EXPECT_FALSE(up.CompleteUpload(false, true));
  EXPECT_EQ(sim.commandsSeen(), 4);       // nothing went out after the interrupt, not even the reset
  EXPECT_LT(clock.nowMs, 1000);           // no time-out was waited for
  EXPECT_FALSE(port.isOpen());
  ASSERT_FALSE(recording.log.empty());
  EXPECT_EQ(recording.log.back(), "close");
  // A stop is no error: one box says so, and what is left.
  EXPECT_EQ(titles(), std::vector<std::string>{"Upload Interrupted"});
  EXPECT_NE(ui.messages()[0].text.find("3 commands were sent and taken before it."), std::string::npos)
      << ui.messages()[0].text;
  EXPECT_TRUE(up.stoppedByUser());
}

// Ctrl-C at every point of the first groups of a tone upload: in the key-up delay, inside
// an unlock sequence, a command, its terminator or a lock sequence, in a tone or in the gap
// before one. What goes on the air is whole sequences of the dry run's list, in order,
// then the lock sequence: never a command cut short, and never a terminator after a cut.
TEST_F(CancelledUpload, AToneUploadStoppedAnywhereSendsWholeCommandsThenTheLock) {
  cfg.HangTime[1] = "20";  // a command whose cut form would mean something else
  link.setComPort(0);
  link.setDTMFDelay(60);
  link.setTxTemp(300);
  std::vector<std::string> planned;
  for (const auto& g : PreviewUpload(cfg, link.settings(), true, false).groups)
    planned.insert(planned.end(), g.lines.begin(), g.lines.end());
  const std::string lock = cfg.Lock + cfg.Terminator;
  for (int cancelAt = 1; cancelAt <= 120; ++cancelAt) {
    SCOPED_TRACE("stopped at event " + std::to_string(cancelAt));
    Configuration record = cfg;
    CancelToken stop;
    PseudoTerminal keyingLine;
    CancellingRecorder recorder(dir / ("stop" + std::to_string(cancelAt) + ".wav"), stop, cancelAt);
    RecordingPort recording(port);
    ControllerLink tones(ui, clock, recording, recorder, record);
    tones.setSettings(link.settings());
    tones.setDTMFComPort(2);
    tones.setPortDevice([&](int) { return keyingLine.slavePath(); });
    tones.setCancelToken(&stop);
    ui.events.clear();
    Uploader up(record, tones, ui);
    ASSERT_FALSE(up.CompleteUpload(false, true));
    const std::string heard = playedDigits(recorder);
    EXPECT_TRUE(WholeSequencesThenLock(heard, planned, lock));
    EXPECT_EQ(recording.log.back(), "close") << "the transmitter is released";
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(titles(), std::vector<std::string>{"Upload Interrupted"});
    // multimon-ng hears the same, now and then (it is the slow part).
    if (cancelAt % 40 == 0) EXPECT_EQ(decodeDtmf(recorder.file()), heard);
  }
}

TEST(CancelToken, EndsASleepOfTheSystemClockFromAnotherThread) {
  // Were the sleep not cut short, the test would run into its time limit.
  CancelToken token;
  SystemClock clock;
  clock.cancel = &token;
  std::thread ctrlC([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    token.cancel();
  });
  clock.sleepMs(int64_t{3600} * 1000);
  ctrlC.join();
  EXPECT_TRUE(token.cancelled());
  EXPECT_FALSE(token.sleepMs(3600 * 1000));  // once cancelled, no sleep waits at all
}

}  // namespace
}  // namespace korvo::test
