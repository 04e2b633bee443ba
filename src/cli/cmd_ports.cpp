// korvo-cli ports: the serial devices present, with the names to give --port.
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "datfile/app_settings.h"
#include "link/link_settings.h"
#include "link/serial_devices.h"
#include "platform/app_folder.h"
#include "platform/network_address.h"
#include "platform/printable.h"

namespace korvo::cli {
namespace {

// The path as a shell takes it back: a path with a blank (or any other character a shell
// would read otherwise) is put in single quotes, so it can be copied to --port as it stands.
std::string shellWord(const std::string& path) {
  const std::string text = PrintableText(path);
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-:+@,=") ==
                           std::string::npos)
    return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A port number whose korvo.ini entry is a network serial server.
struct NetworkEntry {
  int number;
  std::string device;
  std::optional<NetworkAddress> address;  // empty: not a valid network port
};

std::vector<NetworkEntry> networkPorts(const IniDocument& ini) {
  std::vector<NetworkEntry> found;
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const std::string device = PortDevice(ini, n);
    if (IsNetworkDevice(device)) found.push_back({n, device, ParseNetworkAddress(device)});
  }
  return found;
}

int listPorts(bool asJson) {
  IniDocument ini;
  try {
    ini = IniDocument::load(settingsFilePath(appFolder()));
  } catch (const std::exception&) {
    // no korvo.ini (or no program folder): the usual port numbers
  }
  const std::vector<SerialDevice> devices = ListSerialDevices();
  const std::vector<NetworkEntry> network = networkPorts(ini);
  if (devices.empty() && network.empty()) std::fprintf(stderr, "No serial device found. Is the adapter plugged in?\n");
  if (asJson) {
    json::Doc list = json::Doc::array();
    for (const SerialDevice& d : devices) {
      json::Doc dev;
      dev["path"] = json::path(d.path());
      dev["kernelName"] = json::path(d.kernelName);
      dev["devicePath"] = json::path(d.devicePath);
      dev["stablePath"] = d.stablePath.empty() ? json::Doc(nullptr) : json::path(d.stablePath);
      dev["description"] = json::text(DescribeSerialDevice(d));
      dev["vendorId"] = json::text(d.vendorId);
      dev["productId"] = json::text(d.productId);
      const int n = PortNumberOf(ini, d.path());
      dev["portNumber"] = n ? json::Doc(n) : json::Doc(nullptr);
      list.push_back(std::move(dev));
    }
    json::Doc net = json::Doc::array();
    for (const NetworkEntry& e : network) {
      json::Doc port;
      port["path"] = json::text(e.device);
      port["hostPort"] = e.address ? json::text(HostPortText(*e.address)) : json::Doc(nullptr);
      port["kind"] = e.address ? json::text(NetworkKindText(*e.address)) : json::Doc(nullptr);
      port["portNumber"] = e.number;
      net.push_back(std::move(port));
    }
    json::Doc doc = json::document("ports");
    doc["devices"] = std::move(list);
    doc["network"] = std::move(net);
    json::print(doc);
    return kExitOk;
  }
  // One line each: the path to give --port, the kernel name, what the device says it is,
  // and the port number korvo.ini maps to it.
  for (const SerialDevice& d : devices) {
    std::string line = shellWord(d.path()) + "  " + PrintableText(d.kernelName);
    if (const std::string what = DescribeSerialDevice(d); !what.empty()) line += "  " + PrintableText(what);
    if (!d.vendorId.empty()) line += " [" + PrintableText(d.vendorId) + ":" + PrintableText(d.productId) + "]";
    if (const int n = PortNumberOf(ini, d.path()))
      line += "  (--port " + std::to_string(n) + ")";
    std::printf("%s\n", line.c_str());
  }
  for (const NetworkEntry& e : network)
    std::printf("%s  network port %s  (--port %d)\n", PrintableText(e.device).c_str(),
                e.address ? (PrintableText(HostPortText(*e.address)) + ", " + NetworkKindText(*e.address)).c_str()
                          : "(not a valid network port)",
                e.number);
  std::fflush(stdout);
  return kExitOk;
}

const bool registered = registerCommand(35, [](CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("ports", "List the serial devices present (the stable path to give --port, the "
                                          "kernel name, the adapter's vendor, model and serial number) and the "
                                          "network ports of korvo.ini");
  auto asJson = std::make_shared<bool>(false);
  cmd->add_flag("--json", *asJson, "print the devices and korvo.ini's network ports as one JSON document");
  cmd->callback([&ctx, asJson] { ctx.exitCode = listPorts(*asJson); });
});

}  // namespace
}  // namespace korvo::cli
