// korvo-cli ports: the serial devices present, with the names to give --port.
#include <cstdio>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "datfile/app_settings.h"
#include "link/link_settings.h"
#include "link/serial_devices.h"
#include "platform/app_folder.h"
#include "platform/printable.h"

namespace korvo::cli {
namespace {

int listPorts(bool asJson) {
  IniDocument ini;
  try {
    ini = IniDocument::load(settingsFilePath(appFolder()));
  } catch (const std::exception&) {
    // no korvo.ini (or no program folder): the usual port numbers
  }
  const std::vector<SerialDevice> devices = ListSerialDevices();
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
    json::Doc doc = json::document("ports");
    doc["devices"] = std::move(list);
    json::print(doc);
    if (devices.empty()) std::fprintf(stderr, "No serial device found. Is the adapter plugged in?\n");
    return kExitOk;
  }
  if (devices.empty()) {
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
  std::fflush(stdout);
  return kExitOk;
}

const bool registered = registerCommand(35, [](CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("ports", "List the serial devices present: the stable path to give --port, the "
                                          "kernel name, the adapter's vendor, model and serial number");
  auto asJson = std::make_shared<bool>(false);
  cmd->add_flag("--json", *asJson, "print the devices as one JSON document");
  cmd->callback([&ctx, asJson] { ctx.exitCode = listPorts(*asJson); });
});

}  // namespace
}  // namespace korvo::cli
