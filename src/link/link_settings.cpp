#include "link/link_settings.h"

#include <algorithm>
#include <exception>

#include "datfile/ini_file.h"
#include "platform/error_report.h"
#include "platform/network_address.h"

namespace korvo {

LinkSettings LoadLinkSettings(const std::filesystem::path& settingsFile) {
  try {
    return ReadLinkSettings(IniDocument::load(settingsFile));
  } catch (const std::exception&) {
    return ReadLinkSettings(IniDocument{});
  }
}

bool SaveLinkSettings(Ui& ui, const std::filesystem::path& settingsFile, const LinkSettings& settings) {
  try {
    IniDocument ini = IniDocument::load(settingsFile);
    WriteLinkSettings(ini, settings);
    ini.save(settingsFile);
    return true;
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "WriteSetting", "", settingsFile.string(), e);
    return false;
  }
}

NetworkPortOptions LoadNetworkOptions(const std::filesystem::path& settingsFile) {
  NetworkPortOptions options;
  try {
    const IniDocument ini = IniDocument::load(settingsFile);
    options.caFile = ini.ReadSetting(kNetworkSection, "CAFile");
    const long timeout = LenientNumber(ini.ReadSetting(kNetworkSection, "ConnectTimeout"));
    if (timeout > 0) options.connectTimeoutMs = static_cast<int>(std::min<long>(timeout, 600000));
  } catch (const std::exception&) {
    // no korvo.ini: the system's trust store and the default time-out
  }
  return options;
}

int PortNumberOf(const IniDocument& ini, const std::string& device) {
  if (device.empty()) return 0;
  for (int n = 1; n <= kSerialPortCount; ++n)
    if (PortDevice(ini, n) == device) return n;
  // Another name of the same node: a stable link and the kernel name it points at.
  std::error_code ec;
  const auto node = std::filesystem::canonical(device, ec);
  if (ec) return 0;
  for (int n = 1; n <= kSerialPortCount; ++n) {
    std::error_code e;
    if (std::filesystem::canonical(PortDevice(ini, n), e) == node && !e) return n;
  }
  return 0;
}

PortArgument ResolvePortArgument(const std::string& text, const std::filesystem::path& settingsFile) {
  IniDocument ini;
  try {
    if (!settingsFile.empty()) ini = IniDocument::load(settingsFile);
  } catch (const std::exception&) {
    // an unreadable korvo.ini leaves the usual devices
  }
  PortArgument out;
  const bool number =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number) {
    std::string why;
    if (IsNetworkDevice(text) && !ParseNetworkAddress(text, &why)) {
      out.error = why;
      return out;
    }
    out.device = text;
    out.port = PortNumberOf(ini, text);
    return out;
  }
  // Digits only: a port number however long, never a device; leading zeros count for nothing,
  // and more than two digits are out of range before they could overflow an int.
  const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  const int n = digits.empty() ? 0 : digits.size() > 2 ? kSerialPortCount + 1 : std::stoi(digits);
  if (n < 1 || n > kSerialPortCount) {
    out.error = "\"" + text + "\" is no port number: give 1 to " + std::to_string(kSerialPortCount) +
                " (the devices of section Ports in korvo.ini) or a device path such as /dev/ttyUSB0";
    return out;
  }
  out.port = n;
  out.device = PortDevice(ini, n);
  return out;
}

}  // namespace korvo
