#pragma once
// The one door through which the core shows or asks anything. The desktop program,
// the command-line tool and the tests each supply their own implementation, so the
// same load, save, upload and download run unchanged under all three.
#include <optional>
#include <string>
#include <vector>

#include "platform/questions.h"

namespace korvo {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Lines of a box's text are joined with CR LF, as the program has always shown them.
inline constexpr const char* kCrLf = "\r\n";

struct MessageBoxSpec {
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  // Empty: the first button is the default one.
  std::optional<Answer> defaultButton;
  std::string title;
  std::string text;
  // Which question this box asks; None for a box that only tells. Answers are given by
  // this name, since a title may head more than one question.
  QuestionId question = QuestionId::None;
};

// The buttons a box offers, in the order they stand.
std::vector<Answer> buttonsOf(Buttons buttons);
// The answer that Enter gives: the named default button, else the first one.
Answer defaultAnswer(const MessageBoxSpec& box);
// Joins lines with CR LF.
std::string joinLines(const std::vector<std::string>& lines);
const char* answerName(Answer a);
const char* iconName(Icon i);

struct ProgressSpec {
  std::string caption;
  std::string label;
  long minimum = 0;
  long maximum = 100;
  bool cancelButton = true;  // an Interrupt/Cancel button that sets the cancel flag
  std::string cancelText = "Cancel";
  bool showBar = true;  // false: only the caption and the label (the decoders' window)
};

class Ui {
 public:
  virtual ~Ui() = default;

  virtual Answer message(const MessageBoxSpec& box) = 0;
  // An input box; nullopt when the user cancelled it.
  virtual std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                           const std::string& initial = "") = 0;
  // File dialogs; nullopt when cancelled. `filter` is e.g. "DAT files (*.dat)".
  virtual std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& directory) = 0;
  virtual std::optional<std::string> saveFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& suggested) = 0;
  virtual void beep() = 0;

  // "Please wait" window, shown without waiting for it.
  virtual void showPleaseWait(const std::string& caption, const std::string& text) = 0;
  virtual void hidePleaseWait() = 0;

  // Progress window for long work; `progressCancelled` reports the Interrupt/Escape button.
  virtual void progressShow(const ProgressSpec& spec) = 0;
  virtual void progressSetValue(long value) = 0;
  virtual void progressSetLabel(const std::string& label) = 0;
  virtual void progressHide() = 0;
  virtual bool progressCancelled() = 0;

  // Lets the window repaint and serve its buttons during long work.
  virtual void processEvents() = 0;
  // Opens a text file in the user's editor without waiting for it.
  virtual void openInEditor(const std::string& path) = 0;

  // Whether the shell has a Save As command that advice may send the user to; a command
  // line has none, and names the file to write in its options instead.
  bool offersSaveAs = true;
};

}  // namespace korvo
