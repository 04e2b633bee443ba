/*
 * Resets a configuration record in place and reports how many remote memories, message macros and
 * DTMF memories are in use. Those counts depend on whether the real-time-clock board is present.
 */
#include "model/configuration.h"

namespace korvo {

void ClearConfiguration(Configuration& cfg) {
  // Only the two base parts, FirmwareVersion, the load flag, Saved and the markers are reset here.
  // HasRTC, DVRWrite, DatFilePath and the other record-wide members keep their values.
  static_cast<Settings&>(cfg) = Settings{};
  static_cast<PendingFlags&>(cfg) = PendingFlags{};
  cfg.FirmwareVersion.clear();
  cfg.ConfigurationLoaded = false;
  cfg.Saved = true;
  cfg.clearMarkers();
}

namespace {
// With the clock board the list's withClockBoard size is used, otherwise its inMainMemory size.
int inUse(const ClockBoardList& list, bool hasRtc) { return hasRtc ? list.withClockBoard : list.inMainMemory; }
}  // namespace

int RemoteMemoryCount(bool hasRtc) { return inUse(kClockBoard.remoteMemories, hasRtc); }
int MessageMacroCount(bool hasRtc) { return inUse(kClockBoard.messageMacros, hasRtc); }
int DTMFMemoryCount(bool hasRtc) { return inUse(kClockBoard.dtmfMemories, hasRtc); }
int RemoteMemoryCount(const Configuration& cfg) { return RemoteMemoryCount(cfg.HasRTC); }
int MessageMacroCount(const Configuration& cfg) { return MessageMacroCount(cfg.HasRTC); }
int DTMFMemoryCount(const Configuration& cfg) { return DTMFMemoryCount(cfg.HasRTC); }

}  // namespace korvo
