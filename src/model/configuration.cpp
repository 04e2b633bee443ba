#include "model/configuration.h"

namespace korvo {

void ClearConfiguration(Configuration& cfg) {
  static_cast<Settings&>(cfg) = Settings{};
  static_cast<PendingFlags&>(cfg) = PendingFlags{};
  cfg.FirmwareVersion.clear();
  cfg.ConfigurationLoaded = false;
  cfg.Saved = true;
  cfg.clearMarkers();
}

int RemoteMemoryCount(bool hasRtc) { return hasRtc ? 40 : 10; }
int MessageMacroCount(bool hasRtc) { return hasRtc ? 70 : 40; }
int DTMFMemoryCount(bool hasRtc) { return hasRtc ? 50 : 20; }
int RemoteMemoryCount(const Configuration& cfg) { return RemoteMemoryCount(cfg.HasRTC); }
int MessageMacroCount(const Configuration& cfg) { return MessageMacroCount(cfg.HasRTC); }
int DTMFMemoryCount(const Configuration& cfg) { return DTMFMemoryCount(cfg.HasRTC); }

}  // namespace korvo
