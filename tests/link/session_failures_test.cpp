// Every operation of the link and every way it can fail, through the conversation that
// callers use: the user sees exactly one box (none for a stop), as it has always read, and
// the kind of the failure reaches the caller. The controller is the simulator on a
// pseudo-terminal; the sound output can be broken at will.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/cancel.h"
#include "platform/clock.h"
#include "platform/sound_output.h"
#include "platform/system_serial.h"
#include "sim/simulator.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// A sound card that can be unplugged between two tones.
class BreakableSound : public SoundOutput {
 public:
  bool broken = false;
  int played = 0;
  bool play(const std::vector<uint8_t>&) override {
    if (broken) return false;
    ++played;
    return true;
  }
  void stop() override {}
  std::string lastError() const override { return "The sound device is gone."; }
};

enum class Mode { Cable, Tones };
enum class Fault { NotOpened, NoKeyingPort, NotSent, Refused, NoAnswer, DeviceLost, Cancelled, SoundOutputFailed };
// What the conversation did before the operation under test.
enum class Before { Nothing, Open, OpenAndUnlock };
// Whether the fault is there from the start, or strikes just before the operation.
enum class Strikes { First, Then };

struct FailureCase {
  const char* name;
  Mode mode;
  Fault fault;
  Before before;
  Strikes strikes;
  // The operation; answers whether it went through.
  bool (*operation)(LinkSession&);
  std::optional<LinkFailureKind> kind;  // what the caller learns; nullopt: nothing failed
  const char* title;                    // the one box shown; nullptr: none
  Icon icon;
  std::string textBegins;
};

const char* const kCommand = "1*5101030726";  // setting the date: a line the controller takes

bool openLink(LinkSession& s) { return s.open(); }
bool sendLine(LinkSession& s) { return s.send(kCommand, {}); }
bool sendControlCharacter(LinkSession& s) { return s.send("1*5101\x01" "030726", {}); }
bool playCommand(LinkSession& s) { return s.send({}, {"11", "5", "1", "0", "1"}); }
bool unlockPort(LinkSession& s) {
  s.unlock(1);
  return !s.failed();
}
bool lockPort(LinkSession& s) {
  s.lock();
  return !s.failed();
}
bool tryPort(LinkSession& s) { return s.tryPort(); }
bool digitsByHand(LinkSession& s) { return s.playDigit("5") && s.playDigit("11") && s.playDigits("12"); }
bool keyByHand(LinkSession& s) { return s.keyTransmitter(true); }

const char* const kCommsTitle = "Quell Communications Error";
const char* const kOpenTitle = "Serial Port Error";
const char* const kKeyTitle = "Com Port for PTT Port Error";
const char* const kSoundTitle = "Sound Output Error";
const std::string kOpenLine = "COM1 could not be opened\r\n";
const std::string kKeyLine = "COM4 could not be opened to key the transmitter\r\n";
const std::string kSoundText = "The sound device is gone.\r\n\r\nThe DTMF tones could not be played.";
constexpr auto kOpen = LinkFailureKind::CouldNotOpen;
constexpr auto kStop = LinkFailureKind::Cancelled;
constexpr auto kNoSound = LinkFailureKind::SoundOutputFailed;
constexpr auto E = Icon::Exclamation;
constexpr auto N = Icon::None;

const FailureCase kCases[] = {
    // Opening the cable link; keying the transmitter for the tone link.
    {"open_not_opened", Mode::Cable, Fault::NotOpened, Before::Nothing, Strikes::First, openLink, kOpen, kOpenTitle, E,
     kOpenLine},
    {"open_cancelled", Mode::Cable, Fault::Cancelled, Before::Nothing, Strikes::First, openLink, kStop, nullptr, N, ""},
    {"key_not_opened", Mode::Tones, Fault::NotOpened, Before::Nothing, Strikes::First, openLink, kOpen, kKeyTitle, E,
     kKeyLine},
    {"key_no_port_chosen", Mode::Tones, Fault::NoKeyingPort, Before::Nothing, Strikes::First, openLink, kOpen,
     kKeyTitle, E, "No port is chosen for keying the transmitter."},
    {"key_cancelled", Mode::Tones, Fault::Cancelled, Before::Nothing, Strikes::First, openLink, kStop, nullptr, N, ""},
    // A line sent and its answer read.
    {"send_not_opened", Mode::Cable, Fault::NotOpened, Before::Open, Strikes::First, sendLine, kOpen, kOpenTitle, E,
     kOpenLine},
    {"send_not_sent", Mode::Cable, Fault::NotSent, Before::Open, Strikes::Then, sendControlCharacter,
     LinkFailureKind::NotSent, kCommandNotSentTitle, E, "This command holds a control character (code 1 at position 7)"},
    {"send_refused", Mode::Cable, Fault::Refused, Before::Open, Strikes::Then, sendLine, LinkFailureKind::Refused,
     kCommsTitle, E, kNackReason},
    {"send_no_answer", Mode::Cable, Fault::NoAnswer, Before::Open, Strikes::Then, sendLine, LinkFailureKind::NoAnswer,
     kCommsTitle, E, kNoAnswerReason},
    {"read_device_lost", Mode::Cable, Fault::DeviceLost, Before::Open, Strikes::Then, sendLine,
     LinkFailureKind::DeviceLost, kCommsTitle, E, "The serial device "},
    {"send_cancelled", Mode::Cable, Fault::Cancelled, Before::Open, Strikes::Then, sendLine, kStop, nullptr, N, ""},
    // A tone command, the unlock and the lock sequence.
    {"play_not_opened", Mode::Tones, Fault::NotOpened, Before::Open, Strikes::First, playCommand, kOpen, kKeyTitle, E,
     kKeyLine},
    {"play_cancelled", Mode::Tones, Fault::Cancelled, Before::Open, Strikes::Then, playCommand, kStop, nullptr, N, ""},
    {"play_no_sound", Mode::Tones, Fault::SoundOutputFailed, Before::Open, Strikes::Then, playCommand, kNoSound,
     kSoundTitle, E, kSoundText},
    {"unlock_not_opened", Mode::Tones, Fault::NotOpened, Before::Open, Strikes::First, unlockPort, kOpen, kKeyTitle, E,
     kKeyLine},
    {"unlock_cancelled", Mode::Tones, Fault::Cancelled, Before::Open, Strikes::Then, unlockPort, kStop, nullptr, N, ""},
    {"unlock_no_sound", Mode::Tones, Fault::SoundOutputFailed, Before::Open, Strikes::Then, unlockPort, kNoSound,
     kSoundTitle, E, kSoundText},
    {"lock_not_opened", Mode::Tones, Fault::NotOpened, Before::OpenAndUnlock, Strikes::First, lockPort, kOpen,
     kKeyTitle, E, kKeyLine},
    // The lock goes out after a stop all the same: nothing fails.
    {"lock_after_a_stop", Mode::Tones, Fault::Cancelled, Before::OpenAndUnlock, Strikes::Then, lockPort, std::nullopt,
     nullptr, N, ""},
    {"lock_no_sound", Mode::Tones, Fault::SoundOutputFailed, Before::OpenAndUnlock, Strikes::Then, lockPort, kNoSound,
     kSoundTitle, E, kSoundText},
    // The test pad's digits and keying by hand, and the link menus' check of a chosen port.
    {"digits_by_hand_no_sound", Mode::Tones, Fault::SoundOutputFailed, Before::Nothing, Strikes::First, digitsByHand,
     kNoSound, kSoundTitle, E, kSoundText},
    {"key_by_hand_not_opened", Mode::Tones, Fault::NotOpened, Before::Nothing, Strikes::First, keyByHand, kOpen,
     kKeyTitle, E, kKeyLine},
    {"try_port_not_opened", Mode::Cable, Fault::NotOpened, Before::Nothing, Strikes::First, tryPort, kOpen, "Com Port",
     Icon::Information, "ComPort 1 does not currently exist on this system."},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SessionFailures : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    server = std::make_unique<SimulatorServer>(sim);
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    device = server->devicePath();
    link.setPortDevice([this](int) { return device; });
    link.setCancelToken(&token);
  }

  void bring(Fault fault) {
    switch (fault) {
      case Fault::NotOpened:
        device = (dir.path() / "no-such-tty").string();
        break;
      case Fault::NoKeyingPort:
        link.setDTMFComPort(0);
        break;
      case Fault::NotSent:
        break;  // the operation's own line
      case Fault::Refused:
        sim.options().nackAfter = 0;
        break;
      case Fault::NoAnswer:
        sim.options().silentAfter = 0;
        // Silence costs no real time: nine virtual seconds pass at once.
        link.setPollWaitMs(0);
        break;
      case Fault::DeviceLost:
        // Gone while the answer is awaited (the controller stays silent until then).
        sim.options().silentAfter = 0;
        ui.onProcessEvents = [this] { server.reset(); };
        break;
      case Fault::Cancelled:
        token.cancel();
        break;
      case Fault::SoundOutputFailed:
        sound.broken = true;
        break;
    }
  }

  test::TempDir dir;
  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  std::string device;
  test::PeerUi ui;
  VirtualClock clock;
  SystemSerialPort port;
  BreakableSound sound;
  Configuration cfg;
  CancelToken token;
  ControllerLink link{ui, clock, port, sound, cfg};
};

TEST_P(SessionFailures, OneBoxAsAlwaysAndTheKindReachesTheCaller) {
  const FailureCase& c = GetParam();
  if (c.mode == Mode::Cable) {
    link.setComPort(1);
  } else {
    link.setComPort(0);
    link.setDTMFComPort(4);
    link.setWhichSend(2);
    // Only where keying is what fails is a port keyed; otherwise the transmitter is keyed by other means.
    link.setKeyingEnabled(c.fault == Fault::NotOpened || c.fault == Fault::NoKeyingPort);
  }
  if (c.strikes == Strikes::First) bring(c.fault);
  LinkSession session(link);
  if (c.before != Before::Nothing) {
    const bool opened = session.open();
    ASSERT_EQ(opened, c.strikes == Strikes::Then);
    if (c.before == Before::OpenAndUnlock && opened) {
      session.unlock(1);
      ASSERT_TRUE(session.unlocked());
    }
  }
  if (c.strikes == Strikes::Then) bring(c.fault);

  const bool went = c.operation(session);

  EXPECT_EQ(went, !c.kind.has_value());
  std::vector<std::string> titles;
  for (const auto& b : ui.messages()) titles.push_back(b.title);
  if (c.title) {
    ASSERT_EQ(titles, std::vector<std::string>{c.title}) << "exactly one box";
    const auto box = ui.messages()[0];
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, Buttons::Ok);
    EXPECT_EQ(box.text.rfind(c.textBegins, 0), 0u) << box.text;
    ASSERT_TRUE(session.failure());
    EXPECT_EQ(session.failure()->title, box.title) << "the caller learns what the user was told";
    EXPECT_EQ(session.failure()->text, box.text);
  } else {
    EXPECT_TRUE(titles.empty()) << "a stop is no error: no box";
  }
  ASSERT_EQ(session.failure().has_value(), c.kind.has_value());
  if (c.kind) EXPECT_EQ(session.failure()->kind, *c.kind);
  // The link answers about the conversation under way, and about nothing once it is over.
  EXPECT_EQ(link.portOpenFailed(), c.kind == kOpen);
  EXPECT_EQ(link.commandError(), c.kind.has_value() && c.kind != kOpen);

  session.close();
  EXPECT_EQ(ui.messages().size(), titles.size()) << "closing tells nothing more";
  EXPECT_FALSE(port.isOpen()) << "the conversation ends with the port closed and the transmitter released";
  EXPECT_FALSE(link.portOpenFailed());
  EXPECT_FALSE(link.commandError());
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, SessionFailures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure the sound output has mended is told again: the box is once per run of
// failures, not once for good.
TEST(SessionSoundFailures, TheBoxComesAgainOnceATonePlayed) {
  test::PeerUi ui;
  VirtualClock clock;
  SystemSerialPort port;
  BreakableSound sound;
  Configuration cfg;
  ControllerLink link{ui, clock, port, sound, cfg};
  link.setComPort(0);
  link.setKeyingEnabled(false);
  LinkSession pad(link);
  sound.broken = true;
  EXPECT_FALSE(pad.playDigit("1"));
  EXPECT_FALSE(pad.playDigit("2"));
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(pad.playDigit("a")) << "no tone: nothing to fail, nothing mended";
  EXPECT_FALSE(pad.playDigit("3"));
  EXPECT_EQ(ui.messages().size(), 1u);
  sound.broken = false;
  EXPECT_TRUE(pad.playDigit("4"));
  sound.broken = true;
  EXPECT_FALSE(pad.playDigit("5"));
  EXPECT_EQ(ui.messages().size(), 2u);
}

}  // namespace
}  // namespace korvo
