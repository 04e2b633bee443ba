#pragma once
// The serial devices present on this machine, as the kernel and udev describe them: the
// kernel name (ttyUSB0), the stable name udev keeps under serial/by-id, and for USB
// adapters the vendor, model and serial number of their descriptor.
#include <filesystem>
#include <string>
#include <vector>

namespace korvo {

// The folders read. KORVO_DEV_ROOT and KORVO_SYS_ROOT name others (tests build a fake tree).
struct DeviceRoots {
  std::filesystem::path dev = "/dev";
  std::filesystem::path sys = "/sys";
};
DeviceRoots SystemDeviceRoots();

struct SerialDevice {
  std::string kernelName;  // "ttyUSB0"
  std::string devicePath;  // dev root + kernel name
  std::string stablePath;  // dev root + "serial/by-id/..."; empty when udev made none
  // From the USB descriptor; empty for a device that is not on USB or did not say.
  std::string vendor, model, serial;
  std::string vendorId, productId;  // four hex digits each
  // What is stored and opened: the stable path where there is one, so that a replugged
  // adapter is found again under whatever kernel name it gets.
  const std::string& path() const { return stablePath.empty() ? devicePath : stablePath; }
};

// Sorted by kernel name (ttyACM0 before ttyUSB0, ttyUSB2 before ttyUSB10). The legacy
// placeholders of the 8250 driver, which the kernel lists whether or not a port is fitted,
// are left out.
std::vector<SerialDevice> ListSerialDevices(const DeviceRoots& roots = SystemDeviceRoots());

// The device a path names: its stable or kernel path, or any other link to the same node.
const SerialDevice* FindSerialDevice(const std::vector<SerialDevice>& devices, const std::string& path);

// "FTDI FT232R USB UART, serial A10K3XYZ"; "" when the system says nothing about it.
// Raw bytes, as read: a shell escapes them for its output.
std::string DescribeSerialDevice(const SerialDevice& device);

}  // namespace korvo
