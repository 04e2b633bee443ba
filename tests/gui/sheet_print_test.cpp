// File > Print... and File > Export Sheet..., used as a user uses them: the menu clicked
// open, the preview's Print button, the system print dialog set to print into a PDF file.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/gui_support.h"
#include "link/link_test_helpers.h"
#include "sheet/sheet.h"

namespace korvo::test {
namespace {

class SheetPrintTest : public MainWindowTest {
 protected:
  // Opens the File menu on the menu bar and clicks the item, as the mouse does.
  void clickFileItem(const char* name) {
    activate();
    QMenuBar* bar = window->menuBar();
    auto* file = window->findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    QAction* item = window->action(name);
    ASSERT_NE(item, nullptr) << name;
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item).center());
  }
  std::string pdfText(const std::filesystem::path& pdf) {
    auto r = runProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
};

TEST_F(SheetPrintTest, PrintGoesThroughThePreviewAndThePrintDialogIntoAPdf) {
  auto dat = writeConfig("club.dat", [](Configuration& c) { c.HangTime[2] = "73"; });
  start();
  openFile(dat);
  ASSERT_TRUE(window->cfg().ConfigurationLoaded);
  const std::filesystem::path pdf = dir.path() / "printed.pdf";

  bool previewSeen = false, printDialogSeen = false;
  script->windows.push_back([&](QDialog* d) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(d);
    ASSERT_NE(preview, nullptr) << d->metaObject()->className();
    previewSeen = true;
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Configuration Sheet"));
    // The system print dialog opens from the preview's Print button; it is driven once it shows.
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); }));
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      printDialogSeen = true;
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      ASSERT_NE(printers, nullptr);
      // The last entry prints into a file.
      printers->setFocus();
      while (printers->currentIndex() != printers->count() - 1) QTest::keyClick(printers, Qt::Key_Down);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      ASSERT_NE(name, nullptr);
      ASSERT_TRUE(name->isEnabled());
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, QString::fromStdString(pdf.string()));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      ASSERT_NE(buttons, nullptr);
      QPushButton* ok = nullptr;
      for (QAbstractButton* b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) ok = qobject_cast<QPushButton*>(b);
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    QToolButton* print = nullptr;
    for (QToolButton* b : preview->findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->text().remove('&') == QStringLiteral("Print")) print = b;
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
    // Printing accepts the preview; should anything have failed, it must not stay open.
    if (preview->isVisible()) preview->reject();
  });
  clickFileItem("mnuFilePrint");
  EXPECT_TRUE(previewSeen);
  EXPECT_TRUE(printDialogSeen);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << script->titles();
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("club.dat"), std::string::npos);
  EXPECT_NE(text.find("Hang Timer"), std::string::npos);
  EXPECT_NE(text.find("73"), std::string::npos);
  for (const char* title : {"Timers", "Port Switches", "Special Codes/Autopatch"})
    EXPECT_NE(text.find(title), std::string::npos) << title;
}

TEST_F(SheetPrintTest, ExportWritesTheChosenFormAndTellsWhere) {
  auto dat = writeDefaults("export.dat", true);
  start();
  openFile(dat);
  const std::filesystem::path html = dir.path() / "sheet.html";
  script->boxes.clear();
  script->texts.push_back(html.string());
  clickFileItem("mnuExportSheet");
  ASSERT_TRUE(std::filesystem::exists(html)) << script->titles();
  EXPECT_NE(readText(html).find("<h2>Timers</h2>"), std::string::npos);
  ASSERT_EQ(script->boxes.size(), 1u) << script->titles();
  EXPECT_EQ(script->boxes[0].title, "Export Sheet");
  EXPECT_NE(script->boxes[0].text.find(html.string()), std::string::npos);

  // A name without an extension becomes a PDF.
  script->boxes.clear();
  script->texts.push_back((dir.path() / "plain").string());
  clickFileItem("mnuExportSheet");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "plain.pdf")) << script->titles();
  EXPECT_NE(pdfText(dir.path() / "plain.pdf").find("export.dat"), std::string::npos);

  // The DAT file itself is never overwritten by its sheet, whatever name leads to it.
  const std::string before = readText(dat);
  std::filesystem::create_symlink(dat, dir.path() / "alias.pdf");
  script->boxes.clear();
  script->texts.push_back((dir.path() / "alias.pdf").string());
  script->answers.push_back(Answer::Yes);  // overwrite?
  clickFileItem("mnuExportSheet");
  EXPECT_EQ(readText(dat), before);
  ASSERT_EQ(script->boxes.size(), 2u) << script->titles();
  EXPECT_NE(script->boxes[1].text.find("NOT written"), std::string::npos);

  // Nothing loaded: nothing to print.
  window->cfg().ConfigurationLoaded = false;
  const int beeps = ui.beeps;
  clickFileItem("mnuFilePrint");
  EXPECT_EQ(ui.beeps, beeps + 1);
}

}  // namespace
}  // namespace korvo::test
