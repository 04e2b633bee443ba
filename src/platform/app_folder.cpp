/*
 * Picks the program folder from environment variables in a fixed order. appFolder also creates it,
 * or throws KorvoError.
 */
#include "platform/app_folder.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/errors.h"

namespace korvo {

std::filesystem::path appFolderPath() {
  // An empty variable counts as unset at each step.
  if (const char* home = std::getenv("KORVO_HOME"); home && *home) return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "korvo";
  // With HOME unset or empty as well, the folder lands under the current directory:
  // ./.local/share/korvo.
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "korvo";
}

std::filesystem::path appFolder() {
  auto dir = appFolderPath();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A path that exists as a file gives no error code but fails is_directory, so it is reported as
  // ENOTDIR, "not a folder".
  if (ec || !std::filesystem::is_directory(dir))
    throw KorvoError(ec ? ec.value() : ENOTDIR,
                     "Cannot create the program folder " + dir.string() + ": " +
                         (ec ? ec.message() : std::string("not a folder")));
  return dir;
}

}  // namespace korvo
