/*
 * Lays the configuration sheet out on paper and writes sheet files. PaintSheet sets HTML into a
 * QTextDocument and prints it onto any paged device; PrintSheetPdf points it at a QPdfWriter and,
 * when the process has no Qt application, makes an offscreen QGuiApplication for the length of the
 * call. WriteSheet chooses CSV, HTML or PDF by the path's extension, refuses the DAT file itself
 * and what notARegularFile rejects, and writes CSV and HTML through writeFileAtomically and PDF
 * through a .partial file renamed onto saveTarget's path.
 */
#include "print/sheet_pdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <filesystem>
#include <memory>

#include "datfile/ini_file.h"

namespace korvo {

void PaintSheet(const std::string& html, QPagedPaintDevice& device) {
  QTextDocument doc;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  // 9 points is the size of any text the HTML does not size itself.
  font.setPointSizeF(9);
  doc.setDefaultFont(font);
  doc.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  // Without a page size of its own the document takes the device's and numbers the pages.
  doc.print(&device);
}

bool PrintSheetPdf(const std::string& html, const std::string& path, Paper paper, const std::string& title,
                   std::string& why) {
  std::unique_ptr<QGuiApplication> app;
  if (!QGuiApplication::instance()) {
    // No window is ever shown: the offscreen platform serves the fonts, with or without a display.
    static int argc = 3;
    static char arg0[] = "korvo-cli", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    // Qt's remark that no runtime folder is set concerns a desktop session, not a PDF.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths:"))) return;
          if (previous) previous(type, context, message);
        });
    // The unique_ptr destroys this application when the function returns; an application the
    // caller made is left alone.
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const QString file = QString::fromLocal8Bit(path.c_str());
  {
    // The writer lives in its own block so its destructor finishes the file before the size check
    // below.
    QPdfWriter writer(file);
    writer.setTitle(QString::fromUtf8(title.c_str()));
    writer.setCreator(QStringLiteral("Korvo Programmer"));
    // 300 dots per inch, with 15 mm margins on A4 or Letter portrait.
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4),
                                     QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    PaintSheet(html, writer);
  }
  QFile written(file);
  // QPdfWriter reports no error here, so a missing or empty file is taken as the failure.
  if (!written.exists() || written.size() == 0) {
    why = "the PDF file could not be written";
    return false;
  }
  return true;
}

}  // namespace korvo

namespace korvo {

SheetFileKind SheetFileKindOf(const std::string& path) {
  // The extension includes the dot and is lower-cased, so "Sheet.HTM" is Html and a name with no
  // extension is Unknown.
  const std::string ext = toLowerAscii(std::filesystem::path(path).extension().string());
  if (ext == ".pdf") return SheetFileKind::Pdf;
  if (ext == ".html" || ext == ".htm") return SheetFileKind::Html;
  if (ext == ".csv") return SheetFileKind::Csv;
  return SheetFileKind::Unknown;
}

bool WriteSheet(const Configuration& cfg, const SheetHeader& header, const SheetOptions& options,
                const std::string& path, Paper paper, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const SheetFileKind kind = SheetFileKindOf(path);
  if (kind == SheetFileKind::Unknown) {
    why = "the sheet's file name must end in .pdf, .html or .csv";
    return false;
  }
  // The sheet must never take the place of the configuration it describes.
  if (!cfg.DatFilePath.empty() && fs::exists(path, ec) && fs::equivalent(cfg.DatFilePath, path, ec)) {
    why = "that is the DAT file itself";
    return false;
  }
  if (const std::string bad = notARegularFile(path); !bad.empty()) {
    why = bad;
    return false;
  }
  try {
    if (kind == SheetFileKind::Csv) {
      // The CSV is built from the rows alone; the header is not written into it.
      writeFileAtomically(path, SheetCsv(SheetRows(cfg, options)));
      return true;
    }
    const ConfigurationSheet sheet = MakeSheet(cfg, header, options);
    const std::string html = SheetHtml(sheet);
    if (kind == SheetFileKind::Html) {
      writeFileAtomically(path, html);
      return true;
    }
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  // Reached only for Pdf, since the other two kinds returned inside the try.
  const std::string html = SheetHtml(MakeSheet(cfg, header, options));
  const fs::path target = saveTarget(path);
  // Qt writes to a .partial file beside the target; only a file that came out whole is renamed
  // over it, and a failed one is removed.
  const std::string partial = target.string() + ".partial";
  if (!PrintSheetPdf(html, partial, paper, "Configuration sheet: " + header.file, why)) {
    fs::remove(partial, ec);
    return false;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    why = "it could not be written: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace korvo
