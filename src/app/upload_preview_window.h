#pragma once
// "Upload Preview": what "Update Changes Only" and "Send Complete Config" would send now,
// group by group, with the count of commands and the time on the wire. It walks a copy of
// the record: no flag changes, no port opens, nothing is played.
#include <QDialog>

#include "datfile/app_settings.h"

class QLabel;
class QTabWidget;
class QTreeWidget;

namespace korvo {

struct Configuration;

class UploadPreviewWindow : public QDialog {
  Q_OBJECT

 public:
  // `roundTripMs`: what a network port adds to every line (0 on a cable).
  UploadPreviewWindow(const Configuration& cfg, const LinkSettings& settings, QWidget* parent = nullptr,
                      double roundTripMs = 0);

  // Tab 0: the selective update; tab 1: the complete upload (walked when first shown).
  QTabWidget* tabs() const { return tabs_; }
  QTreeWidget* lines(int tab) const;
  QLabel* summary(int tab) const;

 private:
  void fill(int tab);

  const Configuration& cfg_;
  LinkSettings settings_;
  double roundTripMs_ = 0;
  QTabWidget* tabs_ = nullptr;
  bool filled_[2] = {false, false};
};

}  // namespace korvo
