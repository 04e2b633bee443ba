#include "link/link_session.h"

#include <exception>

#include "datfile/ini_file.h"
#include "link/tones.h"
#include "model/configuration.h"
#include "platform/cancel.h"
#include "platform/network_address.h"
#include "platform/serial_port.h"
#include "platform/ui.h"

namespace korvo {

namespace {

// The tone digit codes as dialled ("11" shows as the star), for traces and messages.
std::string dialled(const std::vector<std::string>& codes) {
  std::string out;
  for (const auto& c : codes) {
    if (c.size() == 2 && c[0] == '1' && c[1] >= '1' && c[1] <= '6')
      out += "*#ABCD"[c[1] - '1'];
    else
      out += c;
  }
  return out;
}

// Time enough for a run of digits: every digit's gap and tone, with room to spare.
int64_t tonesMs(const ControllerLink& link, size_t digits) {
  return static_cast<int64_t>(digits) * (link.settings().DTMFDelay + 120);
}
// The longest lock sequence: four digits of code and the terminator.
constexpr size_t kLongestLock = 5;
// Time enough for the closing lock sequence, and a second more to release the transmitter.
int64_t lockSequenceMs(const ControllerLink& link, size_t digits) { return tonesMs(link, digits) + 1000; }

}  // namespace

std::string DialledText(const std::vector<std::string>& codes) { return dialled(codes); }

bool OverCable(const ControllerLink& link) { return link.SerialMode(); }

bool RequireCableLink(ControllerLink& link) {
  if (OverCable(link)) return true;
  MessageBoxSpec box;
  box.icon = Icon::None;
  box.buttons = Buttons::Ok;
  box.text = "This feature can only be used with a direct serial connection";
  link.ui().message(box);
  return false;
}

std::string LinkInForceText(const ControllerLink& link) {
  const LinkSettings& s = link.settings();
  auto port = [&link](int n) {
    const std::string device = link.deviceFor(n);
    return "Com" + std::to_string(n) + (device.empty() ? "" : " (" + device + ")");
  };
  if (link.SerialMode()) return "Sends over the serial cable on " + port(s.ComPort) + ".";
  std::string text = "Sends by DTMF tones through the sound output; ";
  if (!link.keyingEnabled()) return text + "the transmitter is keyed by other means.";
  if (s.DTMFComPort < 1 || s.DTMFComPort > kSerialPortCount)
    return text + "no port is chosen for keying the transmitter (Configure Korvo --> Use DTMF).";
  return text + "the transmitter is keyed by " + (s.WhichSend == 1 ? "DTR" : "RTS") + " of " + port(s.DTMFComPort) +
         ".";
}

double MeasureRoundTrip(ControllerLink& link) {
  if (!link.SerialMode()) return 0;
  const std::string device = link.deviceFor(link.settings().ComPort);
  if (!IsNetworkDevice(device)) return 0;
  SerialPort& port = link.port();
  if (port.device() == device && port.roundTripMs() > 0) return port.roundTripMs();
  if (port.isOpen()) return port.roundTripMs();
  const SerialOpenResult r = port.open(device);
  const double measured = r.ok ? port.roundTripMs() : 0;
  port.close();
  return measured;
}

LinkSession::LinkSession(ControllerLink& link)
    : link_(link), outer_(link.conversation_), serial_(link.SerialMode()) {
  link_.conversation_ = this;
}

LinkSession::~LinkSession() {
  try {
    close();
  } catch (...) {
    // A destructor must not throw; the boxes have told the user.
  }
  if (link_.conversation_ == this) link_.conversation_ = outer_;
}

bool LinkSession::cancelled() const { return link_.cancelled(); }

void LinkSession::tell(const LinkFailure& f) {
  if (f.title.empty() && f.text.empty()) return;  // a stop: nothing to tell
  if (f.kind == LinkFailureKind::SoundOutputFailed && !f.goesOn) {
    // One box for a run of failures, not one per digit.
    if (soundFailureTold_) return;
    soundFailureTold_ = true;
  }
  MessageBoxSpec box;
  box.icon = f.icon;
  box.buttons = Buttons::Ok;
  box.title = f.title;
  box.text = f.text;
  link_.ui().message(box);
}

bool LinkSession::take(LinkResult result) {
  if (!result) return true;
  tell(*result);
  if (result->goesOn) return true;
  if (!failure_) failure_ = std::move(*result);
  return false;
}

bool LinkSession::fail(LinkFailure failure) { return take(std::move(failure)); }

bool LinkSession::channelWorks() const {
  if (!open_ || closed_) return false;
  if (!failure_) return true;
  switch (failure_->kind) {
    case LinkFailureKind::CouldNotOpen:
    case LinkFailureKind::DeviceLost:
    case LinkFailureKind::SoundOutputFailed:
      return false;
    default:
      return true;
  }
}

bool LinkSession::open() {
  if (open_ || closed_) return open_;
  if (cancelled()) {
    failure_ = LinkFailure{LinkFailureKind::Cancelled};
    return false;
  }
  LinkResult opened;
  if (serial_) {
    if (!link_.port().isOpen()) opened = link_.OpenSerialPort();
  } else {
    opened = link_.KeyTransmitter(true);
    // Open from here on, so that closing releases whatever part of the keying took hold.
    if (!opened) link_.Pause(link_.settings().TxTemp);
  }
  open_ = !opened;
  if (!open_) {
    take(std::move(opened));
    // Whatever part of the opening took hold is let go.
    if (!serial_) take(link_.KeyTransmitter(false));
    link_.ClosePort();
  }
  return open_;
}

bool LinkSession::playOne(const std::string& code) {
  LinkResult played = link_.PlayDigit(code);
  if (!played && DtmfTonePair(code)) soundFailureTold_ = false;  // the sound works again
  return take(std::move(played));
}

size_t LinkSession::playWhole(const std::vector<std::string>& codes) {
  // Whoever ends a stuck program after a stop waits for this command and the lock after it.
  if (const CancelToken* token = link_.cancelToken())
    token->extendGrace(tonesMs(link_, codes.size()) + lockSequenceMs(link_, kLongestLock));
  // Once its first digit is on the air a command is played to its last: a command cut
  // short and ended later by a terminator would set something else than the file says.
  link_.wholeCommand_ = true;
  size_t played = 0;
  for (; played < codes.size(); ++played)
    if (!take(link_.PlayDigit(codes[played]))) break;  // the sound output failed: nothing more reaches the air
  link_.wholeCommand_ = false;
  link_.ui().processEvents();
  return played;
}

void LinkSession::unlock(int port) {
  if (serial_ || !open_ || closed_ || port < 1 || port > 3) return;
  if (cancelled()) {
    if (!failure_) failure_ = LinkFailure{LinkFailureKind::Cancelled};
    return;
  }
  if (trace) trace("unlock", std::to_string(port));
  std::vector<std::string> codes;
  for (char c : trimSpaceTab(link_.record().CurrentPortUnlock[port])) codes.emplace_back(1, c);
  codes.push_back(link_.record().Terminator);
  // Counted as unlocked from the first digit: an unlock the sound output broke off is locked too.
  if (playWhole(codes) > 0) unlocked_ = true;
}

void LinkSession::lock() {
  if (serial_) return;
  if (!channelWorks()) {
    unlocked_ = false;
    return;
  }
  if (trace) trace("lock", "");
  std::vector<std::string> codes;
  for (char c : link_.record().Lock) codes.emplace_back(1, c);
  codes.push_back(link_.record().Terminator);
  // The lock goes out whatever the user stopped, and whole.
  playWhole(codes);
  unlocked_ = false;
}

bool LinkSession::carries(const std::string& line, const std::vector<std::string>& toneCodes) const {
  return serial_ ? !line.empty() : !toneCodes.empty();
}

bool LinkSession::send(const std::string& line, const std::vector<std::string>& toneCodes,
                       const std::string& awaited) {
  if (!carries(line, toneCodes)) return true;
  if (!open_ || closed_) return false;
  if (cancelled()) {
    if (!failure_) failure_ = LinkFailure{LinkFailureKind::Cancelled, "", "", serial_ ? line : dialled(toneCodes)};
    return false;
  }
  if (serial_) {
    const std::string& named = awaited.empty() ? line : awaited;
    if (trace) trace("line", line);
    return take(link_.SendStr(line + "\r")) && take(link_.CheckInput(named));
  }
  if (trace) trace("tones", dialled(toneCodes));
  std::vector<std::string> codes = toneCodes;
  codes.push_back(link_.record().Terminator);
  return playWhole(codes) == codes.size();
}

bool LinkSession::sendTyped(const std::string& line) {
  if (serial_) return send(line, {});
  if (line.empty()) return true;
  if (!open_ || closed_) return false;
  if (cancelled()) {
    if (!failure_) failure_ = LinkFailure{LinkFailureKind::Cancelled, "", "", line};
    return false;
  }
  if (trace) trace("tones", line);
  std::vector<std::string> codes;
  for (char c : line) codes.emplace_back(1, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  return playWhole(codes) == codes.size();
}

bool LinkSession::sendUnanswered(const std::string& text) {
  if (!serial_ || text.empty()) return true;
  if (!open_ || closed_) return false;
  if (cancelled()) {
    if (!failure_) failure_ = LinkFailure{LinkFailureKind::Cancelled, "", "", text};
    return false;
  }
  if (trace) trace("line", text.back() == '\r' ? text.substr(0, text.size() - 1) : text);
  return take(link_.SendStr(text));
}

void LinkSession::pause(int64_t ms, PauseOn on) {
  if (!open_ || closed_ || (on == PauseOn::Cable && !serial_) || (on == PauseOn::Tones && serial_)) return;
  link_.Pause(ms);
}

bool LinkSession::playDigit(const std::string& code) { return playOne(code); }

bool LinkSession::playDigits(const std::string& text) {
  for (char c : text)
    if (!playOne(std::string(1, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c))) return false;
  return true;
}

bool LinkSession::keyTransmitter(bool on) {
  LinkResult keyed = link_.KeyTransmitter(on);
  keyedByHand_ = on && !keyed;
  return take(std::move(keyed));
}

bool LinkSession::tryPort() { return take(link_.CheckComPort()); }

void LinkSession::close() {
  if (closed_) return;
  // Over from here on: the link's answers about the conversation under way no longer speak of it.
  if (link_.conversation_ == this) link_.conversation_ = outer_;
  if (keyedByHand_) {
    keyedByHand_ = false;
    take(link_.KeyTransmitter(false));
  }
  if (!open_) {
    // Never opened (or its opening failed and let go already): nothing of the link is ours.
    closed_ = true;
    return;
  }
  try {
    if (open_ && unlocked_) lock();
  } catch (const std::exception&) {
    // The release below must happen all the same.
  }
  closed_ = true;
  if (!serial_) take(link_.KeyTransmitter(false));
  link_.ClosePort();
  open_ = false;
  link_.wholeCommand_ = false;
}

}  // namespace korvo
