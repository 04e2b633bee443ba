#pragma once
#include <string>

#ifndef KORVO_VERSION_MAJOR
#define KORVO_VERSION_MAJOR 5
#define KORVO_VERSION_MINOR 5
#define KORVO_VERSION_PATCH 2
#endif

namespace korvo {

inline constexpr int kVersionMajor = KORVO_VERSION_MAJOR;
inline constexpr int kVersionMinor = KORVO_VERSION_MINOR;
inline constexpr int kVersionRevision = KORVO_VERSION_PATCH;

// "5.52": major, a point, minor and revision written together.
inline std::string KorvoVersion() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + std::to_string(kVersionRevision);
}
// "55": the firmware family a DAT file's FirmwareVersion must begin with.
inline std::string FirmwareFamily() { return std::to_string(kVersionMajor) + std::to_string(kVersionMinor); }
// "Version 5.5.2", for the splash and About windows.
inline std::string LongVersion() {
  return "Version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}
// The FirmwareVersion a new file carries: "552".
inline std::string CurrentFirmwareVersion() { return FirmwareFamily() + std::to_string(kVersionRevision); }

}  // namespace korvo
