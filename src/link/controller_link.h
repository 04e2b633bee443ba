#pragma once
// The link to the controller: the one serial port (data line in serial port mode, keying
// line in DTMF mode), the acknowledgement of every serial command, and the DTMF digits
// with the unlock and lock sequences. The upload, the download, the manual send and the
// desktop menus all hold one ControllerLink and go through it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datfile/app_settings.h"

namespace korvo {

class Ui;
struct MessageBoxSpec;
class Clock;
class CancelToken;
class SerialPort;
class SoundOutput;
struct Configuration;

inline constexpr const char* kLinkModule = "Declarations";

// Why a conversation with the controller stopped, with what the user was shown about it.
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
  std::string title;  // the box the user saw; empty when none was shown (a cancel)
  std::string text;
  std::string command;       // the command it happened on, if any
  std::string lastResponse;  // what arrived, control characters escaped
};

// What arrived, shown with every byte below 32 as <code>.
std::string EscapedResponse(const std::string& bytes);
// The controller's reset command: it answers nothing, so it is never awaited.
inline constexpr const char* kUnawaitedCommand = "1*219999";

class ControllerLink {
 public:
  // `record` supplies the unlock, lock and terminator codes; it must outlive the link.
  ControllerLink(Ui& ui, Clock& clock, SerialPort& port, SoundOutput& sound, const Configuration& record);

  // ComPort, DTMFComPort, WhichSend, SerialDelay, DTMFDelay, TxTemp.
  LinkSettings settings;
  // korvo.ini: the link menus write here, and section Ports names each port's device.
  std::filesystem::path settingsFile;
  // Port number to device path; when unset, section Ports of `settingsFile` decides.
  std::function<std::string(int port)> portDevice;
  // How the boxes name a port: "COM" and its number unless set (the command line names
  // the device it was given).
  std::function<std::string(int port)> portName;
  // False: the transmitter is keyed by other means (VOX, a hand on the PTT) and
  // KeyTransmitter touches no port.
  bool keyingEnabled = true;
  // The longest an acknowledgement poll blocks in real time waiting for a reply. The
  // 10 ms poll itself is measured on the Clock; tests with a virtual clock and a silent
  // peer set this to 0 so that nine virtual seconds pass at once.
  int pollWaitMs = 10;
  // Once this is cancelled (Ctrl-C on the command line) the link sends and plays nothing
  // more and an acknowledgement wait ends at once as a failure, so the caller closes the
  // port and releases the transmitter straight away. nullptr: never cancelled.
  const CancelToken* cancel;
  bool cancelled() const;

  // Link state: set when the port could not be opened or keyed.
  bool portOpenFailed = false;
  // Set when a command was refused or not answered, or a tone could not be played.
  bool commandError = false;
  // The most recent failure of the link, kept until the next one.
  const std::optional<LinkFailure>& lastFailure() const { return lastFailure_; }
  void clearFailure() { lastFailure_.reset(); }
  // While set, a cancel neither silences the tones nor cuts their pauses short: a tone
  // command once begun, and the closing lock sequence, are played whole.
  bool wholeCommand = false;

  // The command most recently handed to CheckInput by the upload, for its messages.
  std::string lastCommandText;

  // Serial port mode exactly when ComPort is not 0.
  bool SerialMode() const { return settings.ComPort != 0; }

  // Opens the data port on ComPort unless it is open, writes one CR and pauses SerialDelay.
  void OpenSerialPort();
  // Keys (true) or releases (false) the transmitter through DTR or RTS of the keying port.
  void KeyTransmitter(bool on);
  // Writes the text if the port is open; pauses SerialDelay. A text holding a control
  // character (other than its closing CR) is never written: the user is told, the
  // command error flag is set and the answer is false, so nothing awaits an answer.
  bool SendStr(const std::string& text);
  // Awaits the acknowledgement of the line just written.
  void CheckInput(const std::string& commandText);
  // Waits DTMFDelay, then plays one digit code ("0".."9", "*", "#", "A".."D", "11".."16").
  void PlayDigit(const std::string& code);
  // Plays every character, upper-cased.
  void PlayDigits(const std::string& text);
  // DTMF mode: the port's unlock code and the terminator. Nothing in serial port mode.
  void SendUnlock(int port);
  // The lock code and the terminator.
  void SendLock();
  // Opens and closes the port of the current mode, telling the user when it is missing.
  void CheckComPort();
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
  void pollPause();
  void playTone(int low, int high);
  void showOpenFailure(bool keying, const std::string& detail);
  void showCommandFailure(LinkFailureKind kind, const std::string& reason, const std::string& commandText,
                          const std::string& location);
  void fail(LinkFailureKind kind, const MessageBoxSpec* box, const std::string& command);

  Ui& ui_;
  Clock& clock_;
  SerialPort& port_;
  SoundOutput& sound_;
  const Configuration& record_;
  int portNumber_ = 0;
  std::string lastResponse_;
  std::optional<LinkFailure> lastFailure_;
  bool soundErrorShown_ = false;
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
