// Every operation that talks to the controller, ended every way a conversation can end,
// over the cable (against the simulator) and by tones (recorded, then read back): wherever
// the controller was unlocked the recording ends with the lock sequence, the transmitter
// is released and the port is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/link_session.h"
#include "link/manual_send.h"
#include "platform/cancel.h"
#include "platform/pty.h"
#include "platform/wav_recorder.h"
#include "program/clock_setting.h"
#include "program/macro_erase.h"
#include "program/sim_link_fixture.h"
#include "program/unlock_codes.h"
#include "program/upload.h"
#include "program/voice_recorder.h"

namespace korvo::test {
namespace {

enum class Ending { Normal, Refusal, Silence, LostDevice, Cancel, SoundFails };

const char* endingName(Ending e) {
  switch (e) {
    case Ending::Normal: return "normal";
    case Ending::Refusal: return "refusal";
    case Ending::Silence: return "silence";
    case Ending::LostDevice: return "lost device";
    case Ending::Cancel: return "cancel";
    case Ending::SoundFails: return "sound output fails";
  }
  return "";
}

struct Operation {
  const char* name;
  // Readies the record (pending items, answers to the questions) and runs the operation.
  std::function<void(Configuration&, ControllerLink&, PeerUi&)> run;
  // Whether, by tones, it unlocks the controller and so must end locked.
  bool unlocks = true;
  // The reset leaves the controller locked by itself.
  bool resetsWhenDone = false;
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"complete upload", [](Configuration& c, ControllerLink& l, PeerUi& ui) { Uploader(c, l, ui).CompleteUpload(false, false); }},
      {"selective update",
       [](Configuration& c, ControllerLink& l, PeerUi& ui) {
         for (int i = 1; i <= 3; ++i) c.MacroPending[i] = true;
         Uploader(c, l, ui).SelectiveUpdate();
       }},
      {"unlock codes",
       [](Configuration& c, ControllerLink& l, PeerUi& ui) {
         c.NewPortUnlock[2] = "2468";
         c.PortUnlockPending[2] = true;
         SendCodeChanges(c, l, ui);
       }},
      {"erase all macros",
       [](Configuration& c, ControllerLink& l, PeerUi& ui) {
         ui.answers = {Answer::Yes, Answer::Yes};
         EraseAllMacros(c, l);
       }},
      {"set clock", [](Configuration&, ControllerLink& l, PeerUi&) { SetClock(l); }},
      {"reset", [](Configuration&, ControllerLink& l, PeerUi&) { SendReset(l); }, true, true},
      {"manual send",
       [](Configuration&, ControllerLink& l, PeerUi&) {
         std::string line = "1*2000";
         SendManualLine(l, line);
       },
       false},
      {"voice recorder",
       [](Configuration&, ControllerLink& l, PeerUi&) {
         LinkSession s(l);
         if (s.open() && StartVoiceRecording(s, 3)) StopVoiceRecording(s);
       }},
  };
  return ops;
}

// A recorder that cancels the token once it has played `cancelAt` tones.
class CancellingRecorder : public WavRecorder {
 public:
  CancellingRecorder(std::filesystem::path file, CancelToken& token, int cancelAt, uint64_t limit)
      : WavRecorder(std::move(file), limit), token_(token), cancelAt_(cancelAt) {}
  bool play(const std::vector<uint8_t>& wav) override {
    if (++played_ == cancelAt_) token_.cancel();
    return WavRecorder::play(wav);
  }

 private:
  CancelToken& token_;
  int cancelAt_;
  int played_ = 0;
};

// A port that lets the test act as each line goes out.
class TriggerPort : public RecordingPort {
 public:
  using RecordingPort::RecordingPort;
  std::function<void(const std::string&)> onWrite;
  bool write(const std::string& data) override {
    const bool ok = RecordingPort::write(data);
    if (onWrite) onWrite(data);
    return ok;
  }
};

class ConversationEnd : public SimLinkTest {};

TEST_F(ConversationEnd, OverTheCableEveryEndingClosesThePort) {
  for (const Operation& op : operations()) {
    for (Ending ending : {Ending::Normal, Ending::Refusal, Ending::Silence, Ending::LostDevice, Ending::Cancel}) {
      SCOPED_TRACE(std::string(op.name) + ", " + endingName(ending));
      ControllerSimulator fresh;
      sim.options() = fresh.options();
      server = std::make_unique<SimulatorServer>(sim);
      device = server->devicePath();
      FillDefaults(cfg);
      cfg.ConfigurationLoaded = true;
      ui.events.clear();
      ui.answers.clear();
      CancelToken token;
      TriggerPort recording(port);
      ControllerLink cut(ui, clock, recording, sound, cfg);
      cut.setComPort(1);
      cut.setPortDevice([this](int) { return device; });
      cut.setCancelToken(&token);
      const long seenBefore = sim.commandsSeen();
      if (ending == Ending::Refusal) sim.options().nackAfter = seenBefore;
      if (ending == Ending::Silence) {
        sim.options().silentAfter = seenBefore;
        cut.setPollWaitMs(0);
      }
      // Ctrl-C as the first command goes out (the CR that opens the port is none).
      recording.onWrite = [&](const std::string& data) {
        if (ending == Ending::Cancel && data != "\r") token.cancel();
      };
      ui.onProcessEvents = [&] {
        if (ending == Ending::LostDevice && server && sim.commandsSeen() > seenBefore) server.reset();
      };
      op.run(cfg, cut, ui);
      ui.onProcessEvents = nullptr;
      recording.onWrite = nullptr;
      EXPECT_FALSE(port.isOpen());
      ASSERT_FALSE(recording.log.empty());
      EXPECT_EQ(recording.log.back(), "close");
      if (ending == Ending::Cancel || ending == Ending::Refusal || ending == Ending::Silence)
        EXPECT_LE(sim.commandsSeen() - seenBefore, 1) << "nothing went out after the failure";
      port.close();
    }
  }
}

TEST_F(ConversationEnd, ByTonesEveryEndingLocksWhereItUnlockedAndReleasesTheTransmitter) {
  for (const Operation& op : operations()) {
    for (Ending ending : {Ending::Normal, Ending::Cancel, Ending::SoundFails}) {
      SCOPED_TRACE(std::string(op.name) + ", " + endingName(ending));
      FillDefaults(cfg);
      cfg.ConfigurationLoaded = true;
      ui.events.clear();
      ui.answers.clear();
      CancelToken token;
      PseudoTerminal keyingLine;
      // Cancelled a few tones in, inside the unlock sequence or the first command; a
      // recording that cannot grow past the first tones fails the sound output.
      const uint64_t limit = ending == Ending::SoundFails ? 3 * 1920 : kWavMaxDataBytes;
      CancellingRecorder recorder(dir / "tones.wav", token, ending == Ending::Cancel ? 3 : -1, limit);
      RecordingPort recording(port);
      ControllerLink cut(ui, clock, recording, recorder, cfg);
      cut.setComPort(0);
      cut.setDTMFComPort(2);
      cut.setWhichSend(1);
      cut.setPortDevice([&](int) { return keyingLine.slavePath(); });
      cut.setCancelToken(&token);
      op.run(cfg, cut, ui);
      EXPECT_FALSE(port.isOpen());
      ASSERT_FALSE(recording.log.empty());
      EXPECT_EQ(recording.log.back(), "close") << "the transmitter is released by closing the keying port";
      EXPECT_EQ(std::count(recording.log.begin(), recording.log.end(), "DTR on"), 1);
      const std::string heard = playedDigits(recorder);
      const std::string lockHeard = cfg.Lock + DialledText({cfg.Terminator});
      if (ending == Ending::SoundFails) {
        EXPECT_LE(heard.size(), 3u) << "nothing more once the sound output failed";
      } else if (op.unlocks && !(op.resetsWhenDone && ending == Ending::Normal)) {
        ASSERT_GE(heard.size(), lockHeard.size()) << heard;
        EXPECT_EQ(heard.substr(heard.size() - lockHeard.size()), lockHeard) << heard;
      }
      if (ending == Ending::Cancel && op.unlocks) {
        // Stopped at the third tone: the sequence under way (the unlock) is played whole,
        // nothing begins after it, and the lock sequence follows.
        std::vector<std::string> whole;
        for (int p = 1; p <= 3; ++p)
          whole.push_back(trimSpaceTab(cfg.CurrentPortUnlock[p]) + DialledText({cfg.Terminator}) + lockHeard);
        EXPECT_NE(std::find(whole.begin(), whole.end(), heard), whole.end()) << heard;
      }
    }
  }
}

}  // namespace
}  // namespace korvo::test
