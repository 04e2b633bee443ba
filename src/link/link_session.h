#pragma once
// One conversation with the controller, from opening the link to closing it. Over the
// cable it opens the serial port and sends each command as a line that must be answered
// "+"; by tones it keys the transmitter, waits the key-up delay, and plays the unlock
// sequence, each command's digits and the terminator. A stop (Ctrl-C, Interrupt) acts
// between commands: a command once begun goes out whole, and none begins after the stop.
// However it ends (normally, on a refusal, silence, a lost device, an exception, a stop),
// the session plays the lock sequence where it unlocked the controller and the channel
// still works, then releases the transmitter and closes the port.
//
// The session is the link's API and the one place where a failure of the link is shown:
// each failure's box appears the moment the link meets it (the sound output's once per
// conversation), and the caller learns the kind from failure().
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/controller_link.h"

namespace korvo {

// The tone digit codes as dialled ("11" shows as the star), for traces and messages.
std::string DialledText(const std::vector<std::string>& codes);

// Whether the link in force is the cable (some operations exist only there).
bool OverCable(const ControllerLink& link);
// For what only the cable can do: on the tone link the user is told so and the answer is false.
bool RequireCableLink(ControllerLink& link);
// The link the next conversation will use, in one sentence: the cable and its port, or the
// tones and what keys the transmitter.
std::string LinkInForceText(const ControllerLink& link);

// What a network serial server in front of the controller adds to every line: the round
// trip measured when its port last opened, or, when it has not opened yet, measured by
// opening it once with nothing written. 0 by tones, on a cable, or when it does not open.
double MeasureRoundTrip(ControllerLink& link);

class LinkSession {
 public:
  explicit LinkSession(ControllerLink& link);
  // Ends the conversation (see close()).
  ~LinkSession();
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // Told about everything that goes out: "line" with a serial line, "tones" with a
  // command's digit codes, "unlock" with the port, "lock" with nothing.
  std::function<void(const std::string& kind, const std::string& text)> trace;

  // Opens the port (cable) or keys the transmitter and waits the key-up delay (tones).
  // False when that failed; the user was told and failure() says why.
  bool open();
  bool isOpen() const { return open_; }

  // Tones: the port's unlock sequence, unless the controller is unlocked already. Over
  // the cable there is nothing to unlock.
  void unlock(int port);
  bool unlocked() const { return unlocked_; }
  // Whether this link mode knows unlocking and locking at all (tones do, the cable does not).
  bool locks() const { return !serial_; }
  // Tones: the lock sequence. Played even after a stop; not on a channel that no longer works.
  void lock();
  // The controller locked itself (a reset, a command that ends in the locked state).
  void forgetUnlock() { unlocked_ = false; }

  // Whether this link mode has anything to send of a command.
  bool carries(const std::string& line, const std::vector<std::string>& toneCodes) const;
  // One command on the link in force: the line, awaiting its answer (named `awaited` in
  // a failure box), or the digit codes and the terminator. True when it went through;
  // a command with nothing for this mode is true at once.
  bool send(const std::string& line, const std::vector<std::string>& toneCodes, const std::string& awaited = {});
  // The user's own line as typed: over the cable a line awaiting its answer, by tones
  // its characters upper-cased, without a terminator.
  bool sendTyped(const std::string& line);
  // A line the controller does not answer (the reset; the recorder's single characters).
  bool sendUnanswered(const std::string& text);
  // A pause of the conversation (kept as silence in a tone recording), on both links or
  // only on one (the cable's time to store, the tone link's gap between commands).
  enum class PauseOn { Both, Cable, Tones };
  void pause(int64_t ms, PauseOn on = PauseOn::Both);

  // By hand, as the DTMF test pad and the tones command work, in either link mode and
  // without opening the conversation: one digit code as given, or every character of a
  // text upper-cased (up to the first failure), and keying or releasing the transmitter
  // through the keying port. A transmitter keyed here is released by close().
  bool playDigit(const std::string& code);
  bool playDigits(const std::string& text);
  bool keyTransmitter(bool on);

  // The link menus' check of a newly chosen port: opens and closes the port of the link
  // in force; a port that is not there is told.
  bool tryPort();

  // A failure the caller met on the open link itself (a capture that heard nothing in time,
  // the Escape button during a capture): told here like the link's own, and kept as the
  // conversation's failure unless an earlier one is. Answers false.
  bool fail(LinkFailure failure);

  // Ends the conversation (see above); the destructor does it too. Idempotent.
  void close();

  // The first failure of the conversation, if any.
  const std::optional<LinkFailure>& failure() const { return failure_; }
  bool failed() const { return failure_.has_value(); }
  bool cancelled() const;

  ControllerLink& link() { return link_; }

 private:
  // Shows what a primitive came to and keeps the conversation's first failure; true when
  // the primitive went through (or only reported an error and went on).
  bool take(LinkResult result);
  void tell(const LinkFailure& failure);
  bool channelWorks() const;
  // Plays one digit code; the sound output's box may come again once a tone has played.
  bool playOne(const std::string& code);
  // Plays the digit codes one after another, whole even when a stop comes meanwhile;
  // answers how many were played (fewer only when the sound output failed).
  size_t playWhole(const std::vector<std::string>& codes);

  ControllerLink& link_;
  const LinkSession* outer_;
  bool serial_;
  bool open_ = false;
  bool closed_ = false;
  bool unlocked_ = false;
  bool keyedByHand_ = false;
  bool soundFailureTold_ = false;
  std::optional<LinkFailure> failure_;
};

}  // namespace korvo
