#pragma once
// Size, place and state of the upload and manual send windows, kept in korvo.ini.
#include <filesystem>
#include <string>

class QWidget;

namespace korvo {

class Ui;

// Applies width, height, top, left and state in that order; a key that is missing or not
// a number is skipped.
void RestoreWindowGeometry(QWidget& window, const std::filesystem::path& settingsFile, const std::string& section);
// Writes the five keys; a failure is reported through the error reporter.
void SaveWindowGeometry(const QWidget& window, Ui& ui, const std::filesystem::path& settingsFile,
                        const std::string& section, const std::string& module);

}  // namespace korvo
