// Ctrl-C on the command line cancels the process's token: every wait of the link sees it,
// the upload ends at once, the lock sequence is played where the controller was unlocked,
// the port is closed and the transmitter released.
#include <gtest/gtest.h>

#include <thread>

#include "platform/cancel.h"
#include "platform/pty.h"
#include "program/sim_link_fixture.h"
#include "program/upload.h"

namespace korvo::test {
namespace {

// A sound output that cancels the token once it has played `cancelAt` tones, and counts
// what it is asked to play after that.
class CancellingSound : public SoundOutput {
 public:
  CancellingSound(CancelToken& token, int cancelAt) : token_(token), cancelAt_(cancelAt) {}
  bool play(const std::vector<uint8_t>&) override {
    if (token_.cancelled()) ++playedAfterCancel;
    if (++played == cancelAt_) token_.cancel();
    return true;
  }
  void stop() override {}
  int played = 0;
  int playedAfterCancel = 0;

 private:
  CancelToken& token_;
  int cancelAt_;
};

class CancelledUpload : public SimLinkTest {
 protected:
  CancelToken token;
};

TEST_F(CancelledUpload, SerialWaitForASilentControllerEndsAtOnceAndClosesThePort) {
  sim.options().silentAfter = 3;
  RecordingPort recording(port);
  ControllerLink cut(ui, clock, recording, sound, cfg);
  cut.settings.ComPort = 1;
  cut.portDevice = [this](int) { return device; };
  cut.cancel = &token;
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
  // The upload says it failed; the interrupt itself is no communications error.
  EXPECT_EQ(titles(), std::vector<std::string>{"Update Error"});
}

TEST_F(CancelledUpload, ToneUploadStopsPlayingAndReleasesTheTransmitter) {
  PseudoTerminal keyingLine;
  CancellingSound tones(token, 20);
  RecordingPort recording(port);
  ControllerLink cut(ui, clock, recording, tones, cfg);
  cut.settings.ComPort = 0;
  cut.settings.DTMFComPort = 2;
  cut.settings.WhichSend = 2;  // RTS keys the transmitter
  cut.settings.DTMFDelay = 80;
  cut.portDevice = [&](int) { return keyingLine.slavePath(); };
  cut.cancel = &token;
  Uploader up(cfg, cut, ui);
  EXPECT_FALSE(up.CompleteUpload(false, true));
  // After the cancel: the terminator that ends the command cut short, the lock code and its
  // terminator, and nothing more (no reset); then the key is let go.
  EXPECT_EQ(tones.playedAfterCancel, static_cast<int>(cfg.Lock.size()) + 2);
  EXPECT_EQ(tones.played, 20 + tones.playedAfterCancel);
  EXPECT_FALSE(port.isOpen());
  ASSERT_GE(recording.log.size(), 3u);
  EXPECT_EQ(recording.log[0], "DTR off");
  EXPECT_EQ(recording.log[1], "RTS on");
  EXPECT_EQ(recording.log[2], "open " + keyingLine.slavePath());
  EXPECT_EQ(recording.log.back(), "close");
  EXPECT_EQ(std::count(recording.log.begin(), recording.log.end(), "close"), 1);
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
