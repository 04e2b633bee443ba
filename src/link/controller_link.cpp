#include "link/controller_link.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "datfile/ini_file.h"
#include "link/link_session.h"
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

LinkFailure ControllerLink::failure(LinkFailureKind kind, const MessageBoxSpec* box, const std::string& command) const {
  LinkFailure f;
  f.kind = kind;
  if (box) {
    f.title = box->title;
    f.text = box->text;
    f.icon = box->icon;
  }
  f.command = command;
  f.lastResponse = EscapedResponse(lastResponse_);
  return f;
}

LinkFailure ControllerLink::systemError(const std::string& procedure, const std::string& detail,
                                        const std::exception& e, LinkFailureKind kind,
                                        const std::string& command) const {
  // The box the error reporter shows for any procedure's unexpected error.
  int number = 0;
  if (auto* k = dynamic_cast<const KorvoError*>(&e)) number = k->number();
  MessageBoxSpec box;
  box.icon = Icon::Critical;
  box.buttons = Buttons::Ok;
  box.title = kSystemErrorTitle;
  box.text = ReportErrorText(kLinkModule, procedure, detail, "", number, e.what());
  return failure(kind, &box, command);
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
    : ui_(ui), clock_(clock), port_(port), sound_(sound), record_(record), cancel_(&processCancelToken()) {}

bool ControllerLink::cancelled() const { return cancel_ && cancel_->cancelled(); }

std::string ControllerLink::deviceFor(int port) const {
  if (portDevice_) return portDevice_(port);
  if (settingsFile_.empty()) return DefaultPortDevice(port);
  try {
    return PortDevice(IniDocument::load(settingsFile_), port);
  } catch (const std::exception&) {
    return DefaultPortDevice(port);  // an unreadable korvo.ini leaves the usual devices
  }
}

LinkFailure ControllerLink::openFailure(bool keying, const std::string& detail) const {
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  const int n = keying ? settings_.DTMFComPort : settings_.ComPort;
  const std::string name = portName_ ? portName_(n) : "COM" + std::to_string(n);
  if (keying) {
    box.title = "Com Port for PTT Port Error";
    box.text = KeyingPortErrorText(name, detail);
  } else {
    box.title = "Serial Port Error";
    box.text = SerialPortErrorText(name, detail);
  }
  return failure(LinkFailureKind::CouldNotOpen, &box, "");
}

LinkResult ControllerLink::OpenSerialPort() {
  std::string detail;
  bool ok = false;
  try {
    ui_.processEvents();
    if (!port_.isOpen() && settings_.ComPort != 0) {
      portNumber_ = settings_.ComPort;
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
      clock_.sleepMs(settings_.SerialDelay);
      ok = true;
    }
  } catch (const std::exception& e) {
    detail = e.what();
  }
  if (ok) return std::nullopt;
  return openFailure(false, detail);
}

LinkResult ControllerLink::KeyTransmitter(bool on) {
  if (!keyingEnabled_) return std::nullopt;
  if (on && !port_.isOpen() && (settings_.DTMFComPort < 1 || settings_.DTMFComPort > kSerialPortCount)) {
    // No port was chosen: there is no "COM0" to blame, only a choice to make.
    MessageBoxSpec box;
    box.icon = Icon::Exclamation;
    box.buttons = Buttons::Ok;
    box.title = "Com Port for PTT Port Error";
    box.text = NoKeyingPortText();
    return failure(LinkFailureKind::CouldNotOpen, &box, "");
  }
  std::string detail;
  try {
    if (!port_.isOpen()) portNumber_ = settings_.DTMFComPort;
    if (on) {
      bool dtr = settings_.WhichSend == 1;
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
  if (detail.empty()) return std::nullopt;
  return openFailure(true, detail);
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

LinkResult ControllerLink::SendStr(const std::string& text) {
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
    return failure(LinkFailureKind::NotSent, &box, text.substr(0, body));
  }
  try {
    // nothing more goes out once the user has stopped
    if (cancelled()) return failure(LinkFailureKind::Cancelled, nullptr, text.substr(0, body));
    // Whatever is still waiting (a doubled answer, an echo) belongs to an earlier line:
    // dropped, so that the answer read next is this line's.
    if (port_.isOpen()) port_.readAll();
    if (port_.isOpen() && !port_.write(text)) {
      // A port that knows why it failed (a network port's lost connection) is told once,
      // by the wait for the answer that follows.
      if (port_.failed() && !port_.failureDetail().empty()) return std::nullopt;
      throw KorvoError(EIO, "Writing to the serial port " + port_.device() + " failed");
    }
  } catch (const std::exception& e) {
    // Told, and the wait for the answer tells the user the device is gone.
    LinkFailure f = systemError("SendStr", "", e, LinkFailureKind::DeviceLost, text.substr(0, body));
    f.goesOn = true;
    return f;
  }
  clock_.sleepMs(settings_.SerialDelay);
  return std::nullopt;
}

void ControllerLink::pollPause() {
  // Wait for a reply rather than sleep blindly, so an answer is read the moment it arrives;
  // without one, the poll lasts its 10 ms on the Clock.
  int64_t start = clock_.monotonicMs();
  bool ready = pollWaitMs_ > 0 && port_.waitReadable(static_cast<int>(std::min<int64_t>(pollWaitMs_, kPollMs)));
  int64_t spent = clock_.monotonicMs() - start;
  if (!ready && spent < kPollMs) clock_.sleepMs(kPollMs - spent);
}

LinkResult ControllerLink::CheckInput(const std::string& commandText) {
  if (commandText == kUnawaitedCommand) return std::nullopt;
  std::string location = "Begin";
  try {
    TickTimer timer(clock_);
    int idleTicks = 0;
    int missedPeriods = 0;
    lastResponse_.clear();
    for (;;) {
      location = "Get InputBuffer";
      if (!port_.isOpen()) return std::nullopt;
      // Stopped by the user: a failure without a box, so the caller closes the link now.
      if (cancelled()) return failure(LinkFailureKind::Cancelled, nullptr, commandText);
      const std::string fresh = port_.readAll();
      // Everything that arrived is kept for the failure box (a screenful at most).
      if (lastResponse_.size() < kResponseKept) lastResponse_ += fresh.substr(0, kResponseKept - lastResponse_.size());
      // A device that went away (an unplugged adapter) will never answer: say so now.
      if (port_.failed()) {
        const std::string why = port_.failureDetail();
        return commandFailure(LinkFailureKind::DeviceLost,
                              why.empty() ? "The serial device " + port_.device() +
                                                " stopped working (was it unplugged?)"
                                          : why,
                              commandText, location);
      }
      // Only the first character of each read counts; a "+" behind anything else is not seen.
      location = "Check for ACK";
      if (!fresh.empty() && fresh[0] == '+') return std::nullopt;
      location = "Check for NACK";
      if (!fresh.empty() && fresh[0] == '-')
        return commandFailure(LinkFailureKind::Refused, kNackReason, commandText, location);
      location = "Check UpdateCheckTimer";
      pollPause();
      idleTicks += timer.newTicks();
      if (idleTicks > kTicksPerPeriod) {
        ++missedPeriods;
        idleTicks = 0;
      }
      location = "Check ErrorCounter";
      if (missedPeriods > kMissedPeriodsAllowed)
        return commandFailure(LinkFailureKind::NoAnswer, kNoAnswerReason, commandText, location);
      ui_.processEvents();
      location = "End of loop";
    }
  } catch (const std::exception& e) {
    return systemError("CheckInput", location, e, LinkFailureKind::DeviceLost, commandText);
  }
}

LinkFailure ControllerLink::commandFailure(LinkFailureKind kind, const std::string& reason,
                                           const std::string& commandText, const std::string& location) const {
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  box.title = "Quell Communications Error";
  box.text = CommunicationsErrorText(reason, commandText, EscapedResponse(lastResponse_), location);
  // Through a network serial server the silence may be the server's or the network's.
  if (kind == LinkFailureKind::NoAnswer && IsNetworkDevice(port_.device()))
    box.text += std::string(kCrLf) + kCrLf + "Nothing came back through the network port " + port_.device() +
                ": the controller, the network serial server or the network between may be down.";
  return failure(kind, &box, commandText);
}

void ControllerLink::Pause(int64_t ms) {
  if (ms <= 0) return;
  if (wholeCommand_)
    clock_.sleepWholeMs(ms);
  else
    clock_.sleepMs(ms);
  sound_.silence(static_cast<int>(ms));
}

LinkResult ControllerLink::playTone(int low, int high) {
  if (PlayTonePair(sound_, low, high, kDtmfToneSeconds)) return std::nullopt;
  // Nothing reached the transmitter: the sender must not go on as if it had.
  MessageBoxSpec box;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::Ok;
  box.title = "Sound Output Error";
  box.text = joinLines({sound_.lastError(), "", "The DTMF tones could not be played."});
  return failure(LinkFailureKind::SoundOutputFailed, &box, "");
}

LinkResult ControllerLink::PlayDigit(const std::string& code) {
  // Stopped by the user: no tone outside a command already begun.
  if (cancelled() && !wholeCommand_) return failure(LinkFailureKind::Cancelled, nullptr, "");
  try {
    Pause(settings_.DTMFDelay);
    if (cancelled() && !wholeCommand_) return failure(LinkFailureKind::Cancelled, nullptr, "");
    LinkResult played;
    if (auto pair = DtmfTonePair(code)) played = playTone(pair->first, pair->second);
    ui_.processEvents();
    return played;
  } catch (const std::exception& e) {
    // Told; the sequence goes on as it would have.
    LinkFailure f = systemError("PlayDigit", code, e, LinkFailureKind::SoundOutputFailed, "");
    f.goesOn = true;
    return f;
  }
}

LinkResult ControllerLink::CheckComPort() {
  std::string detail;
  bool ok = true;
  try {
    if (!port_.isOpen()) {
      portNumber_ = SerialMode() ? settings_.ComPort : settings_.DTMFComPort;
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
  if (ok) return std::nullopt;
  MessageBoxSpec box;
  box.icon = Icon::Information;
  box.buttons = Buttons::Ok;
  box.title = "Com Port";
  box.text = ComPortMissingText(portNumber_, detail);
  return failure(LinkFailureKind::CouldNotOpen, &box, "");
}

bool ControllerLink::commandError() const {
  return conversation_ && conversation_->failure() &&
         conversation_->failure()->kind != LinkFailureKind::CouldNotOpen;
}

bool ControllerLink::portOpenFailed() const {
  return conversation_ && conversation_->failure() &&
         conversation_->failure()->kind == LinkFailureKind::CouldNotOpen;
}

void ControllerLink::ClosePort() {
  if (port_.isOpen()) port_.close();
}

}  // namespace korvo
