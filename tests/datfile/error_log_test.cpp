/*
 * Tests the dat validation log and the system-error box. An ErrorLog writes a header naming the
 * file and whether it came from a load or a controller download, then appends each entry after a
 * row of asterisks. Level 1 sets the record's ReportHasErrors, while level 0 sets
 * ReportHasWarnings and adds a WARNING ONLY line. A new header rewrites the whole log, and an
 * unwritable log throws KorvoError. ReportError builds the box text from an error number and
 * message, a location joined with colons, and optional extra text.
 */
#include "datfile/error_log.h"
#include "platform/error_report.h"

#include <gtest/gtest.h>

#include "model/configuration.h"
#include "platform/errors.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::readFile;
using test::TempDir;

TEST(ErrorLog, HeaderAndEntries) {
  TempDir dir;
  Configuration cfg;
  ErrorLog log(dir / "error.log");
  // The fields {2026, 3, 4, 7, 5, 59} print as "20260304 0705": the seconds are dropped and the
  // other fields are zero-padded.
  log.WriteReportHeader("/home/ham/k.dat", false, {2026, 3, 4, 7, 5, 59});
  // The entry keeps its own inner CR LF, and the log adds only one after it.
  log.LogValidationEntry(cfg, "Timers: Port 1: Hang Timer not valid -- DAT item: HangTime(1)\r\nsecond line", 1);
  EXPECT_TRUE(cfg.ReportHasErrors);
  EXPECT_FALSE(cfg.ReportHasWarnings);
  log.LogValidationEntry(cfg, "a warning", 0);
  EXPECT_TRUE(cfg.ReportHasWarnings);
  EXPECT_EQ(readFile(log.path()),
            "RESULTS OF dat EDIT/VALIDATION\r\n"
            "Load of file: /home/ham/k.dat\r\n"
            "Initiated at: 20260304 0705\r\n"
            "\r\n******************************************\r\n"
            "Timers: Port 1: Hang Timer not valid -- DAT item: HangTime(1)\r\nsecond line\r\n"
            "\r\n******************************************\r\n"
            "WARNING ONLY\r\n"
            "a warning\r\n");
}

TEST(ErrorLog, EachLoadStartsANewLogAndAMissingLogIsCreatedAgain) {
  TempDir dir;
  Configuration cfg;
  ErrorLog log(dir / "error.log");
  log.WriteReportHeader("a.dat", false, {});
  log.LogValidationEntry(cfg, "old", 1);
  // The second header removes both the first header and "old", so the log is rewritten rather than
  // appended to.
  log.WriteReportHeader("b.dat", true, {2026, 12, 13, 23, 59, 0});
  EXPECT_EQ(readFile(log.path()),
            "RESULTS OF dat EDIT/VALIDATION\r\nDownload from controller into file: b.dat\r\n"
            "Initiated at: 20261213 2359\r\n");
  // With the file gone, the next entry creates it again holding only that entry, with no header.
  std::filesystem::remove(log.path());
  log.LogValidationEntry(cfg, "again", 0);
  EXPECT_EQ(readFile(log.path()), "\r\n******************************************\r\nWARNING ONLY\r\nagain\r\n");
}

TEST(ErrorLog, UnwritableLogThrows) {
  TempDir dir;
  std::filesystem::create_directory(dir / "error.log");
  ErrorLog log(dir / "error.log");
  EXPECT_THROW(log.WriteReportHeader("x", false, {}), KorvoError);
}

TEST(ReportError, BoxTextAndLocation) {
  ScriptedUi ui;
  // An empty step and empty text still leave their line breaks, which gives four CR LFs after the
  // location where the second box has text between them.
  ReportError(ui, "Declarations", "FileWrite", "", "", 75, "Path/File access error");
  ReportError(ui, "KorvoMain", "mnuFileOpen_Click", "Step 3", "some text", KorvoError(53, "File not found"));
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].icon, Icon::Critical);
  EXPECT_EQ(boxes[0].buttons, Buttons::Ok);
  EXPECT_EQ(boxes[0].title, "***** KORVO SYSTEM ERROR *****");
  EXPECT_EQ(boxes[0].text,
            "Error Number = 75\r\nError = Path/File access error\r\nLocation = Declarations: FileWrite\r\n\r\n\r\n\r\n"
            "Please save this information for support assistance");
  EXPECT_EQ(boxes[1].text,
            "Error Number = 53\r\nError = File not found\r\nLocation = KorvoMain: mnuFileOpen_Click: Step 3\r\n\r\n"
            "some text\r\n\r\nPlease save this information for support assistance");
}

}  // namespace
}  // namespace korvo
