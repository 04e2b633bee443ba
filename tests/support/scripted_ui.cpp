/*
 * Each call on this test Ui is logged as a UiEvent in `events`, and each answer comes from the
 * public script fields the test filled beforehand. Message boxes look in `answersById` first, then
 * take from the front of `answers`, and fall back to `defaultAnswer`. Input boxes and both file
 * dialogs share the `inputs` queue. Progress cancellation is simulated by counting polls since the
 * last `progressShow`. After the run, `messages` and `count` read the log back.
 */
#include "support/scripted_ui.h"

namespace korvo {

// The box is logged before it is answered, so a test sees it even when the script has run out.
Answer ScriptedUi::message(const MessageBoxSpec& box) {
  UiEvent e{UiEvent::Kind::Message};
  e.box = box;
  events.push_back(e);
  // Only boxes with more than one button count as unnamed questions; a one-button notice without
  // an id is not reported.
  if (box.question == QuestionId::None && buttonsOf(box.buttons).size() > 1) {
    ++unnamedQuestions;
    if (onUnnamedQuestion) onUnnamedQuestion(box);
  }
  // A named answer is never used up, so the same question asked twice gets the same answer each
  // time.
  if (auto named = answersById.find(box.question); box.question != QuestionId::None && named != answersById.end())
    return named->second;
  if (answers.empty()) {
    ++unscriptedMessages;
    return defaultAnswer(box);
  }
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

// Input boxes and both file dialogs take from the one `inputs` queue in call order, so a test must
// script them interleaved as the program asks them.
std::optional<std::string> ScriptedUi::input(const std::string& title, const std::string& prompt,
                                             const std::string&) {
  events.push_back({UiEvent::Kind::Input, {}, title, prompt});
  if (inputs.empty()) return std::nullopt;
  auto v = inputs.front();
  inputs.pop_front();
  return v;
}

std::optional<std::string> ScriptedUi::openFileDialog(const std::string& title, const std::string&,
                                                      const std::string&) {
  events.push_back({UiEvent::Kind::OpenFile, {}, title, ""});
  if (inputs.empty()) return std::nullopt;
  auto v = inputs.front();
  inputs.pop_front();
  return v;
}

std::optional<std::string> ScriptedUi::saveFileDialog(const std::string& title, const std::string&,
                                                      const std::string& suggested) {
  events.push_back({UiEvent::Kind::SaveFile, {}, title, suggested});
  if (inputs.empty()) return std::nullopt;
  auto v = inputs.front();
  inputs.pop_front();
  return v;
}

void ScriptedUi::beep() { events.push_back({UiEvent::Kind::Beep}); }

void ScriptedUi::showPleaseWait(const std::string& caption, const std::string& text) {
  events.push_back({UiEvent::Kind::PleaseWaitShown, {}, caption, text});
}

void ScriptedUi::hidePleaseWait() { events.push_back({UiEvent::Kind::PleaseWaitHidden}); }

// The poll count starts again at each progress run, so a cancel from an earlier run does not carry
// over.
void ScriptedUi::progressShow(const ProgressSpec& spec) {
  cancelled_ = false;
  polls_ = 0;
  events.push_back({UiEvent::Kind::ProgressShown, {}, spec.caption, spec.label, spec.maximum});
}

void ScriptedUi::progressSetValue(long value) {
  events.push_back({UiEvent::Kind::ProgressValue, {}, "", "", value});
}

void ScriptedUi::progressSetLabel(const std::string& label) {
  events.push_back({UiEvent::Kind::ProgressLabel, {}, "", label});
}

void ScriptedUi::progressHide() { events.push_back({UiEvent::Kind::ProgressHidden}); }

// With `cancelAfterPolls` = 2, polls 1 and 2 return false and poll 3 returns true, and it stays
// true until the next `progressShow`; with 0 the first poll already cancels.
bool ScriptedUi::progressCancelled() {
  ++polls_;
  if (cancelAfterPolls >= 0 && polls_ > cancelAfterPolls) cancelled_ = true;
  return cancelled_;
}

void ScriptedUi::processEvents() { ++processEventsCalls; }

void ScriptedUi::openInEditor(const std::string& path) {
  events.push_back({UiEvent::Kind::OpenInEditor, {}, "", path});
}

std::vector<MessageBoxSpec> ScriptedUi::messages() const {
  std::vector<MessageBoxSpec> out;
  for (const auto& e : events)
    if (e.kind == UiEvent::Kind::Message) out.push_back(e.box);
  return out;
}

// Each matching event adds 1, because the bool converts to 0 or 1.
int ScriptedUi::count(UiEvent::Kind kind) const {
  int n = 0;
  for (const auto& e : events) n += e.kind == kind;
  return n;
}

}  // namespace korvo
