#pragma once
// The result of a verify: the settings the controller does not hold as the record says,
// grouped by page in the pages' words, with both values; what could not be compared; where
// the read-back was kept. "Mark for Update" sets the upload-pending flags of exactly the
// differing settings, so that "Update Changes Only" sends them.
#include <QDialog>

#include <filesystem>

#include "download/verify.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace korvo {

class ControllerLink;
class QtUi;
struct Configuration;

class VerifyWindow : public QDialog {
  Q_OBJECT

 public:
  VerifyWindow(Configuration& cfg, VerifyOutcome outcome, QWidget* parent = nullptr);

  void MarkForUpdate_Click();
  const VerifyOutcome& outcome() const { return outcome_; }

 private:
  Configuration& cfg_;
  VerifyOutcome outcome_;
  QLabel* Summary = nullptr;
  QTreeWidget* Differences = nullptr;
  QLabel* NotComparedText = nullptr;
  QLabel* Backup = nullptr;
  QPushButton* MarkForUpdate = nullptr;
  QPushButton* Close = nullptr;
};

// The verify command, from the Quell menu or after an upload: the questions (unless
// `askFirst` is false), the read-back with its progress and Cancel, then the result window.
void VerifyAgainstControllerCommand(Configuration& cfg, ControllerLink& link, QtUi& ui,
                                    const std::filesystem::path& appDir, QWidget* parent, bool askFirst = true);

inline constexpr const char* kConfirmVerifyTitle = "Confirm Verify";
inline constexpr const char* kVerifyOvixTitle = "Verify Ovix";
inline constexpr const char* kVerifyErrorTitle = "Verify Error";

}  // namespace korvo
