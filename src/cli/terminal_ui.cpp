/*
 * Implements the command line's Ui on standard error. Boxes and input prompts are printed with
 * their values escaped. Answers come from maps and queues that the commands fill before the work
 * starts. On a terminal, a progress bar is redrawn in place. LoadUi fills those answers from
 * --firmware and --rtc and records whether the firmware question came up. The validator for delay
 * options and the notice for a short DTMF delay sit here too.
 */
#include "cli/terminal_ui.h"

#include <unistd.h>

#include <algorithm>

#include "cli/commands.h"
#include "datfile/app_settings.h"
#include "link/link_menu.h"
#include "platform/cancel.h"
#include "platform/printable.h"

namespace korvo::cli {

// Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb"; a lone CR is kept and
// passed on to PrintableText.
std::string toTerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  // Box texts and reports quote values from files: nothing of them reaches the terminal raw.
  return PrintableText(out, true);
}

// Takes the first of No, Cancel and Abort that the box offers, in that order; a box with none of
// them, such as Ok alone, takes its default answer.
Answer safeAnswer(const MessageBoxSpec& box) {
  auto buttons = buttonsOf(box.buttons);
  for (Answer a : {Answer::No, Answer::Cancel, Answer::Abort})
    if (std::find(buttons.begin(), buttons.end(), a) != buttons.end()) return a;
  return defaultAnswer(box);
}

Answer TerminalUi::message(const MessageBoxSpec& box) {
  // A visible bar has no line end yet; this ends its line so that the box does not print over it.
  if (progressVisible_ && tty_) std::fputc('\n', stderr);
  Answer answer;
  auto it = answersById.find(box.question);
  // A box without a question id never takes a stored answer, even if answersById holds one under
  // None.
  bool given = box.question != QuestionId::None && it != answersById.end();
  answer = given ? it->second : safeAnswer(box);
  std::fprintf(stderr, "[%s] %s\n%s\n", iconName(box.icon), PrintableText(box.title).c_str(),
               toTerminalText(box.text).c_str());
  // The question's name, so that a reader knows which question took which answer.
  if (buttonsOf(box.buttons).size() > 1)
    std::fprintf(stderr, "-> %s%s [%s]\n", answerName(answer), given ? "" : " (no answer given: the safe choice)",
                 questionName(box.question));
  std::fflush(stderr);
  return answer;
}

// Hands out queued inputs in order, one per call, and ignores the initial text; a queued nullopt
// or an empty queue counts as a cancel.
std::optional<std::string> TerminalUi::input(const std::string& title, const std::string& prompt,
                                             const std::string&) {
  std::fprintf(stderr, "[input] %s\n%s\n", PrintableText(title).c_str(), toTerminalText(prompt).c_str());
  if (inputs.empty()) {
    std::fprintf(stderr, "-> cancelled (no answer given)\n");
    return std::nullopt;
  }
  auto v = inputs.front();
  inputs.pop_front();
  std::fprintf(stderr, "-> %s\n", v ? PrintableText(*v).c_str() : "cancelled");
  return v;
}

void TerminalUi::progressShow(const ProgressSpec& spec) {
  progress_ = spec;
  value_ = spec.minimum;
  progressVisible_ = true;
  // Whether to draw is decided each time a bar is shown: with quiet set, or when standard error is
  // not a terminal, no bar is printed at all.
  tty_ = !quiet && ::isatty(STDERR_FILENO);
  drawBar();
}

void TerminalUi::progressSetValue(long value) {
  value_ = value;
  drawBar();
}

void TerminalUi::progressSetLabel(const std::string& label) {
  progress_.label = label;
  drawBar();
}

void TerminalUi::progressHide() {
  // Ends the bar's line so that later output starts on a fresh one.
  if (progressVisible_ && tty_) std::fputc('\n', stderr);
  progressVisible_ = false;
}

bool TerminalUi::progressCancelled() { return processCancelToken().cancelled(); }

// The length is checked before stol, so a long digit string cannot overflow: "60000" passes, while
// "60001" and "123456" are both too long.
CLI::Validator MillisecondsCheck() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) return "\"" + PrintableText(text) + "\" is not a number of milliseconds";
        if (text.size() > 5 || std::stol(text) > kLongestDelayMs)
          return text + " is too long: at most " + std::to_string(kLongestDelayMs) + " ms";
        return {};
      },
      "MS");
}

void warnIfShortDelay(Ui& ui, int delayMs) {
  // Negative delays and delays of 40 ms or more pass silently; a delay from 0 to 39 ms gets an
  // information box.
  if (delayMs < 0 || delayMs >= kShortestSafeDTMFDelayMs) return;
  ui.message({Icon::Information, Buttons::Ok, std::nullopt, "DTMF Interdigit Delay", ShortDtmfDelayText(delayMs)});
}

void LoadUi::answerFirmware(const std::string& firmware) {
  if (firmware.empty()) return;
  // Both steps are needed: Yes answers the missing-version question, and the queued text feeds the
  // input box that follows it.
  answersById[QuestionId::LoadNoFirmware] = Answer::Yes;
  inputs.push_back(firmware);
}

void LoadUi::answerRtc(const std::string& yesOrNo) {
  // Only "yes" answers Yes; any other non-empty text answers No.
  if (!yesOrNo.empty()) answersById[QuestionId::LoadRtcInstalled] = yesOrNo == "yes" ? Answer::Yes : Answer::No;
}

Answer LoadUi::message(const MessageBoxSpec& box) {
  if (box.question == QuestionId::LoadNoFirmware) firmwareAsked = true;
  return TerminalUi::message(box);
}

void TerminalUi::drawBar() {
  if (!tty_ || !progressVisible_) return;
  // span is at least 1, so equal minimum and maximum cannot divide by zero. Example: minimum 0,
  // maximum 200, value 50 gives 50*30/200 = 7 of 30 marks and 25%.
  long span = std::max(1L, progress_.maximum - progress_.minimum);
  long done = std::clamp(value_ - progress_.minimum, 0L, span);
  int width = 30;
  int filled = static_cast<int>(done * width / span);
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(width - filled), '.');
  // \r returns to the start of the line, so each draw overwrites the last; the label is padded and
  // cut to 30 columns so that it covers a longer old label.
  std::fprintf(stderr, "\r%s [%s] %3ld%% %-30.30s", progress_.caption.c_str(), bar.c_str(), done * 100 / span,
               progress_.label.c_str());
  std::fflush(stderr);
}

}  // namespace korvo::cli
