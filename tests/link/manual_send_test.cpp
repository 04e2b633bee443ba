// Sending a typed line by hand, over a pseudo-terminal or as recorded tones.
#include "link/manual_send.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "platform/wav_recorder.h"

namespace korvo {
namespace {

// Feeding "1x*a" through the filter as a key handler would: 'x' has no DTMF key and counts as one
// beep, while lower-case 'a' comes back as 'A', so what is shown is "1*A".
TEST(ManualSendKeyChar, TypingKeepsDtmfCharactersOnly) {
  std::string shown;
  int beeps = 0;
  for (char c : std::string("1x*a")) {
    if (auto k = ManualSendKeyChar(c))
      shown += *k;
    else
      ++beeps;
  }
  EXPECT_EQ(shown, "1*A");
  EXPECT_EQ(beeps, 1);
  // Line ends, spaces and the letter E are refused as well, so a typed line can only ever hold the
  // sixteen keys, in either case.
  for (char c : std::string("\r\n eE+-/"))
    EXPECT_FALSE(ManualSendKeyChar(c)) << static_cast<int>(c);
  for (char c : std::string("0123456789*#ABCDabcd")) EXPECT_TRUE(ManualSendKeyChar(c)) << c;
}

// Wires a ControllerLink to a real POSIX port on the slave side of a pseudo-terminal, wrapped in
// RecordingPort so tests can read back which line changes were asked for; the clock is virtual and
// its sleeps are read back through sleptMs and nowMs.
class ManualSendTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  PseudoTerminal pty;
  PosixSerialPort realPort;
  test::RecordingPort port{realPort};
  test::PeerUi ui;
  VirtualClock clock;
  WavRecorder sound{dir / "tones.wav"};
  Configuration record;
  ControllerLink link{ui, clock, port, sound, record};
  std::string heard;  // everything the controller received

  void SetUp() override {
    link.setComPort(1);
    link.setPollWaitMs(0);
    // Every port number resolves to the same pty slave, so com port 1 here and the keying port in
    // the tone tests both reach this one pseudo-terminal.
    link.setPortDevice([this](int) { return pty.slavePath(); });
    record.Lock = "999";
    record.Terminator = "D";
  }
  // The controller answers `reply` once the whole line has come in.
  void answerLine(const std::string& line, const std::string& reply) {
    // Runs on each event-loop turn of the link: it gathers what reached the pty and, once the
    // whole line and its CR have arrived, writes the reply and waits until the real port can read
    // it, so the link's next poll finds the answer; an empty reply is never written.
    ui.onProcessEvents = [this, line, reply] {
      heard += pty.read();
      if (heard.find(line + "\r") != std::string::npos && !reply.empty() && !answered_) {
        answered_ = true;
        ASSERT_TRUE(pty.write(reply));
        ASSERT_TRUE(realPort.waitReadable(2000));
      }
    };
  }
  // Keeps the reply to one per test, since the hook goes on running on every later poll.
  bool answered_ = false;
};

TEST_F(ManualSendTest, SerialLineIsWrittenAsTypedAwaitedAndThePortClosed) {
  answerLine("1*21999", "+");
  std::string line = "1*21999";
  std::optional<LinkFailure> failure;
  // The failure slot stays empty when the controller accepts the line.
  EXPECT_TRUE(SendManualLine(link, line, &failure));
  heard += pty.read();
  EXPECT_EQ(heard, "\r1*21999\r") << "the priming CR, then the line and CR, nothing added in front";
  EXPECT_EQ(line, "");
  EXPECT_FALSE(failure);
  EXPECT_EQ(ManualSendReport(link, "1*21999", true, failure),
            "Sent 1*21999: the controller answered \"+\" (accepted).");
  EXPECT_FALSE(realPort.isOpen());
  EXPECT_FALSE(link.commandError());
  EXPECT_TRUE(ui.messages().empty());
  // sleptMs includes the 100 ms pause that comes before the line, the same pause the reset test
  // measures exactly.
  EXPECT_GE(clock.sleptMs, 100);
}

// No hook is set and no reply comes: the link must not wait for an answer to this line.
TEST_F(ManualSendTest, TheResetLineIsWrittenButNotAwaited) {
  std::string line = "1*219999";
  EXPECT_TRUE(SendManualLine(link, line));
  std::string got = pty.readUntil('\r', 2000);
  while (std::count(got.begin(), got.end(), '\r') < 2 && pty.waitReadable(2000)) got += pty.read();
  EXPECT_EQ(got, "\r1*219999\r");
  EXPECT_EQ(clock.nowMs, 100) << "only the pause before the line";
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(realPort.isOpen());
}

// A "-" reply counts as refused: one box, a failure naming the line, and the line still emptied.
TEST_F(ManualSendTest, ARefusedLineIsToldAndTheBoxStillEmptied) {
  answerLine("2*1000", "-");
  std::string line = "2*1000";
  std::optional<LinkFailure> failure;
  EXPECT_FALSE(SendManualLine(link, line, &failure));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Quell Communications Error");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, LinkFailureKind::Refused);
  EXPECT_EQ(failure->command, "2*1000") << "the box names the line as typed";
  EXPECT_EQ(ManualSendReport(link, "2*1000", false, failure),
            "Not accepted: the controller answered 2*1000 with \"-\" (refused).");
  EXPECT_EQ(line, "");
  EXPECT_FALSE(realPort.isOpen());
  EXPECT_FALSE(link.commandError()) << "cleared when the send is over";
}

// Returns false without a box, and the RecordingPort log shows no call at all.
TEST_F(ManualSendTest, AnEmptyLineWritesNothing) {
  std::string line;
  EXPECT_FALSE(SendManualLine(link, line));
  EXPECT_TRUE(port.log.empty()) << "the port is not even opened";
  EXPECT_EQ(pty.read(), "");
  EXPECT_TRUE(ui.messages().empty());
}

// A node that does not exist makes the open fail before the pause before the line, so no time
// passes on the clock.
TEST_F(ManualSendTest, APortThatWillNotOpenSendsNothing) {
  link.setPortDevice([](int) { return std::string("/dev/ttyKORVO-missing"); });
  std::string line = "1*21999";
  EXPECT_FALSE(SendManualLine(link, line));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Serial Port Error");
  EXPECT_FALSE(link.portOpenFailed()) << "cleared once its message was shown";
  EXPECT_EQ(clock.sleptMs, 0);
}

TEST_F(ManualSendTest, DtmfLineIsPlayedWhileKeyedAndNothingElse) {
  link.setComPort(0);
  link.setDTMFComPort(3);
  link.setWhichSend(1);
  link.setDTMFDelay(50);
  // TxTemp is the key-up delay slept first; each of the three digits then adds the 50 ms DTMF
  // delay, so 300 + 3 × 50 = 450 ms in all.
  link.setTxTemp(300);
  std::string line = "1*a";
  EXPECT_TRUE(SendManualLine(link, line));
  EXPECT_EQ(test::playedDigits(sound), "1*A") << "no lock sequence once the transmitter is released";
  // The keying lines are set before the keying port is opened, and the port is closed once playing
  // ends; nothing is written to it.
  EXPECT_EQ(port.log, (std::vector<std::string>{"DTR on", "RTS off", "open " + pty.slavePath(), "close"}));
  EXPECT_EQ(line, "");
  // The key-up delay comes first, and the recording keeps it as silence: the first digit
  // must not go out while the transmitter is still keying up.
  EXPECT_EQ(clock.sleptMs, 300 + 3 * 50);
  ASSERT_FALSE(sound.segments.empty());
  EXPECT_FALSE(sound.segments[0].sound);
  // 8 frames a ms gives 300 × 8 = 2400 silent frames for the key-up delay.
  EXPECT_EQ(sound.segments[0].frames, 8u * 300) << "8 frames a ms";
  EXPECT_EQ(pty.read(), "");
}

// The keying port cannot be opened, so the line fails before any tone is played.
TEST_F(ManualSendTest, DtmfKeyingFailurePlaysNothing) {
  link.setComPort(0);
  link.setDTMFComPort(4);
  link.setPortDevice([](int) { return std::string("/dev/ttyKORVO-missing"); });
  std::string line = "123";
  EXPECT_FALSE(SendManualLine(link, line));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Com Port for PTT Port Error");
  EXPECT_TRUE(sound.segments.empty());
  EXPECT_FALSE(link.portOpenFailed());
}

}  // namespace
}  // namespace korvo
