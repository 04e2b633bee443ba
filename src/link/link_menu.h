#pragma once
// What the link items of the "Configure Korvo" menu do. The desktop program draws the
// menu and calls these; the check marks are kept here so that every shell shows the same.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_devices.h"

namespace korvo {

class ControllerLink;
class IniDocument;
struct LinkSettings;

struct LinkMenuChecks {
  int serialPort = 0;  // the "Com1".."Com8" item that carries a check; 0 none
  int dtmfPort = 0;    // the "Use Com1 for PTT".."Use Com8 for PTT" item; 0 none
  bool dtr = false;    // "DTR for PTT"
  bool rts = false;    // "RTS for PTT"
  bool operator==(const LinkMenuChecks&) const = default;
};

// The marks at start-up: the ports of the settings file when they are 1..8.
LinkMenuChecks InitialLinkMenuChecks(const LinkSettings& settings);
void fClearSerialPortChecks(LinkMenuChecks& checks);
void fClearDTMFPortChecks(LinkMenuChecks& checks);

// Captions with the device beside the number: "Com1 (/dev/ttyUSB0)", "Com2 (site.example.org:3001, RFC 2217, TLS)".
std::string SerialPortItemCaption(int port, const std::string& device);
std::string PttPortItemCaption(int port, const std::string& device);

// What the number items show of their device: what the device says it is and its kernel
// name when it is present ("FTDI FT232R USB UART, serial A10K3XYZ on ttyUSB0"), else the path.
std::string PortItemDevice(const std::string& path, const std::vector<SerialDevice>& present);
// An item of the list of devices present: "FTDI FT232R USB UART, serial A10K3XYZ:
// /dev/serial/by-id/usb-FTDI_...-if00-port0 (ttyUSB0)".
std::string SerialDeviceItemCaption(const SerialDevice& device);
inline constexpr const char* kNoSerialDeviceCaption = "No serial device found";

// The port number a device chosen from the list is stored under: the number korvo.ini
// already gives it (by any of its names), else the lowest number whose device is not
// present, else `current` (1 when that is none).
int PortNumberForDevice(const IniDocument& ini, const SerialDevice& device, const std::vector<SerialDevice>& present,
                        int current);
// A device chosen from the list: its stable path goes into section Ports under that
// number, and the number is chosen as its "Com" item (or "Use Com .. for PTT" item,
// `forKeying`) would choose it. A replugged adapter is then found under any kernel name.
void ChooseSerialDevice(ControllerLink& link, LinkMenuChecks& checks, const SerialDevice& device,
                        const std::vector<SerialDevice>& present, bool forKeying);

// A path typed under "Other Device..." or a network port made under "Network Port...":
// stored in section Ports under the number korvo.ini already gives it, else the lowest
// number holding neither a device present nor a network port, else the one in use; then
// chosen as that number's item would choose it. False, with the reason in `error`, for a
// network port that is no such thing (the user is asked again).
bool ChooseDevicePath(ControllerLink& link, LinkMenuChecks& checks, const std::string& path,
                      const std::vector<SerialDevice>& present, bool forKeying, std::string* error = nullptr);
int PortNumberForPath(const IniDocument& ini, const std::string& path, const std::vector<SerialDevice>& present,
                      int current);

// "Com1".."Com8": the cable link on port n.
void ChooseCablePort(ControllerLink& link, LinkMenuChecks& checks, int n);
// "Use Com1 for PTT".."Use Com8 for PTT": the radio link, keyed through port n.
void ChooseKeyingPort(ControllerLink& link, LinkMenuChecks& checks, int n);
// "DTR for PTT", "RTS for PTT".
void KeyByDtr(ControllerLink& link, LinkMenuChecks& checks);
void KeyByRts(ControllerLink& link, LinkMenuChecks& checks);
// "DelayTime": the pause after every serial line, at most 1 ms.
void AskSerialDelay(ControllerLink& link);
// "Set Interdigit Delay" and "Set KeyUp Delay": ask until a whole number of milliseconds
// (0..kLongestDelayMs) is given, or the question is cancelled (nothing changes then).
// They choose no link.
void AskToneDelay(ControllerLink& link);
void AskKeyUpDelay(ControllerLink& link);

// A tone delay as typed: a whole number of milliseconds, 0..kLongestDelayMs, blanks around
// it allowed; nullopt for anything else.
std::optional<int> ParseDelayMs(std::string_view text);
// What a refused delay is told.
std::string DelayRefusedText();

// The information shown when the interdigit delay is set below the shortest safe gap.
std::string ShortDtmfDelayText(int delayMs);

// An entered delay: the text's numeric value rounded to the nearest whole number (ties to
// even); a text that is not a number counts as 0.
int EnteredDelay(std::string_view text);

}  // namespace korvo
