// The link items of the configuration menu, with korvo.ini in a scratch folder.
#include "link/link_menu.h"

#include <gtest/gtest.h>

#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "link/link_settings.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "platform/wav_recorder.h"

namespace korvo {
namespace {

// Same parts as the channel fixture, but on a plain PosixSerialPort. The LinkMenuChecks value
// holds the menu check marks: the serial port item, the PTT port item, and the DTR and RTS flags
// that KeyByDtr and KeyByRts set.
class LinkMenuTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  PseudoTerminal pty;
  PosixSerialPort port;
  test::PeerUi ui;
  VirtualClock clock;
  WavRecorder sound{dir / "tones.wav"};
  Configuration record;
  ControllerLink link{ui, clock, port, sound, record};
  LinkMenuChecks checks;

  void SetUp() override {
    link.setSettingsFile(dir / "korvo.ini");
    // Port 2 is the pseudo-terminal; every other number is a device that is not there.
    test::writeFile(link.settingsFile(), "[Main]\r\nComPort=1\r\nDTMFDelay=25\r\nTxTemp=300\r\n[Ports]\r\nCom2=" +
                                           pty.slavePath() + "\r\nCom3=/dev/ttyKORVO-3\r\nCom4=/dev/ttyKORVO-4\r\n");
    // Loaded from the file, so ComPort 1, DTMFDelay 25 and TxTemp 300 are in force at the start of
    // each test.
    link.setSettings(LoadLinkSettings(link.settingsFile()));
  }
  // Reads back from the file on disk, so tests check what was written and not only the values in
  // memory.
  std::string stored(const char* key) const {
    return IniDocument::load(link.settingsFile()).ReadSetting("Main", key);
  }
};

TEST_F(LinkMenuTest, ChoosingAMissingSerialPortSaysSoAndKeepsTheChoice) {
  // The start state has the PTT item 6 and the DTR flag checked. Choosing cable port 3 must clear
  // them and check only 3.
  checks = {0, 6, true, false};
  // Port 3 maps to a missing device. The choice is still saved along with DTMFComPort 0, and the
  // open attempt shows one information box.
  ChooseCablePort(link, checks, 3);
  EXPECT_EQ(link.settings().ComPort, 3);
  EXPECT_EQ(link.settings().DTMFComPort, 0);
  EXPECT_TRUE(link.SerialMode());
  EXPECT_EQ(stored("ComPort"), "3");
  EXPECT_EQ(stored("DTMFComPort"), "0");
  EXPECT_EQ(checks, (LinkMenuChecks{3, 0, false, false}));
  ASSERT_EQ(ui.messages().size(), 1u);
  auto box = ui.messages()[0];
  EXPECT_EQ(box.icon, Icon::Information);
  EXPECT_EQ(box.buttons, Buttons::Ok);
  EXPECT_EQ(box.title, "Com Port");
  EXPECT_EQ(box.text,
            "ComPort 3 does not currently exist on this system.\r\n\r\n"
            "This is normal in Windows if you are using a USB cable and you do not currently have the cable "
            "plugged into the computer.\r\n\r\n"
            "Device /dev/ttyKORVO-3: no such device (is the cable or the USB adapter plugged in?).");
  EXPECT_FALSE(port.isOpen());
}

TEST_F(LinkMenuTest, ChoosingAPresentPortTriesItAndClosesIt) {
  // Port 2 is present: it is opened to try it, closed again, and nothing is written on it.
  ChooseCablePort(link, checks, 2);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(pty.read(), "") << "trying a port writes nothing";
}

TEST_F(LinkMenuTest, ChoosingASerialPortClosesAnOpenKeyingPort) {
  link.setComPort(0);
  link.setDTMFComPort(2);
  ASSERT_FALSE(link.KeyTransmitter(true));
  ASSERT_TRUE(port.isOpen());
  // When a keying port is already open, it is closed and the new port is not tried, so the missing
  // port 3 shows no box.
  ChooseCablePort(link, checks, 3);
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(ui.messages().empty()) << "the open port is closed, not tried";
}

TEST_F(LinkMenuTest, ChoosingAKeyingPortSelectsTheRadioLink) {
  checks = {1, 0, false, false};
  // Choosing keying port 4 sets ComPort to 0, so the tone link is in force.
  ChooseKeyingPort(link, checks, 4);
  EXPECT_EQ(link.settings().DTMFComPort, 4);
  EXPECT_EQ(link.settings().ComPort, 0);
  EXPECT_FALSE(link.SerialMode());
  EXPECT_EQ(stored("DTMFComPort"), "4");
  EXPECT_EQ(stored("ComPort"), "0");
  EXPECT_EQ(checks, (LinkMenuChecks{0, 4, false, false}));
  ASSERT_EQ(ui.messages().size(), 1u);
  // "ComPort 4 does not currently exist on this system." is 50 characters, plus CRLF, which makes
  // the 52 compared.
  EXPECT_EQ(ui.messages()[0].text.substr(0, 52), "ComPort 4 does not currently exist on this system.\r\n");
}

TEST_F(LinkMenuTest, KeyingLineItemsExcludeEachOther) {
  checks = {1, 2, false, false};
  // KeyByDtr sets WhichSend 1 and ComPort 0, and clears the serial port check.
  KeyByDtr(link, checks);
  EXPECT_EQ(link.settings().WhichSend, 1);
  EXPECT_EQ(link.settings().ComPort, 0);
  EXPECT_EQ(stored("WhichSend"), "1");
  EXPECT_EQ(stored("ComPort"), "0");
  EXPECT_EQ(checks, (LinkMenuChecks{0, 2, true, false}));
  // A serial check set by hand is cleared again by KeyByRts, which also moves the mark from DTR to
  // RTS.
  checks.serialPort = 5;
  KeyByRts(link, checks);
  EXPECT_EQ(link.settings().WhichSend, 2);
  EXPECT_EQ(stored("WhichSend"), "2");
  EXPECT_EQ(checks, (LinkMenuChecks{0, 2, false, true}));
  EXPECT_TRUE(ui.messages().empty()) << "no port is tried";
}

// answers feed the input dialog in order, where nullopt stands for Cancel. delay and stored give
// the value in force and in korvo.ini afterwards, and refusals counts the boxes saying the limit.
struct SerialDelayCase {
  const char* name;
  std::vector<std::optional<std::string>> answers;
  int delay;
  std::string stored;
  int refusals;
};

class SerialDelayCases : public LinkMenuTest, public ::testing::WithParamInterface<SerialDelayCase> {};

TEST_P(SerialDelayCases, AsksUntilAtMostOne) {
  const auto& c = GetParam();
  link.setSerialDelay(1);
  // Queues the answers before asking; the test later checks that every one was used.
  for (const auto& a : c.answers) ui.inputs.push_back(a);
  AskSerialDelay(link);
  EXPECT_TRUE(ui.inputs.empty()) << "every answer was asked for";
  EXPECT_EQ(link.settings().SerialDelay, c.delay);
  EXPECT_EQ(stored("SerialDelay"), c.stored);
  ASSERT_EQ(ui.messages().size(), static_cast<size_t>(c.refusals));
  for (const auto& box : ui.messages()) {
    EXPECT_EQ(box.text, "Value may be no greater than 1");
    EXPECT_EQ(box.buttons, Buttons::Ok);
  }
  // The first question shows the current delay, every repeat the text last entered.
  ASSERT_EQ(ui.inputPresets.size(), c.answers.size());
  // The first preset is the SerialDelay of 1 set just before asking.
  EXPECT_EQ(ui.inputPresets[0], "1");
  for (size_t i = 1; i < c.answers.size(); ++i) EXPECT_EQ(ui.inputPresets[i], c.answers[i - 1].value_or(""));
  for (const auto& e : ui.events)
    if (e.kind == UiEvent::Kind::Input) {
      EXPECT_EQ(e.title, "Serial Port Delay");
      EXPECT_EQ(e.text, "Enter the delay time in milliseconds (1ms max)");
    }
}

// Values above 1 are refused and asked again. "abc" parses as 0 and is accepted, yet stored as
// typed. "-3" is accepted. "1.5" rounds to 2 and is refused, then "0.5" rounds to 0 and is
// accepted. Cancel stores an empty text and leaves a delay of 0.
INSTANTIATE_TEST_SUITE_P(
    Answers, SerialDelayCases,
    ::testing::Values(SerialDelayCase{"five_then_not_a_number", {"5", "abc"}, 0, "abc", 1},
                      SerialDelayCase{"five_twice_then_one", {"5", "5", "1"}, 1, "1", 2},
                      SerialDelayCase{"negative_is_accepted", {"-3"}, -3, "-3", 0},
                      SerialDelayCase{"one_and_a_half_rounds_to_two", {"1.5", "0.5"}, 0, "0.5", 1},
                      SerialDelayCase{"cancel_writes_empty", {std::nullopt}, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A delay belongs to the tone link but chooses no link: the cable stays in force, as the
// menus show it.
TEST_F(LinkMenuTest, InterdigitDelayKeepsTheLinkInForce) {
  // The checks come from the settings at the start; the ini file's ComPort 1 gives {1, 0, false,
  // false}.
  checks = InitialLinkMenuChecks(link.settings());
  ui.inputs.push_back("40");
  // Changing the delay keeps ComPort 1, so the cable link stays in force.
  AskToneDelay(link);
  EXPECT_EQ(link.settings().DTMFDelay, 40);
  EXPECT_EQ(link.settings().ComPort, 1);
  EXPECT_TRUE(link.SerialMode());
  EXPECT_EQ(checks, (LinkMenuChecks{1, 0, false, false})) << "the menus still show the cable, which is in force";
  EXPECT_EQ(stored("DTMFDelay"), "40");
  EXPECT_EQ(stored("ComPort"), "1");
  // The question is preset with the stored delay, 25.
  ASSERT_EQ(ui.inputPresets, std::vector<std::string>{"25"});
  EXPECT_EQ(ui.events[0].title, "DTMF Interdigit Delay");
  EXPECT_EQ(ui.events[0].text, "Enter the delay time in milliseconds");
}

// Whole milliseconds 0..60000 are taken (below the shortest safe gap with one warning);
// anything else is refused and asked again with the text entered; Cancel changes nothing.
TEST_F(LinkMenuTest, InterdigitDelayTakesOnlyWholeMilliseconds) {
  struct Case {
    std::vector<std::optional<std::string>> answers;
    int delay;            // in force afterwards
    const char* stored;   // korvo.ini afterwards
    int refusals;
    bool warned;
  } cases[] = {
      {{"60"}, 60, "60", 0, false},
      {{" 40 "}, 40, "40", 0, false},
      {{"39"}, 39, "39", 0, true},
      {{"0"}, 0, "0", 0, true},
      {{"60000"}, 60000, "60000", 0, false},
      {{"abc", "70"}, 70, "70", 1, false},
      {{"-5", "2.5", "60001", "", "80"}, 80, "80", 4, false},
      {{std::nullopt}, 80, "80", 0, false},
      {{"abc", std::nullopt}, 80, "80", 1, false},
  };
  for (const auto& c : cases) {
    ui.events.clear();
    ui.inputPresets.clear();
    for (const auto& a : c.answers) ui.inputs.push_back(a);
    // Taken before each case, because the first preset shows whatever the previous case stored.
    const std::string before = stored("DTMFDelay");
    AskToneDelay(link);
    const std::string label = c.answers.front().value_or("(cancelled)");
    EXPECT_TRUE(ui.inputs.empty()) << label;
    EXPECT_EQ(link.settings().DTMFDelay, c.delay) << label;
    EXPECT_EQ(stored("DTMFDelay"), c.stored) << label;
    auto boxes = ui.messages();
    // One box per refusal, plus the information box when a short delay is warned.
    ASSERT_EQ(boxes.size(), static_cast<size_t>(c.refusals + (c.warned ? 1 : 0))) << label;
    for (int k = 0; k < c.refusals; ++k) {
      EXPECT_EQ(boxes[k].icon, Icon::Exclamation);
      EXPECT_EQ(boxes[k].title, "DTMF Interdigit Delay");
      EXPECT_EQ(boxes[k].text, "Value must be a whole number of milliseconds from 0 to 60000");
    }
    // The first question shows the delay stored, every repeat the text refused.
    ASSERT_EQ(ui.inputPresets.size(), c.answers.size()) << label;
    EXPECT_EQ(ui.inputPresets[0], before);
    for (size_t k = 1; k < c.answers.size(); ++k) EXPECT_EQ(ui.inputPresets[k], c.answers[k - 1].value_or(""));
    if (!c.warned) continue;
    EXPECT_EQ(boxes.back().icon, Icon::Information);
    EXPECT_EQ(boxes.back().title, "DTMF Interdigit Delay");
    EXPECT_EQ(boxes.back().text, ShortDtmfDelayText(c.delay));
  }
  // The key-up delay has no lower limit: a short one asks nothing more.
  ui.events.clear();
  ui.inputs.push_back("10");
  // 10 ms is accepted for the key-up delay with no warning box.
  AskKeyUpDelay(link);
  EXPECT_EQ(link.settings().TxTemp, 10);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(LinkMenuTest, KeyUpDelayAsksUnderTheSameTitle) {
  ui.inputs.push_back(" 450 ");
  // The answer is trimmed before parsing. The preset is the TxTemp 300 from the ini file, and the
  // dialog reuses the interdigit title.
  AskKeyUpDelay(link);
  EXPECT_EQ(link.settings().TxTemp, 450);
  EXPECT_EQ(link.settings().ComPort, 1) << "the link in force stays";
  EXPECT_EQ(ui.inputPresets, std::vector<std::string>{"300"});
  EXPECT_EQ(ui.events[0].title, "DTMF Interdigit Delay");
  EXPECT_EQ(stored("TxTemp"), "450");

  ui.inputs.push_back("abc");
  // The refused "abc" is followed by a Cancel, so TxTemp and the file keep 450.
  ui.inputs.push_back(std::nullopt);  // refused, then cancelled: nothing changes
  AskKeyUpDelay(link);
  EXPECT_EQ(link.settings().TxTemp, 450);
  EXPECT_EQ(stored("TxTemp"), "450");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, DelayRefusedText());
}

TEST(EnteredDelay, NumericValueRoundedHalfToEven) {
  struct Case {
    const char* text;
    int value;
  };
  // Blanks are trimmed. Halves round to even: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. "1e2"
  // reads as 100. Empty, non-numeric or unit-suffixed text gives 0, and an overlarge value is
  // clamped to the int maximum.
  for (const Case& c : {Case{"5", 5}, Case{" 7 ", 7}, Case{"-3", -3}, Case{"2.5", 2}, Case{"3.5", 4},
                        Case{"0.5", 0}, Case{"1e2", 100}, Case{"", 0}, Case{"abc", 0}, Case{"5ms", 0},
                        Case{"99999999999", 2147483647}})
    EXPECT_EQ(EnteredDelay(c.text), c.value) << '"' << c.text << '"';
}

TEST(LinkMenuChecks, StartUpMarksThePortsInRange) {
  LinkSettings s;
  s.ComPort = 3;
  s.DTMFComPort = 9;
  // ComPort 3 with DTMFComPort 9 checks only the serial item 3.
  EXPECT_EQ(InitialLinkMenuChecks(s), (LinkMenuChecks{3, 0, false, false}));
  s.ComPort = 0;
  s.DTMFComPort = 8;
  // ComPort 0 with DTMFComPort 8 checks PTT item 8.
  EXPECT_EQ(InitialLinkMenuChecks(s), (LinkMenuChecks{0, 8, false, false}));
  EXPECT_EQ(SerialPortItemCaption(1, "/dev/ttyUSB0"), "Com1 (/dev/ttyUSB0)");
  EXPECT_EQ(PttPortItemCaption(5, "/dev/ttyS0"), "Use Com5 for PTT (/dev/ttyS0)");
}

TEST(LinkSettingsFile, ReadsWritesAndDefaultsToZero) {
  test::TempDir dir;
  auto file = dir / "korvo.ini";
  // A missing file gives the same settings as an empty document, with TxTemp at its default.
  LinkSettings none = LoadLinkSettings(file);
  EXPECT_EQ(none, ReadLinkSettings(IniDocument{})) << "no file: the radio link, the default tone delays";
  EXPECT_EQ(none.TxTemp, kDefaultTxTempMs);
  test::writeFile(file, "[Main]\r\nWindow Width=800\r\nComPort=abc\r\nSerialDelay=1\r\n");
  LinkSettings s = LoadLinkSettings(file);
  // A non-numeric ComPort reads as 0, while other keys such as SerialDelay are still read.
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.SerialDelay, 1);
  s = {3, 4, 1, 60, 500, 1};
  test::PeerUi ui;
  ASSERT_TRUE(SaveLinkSettings(ui, file, s));
  EXPECT_EQ(LoadLinkSettings(file), s);
  // Saving rewrites only the link keys; other keys in [Main], such as Window Width, are kept.
  EXPECT_EQ(IniDocument::load(file).ReadSetting("Main", "Window Width"), "800") << "the rest of the file stays";
  // A file in a missing folder cannot be saved: the call returns false and shows one system error
  // box.
  EXPECT_FALSE(SaveLinkSettings(ui, dir / "missing" / "korvo.ini", s));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "***** KORVO SYSTEM ERROR *****");
}

}  // namespace
}  // namespace korvo
