#include "link/controller_link.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "datfile/ini_file.h"
#include "link/tones.h"
#include "model/configuration.h"
#include "platform/cancel.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/network_address.h"
#include "platform/serial_port.h"
#include "platform/sound_output.h"
#include "platform/ui.h"

namespace korvo {

namespace {

constexpr int64_t kPollMs = 10;
constexpr int64_t kTickMs = 1000;
// Ticks without an answer that make one missed period, and missed periods that fail.
constexpr int kTicksPerPeriod = 2;
constexpr int kMissedPeriodsAllowed = 2;
// The most of what arrived that a failure box shows.
constexpr size_t kResponseKept = 200;

std::string openFailureText(const std::string& firstLine, const std::string& reason2, const std::string& detail) {
  std::string text = joinLines({
      firstLine,
      "",
      "This is most likely caused by one of the following reasons:",
      "1. Your serial cable (or USB cable) is not connected to the computer",
      reason2,
      "3. You are using a USB cable and have not loaded the drivers for the USB-to-serial adapter",
      "4. You do not have power to the Quell",
      "5. Your USB-to-serial adapter is not working properly (often happens with less expensive adapters based on "
      "the 'Prolific' adapter chip)",
      "6. The serial port is in use by another program",
      "",
      "Please check your connections and try again",
  });
  // The device and the system's reason, which the user needs on Linux to put it right.
  if (!detail.empty()) text += std::string(kCrLf) + kCrLf + detail;
  return text;
}

// The one-second timer of the acknowledgement wait, counted from the Clock: every whole
// second since the wait began is one tick.
class TickTimer {
 public:
  explicit TickTimer(Clock& clock) : clock_(clock), start_(clock.monotonicMs()) {}
  // Ticks that have fallen since the last call.
  int newTicks() {
    int64_t total = (clock_.monotonicMs() - start_) / kTickMs;
    int fresh = static_cast<int>(total - counted_);
    counted_ = total;
    return fresh;
  }

 private:
  Clock& clock_;
  int64_t start_;
  int64_t counted_ = 0;
};

}  // namespace

std::string EscapedResponse(const std::string& bytes) {
  std::string shown;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    shown += c < 32 ? "<" + std::to_string(c) + ">" : std::string(1, ch);
  }
  return shown;
}

void ControllerLink::fail(LinkFailureKind kind, const MessageBoxSpec* box, const std::string& command) {
  LinkFailure f;
  f.kind = kind;
  if (box) {
    f.title = box->title;
    f.text = box->text;
  }
  f.command = command;
  f.lastResponse = EscapedResponse(lastResponse_);
  lastFailure_ = std::move(f);
}

std::string SerialPortErrorText(const std::string& port, const std::string& detail) {
  return openFailureText(port + " could not be opened",
                         "2. You have configured Korvo with the wrong serial port (Configure Korvo --> Use Serial "
                         "Port --> Com#)",
                         detail);
}

std::string KeyingPortErrorText(const std::string& port, const std::string& detail) {
  return openFailureText(port + " could not be opened to key the transmitter",
                         "2. You have configured Korvo with the wrong DTMF port (Configure Korvo --> Use DTMF --> "
                         "Com # For PTT)",
                         detail);
}

std::string NoKeyingPortText() {
  return joinLines({"No port is chosen for keying the transmitter.", "",
                    "Choose the serial port whose RTS or DTR line keys the transmitter: Configure Korvo --> Use "
                    "DTMF --> Use Com# for PTT."});
}

std::string SerialPortErrorText(int comPort, const std::string& detail) {
  return SerialPortErrorText("COM" + std::to_string(comPort), detail);
}

std::string KeyingPortErrorText(int dtmfComPort, const std::string& detail) {
  return KeyingPortErrorText("COM" + std::to_string(dtmfComPort), detail);
}

std::string ComPortMissingText(int port, const std::string& detail) {
  std::string text = joinLines({"ComPort " + std::to_string(port) + " does not currently exist on this system.", "",
                                "This is normal in Windows if you are using a USB cable and you do not currently "
                                "have the cable plugged into the computer."});
  if (!detail.empty()) text += std::string(kCrLf) + kCrLf + detail;
  return text;
}

std::string CommunicationsErrorText(const std::string& reason, const std::string& commandText,
                                    const std::string& lastResponse, const std::string& location) {
  return joinLines({reason, "", "The command string send was: ", commandText, "",
                    "The last response from the Quell was: ", lastResponse, "",
                    std::string("Location = ") + kLinkModule + ": " + "CheckInput" + ": " + location, "",
                    "Update will terminate"});
}

ControllerLink::ControllerLink(Ui& ui, Clock& clock, SerialPort& port, SoundOutput& sound,
                               const Configuration& record)
    : cancel(&processCancelToken()), ui_(ui), clock_(clock), port_(port), sound_(sound), record_(record) {}

bool ControllerLink::cancelled() const { return cancel && cancel->cancelled(); }

std::string ControllerLink::deviceFor(int port) const {
  if (portDevice) return portDevice(port);
  if (settingsFile.empty()) return DefaultPortDevice(port);
  try {
    return PortDevice(IniDocument::load(settingsFile), port);
  } catch (const std::exception&) {
    return DefaultPortDevice(port);  // an unreadable korvo.ini leaves the usual devices
  }
}

void ControllerLink::showOpenFailure(bool keying, const std::string& detail) {
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  const int n = keying ? settings.DTMFComPort : settings.ComPort;
  const std::string name = portName ? portName(n) : "COM" + std::to_string(n);
  if (keying) {
    box.title = "Com Port for PTT Port Error";
    box.text = KeyingPortErrorText(name, detail);
  } else {
    box.title = "Serial Port Error";
    box.text = SerialPortErrorText(name, detail);
  }
  ui_.message(box);
  fail(LinkFailureKind::CouldNotOpen, &box, "");
}

void ControllerLink::OpenSerialPort() {
  std::string detail;
  bool ok = false;
  try {
    ui_.processEvents();
    if (!port_.isOpen() && settings.ComPort != 0) {
      portNumber_ = settings.ComPort;
      SerialOpenResult r = port_.open(deviceFor(portNumber_));
      if (!r.ok) detail = r.detail;
    }
    if (!detail.empty()) {
      // the open failed; the detail says why
    } else if (!port_.isOpen()) {
      detail = "No serial port is chosen for the cable link (Configure Korvo --> Use Serial Port).";
    } else if (!port_.write("\r")) {
      detail = "Device " + port_.device() + ": writing to the port failed.";
    } else {
      clock_.sleepMs(settings.SerialDelay);
      ok = true;
    }
  } catch (const std::exception& e) {
    detail = e.what();
  }
  if (ok) {
    portOpenFailed = false;
    return;
  }
  showOpenFailure(false, detail);
  portOpenFailed = true;
}

void ControllerLink::KeyTransmitter(bool on) {
  if (!keyingEnabled) {
    portOpenFailed = false;
    return;
  }
  if (on && !port_.isOpen() && (settings.DTMFComPort < 1 || settings.DTMFComPort > kSerialPortCount)) {
    // No port was chosen: there is no "COM0" to blame, only a choice to make.
    MessageBoxSpec box;
    box.icon = Icon::Exclamation;
    box.buttons = Buttons::Ok;
    box.title = "Com Port for PTT Port Error";
    box.text = NoKeyingPortText();
    ui_.message(box);
    fail(LinkFailureKind::CouldNotOpen, &box, "");
    portOpenFailed = true;
    return;
  }
  std::string detail;
  try {
    if (!port_.isOpen()) portNumber_ = settings.DTMFComPort;
    if (on) {
      bool dtr = settings.WhichSend == 1;
      port_.setDtr(dtr);
      port_.setRts(!dtr);
      if (!port_.isOpen()) {
        SerialOpenResult r = port_.open(deviceFor(portNumber_));
        if (!r.ok) detail = r.detail;
      }
      if (detail.empty() && port_.failed()) {
        detail = port_.failureDetail();
        if (detail.empty())
          detail = "Device " + port_.device() + ": the " + (dtr ? "DTR" : "RTS") + " line could not be set.";
      }
    } else if (port_.isOpen()) {
      port_.close();
    }
  } catch (const std::exception& e) {
    detail = e.what();
  }
  if (detail.empty()) {
    portOpenFailed = false;
    return;
  }
  showOpenFailure(true, detail);
  portOpenFailed = true;
}

std::string ControlCharacterText(const std::string& text, size_t position) {
  // The command as far as its closing CR, each control character shown by its code.
  const size_t body = (!text.empty() && text.back() == '\r') ? text.size() - 1 : text.size();
  std::string shown;
  for (size_t k = 0; k < body; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    shown += c < 32 ? "<" + std::to_string(c) + ">" : std::string(1, text[k]);
  }
  return joinLines({"This command holds a control character (code " +
                        std::to_string(static_cast<unsigned char>(text[position])) + " at position " +
                        std::to_string(position + 1) + ") and was not sent to the Quell:",
                    shown, "", "Please correct the value and try again."});
}

bool ControllerLink::SendStr(const std::string& text) {
  // The closing CR is the only control character a command line may carry: anything
  // else would reach the controller as part of the command.
  const size_t body = (!text.empty() && text.back() == '\r') ? text.size() - 1 : text.size();
  for (size_t k = 0; k < body; ++k) {
    if (static_cast<unsigned char>(text[k]) >= 32) continue;
    MessageBoxSpec box;
    box.icon = Icon::Exclamation;
    box.buttons = Buttons::Ok;
    box.title = kCommandNotSentTitle;
    box.text = ControlCharacterText(text, k);
    ui_.message(box);
    commandError = true;
    fail(LinkFailureKind::NotSent, &box, text.substr(0, body));
    return false;
  }
  try {
    if (cancelled()) {  // nothing more goes out once the user has stopped
      commandError = true;
      fail(LinkFailureKind::Cancelled, nullptr, text.substr(0, body));
      return false;
    }
    // Whatever is still waiting (a doubled answer, an echo) belongs to an earlier line:
    // dropped, so that the answer read next is this line's.
    if (port_.isOpen()) port_.readAll();
    if (port_.isOpen() && !port_.write(text)) {
      // A port that knows why it failed (a network port's lost connection) is told once,
      // by the wait for the answer that follows.
      if (port_.failed() && !port_.failureDetail().empty()) return true;
      throw KorvoError(EIO, "Writing to the serial port " + port_.device() + " failed");
    }
  } catch (const std::exception& e) {
    ReportError(ui_, kLinkModule, "SendStr", "", "", e);
    return true;  // the wait for the answer tells the user the device is gone
  }
  clock_.sleepMs(settings.SerialDelay);
  return true;
}

void ControllerLink::pollPause() {
  // Wait for a reply rather than sleep blindly, so an answer is read the moment it arrives;
  // without one, the poll lasts its 10 ms on the Clock.
  int64_t start = clock_.monotonicMs();
  bool ready = pollWaitMs > 0 && port_.waitReadable(static_cast<int>(std::min<int64_t>(pollWaitMs, kPollMs)));
  int64_t spent = clock_.monotonicMs() - start;
  if (!ready && spent < kPollMs) clock_.sleepMs(kPollMs - spent);
}

void ControllerLink::CheckInput(const std::string& commandText) {
  if (commandText == kUnawaitedCommand) {
    commandError = false;
    return;
  }
  std::string location = "Begin";
  try {
    TickTimer timer(clock_);
    int idleTicks = 0;
    int missedPeriods = 0;
    commandError = false;
    lastResponse_.clear();
    for (;;) {
      location = "Get InputBuffer";
      if (!port_.isOpen()) break;
      if (cancelled()) {
        // Stopped by the user: a failure without a box, so the caller closes the link now.
        commandError = true;
        fail(LinkFailureKind::Cancelled, nullptr, commandText);
        break;
      }
      const std::string fresh = port_.readAll();
      // Everything that arrived is kept for the failure box (a screenful at most).
      if (lastResponse_.size() < kResponseKept) lastResponse_ += fresh.substr(0, kResponseKept - lastResponse_.size());
      // A device that went away (an unplugged adapter) will never answer: say so now.
      if (port_.failed()) {
        const std::string why = port_.failureDetail();
        showCommandFailure(LinkFailureKind::DeviceLost,
                           why.empty() ? "The serial device " + port_.device() + " stopped working (was it unplugged?)"
                                       : why,
                           commandText, location);
        break;
      }
      // Only the first character of each read counts; a "+" behind anything else is not seen.
      location = "Check for ACK";
      if (!fresh.empty() && fresh[0] == '+') break;
      location = "Check for NACK";
      if (!fresh.empty() && fresh[0] == '-') {
        showCommandFailure(LinkFailureKind::Refused, kNackReason, commandText, location);
        break;
      }
      location = "Check UpdateCheckTimer";
      pollPause();
      idleTicks += timer.newTicks();
      if (idleTicks > kTicksPerPeriod) {
        ++missedPeriods;
        idleTicks = 0;
      }
      location = "Check ErrorCounter";
      if (missedPeriods > kMissedPeriodsAllowed) {
        showCommandFailure(LinkFailureKind::NoAnswer, kNoAnswerReason, commandText, location);
        break;
      }
      ui_.processEvents();
      location = "End of loop";
    }
  } catch (const std::exception& e) {
    ReportError(ui_, kLinkModule, "CheckInput", location, "", e);
    commandError = true;
    fail(LinkFailureKind::DeviceLost, nullptr, commandText);
  }
}

void ControllerLink::showCommandFailure(LinkFailureKind kind, const std::string& reason,
                                        const std::string& commandText, const std::string& location) {
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  box.title = "Quell Communications Error";
  box.text = CommunicationsErrorText(reason, commandText, EscapedResponse(lastResponse_), location);
  // Through a network serial server the silence may be the server's or the network's.
  if (kind == LinkFailureKind::NoAnswer && IsNetworkDevice(port_.device()))
    box.text += std::string(kCrLf) + kCrLf + "Nothing came back through the network port " + port_.device() +
                ": the controller, the network serial server or the network between may be down.";
  ui_.message(box);
  commandError = true;
  fail(kind, &box, commandText);
}

void ControllerLink::Pause(int64_t ms) {
  if (ms <= 0) return;
  if (wholeCommand)
    clock_.sleepWholeMs(ms);
  else
    clock_.sleepMs(ms);
  sound_.silence(static_cast<int>(ms));
}

void ControllerLink::playTone(int low, int high) {
  if (PlayTonePair(sound_, low, high, kDtmfToneSeconds)) {
    soundErrorShown_ = false;
    return;
  }
  // Nothing reached the transmitter: the sender must not go on as if it had.
  commandError = true;
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  box.title = "Sound Output Error";
  box.text = joinLines({sound_.lastError(), "", "The DTMF tones could not be played."});
  fail(LinkFailureKind::SoundOutputFailed, &box, "");
  if (soundErrorShown_) return;  // one box for a run of failures, not one per digit
  soundErrorShown_ = true;
  ui_.message(box);
}

void ControllerLink::PlayDigit(const std::string& code) {
  // Stopped by the user: no tone outside a command already begun.
  if (cancelled() && !wholeCommand) {
    commandError = true;
    fail(LinkFailureKind::Cancelled, nullptr, "");
    return;
  }
  try {
    Pause(settings.DTMFDelay);
    if (cancelled() && !wholeCommand) {
      commandError = true;
      fail(LinkFailureKind::Cancelled, nullptr, "");
      return;
    }
    if (auto pair = DtmfTonePair(code)) playTone(pair->first, pair->second);
    ui_.processEvents();
  } catch (const std::exception& e) {
    ReportError(ui_, kLinkModule, "PlayDigit", code, "", e);
  }
}

void ControllerLink::PlayDigits(const std::string& text) {
  for (char c : text) {
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    PlayDigit(std::string(1, upper));
  }
}

void ControllerLink::SendUnlock(int port) {
  if (SerialMode()) return;
  if (port < 1 || port > 3) return;
  for (char c : trimSpaceTab(record_.CurrentPortUnlock[port])) PlayDigit(std::string(1, c));
  PlayDigit(record_.Terminator);
  ui_.processEvents();
}

void ControllerLink::SendLock() {
  for (char c : record_.Lock) PlayDigit(std::string(1, c));
  PlayDigit(record_.Terminator);
}

void ControllerLink::CheckComPort() {
  std::string detail;
  bool ok = true;
  try {
    if (!port_.isOpen()) {
      portNumber_ = SerialMode() ? settings.ComPort : settings.DTMFComPort;
      SerialOpenResult r = port_.open(deviceFor(portNumber_));
      if (!r.ok) {
        ok = false;
        detail = r.detail;
      }
    }
    port_.close();
  } catch (const std::exception& e) {
    ok = false;
    detail = e.what();
  }
  if (ok) return;
  MessageBoxSpec box;
  box.icon = Icon::Information;
  box.buttons = Buttons::Ok;
  box.title = "Com Port";
  box.text = ComPortMissingText(portNumber_, detail);
  ui_.message(box);
}

void ControllerLink::ClosePort() {
  if (port_.isOpen()) port_.close();
}

}  // namespace korvo
