// Option rules shared by several commands: --out and --force, --firmware, counts.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "platform/printable.h"
#include "model/choice_tables.h"

namespace korvo::cli {

void addForceFlag(CLI::App* cmd, bool& force) {
  cmd->add_flag("--force", force, "replace the --out file when it exists already");
}

bool outFileAllowed(const char* command, const std::string& out, bool force) {
  std::error_code ec;
  // Only a file (or a link to one) is someone's data to keep; a device or a folder is left
  // to the writer, which says why it cannot write there.
  if (out.empty() || force || !std::filesystem::is_regular_file(out, ec)) return true;
  std::fprintf(stderr, "%s: %s exists already; nothing was written (--force replaces it)\n", command,
               PrintableText(out).c_str());
  return false;
}

CLI::Validator FirmwareCheck() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // Read as the load reads a typed version: dots dropped, blanks trimmed.
        std::string v;
        for (char c : text)
          if (c != '.') v += c;
        v = trimBlanks(v);
        if (v.size() == 3 && v.find_first_not_of("0123456789") == std::string::npos) return {};
        return "\"" + PrintableText(text) +
               "\" is no firmware version: give three digits mnn (major digit, two minor digits), such as 552";
      },
      "MNN");
}

CLI::Validator CountCheck(long lowest) {
  return CLI::Validator(
      [lowest](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits && std::stol(text) >= lowest) return {};
        return "\"" + PrintableText(text) + "\" is no count: give a whole number from " + std::to_string(lowest);
      },
      "N");
}

}  // namespace korvo::cli
