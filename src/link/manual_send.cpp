/*
 * Sends one typed command line by hand and reports what became of it, and holds the typing and
 * paste rules of the box that line comes from. ManualSendKeyChar is the per-key rule, and
 * ManualSendPaste applies it to pasted text. SendManualLine opens a LinkSession only for the line,
 * without unlocking. ManualSendReport turns SendManualLine's answer and failure into the sentence
 * the window shows.
 */
#include "link/manual_send.h"

#include <algorithm>
#include <vector>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/checks.h"

namespace korvo {

std::optional<char> ManualSendKeyChar(char typed) {
  // Only ASCII letters are upper-cased; every other byte goes to the DTMF test unchanged.
  char upper = (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
  if (isDtmfCharacter(upper)) return upper;
  return std::nullopt;
}

bool SendManualLine(ControllerLink& link, std::string& line, std::optional<LinkFailure>* failure) {
  bool sent = false;
  {
    // No unlock, so no closing lock sequence: the user's own line is all that goes out.
    LinkSession session(link);
    // An empty line never opens the link, so nothing is keyed or written and the answer stays
    // false.
    if (!line.empty() && session.open()) {
      // The pause is taken only on the cable link; tones start right after the key-up delay that
      // open() already waited.
      session.pause(100, LinkSession::PauseOn::Cable);
      sent = session.sendTyped(line);
    }
    // Read before the session goes out of scope, so this is the failure met while sending, before
    // its destructor closes the conversation.
    if (failure) *failure = session.failure();
  }
  // The box is emptied whether or not the line went out.
  line.clear();
  return sent;
}

ManualPaste ManualSendPaste(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  ManualPaste out;
  // Counts line breaks: CR LF counts once, and a lone CR or LF counts on its own. For example
  // "12\r\n34" gives 2 and "12\r34\n56" gives 3. Trailing breaks were stripped above.
  size_t lines = 1;
  for (size_t k = 0; k < text.size(); ++k)
    if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))) ++lines;
  if (lines > 1) {
    out.refusal = "The pasted text holds " + std::to_string(lines) +
                  " lines: the box takes one command line, sent on its own.  Nothing was pasted.";
    return out;
  }
  std::vector<std::string> refused;
  for (char c : text) {
    if (auto k = ManualSendKeyChar(c)) {
      out.line += *k;
      continue;
    }
    // Each refused character is named once, in the order first met, with blanks and control bytes
    // named by kind.
    const std::string shown = c == ' '                                  ? "blank"
                              : static_cast<unsigned char>(c) < 32      ? "control character"
                                                                        : std::string(1, c);
    if (std::find(refused.begin(), refused.end(), shown) == refused.end()) refused.push_back(shown);
  }
  if (!refused.empty()) {
    std::string list;
    for (const std::string& r : refused) list += (list.empty() ? "" : ", ") + r;
    // A paste holding any refused character inserts nothing, not even its good characters.
    out.line.clear();
    out.refusal = "The pasted text holds what cannot be sent (" + list +
                  "): a command line holds only 0-9, *, #, A-D.  Nothing was pasted.";
  }
  return out;
}

std::string ManualSendReport(const ControllerLink& link, const std::string& line, bool sent,
                             const std::optional<LinkFailure>& failure) {
  if (line.empty()) return "Nothing was sent: the line is empty.";
  if (sent) {
    if (!link.SerialMode()) return "Played " + line + " as DTMF tones.";
    // This command gets no "+" back, so success means only that it was written.
    if (line == kUnawaitedCommand) return "Sent " + line + " (the controller does not answer a reset).";
    return "Sent " + line + ": the controller answered \"+\" (accepted).";
  }
  if (failure && failure->kind == LinkFailureKind::Refused)
    return "Not accepted: the controller answered " + line + " with \"-\" (refused).";
  if (failure && failure->kind == LinkFailureKind::NoAnswer)
    return "Sent " + line + ", but the controller did not answer.";
  return "Not sent: " + line + ".";
}

}  // namespace korvo
