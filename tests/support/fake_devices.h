#pragma once
// A fake device tree: a dev folder and a sys folder laid out as the kernel and udev lay
// them out, whose serial nodes are links to real pseudo-terminals. The program reads it
// through KORVO_DEV_ROOT and KORVO_SYS_ROOT, which this object sets while it lives.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace korvo::test {

struct FakeAdapter {
  std::string kernelName;  // "ttyUSB0"
  std::string byId;        // name under serial/by-id; "" for none
  std::string vendor, model, serial, vendorId, productId;
};

class FakeDeviceTree {
 public:
  FakeDeviceTree() {
    namespace fs = std::filesystem;
    fs::create_directories(dev());
    fs::create_directories(sys() / "class" / "tty");
    // A console (no device behind it) and a placeholder of the 8250 driver: never listed.
    fs::create_directories(sys() / "class" / "tty" / "tty0");
    writeFile(dev() / "tty0", "");
    const auto placeholder = sys() / "devices" / "platform" / "serial8250";
    fs::create_directories(placeholder / "tty" / "ttyS4");
    fs::create_directories(sys() / "class" / "tty" / "ttyS4");
    fs::create_directory_symlink(placeholder, sys() / "class" / "tty" / "ttyS4" / "device");
    writeFile(dev() / "ttyS4", "");
    ::setenv("KORVO_DEV_ROOT", dev().c_str(), 1);
    ::setenv("KORVO_SYS_ROOT", sys().c_str(), 1);
  }
  ~FakeDeviceTree() {
    ::unsetenv("KORVO_DEV_ROOT");
    ::unsetenv("KORVO_SYS_ROOT");
  }
  FakeDeviceTree(const FakeDeviceTree&) = delete;
  FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

  std::filesystem::path dev() const { return dir_.path() / "dev"; }
  std::filesystem::path sys() const { return dir_.path() / "sys"; }
  std::string byIdPath(const std::string& name) const { return (dev() / "serial" / "by-id" / name).string(); }

  // The adapter appears as udev shows it; its node leads to `node` (a pseudo-terminal).
  void plug(const FakeAdapter& a, const std::string& node) {
    namespace fs = std::filesystem;
    const auto usb = usbFolder(a);
    fs::create_directories(usb / (usbName(a) + ":1.0") / a.kernelName);
    const auto attr = [&](const char* name, const std::string& v) {
      if (!v.empty()) writeFile(usb / name, v + "\n");
    };
    attr("manufacturer", a.vendor);
    attr("product", a.model);
    attr("serial", a.serial);
    attr("idVendor", a.vendorId);
    attr("idProduct", a.productId);
    const auto cls = sys() / "class" / "tty" / a.kernelName;
    fs::create_directories(cls);
    fs::create_directory_symlink(usb / (usbName(a) + ":1.0") / a.kernelName, cls / "device");
    fs::create_symlink(node, dev() / a.kernelName);
    if (!a.byId.empty()) {
      fs::create_directories(dev() / "serial" / "by-id");
      fs::create_symlink("../../" + a.kernelName, dev() / "serial" / "by-id" / a.byId);
    }
  }
  // A port on the mainboard: a node and a tty with a device, but no USB descriptor.
  void plugMainboardPort(const std::string& kernelName, const std::string& node) {
    namespace fs = std::filesystem;
    const auto pnp = sys() / "devices" / "pnp0" / ("00:0" + kernelName.substr(kernelName.size() - 1));
    fs::create_directories(pnp / "tty" / kernelName);
    fs::create_directories(sys() / "class" / "tty" / kernelName);
    fs::create_directory_symlink(pnp, sys() / "class" / "tty" / kernelName / "device");
    fs::create_symlink(node, dev() / kernelName);
  }
  // The adapter goes, as udev removes it: node, stable link and sys entries.
  void unplug(const FakeAdapter& a) {
    namespace fs = std::filesystem;
    fs::remove(dev() / a.kernelName);
    if (!a.byId.empty()) fs::remove(dev() / "serial" / "by-id" / a.byId);
    // udev leaves no empty by-id folder behind.
    std::error_code ec;
    if (fs::is_empty(dev() / "serial" / "by-id", ec) && !ec) fs::remove_all(dev() / "serial");
    fs::remove_all(sys() / "class" / "tty" / a.kernelName);
    fs::remove_all(usbFolder(a));
  }

 private:
  static std::string usbName(const FakeAdapter& a) { return "1-" + a.kernelName; }
  std::filesystem::path usbFolder(const FakeAdapter& a) const {
    return sys() / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / usbName(a);
  }
  TempDir dir_;
};

}  // namespace korvo::test
