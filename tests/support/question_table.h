#pragma once
// Every question the program asks, as the user sees it: title, icon, buttons and default
// button, and whether the core asks it or only a window does. The tests that provoke each
// question check the box against its row, so that an id given to two different questions
// (another title, icon or button set) fails, and a question missing here fails too.
#include <optional>
#include <vector>

#include "platform/ui.h"

namespace korvo::test {

struct QuestionShape {
  QuestionId id;
  const char* title;  // nullptr: the asker's own (each page titles its Cancel question)
  Icon icon;
  Buttons buttons;
  std::optional<Answer> defaultButton;
  bool core;     // asked by the core, provoked in the core's tests
  bool windows;  // asked by a window, provoked in the desktop program's tests
};

inline const std::vector<QuestionShape>& questionShapes() {
  using Q = QuestionId;
  static const std::vector<QuestionShape> rows = {
      {Q::LoadOtherFirmware, "VERSION DIFFERENCE", Icon::Critical, Buttons::YesNo, Answer::No, true, false},
      {Q::LoadNoFirmware, "VERSION DIFFERENCE", Icon::Question, Buttons::YesNo, std::nullopt, true, false},
      {Q::LoadRtcInstalled, "RTC Installed?", Icon::Question, Buttons::YesNo, std::nullopt, true, false},
      {Q::LoadViewErrorLog, "DAT File Errors", Icon::Exclamation, Buttons::YesNo, std::nullopt, true, false},
      {Q::UploadConfirmComplete, "Send Complete Configuration", Icon::Question, Buttons::YesNo, std::nullopt, true,
       false},
      {Q::UploadNoFirmware, "VERSION DIFFERENCE", Icon::Question, Buttons::YesNo, Answer::No, true, false},
      {Q::UploadOtherFirmware, "VERSION DIFFERENCE", Icon::Critical, Buttons::YesNo, Answer::No, true, false},
      {Q::UploadInterrupt, "Interrupt Update", Icon::None, Buttons::YesNo, std::nullopt, false, true},
      {Q::UnsavedChanges, "UNSAVED CHANGES IN YOUR DAT FILE", Icon::Exclamation, Buttons::YesNoCancel, std::nullopt,
       true, true},
      {Q::ExitSave, "Save Database", Icon::None, Buttons::YesNoCancel, std::nullopt, false, true},
      {Q::SaveAsOverwrite, "Save Database", Icon::Exclamation, Buttons::YesNo, std::nullopt, false, true},
      {Q::SheetOverwrite, "Export Sheet", Icon::Exclamation, Buttons::YesNo, std::nullopt, false, true},
      {Q::ChangeRtcStatus, "Change RTC Status", Icon::Question, Buttons::OkCancel, Answer::Cancel, false, true},
      {Q::VerifyOvix, "Verify Ovix", Icon::Question, Buttons::YesNo, Answer::No, false, true},
      {Q::VerifyConfirm, "Confirm Verify", Icon::Question, Buttons::YesNo, std::nullopt, false, true},
      {Q::UnlockUpdateController, "UPDATE CONTROLLER", Icon::Question, Buttons::YesNoCancel, Answer::Cancel, true,
       false},
      {Q::UnlockCancelUpdate, "CANCEL UPDATE", Icon::Question, Buttons::YesNo, std::nullopt, true, false},
      {Q::MacroEraseAll, "ERASING ALL MACROS and PORT RESTRICTIONS", Icon::Critical, Buttons::YesNo, std::nullopt,
       true, false},
      {Q::MacroEraseSend, "ERASE ALL MACROS", Icon::Question, Buttons::YesNo, std::nullopt, true, false},
      {Q::DownloadConfirm, "Confirm Download", Icon::Question, Buttons::YesNo, std::nullopt, true, false},
      {Q::DownloadRtc, "Download from RTC", Icon::Question, Buttons::YesNo, Answer::No, true, false},
      {Q::DownloadOvix, "Download from Ovix", Icon::Question, Buttons::YesNo, Answer::No, true, false},
      {Q::ImportRtc, "Download from RTC", Icon::Question, Buttons::YesNo, Answer::No, true, false},
      {Q::ImportOvix, "Download from Ovix", Icon::Question, Buttons::YesNo, Answer::No, true, false},
      {Q::MemoryAddressCheck, "Memory File Address Check", Icon::Exclamation, Buttons::YesNo, Answer::No, true,
       false},
      {Q::PageCancelChanges, nullptr, Icon::Question, Buttons::YesNo, std::nullopt, false, true},
  };
  return rows;
}

inline const QuestionShape* questionShape(QuestionId id) {
  for (const QuestionShape& s : questionShapes())
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace korvo::test
