/*
 * Builds and shows the critical error box through the Ui. The exception form takes its number from
 * a KorvoError and its text from what(), then calls the numbered form, which gets its text from
 * ReportErrorText.
 */
#include "platform/error_report.h"

#include "platform/errors.h"
#include "platform/ui.h"

namespace korvo {

std::string ReportErrorText(const std::string& module, const std::string& procedure, const std::string& detail,
                            const std::string& text, int errorNumber, const std::string& errorText) {
  std::string location = module + ": " + procedure;
  // An empty detail leaves the location as "module: procedure".
  if (!detail.empty()) location += ": " + detail;
  // The empty entries become blank lines around the caller's text.
  return joinLines({"Error Number = " + std::to_string(errorNumber), "Error = " + errorText,
                    "Location = " + location, "", text, "", "Please save this information for support assistance"});
}

void ReportError(Ui& ui, const std::string& module, const std::string& procedure, const std::string& detail,
                 const std::string& text, int errorNumber, const std::string& errorText) {
  MessageBoxSpec box;
  box.icon = Icon::Critical;
  box.buttons = Buttons::Ok;
  box.title = kSystemErrorTitle;
  box.text = ReportErrorText(module, procedure, detail, text, errorNumber, errorText);
  ui.message(box);
}

void ReportError(Ui& ui, const std::string& module, const std::string& procedure, const std::string& detail,
                 const std::string& text, const std::exception& error) {
  int number = 0;
  // Any other exception type keeps number 0.
  if (auto* k = dynamic_cast<const KorvoError*>(&error)) number = k->number();
  ReportError(ui, module, procedure, detail, text, number, error.what());
}

}  // namespace korvo
