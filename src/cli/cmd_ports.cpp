// korvo-cli ports: the serial devices present, with the names to give --port.
#include <cstdio>

#include "cli/commands.h"
#include "datfile/app_settings.h"
#include "link/link_settings.h"
#include "link/serial_devices.h"
#include "platform/app_folder.h"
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

int listPorts() {
  IniDocument ini;
  try {
    ini = IniDocument::load(settingsFilePath(appFolder()));
  } catch (const std::exception&) {
    // no korvo.ini (or no program folder): the usual port numbers
  }
  const std::vector<SerialDevice> devices = ListSerialDevices();
  if (devices.empty()) {
    std::fprintf(stderr, "No serial device found. Is the adapter plugged in?\n");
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
  std::fflush(stdout);
  return kExitOk;
}

const bool registered = registerCommand(35, [](CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("ports", "List the serial devices present: the stable path to give --port, the "
                                          "kernel name, the adapter's vendor, model and serial number");
  cmd->callback([&ctx] { ctx.exitCode = listPorts(); });
});

}  // namespace
}  // namespace korvo::cli
