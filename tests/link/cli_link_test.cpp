// korvo-cli tones and send, run as the user runs them.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/link_test_helpers.h"
#include "link/tones.h"
#include "platform/pty.h"
#include "support/fake_devices.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// Runs the built korvo-cli binary with KORVO_HOME pointing at a scratch folder. That folder's
// korvo.ini sets a 50 ms interdigit delay and WhichSend 1 for every run.
class CliLinkTest : public ::testing::Test {
 protected:
  test::TempDir home;
  void SetUp() override { test::writeFile(home / "korvo.ini", "[Main]\r\nDTMFDelay=50\r\nWhichSend=1\r\n"); }
  test::ProgramResult cli(std::vector<std::string> args) {
    // The program path becomes argv[0] ahead of the test's arguments.
    args.insert(args.begin(), KORVO_CLI_PATH);
    return test::runProgram(args, {"KORVO_HOME=" + home.path().string()});
  }
};

TEST_F(CliLinkTest, TonesOfEveryKeyDecodeToTheSameDigits) {
  auto wav = home / "keys.wav";
  // With --out the tones go into the named WAV file, which is then decoded back. Lower-case a-d
  // come back upper case.
  auto r = cli({"tones", "*#0123456789abcd", "--out", wav.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::decodeDtmf(wav), "*#0123456789ABCD");
  // 16 digits of 50 ms pause (korvo.ini) and 60 ms tone, 4 bytes a frame.
  EXPECT_EQ(test::readFile(wav).size(), 44u + 16 * (400 + 480) * 4);
}

TEST_F(CliLinkTest, OneDigitWithoutPauseIsExactlyItsImage) {
  auto wav = home / "five.wav";
  auto r = cli({"tones", "5", "--out", wav.string(), "--delay", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 770 Hz and 1336 Hz are the standard DTMF row and column pair for 5. With --delay 0 the whole
  // file must equal that image, header included.
  auto image = TonePairImage(770, 1336, kDtmfToneSeconds).bytes;
  EXPECT_EQ(test::readFile(wav), std::string(image.begin(), image.end()));
}

TEST_F(CliLinkTest, TonesRefuseWhatIsNotADigit) {
  auto r = cli({"tones", "12x", "--out", (home / "x.wav").string()});
  // A character that is not a DTMF digit fails with exit code 2 before any file is created.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("'x' is not a DTMF digit"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(home / "x.wav"));
}

TEST_F(CliLinkTest, SendOverTheCableWaitsForTheAcknowledgement) {
  PseudoTerminal pty;
  // The fake controller stays silent on the bare priming CR and answers "+" to any other line.
  // received then shows the CR and the command, each ending in CR.
  PtyLinePeer controller(pty, [](const std::string& line) { return line.empty() ? "" : "+"; });
  auto r = cli({"send", "1*21999", "--port", pty.slavePath()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The priming CR comes before the command on the line.
  EXPECT_EQ(controller.received(), "\r1*21999\r");
  EXPECT_NE(r.err.find("accepted"), std::string::npos) << r.err;
}

TEST_F(CliLinkTest, SendReportsARefusalWithTheBox) {
  PseudoTerminal pty;
  PtyLinePeer controller(pty, [](const std::string& line) { return line.empty() ? "" : "-"; });
  auto r = cli({"send", "2*1000", "--port", pty.slavePath()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Quell Communications Error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Korvo receive a NACK from the Quell after sending it a command string"), std::string::npos);
  // After the box, the command line prints its short reason, "send: refused", on a line of its
  // own.
  EXPECT_NE(r.err.find("\nsend: refused\n"), std::string::npos) << r.err;
}

TEST_F(CliLinkTest, SendToAMissingDeviceNamesIt) {
  auto r = cli({"send", "1*21999", "--port", "/dev/ttyKORVO-missing"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Serial Port Error"), std::string::npos) << r.err;
  // With --port given as a path, the box names that path where a COM number would otherwise stand.
  EXPECT_NE(r.err.find("/dev/ttyKORVO-missing could not be opened\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Device /dev/ttyKORVO-missing: no such device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nsend: port not opened\n"), std::string::npos) << r.err;
}

TEST_F(CliLinkTest, SendByTonesIntoAFileKeyingAPort) {
  PseudoTerminal ptt;
  auto wav = home / "line.wav";
  // --dtmf sends by tones into a file while --ptt keys the named port through its RTS line.
  auto r = cli({"send", "*12#d", "--dtmf", "--ptt", ptt.slavePath(), "--ptt-line", "rts", "--audio-out", wav.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::decodeDtmf(wav), "*12#D");
  EXPECT_EQ(ptt.read(), "") << "the keying port carries no data";

  // Without --ptt, tones are still written and nothing is keyed.
  r = cli({"send", "159", "--dtmf", "--audio-out", wav.string()});  // keyed by other means
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::decodeDtmf(wav), "159");
}

TEST_F(CliLinkTest, SendNeedsOneLinkAndADtmfLine) {
  // No link given is an error (exit 2).
  EXPECT_EQ(cli({"send", "1*21999"}).exitCode, 2);
  // Both --port and --dtmf together is also refused.
  EXPECT_EQ(cli({"send", "1*21999", "--port", "/dev/null", "--dtmf"}).exitCode, 2);
  // "!" is not a digit that can be sent, so the tone link refuses the command.
  auto r = cli({"send", "1*2199!", "--dtmf", "--audio-out", (home / "y.wav").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("'!' cannot be sent"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvo

namespace korvo {
namespace {

// What `ports` prints comes from the adapters themselves: a descriptor string with an
// escape sequence is shown escaped, never sent raw to the terminal.
TEST_F(CliLinkTest, PortsListsTheAdaptersPresentWithThePortNumberOfKorvoIni) {
  test::FakeDeviceTree tree;
  // With no adapter present, `ports` exits 0, prints nothing on stdout and gives a hint on stderr.
  auto none = cli({"ports"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "No serial device found. Is the adapter plugged in?\n");

  PseudoTerminal a, b;
  tree.plug({"ttyUSB0", "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "FTDI", "FT232R USB UART", "A10K3XYZ", "0403",
             "6001"},
            a.slavePath());
  // Descriptor strings with an escape sequence and a 0xff byte must come out as \x1b and \xff
  // text.
  tree.plug({"ttyACM0", "usb-Odd_Thing-if00", "Odd\x1b[2J", "Thing\xff", "", "1234", "5678"}, b.slavePath());
  // Com4 maps to ttyUSB0, so that adapter's line ends with "(--port 4)". The other adapter has no
  // number and no serial field.
  test::writeFile(home / "korvo.ini", "[Ports]\r\nCom4=" + (tree.dev() / "ttyUSB0").string() + "\r\n");
  auto r = cli({"ports"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, tree.byIdPath("usb-Odd_Thing-if00") + "  ttyACM0  Odd\\x1b[2J Thing\\xff [1234:5678]\n" +
                       tree.byIdPath("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0") +
                       "  ttyUSB0  FTDI FT232R USB UART, serial A10K3XYZ [0403:6001]  (--port 4)\n");

  // Either name of the adapter, or its number, takes it to the same line.
  PtyLinePeer peer(a, [](const std::string& line) { return line.empty() ? "" : "+"; });
  // Both the number from korvo.ini and the stable by-id path reach the same pty, so the peer
  // counts the command twice.
  for (const std::string& port : {std::string("4"), tree.byIdPath("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0")}) {
    SCOPED_TRACE(port);
    auto sent = cli({"send", "1*0001", "--port", port});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
  }
  const auto lines = peer.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "1*0001"), 2);
  // 9 has no mapping in korvo.ini, so it is refused as a port number.
  auto bad = cli({"send", "1*0001", "--port", "9"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("\"9\" is no port number"), std::string::npos) << bad.err;
}

// A stable name with a blank is printed as a shell takes it back, ready for --port.
TEST_F(CliLinkTest, PortsQuotesAPathAShellWouldSplit) {
  test::FakeDeviceTree tree;
  PseudoTerminal a;
  // The by-id name contains a blank, so the printed path is single-quoted to survive a shell.
  tree.plug({"ttyUSB3", "usb-My Adapter-if00", "Maker", "Cable", "", "1111", "2222"}, a.slavePath());
  auto r = cli({"ports"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "'" + tree.byIdPath("usb-My Adapter-if00") + "'  ttyUSB3  Maker Cable [1111:2222]\n");
}

}  // namespace
}  // namespace korvo
