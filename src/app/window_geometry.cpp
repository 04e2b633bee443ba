/*
 * Keeps a window's width, height, position and state in one section of an INI settings file.
 * Restoring reads each key on its own and skips any that are missing or invalid. Saving loads the
 * whole document first so that the other sections survive, then rewrites the five keys.
 */
#include "app/window_geometry.h"

#include <QWidget>

#include "datfile/app_settings.h"
#include "datfile/ini_file.h"
#include "platform/error_report.h"

namespace korvo {

void RestoreWindowGeometry(QWidget& w, const std::filesystem::path& settingsFile, const std::string& section) {
  IniDocument ini;
  // If the settings file cannot be loaded, the window keeps its current geometry and nothing is
  // reported.
  try {
    ini = IniDocument::load(settingsFile);
  } catch (const std::exception&) {
    return;  // no settings: the window's own size
  }
  auto read = [&](const char* key) { return StrictNumber(ini.ReadSetting(section, key)); };
  // Width and height are applied only when positive, and each resize keeps the other dimension;
  // top and left accept any number, including negative ones.
  if (auto v = read("Window Width"); v && *v > 0) w.resize(static_cast<int>(*v), w.height());
  if (auto v = read("Window Height"); v && *v > 0) w.resize(w.width(), static_cast<int>(*v));
  if (auto v = read("Window Top")) w.move(w.x(), static_cast<int>(*v));
  if (auto v = read("Window Left")) w.move(static_cast<int>(*v), w.y());
  if (auto v = read("Window State")) {
    // Only 1 (minimized) and 2 (maximized) change the state; 0 and any other value leave it as it
    // is.
    if (*v == 1) w.setWindowState(Qt::WindowMinimized);
    if (*v == 2) w.setWindowState(Qt::WindowMaximized);
  }
}

void SaveWindowGeometry(const QWidget& w, Ui& ui, const std::filesystem::path& settingsFile,
                        const std::string& section, const std::string& module) {
  try {
    IniDocument ini = IniDocument::load(settingsFile);
    WindowGeometry g;
    g.width = w.width();
    g.height = w.height();
    g.top = w.y();
    g.left = w.x();
    // Minimized is tested before maximized, so a window that reports both is saved as 1.
    g.state = w.isMinimized() ? 1 : w.isMaximized() ? 2 : 0;
    WriteWindowGeometry(ini, section, g);
    ini.save(settingsFile);
  } catch (const std::exception& e) {
    // Every failure is reported under the procedure name "Close_Click", whichever caller saved.
    ReportError(ui, module, "Close_Click", "", settingsFile.string(), e);
  }
}

}  // namespace korvo
