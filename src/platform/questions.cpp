/*
 * Maps each QuestionId to its command-line name through one table, searched linearly in both
 * directions. allQuestions builds its list from the same table once, on first call, so the table's
 * row order is the order it returns.
 */
#include "platform/questions.h"

#include <utility>

namespace korvo {

namespace {

using Q = QuestionId;

// One row per question: its id and the name the command line and the tests know it by.
constexpr std::pair<QuestionId, const char*> kQuestions[] = {
    {Q::LoadOtherFirmware, "load-other-firmware"},
    {Q::LoadNoFirmware, "load-no-firmware"},
    {Q::LoadRtcInstalled, "load-rtc-installed"},
    {Q::LoadViewErrorLog, "load-view-error-log"},
    {Q::UploadConfirmComplete, "upload-confirm-complete"},
    {Q::UploadNoFirmware, "upload-no-firmware"},
    {Q::UploadOtherFirmware, "upload-other-firmware"},
    {Q::UploadInterrupt, "upload-interrupt"},
    {Q::UnsavedChanges, "unsaved-changes"},
    {Q::ExitSave, "exit-save"},
    {Q::SaveAsOverwrite, "save-as-overwrite"},
    {Q::SheetOverwrite, "sheet-overwrite"},
    {Q::ChangeRtcStatus, "change-rtc-status"},
    {Q::VerifyOvix, "verify-ovix"},
    {Q::VerifyConfirm, "verify-confirm"},
    {Q::UnlockUpdateController, "unlock-update-controller"},
    {Q::UnlockCancelUpdate, "unlock-cancel-update"},
    {Q::MacroEraseAll, "macro-erase-all"},
    {Q::MacroEraseSend, "macro-erase-send"},
    {Q::DownloadConfirm, "download-confirm"},
    {Q::DownloadRtc, "download-rtc"},
    {Q::DownloadOvix, "download-ovix"},
    {Q::ImportRtc, "import-rtc"},
    {Q::ImportOvix, "import-ovix"},
    {Q::MemoryAddressCheck, "memory-address-check"},
    {Q::PageCancelChanges, "page-cancel-changes"},
};

}  // namespace

const char* questionName(QuestionId id) {
  for (const auto& [q, name] : kQuestions)
    if (q == id) return name;
  // None has no row, so it, or any id without one, yields an empty name.
  return "";
}

std::optional<QuestionId> questionNamed(std::string_view name) {
  for (const auto& [q, n] : kQuestions)
    if (name == n) return q;
  // Names match only exactly, case included.
  return std::nullopt;
}

const std::vector<QuestionId>& allQuestions() {
  // A function-local static is initialised once, safely even across threads, and the returned
  // reference stays valid for the rest of the program.
  static const std::vector<QuestionId> all = [] {
    std::vector<QuestionId> out;
    for (const auto& row : kQuestions) out.push_back(row.first);
    return out;
  }();
  return all;
}

}  // namespace korvo
