#pragma once
// A Ui for tests: records everything shown and answers from a script.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace korvo {

struct UiEvent {
  enum class Kind { Message, Input, OpenFile, SaveFile, Beep, PleaseWaitShown, PleaseWaitHidden,
                    ProgressShown, ProgressValue, ProgressLabel, ProgressHidden, OpenInEditor };
  Kind kind;
  MessageBoxSpec box;   // for Message
  std::string title;    // Input, dialogs, PleaseWait and progress captions
  std::string text;     // Input prompt, PleaseWait text, labels, editor path
  long value = 0;       // progress values and maximum
};

class ScriptedUi : public Ui {
 public:
  // Answers for message boxes, in order. When the script runs out the default button answers,
  // and `unscriptedMessages` counts it, so a test can see that a box came unexpectedly.
  std::deque<Answer> answers;
  // Answers for questions by their id; a question named here takes this answer and leaves
  // `answers` alone.
  std::map<QuestionId, Answer> answersById;
  // Answers for input boxes and file dialogs; nullopt stands for Cancel.
  std::deque<std::optional<std::string>> inputs;
  // After this many progress polls the cancel button counts as pressed (-1: never).
  long cancelAfterPolls = -1;

  std::vector<UiEvent> events;
  int unscriptedMessages = 0;
  // Boxes that offered a choice but named no question: each is a fault of the program.
  int unnamedQuestions = 0;
  // Called for each of them; the test programs make it a test failure.
  // (A plain pointer: set from another file's static initialiser, it must not be reset.)
  static inline void (*onUnnamedQuestion)(const MessageBoxSpec&) = nullptr;
  int processEventsCalls = 0;

  Answer message(const MessageBoxSpec& box) override;
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override;
  std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& directory) override;
  std::optional<std::string> saveFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& suggested) override;
  void beep() override;
  void showPleaseWait(const std::string& caption, const std::string& text) override;
  void hidePleaseWait() override;
  void progressShow(const ProgressSpec& spec) override;
  void progressSetValue(long value) override;
  void progressSetLabel(const std::string& label) override;
  void progressHide() override;
  bool progressCancelled() override;
  void processEvents() override;
  void openInEditor(const std::string& path) override;

  // Only the message boxes, in order.
  std::vector<MessageBoxSpec> messages() const;
  int count(UiEvent::Kind kind) const;

 private:
  long polls_ = 0;
  bool cancelled_ = false;
};

}  // namespace korvo
