#pragma once
// The command line's Ui: every box is printed to standard error; questions are answered
// from the command's options, and a question nobody answered takes the safe choice and
// says so.
#include <deque>
#include <map>
#include <string>

#include "platform/ui.h"

namespace korvo::cli {

class TerminalUi : public Ui {
 public:
  TerminalUi() { offersSaveAs = false; }
  // Answers for questions by their id; a question not here takes `safeAnswer`'s choice.
  std::map<QuestionId, Answer> answersById;
  std::deque<std::optional<std::string>> inputs;
  bool quiet = false;

  Answer message(const MessageBoxSpec& box) override;
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override;
  std::optional<std::string> openFileDialog(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> saveFileDialog(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void beep() override {}
  void showPleaseWait(const std::string&, const std::string&) override {}
  void hidePleaseWait() override {}
  void progressShow(const ProgressSpec& spec) override;
  void progressSetValue(long value) override;
  void progressSetLabel(const std::string& label) override;
  void progressHide() override;
  // True once Ctrl-C was pressed: long work stops as if its Escape or Interrupt was pressed.
  bool progressCancelled() override;
  void processEvents() override {}
  void openInEditor(const std::string&) override {}

 private:
  void drawBar();
  ProgressSpec progress_;
  long value_ = 0;
  bool progressVisible_ = false;
  bool tty_ = false;
};

// The terminal's Ui for a load: --firmware answers the question about a missing firmware
// version (the one about another family's version keeps the safe answer, No) and --rtc the
// question whether the controller has the clock option.
class LoadUi : public TerminalUi {
 public:
  // "" leaves the question to the safe answer.
  void answerFirmware(const std::string& firmware);
  void answerRtc(const std::string& yesOrNo);
  // Whether the load asked for a firmware version.
  bool firmwareAsked = false;

  Answer message(const MessageBoxSpec& box) override;
};

// The answer a box gets when nobody said: No or Cancel where offered, else the default.
Answer safeAnswer(const MessageBoxSpec& box);
// Box texts use CR LF; a terminal wants LF. Control bytes other than the line feeds, and
// bytes that are no UTF-8, are escaped.
std::string toTerminalText(const std::string& text);

}  // namespace korvo::cli
