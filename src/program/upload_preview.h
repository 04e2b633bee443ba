#pragma once
// What an upload would send now, shown before anything is sent: the same walk as the real
// upload, run on a copy of the record over a line that takes every command at once, so no
// flag changes, no port opens and nothing is played. Its clock counts what the real link
// would spend: every character at 9600 baud and its "+" answer, every prescribed pause,
// every tone and gap, the key-up delay.
#include <string>
#include <vector>

namespace korvo {

struct Configuration;
struct LinkSettings;

struct PreviewGroup {
  std::string title;
  // Serial lines without their CR, or the digits of one tone sequence (terminator included).
  std::vector<std::string> lines;
  // Beside each line: "unlock, port n" or "lock" for the sequences of the tone link, else "".
  std::vector<std::string> notes;
};

struct UploadPreview {
  bool tones = false;
  // Only the groups that send something, in the order of the walk.
  std::vector<PreviewGroup> groups;
  // Serial lines, or in tone mode the commands (unlock and lock sequences not counted).
  long commands = 0;
  // Tone mode: every digit played, the sequences included.
  long digits = 0;
  double wireMs = 0;
  // Through a network serial server: the round trip added to every line awaiting its
  // answer (counted in wireMs).
  double roundTripMs = 0;
};

// `complete`: the complete upload (then `reset`: followed by the controller reset);
// otherwise the selective update of the flags set now.
// `roundTripMs`: what the network adds to every line beyond its wire time (0 on a cable).
UploadPreview PreviewUpload(const Configuration& cfg, const LinkSettings& settings, bool complete, bool reset,
                            double roundTripMs = 0);

// "22 ms", "4.5 s", "2 min 13 s", "1 h 02 min 05 s".
std::string DurationText(double ms);
// One line: the count of commands and the estimated time, with what the estimate counts.
std::string PreviewSummary(const UploadPreview& preview, const LinkSettings& settings);

}  // namespace korvo
