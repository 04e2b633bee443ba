// korvo-cli ports: the serial devices present, with the names to give --port.
#include <cstdio>

#include "cli/commands.h"
#include "datfile/app_settings.h"
#include "link/link_settings.h"
#include "link/serial_devices.h"
#include "platform/app_folder.h"
#include "platform/network_address.h"
#include "platform/printable.h"

namespace korvo::cli {
namespace {

int listPorts() {
  IniDocument ini;
  try {
    ini = IniDocument::load(settingsFilePath(appFolder()));
  } catch (const std::exception&) {
    // no korvo.ini (or no program folder): the usual port numbers
  }
  const std::vector<SerialDevice> devices = ListSerialDevices();
  // The network serial servers korvo.ini names: a port number's entry that is a network port.
  std::vector<std::string> network;
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const std::string device = PortDevice(ini, n);
    if (!IsNetworkDevice(device)) continue;
    const auto address = ParseNetworkAddress(device);
    network.push_back(PrintableText(device) + "  network port " +
                      (address ? PrintableText(HostPortText(*address)) + ", " + NetworkKindText(*address)
                               : std::string("(not a valid network port)")) +
                      "  (--port " + std::to_string(n) + ")");
  }
  if (devices.empty() && network.empty()) {
    std::fprintf(stderr, "No serial device found. Is the adapter plugged in?\n");
    return kExitOk;
  }
  // One line each: the path to give --port, the kernel name, what the device says it is,
  // and the port number korvo.ini maps to it.
  for (const SerialDevice& d : devices) {
    std::string line = PrintableText(d.path()) + "  " + PrintableText(d.kernelName);
    if (const std::string what = DescribeSerialDevice(d); !what.empty()) line += "  " + PrintableText(what);
    if (!d.vendorId.empty()) line += " [" + PrintableText(d.vendorId) + ":" + PrintableText(d.productId) + "]";
    if (const int n = PortNumberOf(ini, d.path()))
      line += "  (--port " + std::to_string(n) + ")";
    std::printf("%s\n", line.c_str());
  }
  for (const std::string& line : network) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return kExitOk;
}

const bool registered = registerCommand(35, [](CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("ports", "List the serial devices present (the stable path to give --port, the "
                                          "kernel name, the adapter's vendor, model and serial number) and the "
                                          "network ports of korvo.ini");
  cmd->callback([&ctx] { ctx.exitCode = listPorts(); });
});

}  // namespace
}  // namespace korvo::cli
