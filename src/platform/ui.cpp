/*
 * Helpers for message boxes: the answers each button set offers in order, the answer a box gives
 * by default, how its text lines are joined, and printable names for answers and icons.
 */
#include "platform/ui.h"

namespace korvo {

std::vector<Answer> buttonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
  }
  // Reached only for a value outside the enum, which is then treated as a lone OK box.
  return {Answer::Ok};
}

Answer defaultAnswer(const MessageBoxSpec& box) {
  if (box.defaultButton) return *box.defaultButton;
  // buttonsOf never returns an empty list, so front() is valid; YesNoCancel with no named default
  // gives Yes.
  return buttonsOf(box.buttons).front();
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The separator goes before every line but the first, so {"a","b"} becomes "a\r\nb" and a
    // single line gets none.
    if (i) out += kCrLf;
    out += lines[i];
  }
  return out;
}

const char* answerName(Answer a) {
  switch (a) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::Retry: return "Retry";
    case Answer::Abort: return "Abort";
    case Answer::Ignore: return "Ignore";
  }
  // A value outside the enum gets "?" rather than a null pointer.
  return "?";
}

const char* iconName(Icon i) {
  switch (i) {
    case Icon::None: return "none";
    case Icon::Critical: return "critical";
    case Icon::Question: return "question";
    case Icon::Exclamation: return "exclamation";
    case Icon::Information: return "information";
  }
  return "?";
}

}  // namespace korvo
