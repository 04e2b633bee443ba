#include "link/link_settings.h"

#include <exception>

#include "datfile/error_log.h"
#include "datfile/ini_file.h"

namespace korvo {

LinkSettings LoadLinkSettings(const std::filesystem::path& settingsFile) {
  try {
    return ReadLinkSettings(IniDocument::load(settingsFile));
  } catch (const std::exception&) {
    return ReadLinkSettings(IniDocument{});
  }
}

bool SaveLinkSettings(Ui& ui, const std::filesystem::path& settingsFile, const LinkSettings& settings) {
  try {
    IniDocument ini = IniDocument::load(settingsFile);
    WriteLinkSettings(ini, settings);
    ini.save(settingsFile);
    return true;
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "WriteSetting", "", settingsFile.string(), e);
    return false;
  }
}

}  // namespace korvo
