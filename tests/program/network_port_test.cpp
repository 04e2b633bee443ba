// The whole conversation through a real ser2net on the loopback, its connector the
// simulator's pseudo-terminal: every operation over each kind of network port, certificates
// that do not check, and the faults of a network link (a server killed or frozen mid-upload,
// a refused connection, an address that never answers).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "download/download_command.h"
#include "download/verify.h"
#include "link/controller_link.h"
#include "link/link_test_helpers.h"
#include "link/manual_send.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/system_serial.h"
#include "platform/wav_recorder.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "support/ser2net_server.h"
#include "support/test_support.h"
#include "program/sim_link_fixture.h"

namespace korvo {
namespace {

// The program's side as SimLinkTest has it, the simulator's device served by ser2net.
class NetworkLinkTest : public test::SimLinkTest {
 protected:
  void SetUp() override {
    SimLinkTest::SetUp();
    saveRecordAs("site.dat");
    home = dir / "home";
    std::filesystem::create_directories(home);
  }

  void serveThrough(test::Ser2netPort kind) {
    ser2net = std::make_unique<test::Ser2netServer>(dir.path(), server->devicePath(), kind);
    ASSERT_TRUE(ser2net->running()) << "ser2net did not start: " << ser2net->log();
    device = ser2net->url();
  }

  std::string lastBoxText() { return ui.messages().empty() ? std::string() : ui.messages().back().text; }

  std::filesystem::path home;
  std::unique_ptr<test::Ser2netServer> ser2net;
};

struct Kind {
  const char* name;
  bool rfc2217;
  bool tls;
};

class EveryKindOfPort : public NetworkLinkTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryKindOfPort, UploadUpdateVerifyDownloadAndManualSendGoThrough) {
  const Kind kind = GetParam();
  test::TestCertificates certs(dir.path());
  test::Ser2netPort served;
  served.rfc2217 = kind.rfc2217;
  if (kind.tls) {
    ASSERT_TRUE(certs.ok) << "openssl could not make the test certificates";
    served.key = certs.serverKey;
    served.cert = certs.serverCert;
    port.options.caFile = certs.caFile.string();
  }
  serveThrough(served);

  // The complete upload, then one changed value by the selective update.
  cfg.HangTime[3] = "42";
  cfg.CWSpeed[2] = "25";
  ui.answers = {Answer::Yes};
  ASSERT_TRUE(Uploader(cfg, link, ui).CompleteUpload(false, false)) << lastBoxText();
  EXPECT_EQ(sim.record().HangTime[3], "42");
  EXPECT_FALSE(port.isOpen());
  const size_t before = sim.lines().size();
  cfg.HangTime[2] = "15";
  cfg.HangTimePending[2] = true;
  ASSERT_TRUE(Uploader(cfg, link, ui).SelectiveUpdate()) << lastBoxText();
  const auto lines = sim.lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
            std::vector<std::string>{"2*100015"});

  // Read back: the controller holds the file as it stands.
  const VerifyOutcome verified = VerifyAgainstController(cfg, link, home, {});
  EXPECT_EQ(verified.end, VerifyEnd::Agree) << verified.problem;
  Configuration downloaded;
  const CommandOutcome got = DownloadFromController(downloaded, link, home, FixedDownloadChoices(false, false, false));
  ASSERT_EQ(got.end, CommandEnd::Loaded);
  EXPECT_EQ(downloaded.HangTime[2], "15");
  EXPECT_EQ(downloaded.CWSpeed[2], "25");

  // A line typed by hand.
  std::string typed = "2*100020";
  EXPECT_TRUE(SendManualLine(link, typed)) << lastBoxText();
  EXPECT_EQ(sim.lines().back(), "2*100020");
  EXPECT_EQ(sim.record().HangTime[2], "20");
  EXPECT_FALSE(port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(NetworkPorts, EveryKindOfPort,
                         ::testing::Values(Kind{"rfc2217", true, false}, Kind{"tcp", false, false},
                                           Kind{"rfc2217_tls", true, true}, Kind{"tcp_tls", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A certificate that does not check is refused with its reason, and nothing is sent.
TEST_F(NetworkLinkTest, ACertificateThatDoesNotCheckIsRefusedWithItsReason) {
  test::TestCertificates certs(dir.path());
  ASSERT_TRUE(certs.ok);
  struct Case {
    const char* what;
    std::filesystem::path cert, key, ca;
    const char* reason;
  };
  const Case cases[] = {
      {"signed by another authority", certs.serverCert, certs.serverKey, certs.otherCaFile, "unable to get local issuer"},
      {"the system's trust store", certs.serverCert, certs.serverKey, "", "system's trust store"},
      {"made out to another host", certs.elsewhereCert, certs.elsewhereKey, certs.caFile, "not made out to 127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Ser2netPort served;
    served.cert = c.cert;
    served.key = c.key;
    serveThrough(served);
    port.options.caFile = c.ca.string();
    ui.events.clear();
    const size_t heard = sim.lines().size();
    cfg.HangTime[2] = "15";
    cfg.HangTimePending[2] = true;
    EXPECT_FALSE(Uploader(cfg, link, ui).SelectiveUpdate());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().front().title, "Serial Port Error");
    const std::string text = ui.messages().front().text;
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(ser2net->port())), std::string::npos) << text;
    EXPECT_NE(text.find("certificate was refused"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_TRUE(cfg.HangTimePending[2]);
    EXPECT_EQ(sim.lines().size(), heard);
    ser2net.reset();
  }
}

// The server is killed in the middle of the complete upload: the upload stops and says
// so, what the controller did not take stays pending, and the selective update through a
// fresh server sends exactly that rest.
TEST_F(NetworkLinkTest, AServerKilledMidUploadLeavesTheRestToTheSelectiveUpdate) {
  serveThrough({});
  cfg.HangTime[3] = "42";
  cfg.Macro[40] = "001 002 003";
  ui.onProcessEvents = [this] {
    if (ser2net && ser2net->running() && sim.commandsSeen() >= 60) ser2net->kill();
  };
  ui.answers = {Answer::Yes};
  ASSERT_FALSE(Uploader(cfg, link, ui).CompleteUpload(false, false));
  ui.onProcessEvents = nullptr;
  const auto boxes = ui.messages();
  ASSERT_GE(boxes.size(), 2u);
  const std::string& failure = boxes[boxes.size() - 2].text;
  EXPECT_NE(failure.find("Network port 127.0.0.1:" + std::to_string(ser2net->port())), std::string::npos) << failure;
  EXPECT_NE(failure.find("closed the connection"), std::string::npos) << failure;
  EXPECT_EQ(boxes.back().title, "Update Error");
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(cfg.MacroPending[40]) << "the end of the walk was never reached";

  // What went through before the server died is what the controller took.
  const std::vector<std::string> first = sim.lines();
  serveThrough({});
  ASSERT_TRUE(Uploader(cfg, link, ui).SelectiveUpdate()) << lastBoxText();
  const std::vector<std::string> all = sim.lines();
  const std::vector<std::string> second(all.begin() + static_cast<long>(first.size()), all.end());
  ASSERT_FALSE(second.empty());
  // Only the line under way when the server died may go again: it reached the controller,
  // but its answer never came back.
  long again = 0;
  for (const std::string& line : second) again += std::count(first.begin(), first.end(), line) > 0;
  EXPECT_LE(again, 1);
  EXPECT_EQ(sim.record().HangTime[3], "42");
  EXPECT_EQ(sim.record().Macro[40], "001 002 003");
  // Nothing is left: a second update sends nothing.
  const size_t mark = sim.lines().size();
  ASSERT_TRUE(Uploader(cfg, link, ui).SelectiveUpdate());
  EXPECT_EQ(sim.lines().size(), mark);
}

// The connection dropped in the middle of a download: it ends at once, naming the network
// port, and no DAT file comes of it.
TEST_F(NetworkLinkTest, AConnectionLostMidDownloadEndsItSayingWhere) {
  serveThrough({false, {}, {}});
  int turns = 0;
  ui.onProcessEvents = [&] {
    if (++turns == 300) ser2net->kill();
  };
  Configuration got;
  const CommandOutcome out = DownloadFromController(got, link, home, FixedDownloadChoices(false, false, false));
  ui.onProcessEvents = nullptr;
  ASSERT_GE(turns, 300) << "the download ended before the server was killed";
  EXPECT_EQ(out.end, CommandEnd::Failed);
  EXPECT_FALSE(!out.datPath.empty() && std::filesystem::exists(out.datPath)) << "no DAT file of a broken download";
  std::string shown;
  for (const auto& b : ui.messages()) shown += b.title + ": " + b.text + "\n";
  EXPECT_NE(shown.find("Network port 127.0.0.1:" + std::to_string(ser2net->port()) + ": the server closed the connection"),
            std::string::npos)
      << shown;
  EXPECT_FALSE(port.isOpen());
}

// A server that stops answering with its connection open: the answer time-out notices
// it, and the box says where the silence may lie.
TEST_F(NetworkLinkTest, AServerThatStopsAnsweringFailsWithinTheAnswerTimeOut) {
  serveThrough({false, {}, {}});
  link.setPollWaitMs(1);  // nine virtual seconds in a few real ones
  ui.onProcessEvents = [this] {
    if (sim.commandsSeen() >= 20) ser2net->pause();
  };
  ui.answers = {Answer::Yes};
  EXPECT_FALSE(Uploader(cfg, link, ui).CompleteUpload(false, false));
  ui.onProcessEvents = nullptr;
  ser2net->resume();
  const auto boxes = ui.messages();
  ASSERT_GE(boxes.size(), 2u);
  const std::string& failure = boxes[boxes.size() - 2].text;
  EXPECT_EQ(boxes[boxes.size() - 2].title, "Quell Communications Error");
  EXPECT_NE(failure.find(kNoAnswerReason), std::string::npos) << failure;
  EXPECT_NE(failure.find("network port " + device), std::string::npos) << failure;
  EXPECT_FALSE(port.isOpen());
}

// Connections that never come up: each a clear message naming the host and port, and
// nothing is sent.
TEST_F(NetworkLinkTest, ConnectionsThatNeverComeUpSayWhy) {
  test::BlackHole silent;
  const int refusing = test::FreeLoopbackPort();
  struct Case {
    std::string device;
    std::string says;
  };
  const Case cases[] = {
      {"rfc2217://127.0.0.1:" + std::to_string(refusing), "127.0.0.1:" + std::to_string(refusing) +
                                                               ": the connection was refused"},
      {"tcp://127.0.0.1:" + std::to_string(silent.port()), "127.0.0.1:" + std::to_string(silent.port()) +
                                                               ": no connection within 0.3 s"},
      {"tcp+tls://no-such-host.invalid:2001", "no-such-host.invalid"},
  };
  port.options.connectTimeoutMs = 300;
  for (const Case& c : cases) {
    device = c.device;
    ui.events.clear();
    cfg.HangTimePending[2] = true;
    EXPECT_FALSE(Uploader(cfg, link, ui).SelectiveUpdate()) << c.device;
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().front().title, "Serial Port Error");
    EXPECT_NE(ui.messages().front().text.find(c.says), std::string::npos) << ui.messages().front().text;
    EXPECT_TRUE(cfg.HangTimePending[2]);
    EXPECT_FALSE(port.isOpen());
  }
  EXPECT_EQ(sim.commandsSeen(), 0);
}

// Keying a transmitter needs DTR and RTS confirmed: ser2net in front of a pseudo-terminal
// never confirms them, and a raw port has none. Either fails before a tone is played,
// while the same server still carries the command channel.
TEST_F(NetworkLinkTest, APortThatCannotConfirmItsModemLinesDoesNotKey) {
  for (bool rfc2217 : {true, false}) {
    SCOPED_TRACE(rfc2217 ? "rfc2217" : "tcp");
    serveThrough({rfc2217, {}, {}});
    port.options.confirmTimeoutMs = 300;
    link.setComPort(0);
    link.setDTMFComPort(2);
    link.setWhichSend(2);
    ui.events.clear();
    std::string line = "2*100020";
    EXPECT_FALSE(SendManualLine(link, line));
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().front().title, "Com Port for PTT Port Error");
    const std::string text = ui.messages().front().text;
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(ser2net->port())), std::string::npos) << text;
    EXPECT_NE(text.find("cannot key a transmitter"), std::string::npos) << text;
    EXPECT_EQ(sound.played, 0);
    EXPECT_FALSE(port.isOpen());

    // The same server still serves the cable link.
    link.setComPort(1);
    line = "2*100021";
    EXPECT_TRUE(SendManualLine(link, line)) << lastBoxText();
    EXPECT_EQ(sim.record().HangTime[2], "21");
    ser2net.reset();
  }
}

}  // namespace
}  // namespace korvo
