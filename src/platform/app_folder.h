#pragma once
#include <filesystem>

namespace korvo {

// The program's own folder (korvo.ini, error.log, capture files, Dwnld_ files):
// $KORVO_HOME when set, else $XDG_DATA_HOME/korvo, else ~/.local/share/korvo.
// Created when missing; throws KorvoError when it cannot be created.
std::filesystem::path appFolder();
// The same without creating anything.
std::filesystem::path appFolderPath();

}  // namespace korvo
