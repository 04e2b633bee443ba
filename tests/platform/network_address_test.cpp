/*
 * Checks how network serial-port addresses are read: four schemes (rfc2217 and tcp, each also with
 * +tls), hosts given by name, IPv4 or bracketed IPv6, and the text they are shown and stored as.
 * ParseNetworkAddress returns nothing and fills the error text when it refuses.
 * ResolvePortArgument and LoadNetworkOptions read a korvo.ini written into a temporary folder,
 * mapping port numbers to addresses and supplying the CA file and connect timeout. SafeCaPath
 * decides which CA paths may be passed on.
 */
#include "platform/network_address.h"

#include <gtest/gtest.h>

#include "link/link_settings.h"
#include "platform/network_serial.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// For each address: whether it is RFC 2217, whether it uses TLS, the bare host, the port, and the
// host:port text it is shown as.
TEST(NetworkAddress, TheFourFormsAndEveryKindOfHost) {
  struct Case {
    const char* text;
    bool rfc2217, tls;
    const char* host;
    int port;
    const char* shown;
  };
  const Case cases[] = {
      {"rfc2217://site.example.org:3001", true, false, "site.example.org", 3001, "site.example.org:3001"},
      {"tcp://192.0.2.7:2001", false, false, "192.0.2.7", 2001, "192.0.2.7:2001"},
      {"rfc2217+tls://[2001:db8::5]:3001", true, true, "2001:db8::5", 3001, "[2001:db8::5]:3001"},
      {"tcp+tls://hilltop-1:65535", false, true, "hilltop-1", 65535, "hilltop-1:65535"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto a = ParseNetworkAddress(c.text, &error);
    ASSERT_TRUE(a) << c.text << ": " << error;
    EXPECT_EQ(a->rfc2217, c.rfc2217) << c.text;
    EXPECT_EQ(a->tls, c.tls) << c.text;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->port, c.port) << c.text;
    // An IPv6 host is held without brackets but shown with them again, as in [2001:db8::5]:3001,
    // and the device text gives back the original address unchanged.
    EXPECT_EQ(HostPortText(*a), c.shown);
    EXPECT_EQ(NetworkDeviceText(*a), c.text) << "stored as given";
    EXPECT_TRUE(IsNetworkDevice(c.text));
  }
  // Serial device paths, including long by-id paths, are not network devices.
  EXPECT_FALSE(IsNetworkDevice("/dev/ttyUSB0"));
  EXPECT_FALSE(IsNetworkDevice("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
}

// Nothing of the text may reach the network library except a plain host and a port: a
// comma or a bracket would change what it connects to.
TEST(NetworkAddress, RefusesWhatIsNoHostAndPort) {
  const char* refused[] = {
      "telnet://host:23",            // no such kind
      "rfc2217://host",              // no port
      "rfc2217://host:",             // empty port
      "rfc2217://:3001",             // no host
      "tcp://host:0",                // port 0
      "tcp://host:65536",            // beyond the ports
      "tcp://host:30a1",             // not a number
      "tcp://a,b:3001",              // a comma
      "tcp://tcp(x),h:3001",         // the library's own syntax
      "tcp://2001:db8::5:3001",      // IPv6 without brackets
      "tcp://[2001:db8::5:3001",     // no closing bracket
      "tcp://[not-an-address]:3001", // brackets around no IPv6 address
      "tcp://[::1]3001",             // no colon before the port
      "tcp://ho st:3001",            // a blank
  };
  // Each refusal must come with a reason for the operator.
  for (const char* text : refused) {
    std::string error;
    EXPECT_FALSE(ParseNetworkAddress(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(NetworkAddress, TheCommandLineTakesANetworkPortAndSaysWhatIsWrongWithOne) {
  test::TempDir dir;
  // An address given on the command line is used as it stands, with no error.
  const PortArgument good = ResolvePortArgument("rfc2217://127.0.0.1:3001", dir / "korvo.ini");
  EXPECT_TRUE(good.error.empty());
  EXPECT_EQ(good.device, "rfc2217://127.0.0.1:3001");
  // The ini uses CR LF line ends; Ports maps Com3 to a network address, and the Network section
  // sets the CA file and the timeout.
  test::writeFile(dir / "korvo.ini", "[Ports]\r\nCom3=tcp://10.1.2.3:2001\r\n[Network]\r\nCAFile=/etc/korvo/ca.pem\r\n"
                                     "ConnectTimeout=2500\r\n");
  // A bare number is looked up as ComN; giving Com3's address itself also resolves to port 3.
  const PortArgument mapped = ResolvePortArgument("3", dir / "korvo.ini");
  EXPECT_EQ(mapped.device, "tcp://10.1.2.3:2001");
  EXPECT_EQ(mapped.port, 3);
  EXPECT_EQ(ResolvePortArgument("tcp://10.1.2.3:2001", dir / "korvo.ini").port, 3);
  const PortArgument bad = ResolvePortArgument("rfc2217://site", dir / "korvo.ini");
  EXPECT_NE(bad.error.find("names no port"), std::string::npos) << bad.error;

  const NetworkPortOptions options = LoadNetworkOptions(dir / "korvo.ini");
  EXPECT_EQ(options.caFile, "/etc/korvo/ca.pem");
  EXPECT_EQ(options.connectTimeoutMs, 2500);
  // Without the file, the default timeout applies and no CA file is set.
  EXPECT_EQ(LoadNetworkOptions(dir / "missing.ini").connectTimeoutMs, kDefaultConnectTimeoutMs);
  EXPECT_TRUE(LoadNetworkOptions(dir / "missing.ini").caFile.empty());
}

TEST(NetworkAddress, ACaPathWithCharactersTheConnectionCannotCarryIsRefused) {
  // Slashes, dots, hyphens, underscores and plus signs pass; a comma, a parenthesis, a blank or an
  // empty path is refused.
  EXPECT_TRUE(SafeCaPath("/etc/ssl/certs/ca-certificates.crt"));
  EXPECT_TRUE(SafeCaPath("/home/op/korvo/site_ca+2.pem"));
  EXPECT_FALSE(SafeCaPath("/tmp/a,key=/etc/x.pem"));
  EXPECT_FALSE(SafeCaPath("/tmp/ca).pem"));
  EXPECT_FALSE(SafeCaPath("/tmp/my ca.pem"));
  EXPECT_FALSE(SafeCaPath(""));
}

}  // namespace
}  // namespace korvo
