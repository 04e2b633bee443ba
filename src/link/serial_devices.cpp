/*
 * Lists the serial devices present by walking the sysfs tty class and the udev by-id links under
 * configurable roots. The entries are merged by kernel name, so a by-id link adds its stable path
 * to the device found in sysfs. A device that only a by-id link names gets an entry of its own.
 * USB descriptor strings come from the nearest ancestor folder of the device that has an idVendor
 * file. The list is sorted with the number at the end of each name compared as a number.
 * FindSerialDevice then matches a stored path against the list, and DescribeSerialDevice turns an
 * entry into text.
 */
#include "link/serial_devices.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>

namespace korvo {

namespace fs = std::filesystem;

namespace {

// A descriptor string is at most 126 characters; anything longer is not one.
constexpr std::streamsize kLongestAttribute = 256;

// Reads at most kLongestAttribute bytes and drops trailing newlines and blanks; a file that cannot
// be opened reads as "".
std::string readAttribute(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<size_t>(kLongestAttribute), '\0');
  in.read(text.data(), kLongestAttribute);
  text.resize(static_cast<size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool isUnder(const fs::path& p, const fs::path& root) {
  // Compares path components, not characters, so /sys/busx is not under /sys/bus.
  auto [rootEnd, pEnd] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return rootEnd == root.end();
}

// The USB device a tty hangs from: the nearest folder above it that holds a descriptor.
void readUsbDescriptor(const fs::path& deviceDir, const fs::path& sysRoot, SerialDevice& d) {
  std::error_code ec;
  const fs::path root = fs::canonical(sysRoot, ec);
  if (ec) return;
  // Stops at the sys root itself and never climbs out of it, so a device without an idVendor
  // folder keeps empty descriptor fields. The start folder is canonical, as is the root, so the
  // component comparison holds.
  for (fs::path p = deviceDir; isUnder(p, root) && p != root; p = p.parent_path()) {
    if (!fs::exists(p / "idVendor", ec)) continue;
    d.vendor = readAttribute(p / "manufacturer");
    d.model = readAttribute(p / "product");
    d.serial = readAttribute(p / "serial");
    d.vendorId = readAttribute(p / "idVendor");
    d.productId = readAttribute(p / "idProduct");
    return;
  }
}

// ttyUSB2 before ttyUSB10: the letters, then the number at the end.
std::tuple<std::string, unsigned long, std::string> sortKey(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  const std::string number = name.substr(digits);
  // Without a trailing number, or with one too long for the conversion, the whole name is the key.
  // The third element breaks ties, so ttyS01 and ttyS1 still get a fixed order.
  if (number.empty() || number.size() > 9) return {name, 0, name};
  return {name.substr(0, digits), std::stoul(number), name};
}

}  // namespace

DeviceRoots SystemDeviceRoots() {
  DeviceRoots roots;
  // An empty variable is ignored like an unset one.
  if (const char* dev = std::getenv("KORVO_DEV_ROOT"); dev && *dev) roots.dev = dev;
  if (const char* sys = std::getenv("KORVO_SYS_ROOT"); sys && *sys) roots.sys = sys;
  return roots;
}

std::vector<SerialDevice> ListSerialDevices(const DeviceRoots& roots) {
  std::map<std::string, SerialDevice> found;
  std::error_code ec;

  // Every tty with hardware behind it; consoles and pseudo-terminals have none.
  for (fs::directory_iterator it(roots.sys / "class" / "tty", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code e;
    const fs::path deviceDir = fs::canonical(it->path() / "device", e);
    if (e) continue;
    // The 8250 placeholders are skipped here; every other tty with a device link is kept only when
    // its node exists under the dev root.
    if (deviceDir.filename() == "serial8250") continue;
    const fs::path node = roots.dev / name;
    if (!fs::exists(node, e)) continue;
    SerialDevice d;
    d.kernelName = name;
    d.devicePath = node.string();
    readUsbDescriptor(deviceDir, roots.sys, d);
    found.emplace(name, std::move(d));
  }

  // udev's stable names: each a link to the kernel's node.
  ec.clear();
  std::vector<fs::path> byId;
  for (fs::directory_iterator it(roots.dev / "serial" / "by-id", ec), end; !ec && it != end; it.increment(ec))
    byId.push_back(it->path());
  // Sorted so that, when several by-id links lead to one tty, the first by name becomes its stable
  // path.
  std::sort(byId.begin(), byId.end());
  for (const fs::path& link : byId) {
    std::error_code e;
    // Only the target's file name is used, so a relative target such as ../../ttyUSB0 and an
    // absolute one both give the kernel name.
    const fs::path target = fs::read_symlink(link, e);
    // exists follows the link, so a link whose target is gone is skipped.
    if (e || !fs::exists(link, e)) continue;
    const std::string name = target.filename().string();
    auto it = found.find(name);
    if (it == found.end()) {
      SerialDevice d;
      d.kernelName = name;
      d.devicePath = (roots.dev / name).string();
      it = found.emplace(name, std::move(d)).first;
    }
    if (it->second.stablePath.empty()) it->second.stablePath = link.string();
  }

  std::vector<SerialDevice> out;
  for (auto& [name, d] : found) out.push_back(std::move(d));
  std::sort(out.begin(), out.end(),
            [](const SerialDevice& a, const SerialDevice& b) { return sortKey(a.kernelName) < sortKey(b.kernelName); });
  return out;
}

const SerialDevice* FindSerialDevice(const std::vector<SerialDevice>& devices, const std::string& path) {
  if (path.empty()) return nullptr;
  // An exact match on either stored path comes first; canonical paths are compared only when none
  // matches.
  for (const SerialDevice& d : devices)
    if (d.devicePath == path || d.stablePath == path) return &d;
  std::error_code ec;
  const fs::path node = fs::canonical(path, ec);
  if (ec) return nullptr;
  for (const SerialDevice& d : devices) {
    std::error_code e;
    if (fs::canonical(d.devicePath, e) == node && !e) return &d;
  }
  return nullptr;
}

std::string DescribeSerialDevice(const SerialDevice& d) {
  std::string text = d.vendor;
  if (!d.model.empty()) text += (text.empty() ? "" : " ") + d.model;
  // The numeric IDs stand in only when the descriptor gave neither a manufacturer nor a product
  // name.
  if (text.empty() && !d.vendorId.empty()) text = "USB device " + d.vendorId + ":" + d.productId;
  if (!d.serial.empty()) text += (text.empty() ? "serial " : ", serial ") + d.serial;
  return text;
}

}  // namespace korvo
