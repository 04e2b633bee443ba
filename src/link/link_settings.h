#pragma once
// The link settings in korvo.ini (section Main): read at start-up, written by the link menus.
#include <filesystem>
#include <string>

#include "datfile/app_settings.h"
#include "platform/network_serial.h"

namespace korvo {

class Ui;

// Missing keys read as ReadLinkSettings reads them, and so does everything when the file is
// missing or unreadable (the radio link, no keying port, the default tone delays).
LinkSettings LoadLinkSettings(const std::filesystem::path& settingsFile);
// Writes all six keys at once, keeping the rest of the file; a failure is reported
// through ReportError ("Declarations", "WriteSetting") and answered false.
bool SaveLinkSettings(Ui& ui, const std::filesystem::path& settingsFile, const LinkSettings& settings);

// Section Network of korvo.ini: CAFile, the certificates that may sign a TLS server's
// (empty: the system's trust store), and ConnectTimeout, the longest a connection may take
// in ms (missing or not above 0: the default).
inline constexpr const char* kNetworkSection = "Network";
NetworkPortOptions LoadNetworkOptions(const std::filesystem::path& settingsFile);

// A device named on the command line (--port, --ptt): a path or a network port as given,
// or a port number 1..8 mapped through section Ports of korvo.ini. `port` is the number that messages name:
// the one given, or the number korvo.ini maps the path to, else 0. `error` is set instead
// when the text is a number outside 1..8.
struct PortArgument {
  int port = 0;
  std::string device;
  std::string error;
};
PortArgument ResolvePortArgument(const std::string& text, const std::filesystem::path& settingsFile);
// The number korvo.ini maps to this device (by path, or by the node the path leads to); 0 none.
int PortNumberOf(const IniDocument& ini, const std::string& device);

}  // namespace korvo
