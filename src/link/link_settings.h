#pragma once
// The link settings in korvo.ini (section Main): read at start-up, written by the link menus.
#include <filesystem>

#include "datfile/app_settings.h"

namespace korvo {

class Ui;

// Missing keys read as ReadLinkSettings reads them, and so does everything when the file is
// missing or unreadable (the radio link, no keying port, the default tone delays).
LinkSettings LoadLinkSettings(const std::filesystem::path& settingsFile);
// Writes all six keys at once, keeping the rest of the file; a failure is reported
// through ReportError ("Declarations", "WriteSetting") and answered false.
bool SaveLinkSettings(Ui& ui, const std::filesystem::path& settingsFile, const LinkSettings& settings);

}  // namespace korvo
