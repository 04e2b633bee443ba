#pragma once
// The controller's voice recorder, as the message macros page drives it: a track is
// cleared and readied, then (over the cable) recording starts and stops on single
// characters, while the computer plays the sound into the controller.
#include "program/commands.h"

namespace korvo {

class LinkSession;

// "*7002" track: clears the track; "*7001" track: readies it for recording.
Command voiceTrackClearCommand(int track);
Command voiceTrackReadyCommand(int track);

// In the open conversation `session`: clears and readies the track (by tones under port
// 1's unlock sequence) and over the cable starts the recording. True when the controller
// is recording, or by tones, when both commands went out.
bool StartVoiceRecording(LinkSession& session, int track);
// Over the cable: stops the recording. Nothing by tones.
void StopVoiceRecording(LinkSession& session);

}  // namespace korvo
