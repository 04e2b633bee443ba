#pragma once
// The program's own settings file, "korvo.ini" in the program folder: window geometry,
// recent files, link settings and the device path of each serial port number.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "datfile/ini_file.h"

namespace korvo {

inline constexpr const char* kSettingsFileName = "korvo.ini";
inline constexpr const char* kErrorLogFileName = "error.log";

std::filesystem::path settingsFilePath(const std::filesystem::path& appDir);
std::filesystem::path errorLogPath(const std::filesystem::path& appDir);

// The lenient reading of the link keys: leading blanks, an optional sign and the digits
// that follow; anything else, or nothing, reads as 0.
long LenientNumber(std::string_view text);
// The strict reading of the window keys: the whole text must be a whole number.
std::optional<long> StrictNumber(std::string_view text);

struct WindowGeometry {
  long width = 1024;
  long height = 768;
  long top = 60;
  long left = 80;
  int state = 0;  // 0 normal, 1 minimised, 2 maximised
  bool operator==(const WindowGeometry&) const = default;
};

// Section "Main" for the main window, "Manualsend" and "Update" for those windows.
// A missing key takes the first-run default; a key that holds no number throws KorvoError.
WindowGeometry ReadWindowGeometry(const IniDocument& ini, std::string_view section,
                                  const WindowGeometry& defaults = {});
void WriteWindowGeometry(IniDocument& ini, std::string_view section, const WindowGeometry& g);

// LastRCFile(1..4): the files that exist, most recent first.
std::array<std::string, 4> ReadRecentFiles(const IniDocument& ini);
void WriteRecentFiles(IniDocument& ini, const std::array<std::string, 4>& files);

// The tone delays a program folder without them starts with: common transmitters need
// about 300 ms to key up, and a decoder needs a gap to hear two equal digits as two.
inline constexpr int kDefaultDTMFDelayMs = 60;
inline constexpr int kDefaultTxTempMs = 300;
// Below this gap equal digits sent back to back may be heard as one.
inline constexpr int kShortestSafeDTMFDelayMs = 40;
// The longest tone delay (interdigit or key-up) the program takes.
inline constexpr long kLongestDelayMs = 60000;

struct LinkSettings {
  int ComPort = 0;      // 1..8: cable link on that port; 0: DTMF (radio) link
  int DTMFComPort = 0;  // port whose RTS or DTR keys the transmitter in DTMF mode
  int WhichSend = 0;    // 1 DTR, 2 RTS
  int DTMFDelay = 0;    // ms between tone digits
  int TxTemp = 0;       // ms after keying the transmitter
  int SerialDelay = 0;  // ms between serial sends, at most 1
  bool operator==(const LinkSettings&) const = default;
};
// A missing DTMFDelay or TxTemp takes its default above; every other missing or
// non-numeric key reads as 0, and so does a delay the user set to 0 or left empty.
LinkSettings ReadLinkSettings(const IniDocument& ini);
void WriteLinkSettings(IniDocument& ini, const LinkSettings& link);
// Writes the tone delays that the file does not hold yet, so that it shows the defaults
// in force; a key that is there, whatever it holds, stays as the user left it.
void WriteMissingLinkDefaults(IniDocument& ini, const LinkSettings& link);

// Port numbers 1..8 name devices through section "Ports", keys Com1..Com8.
inline constexpr int kSerialPortCount = 8;
std::string DefaultPortDevice(int port);
std::string PortDevice(const IniDocument& ini, int port);

}  // namespace korvo
