/*
 * Loads a captured controller memory file into a configuration while a progress window without bar
 * or cancel button is shown. The file must be a regular file, is read whole up to a size cap, and
 * is handed to DecodeEram, which writes into `cfg` field by field. A decode failure and any thrown
 * exception are both reported under the same headline. The progress window is hidden on every path
 * before returning kTransferOk or kTransferFailed.
 */
#include <cerrno>

#include "datfile/ini_file.h"
#include "download/memory_map.h"
#include "download/option_memories.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/ui.h"

namespace korvo {

namespace {
// A memory file holds 4096 short lines; anything this large is not one.
constexpr std::uintmax_t kMaxMemoryFileBytes = 4u * 1024 * 1024;
// Headline shared by both error reports below; the detail comes from the decode failure or the
// exception.
constexpr const char* kDecodeErrorText = "Error in decoding download file";
}  // namespace

int LoadEram(Configuration& cfg, Ui& ui, const std::filesystem::path& file) {
  ProgressSpec spec;
  spec.caption = "Decoding ERAM";
  spec.label = "Decoding Controller Data";
  spec.minimum = 0;
  spec.maximum = 0;
  spec.cancelButton = false;
  spec.showBar = false;
  ui.progressShow(spec);
  ui.processEvents();
  // Starts as failure, so only a decode that runs to its end sets kTransferOk.
  int result = kTransferFailed;
  std::string step;
  try {
    std::error_code ec;
    // A missing path or a directory is turned into an exception, so it goes through the same
    // report as a read error.
    if (!std::filesystem::is_regular_file(file, ec)) throw fileError(ENOENT, "Cannot open", file.string());
    const std::string text = readWholeFile(file, kMaxMemoryFileBytes);
    // A failure can come after earlier fields were already written, so `cfg` may hold part of the
    // file's values.
    if (auto failure = DecodeEram(text, cfg)) {
      ui.progressHide();
      ReportError(ui, "LoadEram", "LoadEram", failure->step, kDecodeErrorText, failure->errorNumber, failure->text);
      return kTransferFailed;
    }
    result = kTransferOk;
  } catch (const std::exception& e) {
    ui.progressHide();
    ReportError(ui, "LoadEram", "LoadEram", step, kDecodeErrorText, e);
    return kTransferFailed;
  }
  ui.progressHide();
  return result;
}

}  // namespace korvo
