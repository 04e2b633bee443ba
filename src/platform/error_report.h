#pragma once
// The error reporter every procedure's handler calls.
#include <exception>
#include <string>

namespace korvo {

class Ui;

inline constexpr const char* kSystemErrorTitle = "***** KORVO SYSTEM ERROR *****";

// Shows the critical box: error number and text, location module: procedure[: detail],
// the caller's text and the request to keep the information.
void ReportError(Ui& ui, const std::string& module, const std::string& procedure, const std::string& detail,
                 const std::string& text, int errorNumber, const std::string& errorText);
// The same for a caught exception (a KorvoError carries its number; others report 0).
void ReportError(Ui& ui, const std::string& module, const std::string& procedure, const std::string& detail,
                 const std::string& text, const std::exception& error);
// The box text alone, for tests and for the command line's standard error.
std::string ReportErrorText(const std::string& module, const std::string& procedure, const std::string& detail,
                            const std::string& text, int errorNumber, const std::string& errorText);

}  // namespace korvo
