// The command channel against a real pseudo-terminal playing the controller.
#include <gtest/gtest.h>

#include <functional>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "link/link_test_helpers.h"
#include "link/tones.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "platform/wav_recorder.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::PeerUi;
using test::RecordingPort;

const std::string kMissingDevice = "/dev/ttyKORVO-missing";

// Fixture where a pseudo-terminal plays the controller. The link writes through a RecordingPort
// wrapped around a real PosixSerialPort, so tests can check both the bytes on the line and the log
// of port operations. VirtualClock only counts sleptMs and nowMs, so time-outs cost no real time.
class ChannelTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  PseudoTerminal pty;
  PosixSerialPort realPort;
  // realPort must be declared before port, because members are built in declaration order and port
  // is initialised from realPort.
  RecordingPort port{realPort};
  PeerUi ui;
  VirtualClock clock;
  WavRecorder sound{dir / "tones.wav"};
  Configuration record;
  // link is declared after ui, clock, port, sound and record because its initialiser names all
  // five, and they must already be constructed.
  ControllerLink link{ui, clock, port, sound, record};
  // Records each port number the link asks a device path for, so tests can tell whether ComPort or
  // DTMFComPort chose the device.
  std::vector<int> devicesAskedFor;

  void SetUp() override {
    // COM2 with a SerialDelay of 1 ms: the sleptMs counts expected below are sums of this 1 ms,
    // for example 1 after the priming CR.
    link.setComPort(2);
    link.setSerialDelay(1);
    // Silent-peer cases must cost no real time; every reply below is made readable before
    // the program polls again, so nothing depends on how fast the line is.
    link.setPollWaitMs(0);
    // Every port number maps to the pty slave, so any open succeeds unless a test replaces or
    // clears this callback.
    link.setPortDevice([this](int n) {
      devicesAskedFor.push_back(n);
      return pty.slavePath();
    });
  }

  // Writes to the program and waits (in real time) until it can read it.
  void reply(const std::string& data) {
    // Waiting for readability in real time makes sure the link sees the bytes on its next poll.
    // Without it, a reply could land after a zero-millisecond poll, and a case meant to be
    // accepted would time out on the virtual clock.
    ASSERT_TRUE(pty.write(data));
    ASSERT_TRUE(realPort.waitReadable(2000)) << "the line did not pass the reply on";
  }
  // Opens the data port and consumes the priming CR, so later readUntil calls see only the command
  // written next.
  void openForData() {
    ASSERT_FALSE(link.OpenSerialPort());
    ASSERT_EQ(pty.readUntil('\r', 2000), "\r");
  }
};

// OpenSerialPort returns an empty LinkResult on success. Opening asks the device for ComPort 2,
// writes a lone CR, sleeps SerialDelay and turns the event loop once.
TEST_F(ChannelTest, OpenSerialPortOpensComPortAndPrimesTheLine) {
  EXPECT_FALSE(link.OpenSerialPort());
  EXPECT_TRUE(realPort.isOpen());
  EXPECT_EQ(devicesAskedFor, std::vector<int>{2});
  EXPECT_EQ(link.portNumber(), 2);
  EXPECT_EQ(pty.readUntil('\r', 2000), "\r");
  EXPECT_EQ(clock.sleptMs, 1) << "SerialDelay after the CR";
  EXPECT_EQ(ui.processEventsCalls, 1);

  EXPECT_FALSE(link.OpenSerialPort());  // already open: another CR, no second open
  EXPECT_EQ(pty.readUntil('\r', 2000), "\r");
  // A single "open" in the log proves that the second call reused the port that was already open.
  EXPECT_EQ(port.log, std::vector<std::string>{"open " + pty.slavePath()});
  EXPECT_TRUE(ui.messages().empty());
}

// The primitives show nothing: each failure comes back with the box that is to tell it.
TEST_F(ChannelTest, OpenSerialPortFailureCarriesTheBoxWithTheDevice) {
  link.setComPort(3);
  // Any port number now resolves to a path that does not exist, so the open must fail.
  link.setPortDevice([](int) { return kMissingDevice; });
  // The failure is returned, not shown: ui.messages stays empty and the caller decides when to
  // display the box.
  const LinkResult box = link.OpenSerialPort();
  ASSERT_TRUE(box);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(box->kind, LinkFailureKind::CouldNotOpen);
  EXPECT_EQ(box->icon, Icon::Exclamation);
  EXPECT_EQ(box->title, "Serial Port Error");
  EXPECT_EQ(box->text,
            "COM3 could not be opened\r\n\r\n"
            "This is most likely caused by one of the following reasons:\r\n"
            "1. Your serial cable (or USB cable) is not connected to the computer\r\n"
            "2. You have configured Korvo with the wrong serial port (Configure Korvo --> Use Serial Port --> Com#)\r\n"
            "3. You are using a USB cable and have not loaded the drivers for the USB-to-serial adapter\r\n"
            "4. You do not have power to the Quell\r\n"
            "5. Your USB-to-serial adapter is not working properly (often happens with less expensive adapters "
            "based on the 'Prolific' adapter chip)\r\n"
            "6. The serial port is in use by another program\r\n\r\n"
            "Please check your connections and try again\r\n\r\n"
            "Device /dev/ttyKORVO-missing: no such device (is the cable or the USB adapter plugged in?).");
  // A failed open takes no SerialDelay pause.
  EXPECT_EQ(clock.sleptMs, 0);
}

TEST_F(ChannelTest, OpenSerialPortOnABusyPortOrInDtmfModeFails) {
  // A second PosixSerialPort already holds the slave, so the link's own open is refused as busy.
  PosixSerialPort other;
  ASSERT_TRUE(other.open(pty.slavePath()).ok);
  const LinkResult busy = link.OpenSerialPort();
  ASSERT_TRUE(busy);
  // Building the expected text with SerialPortErrorText(2, ...) also checks that the helper
  // produces the whole box the link returns.
  EXPECT_EQ(busy->text, SerialPortErrorText(2, "Device " + pty.slavePath() + ": in use by another program."));
  // Releases the slave so that only the COM0 setting decides the next case.
  other.close();

  link.setComPort(0);  // nothing to open: the CR cannot be written
  const LinkResult none = link.OpenSerialPort();
  ASSERT_TRUE(none);
  // "COM0 could not be opened" is 24 characters, and with its CRLF that makes the 26 compared.
  EXPECT_EQ(none->text.substr(0, 26), "COM0 could not be opened\r\n");
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ChannelTest, SendStrWritesWhenOpenAndAlwaysPauses) {
  EXPECT_FALSE(link.SendStr("2*10005\r"));  // closed: nothing written, still the pause
  // The closed port still costs one SerialDelay of 1 ms.
  EXPECT_EQ(clock.sleptMs, 1);
  openForData();
  EXPECT_FALSE(link.SendStr("2*10005\r"));
  EXPECT_EQ(pty.readUntil('\r', 2000), "2*10005\r");
  // 3 ms = 1 from the closed send + 1 after the priming CR in openForData + 1 for this send.
  EXPECT_EQ(clock.sleptMs, 3);
  EXPECT_TRUE(ui.messages().empty());
}

// Any control character except the single closing CR makes SendStr refuse the command before
// writing. The box shows each such character as its decimal code in angle brackets, and leaves out
// the closing CR.
TEST_F(ChannelTest, SendStrNeverWritesAControlCharacter) {
  openForData();
  struct Case {
    std::string text;
    std::string shown;  // the command as the box shows it
  };
  // The first literal is split after "\x01" because a hex escape would otherwise swallow the
  // following digits "1212". The "\x1b" case has no closing CR at all and is still refused for the
  // escape character.
  const Case cases[] = {
      {"1*2108555\x01" "1212\r", "1*2108555<1>1212"},
      {"1*9000\t123\r", "1*9000<9>123"},
      {"1*1000\n50\r", "1*1000<10>50"},
      {"1*1000\r50\r", "1*1000<13>50"},  // only the closing CR ends a command
      {"\x1b", "<27>"},
  };
  for (const Case& c : cases) {
    const LinkResult f = link.SendStr(c.text);
    ASSERT_TRUE(f) << c.shown;
    EXPECT_EQ(f->kind, LinkFailureKind::NotSent) << c.shown;
    EXPECT_EQ(f->title, "Command Not Sent");
    // The command appears on a line of its own, between CRLFs, in the box text.
    EXPECT_NE(f->text.find("\r\n" + c.shown + "\r\n"), std::string::npos) << f->text;
  }
  EXPECT_TRUE(ui.messages().empty());
  // Nothing of them reached the line: the next command is the first thing there.
  EXPECT_FALSE(link.SendStr("2*10005\r"));
  EXPECT_EQ(pty.readUntil('\r', 2000), "2*10005\r");
}

// One acknowledgement scenario. first is already on the line when CheckInput starts. Each pair in
// then fires once, when lastResponse equals its key during an event-loop turn. For refused or
// silent cases, the last three fields give the expected reason, the response as shown and the
// location suffix.
struct AckCase {
  const char* name;
  std::string first;                                 // waiting when the wait begins
  std::vector<std::pair<std::string, std::string>> then;  // after reading X, the controller sends Y
  bool accepted;
  std::string reason, lastResponse, location;
};

class CheckInputCases : public ChannelTest, public ::testing::WithParamInterface<AckCase> {};

TEST_P(CheckInputCases, DecidesOnTheFirstCharacterOfEachRead) {
  const AckCase& c = GetParam();
  openForData();
  size_t step = 0;
  // CheckInput turns the event loop once per poll. This hook answers the next scripted reply as
  // soon as the link's accumulated response matches that step's key, and step counts the replies
  // given.
  ui.onProcessEvents = [&] {
    if (step < c.then.size() && link.lastResponse() == c.then[step].first) reply(c.then[step++].second);
  };
  if (!c.first.empty()) reply(c.first);
  // Clears the pause taken while opening, so only time spent inside CheckInput remains.
  clock.sleptMs = 0;
  const LinkResult box = link.CheckInput("2*10005");
  EXPECT_EQ(step, c.then.size()) << "every scripted reply was read";
  EXPECT_TRUE(ui.messages().empty()) << "the link shows nothing";
  EXPECT_EQ(box.has_value(), !c.accepted);
  if (c.accepted) {
    // An accepted answer must end the wait long before the nine-second time-out on the virtual
    // clock.
    EXPECT_LT(clock.nowMs, 1000) << "no time-out was waited";
    return;
  }
  ASSERT_TRUE(box);
  // The kind follows the expected reason: Refused for the NACK reason, NoAnswer for silence.
  EXPECT_EQ(box->kind, c.reason == kNackReason ? LinkFailureKind::Refused : LinkFailureKind::NoAnswer);
  EXPECT_EQ(box->command, "2*10005");
  EXPECT_EQ(box->icon, Icon::Exclamation);
  EXPECT_EQ(box->title, "Quell Communications Error");
  // The box text has a fixed layout: reason, the command sent, the last response, the location
  // within CheckInput, then the closing line.
  EXPECT_EQ(box->text, c.reason + "\r\n\r\nThe command string send was: \r\n2*10005\r\n\r\n"
                                 "The last response from the Quell was: \r\n" +
                          c.lastResponse + "\r\n\r\nLocation = Declarations: CheckInput: " + c.location +
                          "\r\n\r\nUpdate will terminate");
}

// Expected reason sentences, quoted exactly as the box gives them.
const std::string kNack = "Korvo receive a NACK from the Quell after sending it a command string";
const std::string kSilent = "Korvo did not receive a valid response from the Quell after sending it a command string";

// Only the first character of each read decides. "+" accepts and "-" refuses, whatever follows. A
// read that starts with CR, LF or other text is ignored as a whole, and waiting continues. So
// "\r\n+" times out even though a "+" arrived, while "x+" followed by a fresh "+" is accepted.
// lastResponse accumulates everything read, for example "<10>-" after the LF and then the minus.
INSTANTIATE_TEST_SUITE_P(
    Replies, CheckInputCases,
    ::testing::Values(
        AckCase{"plus", "+", {}, true},
        AckCase{"plus_with_more_behind", "+\r\n", {}, true},
        AckCase{"minus_plus_is_refusal", "-+", {}, false, kNack, "-+", "Check for NACK"},
        AckCase{"cr_ignored_then_plus", "\r", {{"\r", "+"}}, true},
        AckCase{"lf_ignored_then_minus", "\n", {{"\n", "-"}}, false, kNack, "<10>-", "Check for NACK"},
        // The box shows everything that arrived, control characters by their codes.
        AckCase{"plus_behind_cr_lf_is_not_seen", "\r\n+", {}, false, kSilent, "<13><10>+", "Check ErrorCounter"},
        AckCase{"plus_behind_other_text_then_plus", "x+", {{"x+", "+"}}, true},
        AckCase{"silence", "", {}, false, kSilent, "", "Check ErrorCounter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, SilenceFailsAfterNineSecondsOfClockTime) {
  openForData();
  // Starting from a nonzero time shows that the limit is measured from the start of the call, not
  // from zero.
  clock.nowMs = 5000;  // wherever the clock stands
  const LinkResult f = link.CheckInput("2*10005");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind, LinkFailureKind::NoAnswer);
  EXPECT_GE(clock.nowMs - 5000, 9000);
  EXPECT_LE(clock.nowMs - 5000, 9010);
  // The leading 1 is the turn OpenSerialPort takes in openForData. The rest come from the polling
  // loop within the nine seconds.
  EXPECT_EQ(ui.processEventsCalls, 1 + 899) << "one event-loop turn per 10 ms poll";
}

TEST_F(ChannelTest, AnAnswerJustInsideTheTimeOutIsAccepted) {
  openForData();
  bool sent = false;
  ui.onProcessEvents = [&] {
    // 8900 ms is still inside the 9000 ms limit, so this late "+" must be accepted.
    if (!sent && clock.nowMs >= 8900) {
      sent = true;
      reply("+");
    }
  };
  EXPECT_FALSE(link.CheckInput("2*10005"));
  EXPECT_TRUE(sent);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ChannelTest, TheResetCommandIsNotAwaited) {
  openForData();
  reply("-");
  // This command is not awaited: CheckInput returns success at once and leaves the controller's
  // "-" unread.
  EXPECT_FALSE(link.CheckInput("1*219999"));
  EXPECT_TRUE(ui.messages().empty());
  // nowMs 1 is only the SerialDelay taken while opening, so not one poll happened.
  EXPECT_EQ(clock.nowMs, 1);
  EXPECT_EQ(realPort.readAll(), "-") << "nothing was read";
}

TEST_F(ChannelTest, AClosedPortSucceedsAtOnce) {
  // With the port never opened, CheckInput succeeds without polling or advancing the clock.
  EXPECT_FALSE(link.CheckInput("2*10005"));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(clock.nowMs, 0);
}

// The upload names a command as it reads in the DAT file, not as the line it became: the
// failure and its box carry the caller's name.
TEST_F(ChannelTest, AFailureNamesTheCommandAsTheCallerNamedIt) {
  LinkSession session(link);
  // A LinkSession opens the port itself, so the test still has to consume its priming CR.
  ASSERT_TRUE(session.open());
  ASSERT_EQ(pty.readUntil('\r', 2000), "\r");
  bool refused = false;
  ui.onProcessEvents = [&] {
    // Refuses once, during the first poll of the wait.
    if (!refused) reply("-");
    refused = true;
  };
  // The third argument is the caller's name for the command. Both the failure and the box the
  // session shows carry it, not the line actually sent.
  EXPECT_FALSE(session.send("2*10006", {}, "2*10005"));
  ASSERT_TRUE(session.failure());
  EXPECT_EQ(session.failure()->command, "2*10005");
  // Unlike the link, the session shows its failure: exactly one box.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.messages()[0].text.find("\r\n2*10005\r\n"), std::string::npos) << ui.messages()[0].text;
}

// Keying the transmitter: which line, in which order, on which port.
struct KeyCase {
  int whichSend;
  std::vector<std::string> onLog;
};

TEST_F(ChannelTest, KeyTransmitterSetsTheChosenLineThenOpensTheKeyingPort) {
  // WhichSend 1 raises DTR and lowers RTS. Every other value tried, 2 and 0, raises RTS and lowers
  // DTR.
  for (const KeyCase& c : {KeyCase{1, {"DTR on", "RTS off"}}, KeyCase{2, {"DTR off", "RTS on"}},
                           KeyCase{0, {"DTR off", "RTS on"}}}) {
    port.log.clear();
    devicesAskedFor.clear();
    // ComPort 0 puts the link in tone mode, so keying opens DTMFComPort 5 and never COM2.
    link.setComPort(0);
    link.setDTMFComPort(5);
    link.setWhichSend(c.whichSend);
    EXPECT_FALSE(link.KeyTransmitter(true));
    EXPECT_EQ(devicesAskedFor, std::vector<int>{5});
    EXPECT_EQ(link.portNumber(), 5);
    auto expected = c.onLog;
    expected.push_back("open " + pty.slavePath());
    // The lines are set first, then the port is opened, and releasing the key closes it.
    EXPECT_EQ(port.log, expected) << "WhichSend " << c.whichSend;
    EXPECT_EQ(realPort.dtr(), c.whichSend == 1);
    EXPECT_EQ(realPort.rts(), c.whichSend != 1);
    EXPECT_FALSE(link.KeyTransmitter(false));
    expected.push_back("close");
    EXPECT_EQ(port.log, expected);
    EXPECT_FALSE(realPort.isOpen());
  }
  EXPECT_TRUE(ui.messages().empty());
  // The keying port carries only line changes: nothing is read on the pty.
  EXPECT_EQ(pty.read(), "") << "no data goes to a keying port";
}

// When the data port is already open, keying reuses it: only the lines change, no open happens,
// and the port number stays 2.
TEST_F(ChannelTest, KeyTransmitterOnAnOpenPortOnlySetsTheLine) {
  openForData();
  port.log.clear();
  link.setWhichSend(1);
  EXPECT_FALSE(link.KeyTransmitter(true));
  EXPECT_EQ(port.log, (std::vector<std::string>{"DTR on", "RTS off"}));
  EXPECT_EQ(link.portNumber(), 2);
}

// With no port chosen for keying there is no port to blame: the box says what to choose and
// where, and no line of any port is touched.
TEST_F(ChannelTest, KeyingWithoutAChosenPortSaysWhereToChooseOne) {
  link.setComPort(0);
  link.setDTMFComPort(0);
  // With no device callback and no port number, nothing can be opened.
  link.setPortDevice(nullptr);
  port.log.clear();
  const LinkResult box = link.KeyTransmitter(true);
  // An empty log proves that no line of any port was touched. front() is only used to print the
  // first entry if this fails.
  EXPECT_TRUE(port.log.empty()) << port.log.front();
  EXPECT_TRUE(ui.messages().empty());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->kind, LinkFailureKind::CouldNotOpen);
  EXPECT_EQ(box->icon, Icon::Exclamation);
  EXPECT_EQ(box->title, "Com Port for PTT Port Error");
  EXPECT_EQ(box->text,
            "No port is chosen for keying the transmitter.\r\n\r\n"
            "Choose the serial port whose RTS or DTR line keys the transmitter: Configure Korvo --> Use DTMF --> "
            "Use Com# for PTT.");
}

TEST_F(ChannelTest, KeyingCanBeLeftToOtherMeans) {
  // With keying disabled, both keying calls succeed and leave the port untouched.
  link.setKeyingEnabled(false);
  EXPECT_FALSE(link.KeyTransmitter(true));
  EXPECT_FALSE(link.KeyTransmitter(false));
  EXPECT_TRUE(port.log.empty());
}

TEST_F(ChannelTest, PortDevicesComeFromTheSettingsFile) {
  // Without the callback, device paths come from the [Ports] section of the settings file.
  link.setPortDevice(nullptr);
  link.setSettingsFile(dir / "korvo.ini");
  test::writeFile(link.settingsFile(), "[Ports]\r\nCom2=" + pty.slavePath() + "\r\n");
  EXPECT_EQ(link.deviceFor(2), pty.slavePath());
  // Numbers not listed in [Ports] fall back to fixed paths: 1 gives /dev/ttyUSB0 and 8 gives
  // /dev/ttyS3.
  EXPECT_EQ(link.deviceFor(1), "/dev/ttyUSB0");
  EXPECT_EQ(link.deviceFor(8), "/dev/ttyS3");
  // Opening proves that the path mapped for Com2 is the one actually used.
  openForData();
}

// Tones.
class ToneLinkTest : public ChannelTest {
 protected:
  // ComPort 0 selects the tone link, with a 40 ms interdigit delay and D as terminator for every
  // test of this fixture.
  void SetUp() override {
    ChannelTest::SetUp();
    link.setComPort(0);
    link.setDTMFDelay(40);
    record.Terminator = "D";
  }
};

TEST_F(ToneLinkTest, PlayDigitPausesThenPlaysSixtyMilliseconds) {
  // PlayDigit records a silent segment for the DTMF delay, then a sound segment. At 8000 frames a
  // second, 60 ms of tone is 480 frames.
  EXPECT_FALSE(link.PlayDigit("5"));
  ASSERT_EQ(sound.segments.size(), 2u);
  EXPECT_FALSE(sound.segments[0].sound);
  EXPECT_EQ(sound.segments[0].frames, 320u) << "40 ms at 8000 frames a second";
  EXPECT_TRUE(sound.segments[1].sound);
  EXPECT_EQ(sound.segments[1].frames, 480u);
  EXPECT_EQ(clock.sleptMs, 40);
  EXPECT_EQ(test::playedDigits(sound), "5");
  EXPECT_EQ(ui.processEventsCalls, 1);
}

// Single characters 0-9, *, # and A-D play as themselves. Two-digit codes 11, 12, 13 and 16 play
// *, #, A and D. Lower-case "a", "10", the empty code and "x" play nothing but still cost the 40
// ms pause.
TEST_F(ToneLinkTest, DigitCodesAndWhatTheyPlay) {
  struct Case {
    std::string code;
    std::string played;
  };
  const Case cases[] = {{"0", "0"},  {"11", "*"}, {"*", "*"}, {"12", "#"}, {"#", "#"}, {"13", "A"}, {"D", "D"},
                        {"16", "D"}, {"a", ""},   {"10", ""}, {"", ""},    {"x", ""}};
  for (const auto& c : cases) {
    WavRecorder rec(dir / "one.wav");
    // A fresh recorder and link for each case, with the same settings, so playedDigits sees only
    // that case's tone.
    ControllerLink one{ui, clock, port, rec, record};
    one.setSettings(link.settings());
    int64_t before = clock.sleptMs;
    EXPECT_FALSE(one.PlayDigit(c.code));
    EXPECT_EQ(test::playedDigits(rec), c.played) << '"' << c.code << '"';
    EXPECT_EQ(clock.sleptMs - before, 40) << "the pause comes even when nothing plays";
  }
}

TEST_F(ToneLinkTest, PlayDigitsUpperCasesEveryCharacter) {
  // playDigits upper-cases first, and sends "10" as the two digits 1 and 0, unlike PlayDigit's
  // code "10".
  LinkSession pad(link);
  EXPECT_TRUE(pad.playDigits("a*#b10"));
  EXPECT_EQ(test::playedDigits(sound), "A*#B10");
  EXPECT_TRUE(pad.playDigits(""));
  // Six digits at two segments each make 12. The empty string adds none and still returns true.
  EXPECT_EQ(sound.segments.size(), 12u);
}

TEST_F(ToneLinkTest, UnlockPlaysTheTrimmedCodeAndTheTerminator) {
  // The unlock code is trimmed of its blanks before playing.
  record.CurrentPortUnlock[2] = " *#12 ";
  record.CurrentPortUnlock[1] = "999";
  link.setKeyingEnabled(false);
  {
    LinkSession session(link);
    ASSERT_TRUE(session.open());
    const int64_t before = clock.sleptMs;
    session.unlock(2);
    EXPECT_EQ(test::playedDigits(sound), "*#12D") << "star and hash keep their own tones";
    // Four code digits plus the terminator make five pauses of 40 ms: 200 ms.
    EXPECT_EQ(clock.sleptMs - before, 5 * 40);
    session.forgetUnlock();
  }

  link.setComPort(1);  // serial port mode: nothing
  LinkSession cable(link);
  cable.unlock(1);
  // The recording is unchanged: unlocking on the cable link plays nothing.
  EXPECT_EQ(test::playedDigits(sound), "*#12D");
}

// The lock code is followed by the terminator, here "#".
TEST_F(ToneLinkTest, LockPlaysTheLockCodeAndTheTerminator) {
  record.Lock = "1A7";
  record.Terminator = "#";
  link.setKeyingEnabled(false);
  LinkSession session(link);
  ASSERT_TRUE(session.open());
  session.lock();
  EXPECT_EQ(test::playedDigits(sound), "1A7#");
}

TEST_F(ToneLinkTest, PauseKeepsItsSilenceInTheRecording) {
  link.Pause(250);
  // Pause(0) adds neither sleep nor a segment. 250 ms at 8000 frames a second is 2000 frames.
  link.Pause(0);
  EXPECT_EQ(clock.sleptMs, 250);
  ASSERT_EQ(sound.segments.size(), 1u);
  EXPECT_EQ(sound.segments[0].frames, 2000u);
}

TEST_F(ToneLinkTest, NoSoundIsOneBoxAndAFailedCommand) {
  // Its folder does not exist, so the recorder cannot write and every tone fails.
  WavRecorder broken(dir / "missing-folder" / "x.wav");
  ControllerLink deaf{ui, clock, port, broken, record};
  deaf.setSettings(link.settings());
  deaf.setKeyingEnabled(false);
  // A single digit already reports SoundOutputFailed, and still shows no box itself.
  const LinkResult f = deaf.PlayDigit("1");
  ASSERT_TRUE(f) << "the sender must not go on as if the tones went out";
  EXPECT_EQ(f->kind, LinkFailureKind::SoundOutputFailed);
  EXPECT_TRUE(ui.messages().empty());
  // A conversation tells it once, however many of its commands meet it.
  LinkSession session(deaf);
  ASSERT_TRUE(session.open());
  session.unlock(1);
  EXPECT_FALSE(session.send({}, {"1", "2"}));
  EXPECT_FALSE(session.sendTyped("3"));
  ASSERT_TRUE(session.failure());
  EXPECT_EQ(session.failure()->kind, LinkFailureKind::SoundOutputFailed);
  EXPECT_TRUE(deaf.commandError());
  ASSERT_EQ(ui.messages().size(), 1u) << "one box for the run, not one per digit";
  EXPECT_EQ(ui.messages()[0].title, "Sound Output Error");
  EXPECT_EQ(ui.messages()[0].text, broken.lastError() + "\r\n\r\nThe DTMF tones could not be played.");
  session.close();
  // Closing the session clears the error flag that its failed commands set on the link.
  EXPECT_FALSE(deaf.commandError()) << "nothing is left on the link once the conversation is over";
}

// A whole programming sequence as it leaves the sound card, decoded by multimon-ng.
TEST_F(ToneLinkTest, RecordedSequenceDecodesToExactlyTheDigitsPlayed) {
  // DTMFComPort 1 with WhichSend 2 keys by RTS, and TxTemp 300 is the key-up delay.
  link.setDTMFDelay(50);
  link.setDTMFComPort(1);
  link.setWhichSend(2);
  link.setTxTemp(300);
  record.CurrentPortUnlock[3] = "*3#9";
  record.Lock = "0000";
  {
    LinkSession session(link);
    ASSERT_TRUE(session.open());
    session.unlock(3);
    EXPECT_TRUE(session.send({}, {"11", "1", "0", "0", "0", "5"}));
  }  // closing plays the lock and releases the transmitter
  // Expected order: unlock code and terminator, the command with code 11 played as *, terminator,
  // then the lock code and terminator played on closing.
  EXPECT_EQ(test::playedDigits(sound), "*3#9D*10005D0000D");
  // Decoding the written WAV file checks the actual audio, not just the recorder's own list of
  // digits.
  EXPECT_EQ(test::decodeDtmf(sound.file()), "*3#9D*10005D0000D");
}


TEST_F(ChannelTest, ADoubledAnswerIsNotTakenForTheNextLines) {
  openForData();
  // The controller answers the first line twice; the second "+" is still waiting when the
  // next line goes out, and that line is then refused.
  ASSERT_FALSE(link.SendStr("1*2000\r"));
  EXPECT_EQ(pty.readUntil('\r', 2000), "1*2000\r");
  reply("+");
  // The first "+" answers the first line and is consumed.
  EXPECT_FALSE(link.CheckInput("1*2000"));
  // This second "+" sits unread on the line while the next command goes out.
  reply("+");
  ASSERT_FALSE(link.SendStr("1*2001\r"));
  EXPECT_EQ(pty.readUntil('\r', 2000), "1*2001\r");
  bool refused = false;
  ui.onProcessEvents = [&] {
    if (!refused) reply("-");
    refused = true;
  };
  // Only the "-" sent during this wait decides: the stale "+" is not counted as the second line's
  // answer.
  const LinkResult f = link.CheckInput("1*2001");
  ASSERT_TRUE(f) << "the refusal belongs to the second line";
  EXPECT_NE(f->text.find("\r\n1*2001\r\n"), std::string::npos) << f->text;
  EXPECT_EQ(f->kind, LinkFailureKind::Refused);
  EXPECT_EQ(f->command, "1*2001");
}

}  // namespace
}  // namespace korvo
