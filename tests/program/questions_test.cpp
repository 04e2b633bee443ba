// Every question the core asks carries its own id: each asking site provoked, its box
// checked against the question table (title, icon, buttons, default button). Two different
// questions under one id, or a question the table does not know, fail here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "download/download_command.h"
#include "download/memory_map.h"
#include "program/macro_erase.h"
#include "program/sim_link_fixture.h"
#include "program/unlock_codes.h"
#include "program/upload.h"
#include "support/question_table.h"

namespace korvo {
namespace {

// Declared ahead so that a Site's provoke function can take the fixture by reference before the
// fixture is defined below.
class QuestionSite;

// One place in the core that asks: the question it must name, the words that find its box
// among those shown, and how to make it ask (its answer stops the procedure there).
struct Site {
  // The label shown in traces and failure output, and the source of the test's name.
  const char* where;
  // The question the box found by textPart must name.
  QuestionId id;
  const char* textPart;
  std::function<void(QuestionSite&)> provoke;
};

// Picked up by googletest when it prints a parameter, so a failure shows the row's label rather
// than the bytes of the struct and its std::function.
void PrintTo(const Site& s, std::ostream* os) { *os << s.where; }

// The using declarations make the fixture's protected members public, so the lambdas in sites(),
// which are not members, can reach them.
class QuestionSite : public test::SimLinkTest, public ::testing::WithParamInterface<Site> {
 public:
  // For the sites' code.
  using test::SimLinkTest::cfg;
  using test::SimLinkTest::clock;
  using test::SimLinkTest::dir;
  using test::SimLinkTest::link;
  using test::SimLinkTest::ui;

  // A DAT file of the record with `section`/`key` set to `value` (nullopt: removed), loaded.
  void load(const char* section, const char* key, std::optional<std::string> value) {
    // The current record is written out first, so the single edited setting sits in an otherwise
    // complete file.
    cfg.DatFilePath = (dir / "site.dat").string();
    ASSERT_TRUE(FileWrite(cfg, ui));
    IniDocument doc = IniDocument::load(cfg.DatFilePath);
    doc.WriteSetting(section, key, value);
    doc.save(cfg.DatFilePath);
    // Whatever FileWrite showed is dropped, so only the boxes raised while loading are examined.
    ui.events.clear();
    // Loading into a fresh Configuration leaves cfg as the fixture set it.
    Configuration loaded;
    loaded.DatFilePath = cfg.DatFilePath;
    FileLoad(loaded, ui, clock, dir / "error.log");
  }
};

// A function-local static is built once and shared by the instantiation and the coverage test, so
// both see the same rows.
const std::vector<Site>& sites() {
  using Q = QuestionId;
  static const std::vector<Site> rows = {
      {"load: other firmware", Q::LoadOtherFirmware, "continue editing this DAT file?",
       [](QuestionSite& t) { t.load("Version", "FirmwareVersion", "528"); }},
      {"load: no firmware", Q::LoadNoFirmware, "enter the version manually now?",
       [](QuestionSite& t) { t.load("Version", "FirmwareVersion", ""); }},
      {"load: clock option", Q::LoadRtcInstalled, "with an RTC installed?",
       [](QuestionSite& t) { t.load("Version", "HasRTC", "maybe"); }},
      {"load: error log", Q::LoadViewErrorLog, "Do you want to view the error log now?",
       [](QuestionSite& t) { t.load("Timers", "HangTime(1)", "abc"); }},
      {"upload: complete", Q::UploadConfirmComplete, "update your complete configuration?",
       [](QuestionSite& t) { Uploader(t.cfg, t.link, t.ui).CompleteUpload(); }},
      {"upload: no firmware", Q::UploadNoFirmware, "The Firmware version is not defined",
       [](QuestionSite& t) {
         // Without a firmware version, the preconditions ask the no-firmware question.
         t.cfg.FirmwareVersion.clear();
         UploadPreconditions(t.cfg, t.ui);
       }},
      {"upload: other firmware", Q::UploadOtherFirmware, "Uploading the DAT file",
       [](QuestionSite& t) {
         t.cfg.FirmwareVersion = "528";
         UploadPreconditions(t.cfg, t.ui);
       }},
      {"download: unsaved changes", Q::UnsavedChanges, "before downloading from the controller?",
       [](QuestionSite& t) {
         // Marked unsaved so the unsaved-changes question comes first; the Cancel answer ends the
         // download there, before the controller is contacted.
         t.cfg.Saved = false;
         t.ui.answers = {Answer::Cancel};
         DownloadFromController(t.cfg, t.link, t.dir.path(), FixedDownloadChoices(false, false, false));
       }},
      {"import: unsaved changes", Q::UnsavedChanges, "before opening a different .DAT file?",
       [](QuestionSite& t) {
         t.cfg.Saved = false;
         t.ui.answers = {Answer::Cancel};
         ImportMemoryFiles(t.cfg, t.ui, t.clock, t.dir.path(), FixedImportChoices("", "", "", false));
       }},
      {"download: go ahead", Q::DownloadConfirm, "Are you sure you want to do this?",
       [](QuestionSite& t) { AskedDownloadChoices(t.ui).goAhead(); }},
      {"download: clock option", Q::DownloadRtc, "Download Complete! Do you have the RTC",
       [](QuestionSite& t) { AskedDownloadChoices(t.ui).hasRtc(); }},
      {"download: autopatch option", Q::DownloadOvix, "Download Complete! Do you have the Ovix",
       [](QuestionSite& t) { AskedDownloadChoices(t.ui).hasAutopatch(); }},
      {"download: misplaced line", Q::MemoryAddressCheck, "Do you want to go on anyway?",
       [](QuestionSite& t) { AskedDownloadChoices(t.ui).loadMisplacedLines("download.mem", {5, "7"}); }},
      {"import: misplaced line", Q::MemoryAddressCheck, "Do you want to go on anyway?",
       [](QuestionSite& t) { AskedImportChoices(t.ui, t.dir.path()).loadMisplacedLines("x.mem", {5, "7"}); }},
      {"import: clock option", Q::ImportRtc, "Do you have the RTC",
       [](QuestionSite& t) { AskedImportChoices(t.ui, t.dir.path()).rtcFile(); }},
      {"import: autopatch option", Q::ImportOvix, "Do you have the Ovix",
       [](QuestionSite& t) { AskedImportChoices(t.ui, t.dir.path()).apFile(); }},
      {"unlock codes: send", Q::UnlockUpdateController, nullptr,
       [](QuestionSite& t) {
         // The form is loaded, its lock code changed and checked, so that send has a change to
         // offer; with textPart null, the row is matched by the table's title.
         UnlockCodesForm form(t.cfg, t.link, t.ui);
         form.load();
         form.editLock("44");
         form.checkLock();
         form.send();
       }},
      {"unlock codes: cancel", Q::UnlockCancelUpdate, "This will cancel all changes",
       [](QuestionSite& t) {
         UnlockCodesForm form(t.cfg, t.link, t.ui);
         form.load();
         form.cancel();
       }},
      {"erase macros", Q::MacroEraseAll, "erase all macros and all port restrictions",
       [](QuestionSite& t) { EraseAllMacros(t.cfg, t.link); }},
      {"erase macros by tones", Q::MacroEraseSend, "Is your computer connected to the radio",
       [](QuestionSite& t) {
         // Com port 0 selects sending by tones, as in the tone tests; Yes passes the erase
         // confirmation and No stops at the question about the radio connection.
         t.link.setComPort(0);
         t.ui.answers = {Answer::Yes, Answer::No};
         EraseAllMacros(t.cfg, t.link);
       }},
  };
  return rows;
}

// A null title in the table matches any title; icon, buttons and default button must always agree.
bool sameShape(const MessageBoxSpec& box, const test::QuestionShape& shape) {
  return (!shape.title || box.title == shape.title) && box.icon == shape.icon && box.buttons == shape.buttons &&
         box.defaultButton == shape.defaultButton;
}

TEST_P(QuestionSite, AsksItsQuestionByItsOwnId) {
  const Site& site = GetParam();
  // Unless the row says otherwise, the first answer stops the procedure at its question.
  ui.answers = {Answer::No};
  site.provoke(*this);
  const test::QuestionShape* shape = test::questionShape(site.id);
  ASSERT_NE(shape, nullptr) << questionName(site.id) << " is not in the question table";
  bool found = false;
  for (const MessageBoxSpec& box : ui.messages()) {
    // A box with fewer than two buttons only informs and is not a question.
    if (buttonsOf(box.buttons).size() < 2) continue;
    // Whatever asked on the way names a question of the table, and looks as that one does.
    const test::QuestionShape* its = test::questionShape(box.question);
    ASSERT_NE(its, nullptr) << "\"" << box.title << "\" names no question of the table";
    EXPECT_TRUE(sameShape(box, *its)) << "\"" << box.title << "\" is not the question " << questionName(box.question);
    if (box.text.find(site.textPart ? site.textPart : "") == std::string::npos) continue;
    // When the table gives a title, it keeps a box with the same wording but a different title
    // from counting as the match.
    if (shape->title && box.title != shape->title) continue;
    found = true;
    // Names are compared rather than ids, so a mismatch prints readable question names.
    EXPECT_EQ(questionName(box.question), std::string(questionName(site.id))) << box.title << "\n" << box.text;
  }
  EXPECT_TRUE(found) << "the question was not asked";
}

// Test names may hold only letters, digits and underscores, so everything else is dropped; for
// example, "load: other firmware" becomes "loadotherfirmware".
INSTANTIATE_TEST_SUITE_P(Core, QuestionSite, ::testing::ValuesIn(sites()),
                         [](const auto& info) {
                           std::string name;
                           // isalnum is given an unsigned char because a negative char value is
                           // undefined behaviour for it.
                           for (char c : std::string(info.param.where))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// The table holds each question once; every question the core asks is provoked above;
// what only a window asks is provoked in the desktop program's tests.
TEST(QuestionTable, HoldsEveryQuestionOnceAndTheCoreSitesCoverTheCoresQuestions) {
  std::vector<QuestionId> inTable;
  std::set<std::string> names;
  for (const test::QuestionShape& s : test::questionShapes()) {
    inTable.push_back(s.id);
    // Each entry must belong to the core, the windows, or both; its name must be non-empty and
    // unique, and looking that name up must return the same id.
    EXPECT_TRUE(s.core || s.windows) << questionName(s.id);
    EXPECT_FALSE(std::string(questionName(s.id)).empty());
    EXPECT_TRUE(names.insert(questionName(s.id)).second) << questionName(s.id);
    EXPECT_EQ(questionNamed(questionName(s.id)), s.id);
  }
  std::vector<QuestionId> all = allQuestions();
  // Sorting both lists makes the comparison independent of order, so equality means the table and
  // allQuestions hold the same ids, duplicates included.
  std::sort(inTable.begin(), inTable.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(inTable, all);
  EXPECT_EQ(questionName(QuestionId::None), std::string());
  EXPECT_EQ(questionNamed(""), std::nullopt);

  // A set counts UnsavedChanges once even though two sites provoke it, so the check is plain
  // membership: a question is provoked exactly when the table marks it core.
  std::set<QuestionId> provoked;
  for (const Site& s : sites()) provoked.insert(s.id);
  for (const test::QuestionShape& s : test::questionShapes())
    EXPECT_EQ(provoked.count(s.id) == 1, s.core) << questionName(s.id);
}

}  // namespace
}  // namespace korvo
