// The serial devices of the machine, read from a fake device tree whose nodes are real
// pseudo-terminals; the --port argument resolved through korvo.ini.
#include <gtest/gtest.h>

#include "link/link_menu.h"
#include "link/link_settings.h"
#include "link/link_test_helpers.h"
#include "link/serial_devices.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "support/fake_devices.h"

namespace korvo {
namespace {

using test::FakeAdapter;

// Fields in order: kernel name, by-id link name, manufacturer, product, serial number, vendor id
// and product id, as the descriptions checked below bear out.
const FakeAdapter kFtdi{"ttyUSB0", "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "FTDI", "FT232R USB UART",
                        "A10K3XYZ", "0403", "6001"};
// Its serial number is empty, so its description has no serial part.
const FakeAdapter kProlific{"ttyUSB1", "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                            "Prolific Technology Inc.", "USB-Serial Controller", "", "067b", "2303"};

// Three pseudo-terminals stand in for the device nodes; roots() points the listing at the fake
// tree's dev and sys directories instead of the machine's own.
class SerialDevicesTest : public ::testing::Test {
 protected:
  test::FakeDeviceTree tree;
  PseudoTerminal a, b, c;
  DeviceRoots roots() const { return {tree.dev(), tree.sys()}; }
};

TEST_F(SerialDevicesTest, AdaptersAreListedWithTheirNamesAndStablePaths) {
  // Plugged out of order; the list still comes back ordered by kernel name.
  tree.plug(kProlific, b.slavePath());
  tree.plug(kFtdi, a.slavePath());
  tree.plugMainboardPort("ttyS0", c.slavePath());
  // An adapter that says nothing about itself, and one numbered past ten.
  tree.plug({"ttyUSB10", "", "", "", "", "1a86", "7523"}, c.slavePath());

  const auto list = ListSerialDevices(roots());
  ASSERT_EQ(list.size(), 4u) << "no console, no placeholder of the 8250 driver";
  EXPECT_EQ(list[0].kernelName, "ttyS0");
  EXPECT_EQ(list[1].kernelName, "ttyUSB0");
  EXPECT_EQ(list[2].kernelName, "ttyUSB1");
  EXPECT_EQ(list[3].kernelName, "ttyUSB10");

  // The mainboard port's path() is its node under dev, and its description is empty.
  EXPECT_EQ(list[0].path(), (tree.dev() / "ttyS0").string());
  EXPECT_EQ(DescribeSerialDevice(list[0]), "");
  EXPECT_EQ(list[1].stablePath, tree.byIdPath(kFtdi.byId));
  EXPECT_EQ(list[1].devicePath, (tree.dev() / "ttyUSB0").string());
  // For an adapter with a by-id link, path() gives that stable path rather than the kernel node.
  EXPECT_EQ(list[1].path(), list[1].stablePath);
  EXPECT_EQ(DescribeSerialDevice(list[1]), "FTDI FT232R USB UART, serial A10K3XYZ");
  EXPECT_EQ(list[1].vendorId + ":" + list[1].productId, "0403:6001");
  EXPECT_EQ(DescribeSerialDevice(list[2]), "Prolific Technology Inc. USB-Serial Controller");
  // No by-id name means no stable path, and with no manufacturer or product the description falls
  // back to the USB ids.
  EXPECT_EQ(list[3].stablePath, "");
  EXPECT_EQ(DescribeSerialDevice(list[3]), "USB device 1a86:7523");

  // Each name leads to the same device, whichever the user gives.
  for (const std::string& name : {list[1].stablePath, list[1].devicePath, a.slavePath()}) {
    SCOPED_TRACE(name);
    const SerialDevice* d = FindSerialDevice(list, name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kernelName, "ttyUSB0");
  }
  // A node that was never plugged yields nullptr rather than some other entry.
  EXPECT_EQ(FindSerialDevice(list, (tree.dev() / "ttyUSB7").string()), nullptr);
}

TEST_F(SerialDevicesTest, NothingPluggedListsNothing) {
  EXPECT_TRUE(ListSerialDevices(roots()).empty());
  // Roots that do not exist list nothing rather than failing.
  EXPECT_TRUE(ListSerialDevices({tree.dev() / "none", tree.sys() / "none"}).empty());
}

// The stable path stored in korvo.ini finds the adapter after it came back as ttyUSB1.
TEST_F(SerialDevicesTest, ARepluggedAdapterIsFoundUnderItsNewKernelName) {
  tree.plug(kFtdi, a.slavePath());
  test::TempDir home;
  // korvo.ini stores the by-id link as Com2 before the adapter is unplugged and plugged back as
  // ttyUSB1 on the same pty.
  test::writeFile(home / "korvo.ini", "[Ports]\r\nCom2=" + tree.byIdPath(kFtdi.byId) + "\r\n");

  tree.unplug(kFtdi);
  EXPECT_TRUE(ListSerialDevices(roots()).empty());
  FakeAdapter replugged = kFtdi;
  replugged.kernelName = "ttyUSB1";
  tree.plug(replugged, a.slavePath());

  const auto list = ListSerialDevices(roots());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kernelName, "ttyUSB1");
  // Port 2 resolves to the stored by-id path, which now leads to the ttyUSB1 entry; PortNumberOf
  // maps that new kernel node back to 2.
  const PortArgument p = ResolvePortArgument("2", home / "korvo.ini");
  EXPECT_EQ(p.device, tree.byIdPath(kFtdi.byId));
  EXPECT_EQ(FindSerialDevice(list, p.device), &list[0]);
  EXPECT_EQ(PortNumberOf(IniDocument::load(home / "korvo.ini"), list[0].devicePath), 2)
      << "the new kernel name is the same port";

  // Writing through the resolved by-id path reaches the pty behind it.
  PosixSerialPort port;
  ASSERT_TRUE(port.open(p.device).ok);
  ASSERT_TRUE(port.write("1*0001\r"));
  EXPECT_EQ(a.readUntil('\r', 5000), "1*0001\r");
}

// Which number a device chosen from the list is stored under.
TEST_F(SerialDevicesTest, AChosenDeviceKeepsItsNumberOrTakesAFreeOne) {
  tree.plug(kFtdi, a.slavePath());
  tree.plug(kProlific, b.slavePath());
  const auto list = ListSerialDevices(roots());
  ASSERT_EQ(list.size(), 2u);
  // The list is sorted, so list[0] is the FTDI adapter (ttyUSB0) and list[1] the Prolific one
  // (ttyUSB1); every case asks which number to store the Prolific under.
  const std::string ftdiNode = list[0].devicePath, prolificNode = list[1].devicePath;
  std::string allPresent = "[Ports]\r\n";
  // Com1 to Com7 name the FTDI node and only Com8 names the Prolific one.
  for (int n = 1; n <= 8; ++n) allPresent += "Com" + std::to_string(n) + "=" + (n == 8 ? prolificNode : ftdiNode) + "\r\n";
  struct Case {
    const char* name;
    std::string ini;
    int current;
    int expected;
  } cases[] = {
      {"korvo.ini names its kernel path", "[Ports]\r\nCom3=" + prolificNode + "\r\n", 1, 3},
      {"korvo.ini names its stable path", "[Ports]\r\nCom6=" + list[1].stablePath + "\r\n", 1, 6},
      {"no number names it: the first whose device is absent",
       "[Ports]\r\nCom1=" + ftdiNode + "\r\nCom2=" + list[0].stablePath + "\r\n", 1, 3},
      {"korvo.ini names it last, the others a device present", allPresent, 5, 8},
  };
  // In the third case Com1 and Com2 name the FTDI by node and by stable path, so both count as
  // present and Com3, which is unset, is the first free number: 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IniDocument ini = IniDocument::parse(c.ini);
    EXPECT_EQ(PortNumberForDevice(ini, list[1], list, c.current), c.expected);
  }
  // Every number names a device present and none this one: the current number, else 1.
  std::string noneFree = "[Ports]\r\n";
  for (int n = 1; n <= 8; ++n) noneFree += "Com" + std::to_string(n) + "=" + ftdiNode + "\r\n";
  // A current number of 5 is kept, and a current number of 0 gives 1.
  EXPECT_EQ(PortNumberForDevice(IniDocument::parse(noneFree), list[1], list, 5), 5);
  EXPECT_EQ(PortNumberForDevice(IniDocument::parse(noneFree), list[1], list, 0), 1);
}

// Without an entry in korvo.ini a number falls back to a usual device (1 gives /dev/ttyUSB0, 8
// gives /dev/ttyS3); a path keeps its text and takes the number of whatever names it, or 0 when
// nothing does. Leading zeros are accepted however many there are, while 0, 9 and an eleven-digit
// number are errors.
TEST(ResolvePortArgument, NumbersMapThroughKorvoIniAndPathsStayAsGiven) {
  test::TempDir home;
  const auto ini = home / "korvo.ini";
  test::writeFile(ini, "[Ports]\r\nCom3=/dev/serial/by-id/usb-X\r\n");
  struct Case {
    const char* text;
    int port;
    const char* device;
    bool error;
  } cases[] = {
      {"3", 3, "/dev/serial/by-id/usb-X", false},
      {"1", 1, "/dev/ttyUSB0", false},
      {"8", 8, "/dev/ttyS3", false},
      {"/dev/serial/by-id/usb-X", 3, "/dev/serial/by-id/usb-X", false},
      {"/dev/ttyUSB1", 2, "/dev/ttyUSB1", false},
      {"/dev/ttyACM0", 0, "/dev/ttyACM0", false},
      {"0", 0, "", true},
      {"9", 0, "", true},
      {"0003", 3, "/dev/serial/by-id/usb-X", false},
      {"12345678901", 0, "", true},
      {"00000000000000000008", 8, "/dev/ttyS3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const PortArgument p = ResolvePortArgument(c.text, ini);
    EXPECT_EQ(p.port, c.port);
    EXPECT_EQ(p.device, c.device);
    EXPECT_EQ(!p.error.empty(), c.error) << p.error;
  }
  // The error text is checked word for word, as the user reads it.
  EXPECT_EQ(ResolvePortArgument("9", ini).error,
            "\"9\" is no port number: give 1 to 8 (the devices of section Ports in korvo.ini) or a device path such "
            "as /dev/ttyUSB0");
  // Without korvo.ini the usual devices serve.
  EXPECT_EQ(ResolvePortArgument("5", home / "none.ini").device, "/dev/ttyS0");
}

}  // namespace
}  // namespace korvo
