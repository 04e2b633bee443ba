#pragma once
// The configuration sheet on paper: the HTML of the sheet (sheet/sheet.h) laid out by Qt's
// own text engine onto pages of a printer or a PDF file, numbered at the foot. Needs a
// QGuiApplication (the fonts); PrintSheetPdf makes one on the offscreen platform when the
// process has none, so the command-line tool prints without a display.
#include <string>

#include "sheet/sheet.h"

class QPagedPaintDevice;

namespace korvo {

// Lays the sheet out on the device's pages (its page size and margins as set).
void PaintSheet(const std::string& html, QPagedPaintDevice& device);

// Writes the sheet as a PDF file on A4 or Letter; false with `why` when it cannot.
bool PrintSheetPdf(const std::string& html, const std::string& path, Paper paper, const std::string& title,
                   std::string& why);

// The kinds of sheet file, by the name's extension (any case).
enum class SheetFileKind { Pdf, Html, Csv, Unknown };
SheetFileKind SheetFileKindOf(const std::string& path);

// Writes the record's sheet to `path` as its extension says (.pdf, .html or .htm, .csv),
// whole or not at all: through a file beside it that is then moved over it. False with
// `why` when it cannot; a name that is the DAT file itself is refused.
bool WriteSheet(const Configuration& cfg, const SheetHeader& header, const SheetOptions& options,
                const std::string& path, Paper paper, std::string& why);

}  // namespace korvo
