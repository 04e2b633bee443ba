/*
 * Reads and writes korvo.ini's keys through IniDocument: window geometry per section, the four
 * recent files, the link settings and the device path for each port number. Two number readers
 * serve different keys. The lenient one never fails and is used for the link keys. The strict one
 * rejects anything that is not a whole number, which makes a window key throw.
 */
#include "datfile/app_settings.h"


#include "platform/errors.h"

namespace korvo {

// Both files sit directly in the program folder.
std::filesystem::path settingsFilePath(const std::filesystem::path& appDir) { return appDir / kSettingsFileName; }
std::filesystem::path errorLogPath(const std::filesystem::path& appDir) { return appDir / kErrorLogFileName; }

// Examples: "  -42x" gives -42; "abc" and "" both give 0.
long LenientNumber(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  bool negative = false;
  // A sign with no digits after it gives 0.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  long v = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    if (v > 100000000) break;  // far beyond any setting; stop before it overflows
    v = v * 10 + (text[p] - '0');
  }
  return negative ? -v : v;
}

// Spaces and tabs around the number are trimmed, and at most nine digits may follow an optional
// sign. So "+5" gives 5, while "", "-", "12a" and any ten-digit text give nullopt.
std::optional<long> StrictNumber(std::string_view text) {
  std::string t = trimSpaceTab(text);
  if (t.empty()) return std::nullopt;
  size_t p = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (p == t.size() || t.size() - p > 9) return std::nullopt;
  long v = 0;
  for (; p < t.size(); ++p) {
    if (t[p] < '0' || t[p] > '9') return std::nullopt;
    v = v * 10 + (t[p] - '0');
  }
  return t[0] == '-' ? -v : v;
}

// Each key is read on its own. A missing key keeps its default; a key that is present but holds no
// number throws KorvoError 13, naming the section, key and text. The state goes through a long so
// that the same reader serves it.
WindowGeometry ReadWindowGeometry(const IniDocument& ini, std::string_view section, const WindowGeometry& defaults) {
  WindowGeometry g = defaults;
  auto read = [&](const char* key, long& target) {
    auto raw = ini.find(section, key);
    if (!raw) return;  // first run: keep the default
    auto v = StrictNumber(*raw);
    if (!v)
      throw KorvoError(13, "Type mismatch: " + std::string(section) + " " + key + " is '" + *raw + "'");
    target = *v;
  };
  long state = g.state;
  read("Window Width", g.width);
  read("Window Height", g.height);
  read("Window Top", g.top);
  read("Window Left", g.left);
  read("Window State", state);
  g.state = static_cast<int>(state);
  return g;
}

void WriteWindowGeometry(IniDocument& ini, std::string_view section, const WindowGeometry& g) {
  ini.WriteSetting(section, "Window Width", std::to_string(g.width));
  ini.WriteSetting(section, "Window Height", std::to_string(g.height));
  ini.WriteSetting(section, "Window Top", std::to_string(g.top));
  ini.WriteSetting(section, "Window Left", std::to_string(g.left));
  ini.WriteSetting(section, "Window State", std::to_string(g.state));
}

std::array<std::string, 4> ReadRecentFiles(const IniDocument& ini) {
  std::array<std::string, 4> out{};
  size_t n = 0;
  // Files that are missing or no longer exist are skipped and the rest move up: if only
  // LastRCFile(2) and LastRCFile(4) exist, they become entries 0 and 1, and the last two entries
  // are left empty.
  for (int i = 1; i <= 4; ++i) {
    std::string path = ini.ReadSetting("Main", "LastRCFile(" + std::to_string(i) + ")");
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) out[n++] = path;
  }
  return out;
}

void WriteRecentFiles(IniDocument& ini, const std::array<std::string, 4>& files) {
  // Entry i-1 goes to LastRCFile(i); empty entries are written too.
  for (int i = 1; i <= 4; ++i) ini.WriteSetting("Main", "LastRCFile(" + std::to_string(i) + ")", files[i - 1]);
}

LinkSettings ReadLinkSettings(const IniDocument& ini) {
  auto num = [&](const char* key) { return static_cast<int>(LenientNumber(ini.ReadSetting("Main", key))); };
  // A delay key that is present is read leniently even when empty, so an empty DTMFDelay reads 0,
  // not 60; only an absent key takes the default.
  auto delay = [&](const char* key, int fallback) {
    return ini.find("Main", key) ? num(key) : fallback;
  };
  LinkSettings l;
  l.DTMFDelay = delay("DTMFDelay", kDefaultDTMFDelayMs);
  l.TxTemp = delay("TxTemp", kDefaultTxTempMs);
  // These keys have no default: an absent or unreadable key reads 0.
  l.WhichSend = num("WhichSend");
  l.ComPort = num("ComPort");
  l.DTMFComPort = num("DTMFComPort");
  l.SerialDelay = num("SerialDelay");
  return l;
}

void WriteLinkSettings(IniDocument& ini, const LinkSettings& l) {
  ini.WriteSetting("Main", "ComPort", std::to_string(l.ComPort));
  ini.WriteSetting("Main", "DTMFComPort", std::to_string(l.DTMFComPort));
  ini.WriteSetting("Main", "WhichSend", std::to_string(l.WhichSend));
  ini.WriteSetting("Main", "DTMFDelay", std::to_string(l.DTMFDelay));
  ini.WriteSetting("Main", "TxTemp", std::to_string(l.TxTemp));
  ini.WriteSetting("Main", "SerialDelay", std::to_string(l.SerialDelay));
}

void WriteMissingLinkDefaults(IniDocument& ini, const LinkSettings& l) {
  // Each key is written only when it is absent, using the value passed in.
  if (!ini.find("Main", "DTMFDelay")) ini.WriteSetting("Main", "DTMFDelay", std::to_string(l.DTMFDelay));
  if (!ini.find("Main", "TxTemp")) ini.WriteSetting("Main", "TxTemp", std::to_string(l.TxTemp));
}

// Ports 1 to 4 map to /dev/ttyUSB0 to /dev/ttyUSB3 and ports 5 to 8 to /dev/ttyS0 to /dev/ttyS3,
// so port 6 is /dev/ttyS1; any other number gets an empty path.
std::string DefaultPortDevice(int port) {
  if (port >= 1 && port <= 4) return "/dev/ttyUSB" + std::to_string(port - 1);
  if (port >= 5 && port <= 8) return "/dev/ttyS" + std::to_string(port - 5);
  return {};
}

std::string PortDevice(const IniDocument& ini, int port) {
  // A number outside 1..8 gives an empty path without reading the file; an empty Com key falls
  // back to the default device.
  if (port < 1 || port > kSerialPortCount) return {};
  std::string v = ini.ReadSetting("Ports", "Com" + std::to_string(port));
  return v.empty() ? DefaultPortDevice(port) : v;
}

}  // namespace korvo
