// korvo-cli through a network serial server: a real ser2net over TLS in front of the
// simulated controller, and the network ports that `ports` lists from korvo.ini.
#include <gtest/gtest.h>

#include "link/link_test_helpers.h"
#include "sim/simulator.h"
#include "support/ser2net_server.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::runProgram;

// A real ser2net serves the simulated controller's device over TLS with the test certificates. The
// upload is tried first trusting another CA, then the right one.
TEST(NetworkCli, UploadsThroughTlsCheckedAgainstTheCaGivenAndRefusesAnother) {
  test::TempDir dir;
  const std::string home = "KORVO_HOME=" + (dir / "home").string();
  const std::string dat = (dir / "site.dat").string();
  ASSERT_EQ(runProgram({KORVO_CLI_PATH, "defaults", "--rtc", "no", "--out", dat}, {home}).exitCode, 0);
  test::TestCertificates certs(dir.path());
  ASSERT_TRUE(certs.ok);
  ControllerSimulator sim;
  SimulatorServer server(sim);
  test::Ser2netPort kind;
  kind.key = certs.serverKey;
  kind.cert = certs.serverCert;
  test::Ser2netServer ser2net(dir.path(), server.devicePath(), kind);
  ASSERT_TRUE(ser2net.running()) << ser2net.log();

  auto refused = runProgram(
      {KORVO_CLI_PATH, "upload", dat, "--port", ser2net.url(), "--ca", certs.otherCaFile.string(), "--no-reset"},
      {home});
  // The refusal names the server's address and port, and it comes before any command is sent,
  // since the simulator saw none.
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("127.0.0.1:" + std::to_string(ser2net.port()) + ": the server's certificate was refused"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(sim.commandsSeen(), 0);

  auto r = runProgram({KORVO_CLI_PATH, "upload", dat, "--port", ser2net.url(), "--ca", certs.caFile.string(),
                       "--no-reset"},
                      {home});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With the right CA the whole upload goes through, more than 500 commands.
  EXPECT_GT(sim.commandsSeen(), 500);
  EXPECT_NE(r.err.find("Complete Upload Is Done"), std::string::npos) << r.err;

  // A URL with no port number is refused with exit 2 and "names no port".
  auto bad = runProgram({KORVO_CLI_PATH, "send", "2*100020", "--port", "rfc2217://site"}, {home});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("names no port"), std::string::npos) << bad.err;
}

TEST(NetworkCli, PortsListsTheNetworkPortsOfKorvoIni) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "home");
  test::writeFile(dir / "home" / "korvo.ini",
                  "[Ports]\r\nCom3=rfc2217+tls://site.example.org:3001\r\nCom5=tcp://[2001:db8::7]:2001\r\n");
  // The device and sysfs roots point into the temporary folder, keeping the machine's own serial
  // devices out of the list; ComN in the ini becomes --port N.
  auto r = runProgram({KORVO_CLI_PATH, "ports"},
                      {"KORVO_HOME=" + (dir / "home").string(), "KORVO_DEV_ROOT=" + (dir / "dev").string(),
                       "KORVO_SYS_ROOT=" + (dir / "sys").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("rfc2217+tls://site.example.org:3001  network port site.example.org:3001, RFC 2217, TLS  "
                       "(--port 3)"),
            std::string::npos)
      << r.out;
  // The IPv6 address keeps its brackets both in the URL and in the host:port description.
  EXPECT_NE(r.out.find("tcp://[2001:db8::7]:2001  network port [2001:db8::7]:2001, raw TCP  (--port 5)"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace korvo
