/*
 * Carries out the link items of the configure menu. Each port item sets the link's port fields,
 * tries the port through a short-lived LinkSession, writes the resulting values to section Main
 * and moves the check marks in LinkMenuChecks. Device and path choices first find a port number in
 * the settings file, store the device under section Ports, and then take the same path as the
 * numbered items. The delay questions repeat until an acceptable value is typed; only the tone
 * delays can be cancelled without a change.
 */
#include "link/link_menu.h"

#include <climits>
#include <cmath>

#include "datfile/app_settings.h"
#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "link/link_settings.h"
#include "platform/network_address.h"
#include "model/checks.h"
#include "model/choice_tables.h"
#include "platform/ui.h"

namespace korvo {

namespace {

// Every value of these items goes to section Main of the link's settings file, written through the
// link's ui.
void writeMain(ControllerLink& link, const char* key, const std::string& value) {
  WriteSetting(link.ui(), "Main", key, value, link.settingsFile());
}

// The two delay items that only differ in their key. A delay belongs to the tone link but
// chooses no link: the link in force stays the one the menus show. Only a whole number
// of milliseconds is taken; a cancelled question changes nothing (nullopt).
std::optional<int> askDtmfDelay(ControllerLink& link, const char* key) {
  // Starts as the stored text; after a refusal it becomes the refused entry, so the user edits
  // what they typed.
  std::string preset = ReadSetting(link.ui(), "Main", key, link.settingsFile());
  for (;;) {
    const auto entered = link.ui().input("DTMF Interdigit Delay", "Enter the delay time in milliseconds", preset);
    if (!entered) return std::nullopt;
    if (const auto ms = ParseDelayMs(*entered)) {
      // The parsed number is stored, not the typed text, so " 250 " is written as "250".
      writeMain(link, key, std::to_string(*ms));
      return ms;
    }
    link.ui().message({Icon::Exclamation, Buttons::Ok, std::nullopt, "DTMF Interdigit Delay", DelayRefusedText()});
    preset = *entered;
  }
}

// A number whose device is not here: neither an adapter present nor a network port, which
// is never "present" but is the user's own entry all the same.
int freePortNumber(const IniDocument& ini, const std::vector<SerialDevice>& present, int current) {
  // Lowest number first: the first number whose stored device is neither present nor a network
  // address wins.
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const std::string device = PortDevice(ini, n);
    if (!FindSerialDevice(present, device) && !IsNetworkDevice(device)) return n;
  }
  // Every number taken: the current one is reused when it is in range, else 1. For example,
  // current 0 gives 1.
  return current >= 1 && current <= kSerialPortCount ? current : 1;
}

}  // namespace

std::optional<int> ParseDelayMs(std::string_view text) {
  const std::string t = trimBlanks(std::string(text));
  // After trimming, only plain digits pass: signs, points and inner blanks are refused. At most
  // nine digits keeps the value below 1000000000, so stol cannot overflow.
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long v = std::stol(t);
  // Zero is accepted; the only upper bound is kLongestDelayMs.
  if (v > kLongestDelayMs) return std::nullopt;
  return static_cast<int>(v);
}

std::string DelayRefusedText() {
  return "Value must be a whole number of milliseconds from 0 to " + std::to_string(kLongestDelayMs);
}

int EnteredDelay(std::string_view text) {
  auto v = numericValue(text);
  if (!v) return 0;
  // Rounded in the current rounding mode, ties to even by default: "2.5" gives 2 and "3.5" gives
  // 4. Negative values pass through.
  double r = std::nearbyint(*v);
  // Out-of-range values are clamped rather than cast, e.g. "1e12" gives INT_MAX.
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

LinkMenuChecks InitialLinkMenuChecks(const LinkSettings& s) {
  LinkMenuChecks c;
  // A stored 0 or any out-of-range number leaves the mark at 0, meaning none.
  if (s.ComPort >= 1 && s.ComPort <= kSerialPortCount) c.serialPort = s.ComPort;
  if (s.DTMFComPort >= 1 && s.DTMFComPort <= kSerialPortCount) c.dtmfPort = s.DTMFComPort;
  return c;
}

void fClearSerialPortChecks(LinkMenuChecks& checks) { checks.serialPort = 0; }
void fClearDTMFPortChecks(LinkMenuChecks& checks) { checks.dtmfPort = 0; }

std::string SerialPortItemCaption(int port, const std::string& device) {
  // An empty device gives the bare number, e.g. "Com3".
  return "Com" + std::to_string(port) + (device.empty() ? "" : " (" + device + ")");
}

std::string PttPortItemCaption(int port, const std::string& device) {
  return "Use Com" + std::to_string(port) + " for PTT" + (device.empty() ? "" : " (" + device + ")");
}

std::string PortItemDevice(const std::string& path, const std::vector<SerialDevice>& present) {
  if (IsNetworkDevice(path)) {
    const auto a = ParseNetworkAddress(path);
    // A network address that does not parse is shown as the raw path.
    return a ? HostPortText(*a) + ", " + NetworkKindText(*a) : path;
  }
  const SerialDevice* d = FindSerialDevice(present, path);
  if (!d) return path;
  const std::string what = DescribeSerialDevice(*d);
  // A device without a description falls back to its path, with the kernel name added only when
  // the stored path is another of its names.
  if (!what.empty()) return what + " on " + d->kernelName;
  return path == d->devicePath ? path : path + " on " + d->kernelName;
}

std::string SerialDeviceItemCaption(const SerialDevice& d) {
  const std::string what = DescribeSerialDevice(d);
  // The kernel name is appended only when the device has a stable path.
  return (what.empty() ? "" : what + ": ") + d.path() + (d.stablePath.empty() ? "" : " (" + d.kernelName + ")");
}

int PortNumberForDevice(const IniDocument& ini, const SerialDevice& device, const std::vector<SerialDevice>& present,
                        int current) {
  // Each number's stored device is matched against this one device by any of its names. The lowest
  // matching number wins.
  for (int n = 1; n <= kSerialPortCount; ++n)
    if (FindSerialDevice({device}, PortDevice(ini, n))) return n;
  return freePortNumber(ini, present, current);
}

int PortNumberForPath(const IniDocument& ini, const std::string& path, const std::vector<SerialDevice>& present,
                      int current) {
  // A nonzero result means the path is already stored under that number.
  if (const int n = PortNumberOf(ini, path)) return n;
  return freePortNumber(ini, present, current);
}

bool ChooseDevicePath(ControllerLink& link, LinkMenuChecks& checks, const std::string& path,
                      const std::vector<SerialDevice>& present, bool forKeying, std::string* error) {
  // A network path that fails to parse writes nothing; the reason goes to error for the caller to
  // show.
  if (IsNetworkDevice(path) && !ParseNetworkAddress(path, error)) return false;
  IniDocument ini;
  try {
    ini = IniDocument::load(link.settingsFile());
  } catch (const std::exception&) {
    // unreadable: the usual devices; the write below reports the trouble
  }
  const int n =
      PortNumberForPath(ini, path, present, forKeying ? link.settings().DTMFComPort : link.settings().ComPort);
  // Written before the choice below, which takes only the number.
  WriteSetting(link.ui(), "Ports", "Com" + std::to_string(n), path, link.settingsFile());
  if (forKeying)
    ChooseKeyingPort(link, checks, n);
  else
    ChooseCablePort(link, checks, n);
  return true;
}

void ChooseSerialDevice(ControllerLink& link, LinkMenuChecks& checks, const SerialDevice& device,
                        const std::vector<SerialDevice>& present, bool forKeying) {
  IniDocument ini;
  try {
    ini = IniDocument::load(link.settingsFile());
  } catch (const std::exception&) {
    // unreadable: the usual devices; the write below reports the trouble
  }
  const int n =
      PortNumberForDevice(ini, device, present, forKeying ? link.settings().DTMFComPort : link.settings().ComPort);
  WriteSetting(link.ui(), "Ports", "Com" + std::to_string(n), device.path(), link.settingsFile());
  if (forKeying)
    ChooseKeyingPort(link, checks, n);
  else
    ChooseCablePort(link, checks, n);
}

void ChooseCablePort(ControllerLink& link, LinkMenuChecks& checks, int n) {
  link.setComPort(n);
  link.setDTMFComPort(0);
  // The temporary session tries the port and tells any failure in a box. The choice is kept
  // whatever the outcome.
  LinkSession(link).tryPort();
  // The values written are those the link kept after the setters, not n itself.
  writeMain(link, "ComPort", std::to_string(link.settings().ComPort));
  writeMain(link, "DTMFComPort", std::to_string(link.settings().DTMFComPort));
  fClearSerialPortChecks(checks);
  checks.serialPort = n;
  // Choosing the cable link also clears both PTT line marks.
  checks.dtr = checks.rts = false;
  fClearDTMFPortChecks(checks);
}

void ChooseKeyingPort(ControllerLink& link, LinkMenuChecks& checks, int n) {
  link.setDTMFComPort(n);
  // The cable link and the keying port exclude each other: choosing one zeroes the other.
  link.setComPort(0);
  LinkSession(link).tryPort();
  writeMain(link, "DTMFComPort", std::to_string(link.settings().DTMFComPort));
  writeMain(link, "ComPort", std::to_string(link.settings().ComPort));
  fClearDTMFPortChecks(checks);
  checks.dtmfPort = n;
  // The DTR and RTS marks are left as they are, since they choose the line that keys this port.
  fClearSerialPortChecks(checks);
}

void KeyByDtr(ControllerLink& link, LinkMenuChecks& checks) {
  // WhichSend 1 keys by DTR and 2 by RTS. ComPort 0 ends the cable link and leaves the keying port
  // as it was.
  link.setWhichSend(1);
  link.setComPort(0);
  writeMain(link, "WhichSend", "1");
  writeMain(link, "ComPort", "0");
  fClearSerialPortChecks(checks);
  checks.dtr = true;
  checks.rts = false;
}

void KeyByRts(ControllerLink& link, LinkMenuChecks& checks) {
  link.setWhichSend(2);
  link.setComPort(0);
  writeMain(link, "WhichSend", "2");
  writeMain(link, "ComPort", "0");
  // Like "DTR for PTT": the cable link is no longer in use, so its mark goes too.
  fClearSerialPortChecks(checks);
  checks.dtr = false;
  checks.rts = true;
}

void AskSerialDelay(ControllerLink& link) {
  std::string preset = std::to_string(link.settings().SerialDelay);
  std::string entered;
  for (;;) {
    entered = link.ui()
                  .input("Serial Port Delay", "Enter the delay time in milliseconds (1ms max)", preset)
                  .value_or("");
    link.setSerialDelay(EnteredDelay(entered));
    // Judged after rounding: "0.6" becomes 1 and is taken, "1.6" becomes 2 and is refused. Zero
    // and negative values pass.
    if (link.settings().SerialDelay <= 1) break;
    MessageBoxSpec box;
    box.buttons = Buttons::Ok;
    box.text = "Value may be no greater than 1";  // untitled: the program's own title
    link.ui().message(box);
    preset = entered;
  }
  // The text as typed is stored, not the rounded value held by the link.
  writeMain(link, "SerialDelay", entered);
}

void AskToneDelay(ControllerLink& link) {
  const std::optional<int> delay = askDtmfDelay(link, "DTMFDelay");
  // Cancelled: nothing changes. An accepted value is already stored by askDtmfDelay.
  if (!delay) return;
  link.setDTMFDelay(*delay);
  // Any number is taken, but a short gap is worth one word: a decoder may merge equal digits.
  if (*delay < kShortestSafeDTMFDelayMs) {
    MessageBoxSpec box;
    box.icon = Icon::Information;
    box.buttons = Buttons::Ok;
    box.title = "DTMF Interdigit Delay";
    box.text = ShortDtmfDelayText(*delay);
    link.ui().message(box);
  }
}

std::string ShortDtmfDelayText(int delayMs) {
  // The empty strings give blank lines between the three paragraphs.
  return joinLines({"The interdigit delay is now " + std::to_string(delayMs) + " ms.", "",
                    "Below " + std::to_string(kShortestSafeDTMFDelayMs) +
                        " ms, equal digits sent back to back (the \"22\" of \"*2122\") may be heard by the "
                        "controller as one digit, which programs wrong values.",
                    "", "A delay of " + std::to_string(kDefaultDTMFDelayMs) + " ms suits common equipment."});
}

void AskKeyUpDelay(ControllerLink& link) {
  // Stored under key TxTemp. LinkSession::open pauses for this long after keying the transmitter.
  // Short values get no notice.
  if (const std::optional<int> delay = askDtmfDelay(link, "TxTemp")) link.setTxTemp(*delay);
}

}  // namespace korvo
