#pragma once
// The controller's command set: every setting of the record as the command that programs
// it, in both link forms. A command text is a star, a four-digit command number and data;
// the serial link sends it as one line behind a port digit, the tone link plays its
// digits (the star as the digit code "11") followed by the terminator.
#include <string>
#include <vector>

#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"

namespace korvo {

struct Command {
  // The serial line without its CR: port digit and command text. Empty: nothing is sent
  // on the serial link.
  std::string serial;
  // The digit codes the tone link plays, without the terminator. Empty: nothing is played
  // (a command without a tone form, such as the voice recorder tables).
  std::vector<std::string> tones;
  bool operator==(const Command&) const = default;
};

// The tone codes as the digits dialled ("11" shows as the star), for messages and dry runs.
std::string toneText(const std::vector<std::string>& codes);

// The commands for one setting element. `index` is the port, slot, setpoint or channel
// (0 for settings without one). A setting whose sentinel suppresses it gives no command.
// Settings that travel together (a remote base memory, a courtesy segment, a meter
// channel) have builders of their own below.
std::vector<Command> settingCommands(const Configuration& cfg, SettingId id, int index);

// Commands that combine several settings.
Command courtesySegmentCommand(const Configuration& cfg, int port, int tone, int segment);
Command cwTonesCommand(const Configuration& cfg, int port);
Command setpointCommand(const Configuration& cfg, int setpoint);
Command meterChannelCommand(const Configuration& cfg, int channel);
Command meterAlarmCommand(const Configuration& cfg, int alarm);
Command meterAlarmEnableCommand(const Configuration& cfg, int alarm);
// Four commands, or none when a field of the memory is "NONE".
std::vector<Command> remoteMemoryCommands(const Configuration& cfg, int memory);
// Serial link: three lines; tone link: one command (returned as the tones of the first).
std::vector<Command> tailMessageMacroCommands(const Configuration& cfg, int port);
// Macro 1..90: 1..40 are Macro, 41..90 ShortMacro.
Command macroCommand(const Configuration& cfg, int macro);

// The code changes: the new code when one is waiting, else the one in force.
Command terminatorCommand(const Configuration& cfg);
Command portUnlockCommand(const Configuration& cfg, int port);
Command lockCommand(const Configuration& cfg);
Command resetCommand();
// Erase every macro, as the macros page sends it.
std::vector<Command> eraseAllMacrosCommands();
// The clock: date "mmddyy" and time "hhnnss" of `now`.
Command clockDateCommand(const LocalDateTime& now);
Command clockTimeCommand(const LocalDateTime& now);

// Voice words and CW characters as their codes, joined without separators; a word that
// is not known contributes nothing.
std::string voiceCodes(const std::string& text);
std::string cwCodes(const std::string& text);

}  // namespace korvo
