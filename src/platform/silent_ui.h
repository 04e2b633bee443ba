#pragma once
// A Ui for work the user does not watch (the upload preview's walk, a read-back's load):
// it shows nothing, every box takes its default answer, and dialogs are cancelled.
#include "platform/ui.h"

namespace korvo {

class SilentUi : public Ui {
 public:
  Answer message(const MessageBoxSpec& box) override { return defaultAnswer(box); }
  std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> openFileDialog(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> saveFileDialog(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void beep() override {}
  void showPleaseWait(const std::string&, const std::string&) override {}
  void hidePleaseWait() override {}
  void progressShow(const ProgressSpec&) override {}
  void progressSetValue(long) override {}
  void progressSetLabel(const std::string&) override {}
  void progressHide() override {}
  bool progressCancelled() override { return false; }
  void processEvents() override {}
  void openInEditor(const std::string&) override {}
};

}  // namespace korvo
