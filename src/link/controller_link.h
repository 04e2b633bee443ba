#pragma once
// The link to the controller: the one serial port (data line in serial port mode, keying
// line in DTMF mode), the acknowledgement of every serial command, and the DTMF digits.
// The program holds one ControllerLink; the upload, the download, the manual send and the
// desktop menus talk through a LinkSession on it, which also plays the unlock and lock
// sequences.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datfile/app_settings.h"
#include "platform/ui.h"

namespace korvo {

class Clock;
class CancelToken;
class SerialPort;
class SoundOutput;
struct Configuration;

inline constexpr const char* kLinkModule = "Declarations";

// Why a conversation with the controller stopped, with what the user is to be shown about it.
enum class LinkFailureKind {
  CouldNotOpen,       // the serial port, or the port that keys the transmitter
  NotSent,            // the command could not be put on the line as it stands
  Refused,            // the controller answered "-"
  NoAnswer,           // nothing that counts as an answer came
  DeviceLost,         // the serial device stopped working
  Cancelled,          // the user stopped it (Ctrl-C, Interrupt)
  SoundOutputFailed,  // a tone could not be played
};

struct LinkFailure {
  LinkFailureKind kind = LinkFailureKind::NoAnswer;
  std::string title;  // the box that tells it; empty when none is shown (a cancel)
  std::string text;
  std::string command;       // the command it happened on, if any
  std::string lastResponse;  // what arrived, control characters escaped
  Icon icon = Icon::Exclamation;
  // An unexpected error told with the system-error box, after which the link went on as
  // before (a line whose write failed is still awaited: the wait says whether the device
  // is gone). It is told, but fails nothing.
  bool goesOn = false;
};

// What a primitive of the link came to: empty when it went through. The primitives show
// nothing and keep nothing of a failure: the conversation (LinkSession) shows it, once.
using LinkResult = std::optional<LinkFailure>;

// What arrived, shown with every byte below 32 as <code>.
std::string EscapedResponse(const std::string& bytes);
// The controller's reset command: it answers nothing, so it is never awaited.
inline constexpr const char* kUnawaitedCommand = "1*219999";

class LinkSession;

class ControllerLink {
 public:
  // `record` supplies the unlock, lock and terminator codes; it must outlive the link.
  ControllerLink(Ui& ui, Clock& clock, SerialPort& port, SoundOutput& sound, const Configuration& record);

  // ComPort, DTMFComPort, WhichSend, SerialDelay, DTMFDelay, TxTemp. Changed by the link
  // menus and at start-up, never while a conversation sends.
  const LinkSettings& settings() const { return settings_; }
  void setSettings(const LinkSettings& settings) { settings_ = settings; }
  void setComPort(int port) { settings_.ComPort = port; }
  void setDTMFComPort(int port) { settings_.DTMFComPort = port; }
  void setWhichSend(int line) { settings_.WhichSend = line; }
  void setSerialDelay(int ms) { settings_.SerialDelay = ms; }
  void setDTMFDelay(int ms) { settings_.DTMFDelay = ms; }
  void setTxTemp(int ms) { settings_.TxTemp = ms; }

  // korvo.ini: the link menus write here, and section Ports names each port's device.
  const std::filesystem::path& settingsFile() const { return settingsFile_; }
  void setSettingsFile(const std::filesystem::path& file) { settingsFile_ = file; }
  // Port number to device path; when unset, section Ports of the settings file decides.
  using PortMap = std::function<std::string(int port)>;
  const PortMap& portDevice() const { return portDevice_; }
  void setPortDevice(PortMap device) { portDevice_ = std::move(device); }
  // How the boxes name a port: "COM" and its number unless set (the command line names
  // the device it was given).
  void setPortName(PortMap name) { portName_ = std::move(name); }
  // False: the transmitter is keyed by other means (VOX, a hand on the PTT) and
  // KeyTransmitter touches no port.
  bool keyingEnabled() const { return keyingEnabled_; }
  void setKeyingEnabled(bool enabled) { keyingEnabled_ = enabled; }
  // The longest an acknowledgement poll blocks in real time waiting for a reply. The
  // 10 ms poll itself is measured on the Clock; tests with a virtual clock and a silent
  // peer set this to 0 so that nine virtual seconds pass at once.
  void setPollWaitMs(int ms) { pollWaitMs_ = ms; }
  // Once this is cancelled (Ctrl-C on the command line) the link sends and plays nothing
  // more and an acknowledgement wait ends at once as a failure, so the caller closes the
  // port and releases the transmitter straight away. nullptr: never cancelled. The
  // process's token unless set.
  const CancelToken* cancelToken() const { return cancel_; }
  void setCancelToken(const CancelToken* token) { cancel_ = token; }
  bool cancelled() const;

  // Read-only answers about the conversation under way; both false between conversations.
  // A command of it failed (refused, unanswered, not sent, stopped, no sound, device lost):
  bool commandError() const;
  // Its link could not be opened or keyed:
  bool portOpenFailed() const;

  // Serial port mode exactly when ComPort is not 0.
  bool SerialMode() const { return settings_.ComPort != 0; }

  // The primitives. Each answers its failure, with the box that tells it, and shows
  // nothing; LinkSession is what callers use.
  // Opens the data port on ComPort unless it is open, writes one CR and pauses SerialDelay.
  [[nodiscard]] LinkResult OpenSerialPort();
  // Keys (true) or releases (false) the transmitter through DTR or RTS of the keying port.
  [[nodiscard]] LinkResult KeyTransmitter(bool on);
  // Writes the text if the port is open; pauses SerialDelay. A text holding a control
  // character (other than its closing CR) is never written: it fails as NotSent, so
  // nothing awaits an answer.
  [[nodiscard]] LinkResult SendStr(const std::string& text);
  // Awaits the acknowledgement of the line just written.
  [[nodiscard]] LinkResult CheckInput(const std::string& commandText);
  // Waits DTMFDelay, then plays one digit code ("0".."9", "*", "#", "A".."D", "11".."16").
  [[nodiscard]] LinkResult PlayDigit(const std::string& code);
  // Opens and closes the port of the current mode; fails when it is missing.
  [[nodiscard]] LinkResult CheckComPort();
  // Closes the port if it is open.
  void ClosePort();
  // A pause of the tone link (key-up delay, digit gap): waits and keeps the silence in
  // a recording.
  void Pause(int64_t ms);

  // The port number the port was last opened on (or is about to be).
  int portNumber() const { return portNumber_; }
  // What arrived while CheckInput last waited.
  const std::string& lastResponse() const { return lastResponse_; }
  // The device that a port number stands for.
  std::string deviceFor(int port) const;

  Ui& ui() { return ui_; }
  Clock& clock() { return clock_; }
  SerialPort& port() { return port_; }
  SoundOutput& sound() { return sound_; }
  const Configuration& record() const { return record_; }

 private:
  // The conversation plays a command whole (wholeCommand_) and is the one the read-only
  // answers above speak of.
  friend class LinkSession;

  void pollPause();
  LinkResult playTone(int low, int high);
  LinkFailure openFailure(bool keying, const std::string& detail) const;
  LinkFailure commandFailure(LinkFailureKind kind, const std::string& reason, const std::string& commandText,
                             const std::string& location) const;
  LinkFailure failure(LinkFailureKind kind, const MessageBoxSpec* box, const std::string& command) const;
  LinkFailure systemError(const std::string& procedure, const std::string& detail, const std::exception& e,
                          LinkFailureKind kind, const std::string& command) const;

  Ui& ui_;
  Clock& clock_;
  SerialPort& port_;
  SoundOutput& sound_;
  const Configuration& record_;
  LinkSettings settings_;
  std::filesystem::path settingsFile_;
  PortMap portDevice_;
  PortMap portName_;
  bool keyingEnabled_ = true;
  int pollWaitMs_ = 10;
  const CancelToken* cancel_;
  // While set, a cancel neither silences the tones nor cuts their pauses short: a tone
  // command once begun, and the closing lock sequence, are played whole.
  bool wholeCommand_ = false;
  const LinkSession* conversation_ = nullptr;
  int portNumber_ = 0;
  std::string lastResponse_;
};

// The texts of the link's boxes, for the desktop program and the tests.
std::string SerialPortErrorText(int comPort, const std::string& detail);
std::string KeyingPortErrorText(int dtmfComPort, const std::string& detail);
// The same, the port named as given ("COM3", "/dev/ttyUSB0").
std::string SerialPortErrorText(const std::string& port, const std::string& detail);
std::string KeyingPortErrorText(const std::string& port, const std::string& detail);
std::string ComPortMissingText(int port, const std::string& detail);
// The box when the transmitter is to be keyed and no port is chosen for it.
std::string NoKeyingPortText();
std::string CommunicationsErrorText(const std::string& reason, const std::string& commandText,
                                    const std::string& lastResponse, const std::string& location);
std::string ControlCharacterText(const std::string& text, size_t position);
inline constexpr const char* kCommandNotSentTitle = "Command Not Sent";
inline constexpr const char* kNackReason = "Korvo receive a NACK from the Quell after sending it a command string";
inline constexpr const char* kNoAnswerReason =
    "Korvo did not receive a valid response from the Quell after sending it a command string";

}  // namespace korvo
