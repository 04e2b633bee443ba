// Every question a window asks carries its own id: each asking window provoked through its
// menu or button, the box read from the real widget and checked against the question
// table. The core's questions are provoked in tests/program/questions_test.cpp.
#include <QPushButton>
#include <QTest>

#include <functional>
#include <set>

#include "gui/sim_fixture.h"
#include "support/question_table.h"

namespace korvo::test {
namespace {

// Checks that each question a window asks is reported under its own question id. A table of window
// sites pairs a description, the expected id, a phrase of the box text and a provoke function that
// drives the running program through a menu, a button or closing the window. The parameterized
// test runs each site against a simulated controller, checks the shape of every question box shown
// against the question table and compares ids for the box holding the phrase. A second test
// requires the sites to cover exactly the table's questions flagged as asked by windows.
class WindowQuestion;

struct WindowSite {
  const char* where;
  QuestionId id;
  const char* textPart;  // words of the box's text that find it among those shown
  std::function<void(WindowQuestion&)> provoke;
};

// Lets googletest name a failing parameter by its description instead of printing it as raw bytes.
void PrintTo(const WindowSite& s, std::ostream* os) { *os << s.where; }

// Re-exports the fixture's protected members so the provoke lambdas in the table, which are not
// members, can reach them.
class WindowQuestion : public SimulatedControllerTest, public ::testing::WithParamInterface<WindowSite> {
 public:
  // For the sites' code.
  using SimulatedControllerTest::dat;
  using SimulatedControllerTest::dir;
  using SimulatedControllerTest::script;
  using SimulatedControllerTest::trigger;
  using SimulatedControllerTest::typeInto;
  using SimulatedControllerTest::window;
};

// Built once as a function-local static and shared by the instantiation and the coverage test.
const std::vector<WindowSite>& windowSites() {
  using Q = QuestionId;
  static const std::vector<WindowSite> rows = {
      {"upload window: interrupt", Q::UploadInterrupt, "interrupt the update?",
       [](WindowQuestion& t) {
         t.script->windows.push_back([](QDialog* d) { d->findChild<QPushButton*>("Interrupt")->click(); });
         // Answers go out in order: Yes to the interrupt question, then Ok to the message that
         // follows it.
         t.script->answers = {Answer::Yes, Answer::Ok};
         t.trigger("mnuQuellUpload");
       }},
      {"open: unsaved changes", Q::UnsavedChanges, "All changes will be lost unless you save the file.",
       [](WindowQuestion& t) {
         // Marking the configuration unsaved is what makes Open ask; Cancel then leaves the
         // program as it was.
         t.window->cfg().Saved = false;
         t.script->answers = {Answer::Cancel};
         t.trigger("mnuFileOpen");
       }},
      {"exit: save", Q::ExitSave, "before exiting?",
       [](WindowQuestion& t) {
         t.window->cfg().Saved = false;
         t.script->answers = {Answer::Cancel};
         t.window->close();
       }},
      {"save as: overwrite", Q::SaveAsOverwrite, "File Already Exists!",
       [](WindowQuestion& t) {
         // The save dialog returns the already existing DAT path, so the overwrite question comes
         // up and No declines it.
         t.script->texts = {t.dat.string()};
         t.script->answers = {Answer::No};
         t.trigger("mnuFileSaveAs");
       }},
      {"sheet: overwrite", Q::SheetOverwrite, "File Already Exists!",
       [](WindowQuestion& t) {
         const std::filesystem::path sheet = t.dir.path() / "sheet.html";
         // The sheet must exist before the export so that its name triggers the overwrite
         // question.
         writeFile(sheet, "kept");
         t.script->texts = {sheet.string()};
         t.script->answers = {Answer::No};
         t.trigger("mnuExportSheet");
       }},
      {"clock option menu", Q::ChangeRtcStatus, "Please confirm this change",
       [](WindowQuestion& t) {
         t.script->answers = {Answer::Cancel};
         t.trigger("mnuRTCyes");
       }},
      {"verify: autopatch option", Q::VerifyOvix, "Ovix",
       [](WindowQuestion& t) {
         t.script->answers = {Answer::No, Answer::No};
         t.trigger("mnuQuellVerify");
       }},
      {"verify: go ahead", Q::VerifyConfirm, "Are you sure you want to do this?",
       [](WindowQuestion& t) {
         // Same answers as the autopatch site; only the text part and id tell the two sites apart.
         t.script->answers = {Answer::No, Answer::No};
         t.trigger("mnuQuellVerify");
       }},
      {"page: cancel changes", Q::PageCancelChanges, "Yes to proceed, No to return to editing without cancelling",
       [](WindowQuestion& t) {
         // An unapplied edit is what makes Cancel Changes ask before discarding.
         t.typeInto(t.window->page(0)->findChild<QLineEdit*>("HangTimer_1"), "88");
         t.script->answers = {Answer::No};
         QTest::mouseClick(t.window->page(0)->findChild<QPushButton*>("CancelChanges"), Qt::LeftButton);
       }},
  };
  return rows;
}

bool sameShape(const ShownBox& box, const QuestionShape& shape) {
  // With no default in the table, the first button of the set is expected to be the default.
  const Answer expectedDefault = shape.defaultButton.value_or(buttonsOf(shape.buttons).front());
  return (!shape.title || box.title == shape.title) && box.icon == shape.icon &&
         box.buttons == buttonsOf(shape.buttons) && box.defaultButton == expectedDefault;
}

TEST_P(WindowQuestion, AsksItsQuestionByItsOwnId) {
  const WindowSite& site = GetParam();
  startWithController();
  ASSERT_FALSE(HasFatalFailure());
  site.provoke(*this);
  const QuestionShape* shape = questionShape(site.id);
  ASSERT_NE(shape, nullptr) << questionName(site.id) << " is not in the question table";
  bool found = false;
  for (const ShownBox& box : script->boxes) {
    // Boxes with one button are messages, not questions, and are skipped.
    if (box.buttons.size() < 2) continue;
    const QuestionShape* its = questionShape(box.question);
    ASSERT_NE(its, nullptr) << "\"" << box.title << "\" names no question of the table";
    // Every question box is checked for shape before the text filter, so a wrongly shaped box
    // anywhere fails this site.
    EXPECT_TRUE(sameShape(box, *its)) << "\"" << box.title << "\" is not the question " << questionName(box.question);
    if (box.text.find(site.textPart) == std::string::npos) continue;
    // Save As and the sheet export share the text "File Already Exists!"; the title, when the
    // table has one, keeps only this site's box.
    if (shape->title && box.title != shape->title) continue;
    found = true;
    EXPECT_EQ(questionName(box.question), std::string(questionName(site.id))) << box.title << "\n" << box.text;
  }
  EXPECT_TRUE(found) << "the question was not asked: " << script->titles();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowQuestion, ::testing::ValuesIn(windowSites()), [](const auto& info) {
  std::string name;
  // Keeps only letters and digits, so "upload window: interrupt" becomes the test name
  // "uploadwindowinterrupt".
  for (char c : std::string(info.param.where))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
});

// What the windows ask is provoked above, every question of the table a window asks.
TEST(WindowQuestionTable, TheWindowSitesCoverTheWindowsQuestions) {
  std::set<QuestionId> provoked;
  for (const WindowSite& s : windowSites()) provoked.insert(s.id);
  // A question the windows ask without a site fails here, and so does a site for a question not
  // flagged as a window's.
  for (const QuestionShape& s : questionShapes())
    EXPECT_EQ(provoked.count(s.id) == 1, s.windows) << questionName(s.id);
}

}  // namespace
}  // namespace korvo::test
