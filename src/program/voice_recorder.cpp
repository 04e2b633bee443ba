#include "program/voice_recorder.h"

#include <string>

#include "link/link_session.h"

namespace korvo {

namespace {

// By tones the controller needs a moment between the unlock and each recorder command.
constexpr int64_t kRecorderGapMs = 500;

Command trackCommand(const char* code, int track) {
  const std::string t = std::to_string(track);
  Command c;
  c.serial = std::string("1*") + code + t;
  c.tones = {"11"};
  for (const char* d = code; *d; ++d) c.tones.emplace_back(1, *d);
  for (char d : t) c.tones.emplace_back(1, d);
  return c;
}

}  // namespace

Command voiceTrackClearCommand(int track) { return trackCommand("7002", track); }
Command voiceTrackReadyCommand(int track) { return trackCommand("7001", track); }

bool StartVoiceRecording(LinkSession& session, int track) {
  const std::string t = std::to_string(track);
  // By radio the controller hears the unlock sequence first.
  session.unlock(1);
  if (session.failed()) return false;
  session.pause(kRecorderGapMs, LinkSession::PauseOn::Tones);
  const Command clear = voiceTrackClearCommand(track);
  if (!session.send(clear.serial, clear.tones, "*7002" + t + "\r")) return false;
  session.pause(kRecorderGapMs, LinkSession::PauseOn::Tones);
  // The controller answers this line like any other; a refused one records nothing.
  const Command ready = voiceTrackReadyCommand(track);
  if (!session.send(ready.serial, ready.tones, "*7001" + t + "\r")) return false;
  return session.sendUnanswered("G");
}

void StopVoiceRecording(LinkSession& session) { session.sendUnanswered("S"); }

}  // namespace korvo
