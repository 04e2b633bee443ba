/*
 * Builds a tab page that edits nothing: a large bold caption from the tab's PageInfo and a wrapped
 * note saying the settings pass through unchanged, stacked at the top.
 */
#include "pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvo {

PlaceholderPage::PlaceholderPage(PageContext& ctx, const PageInfo& info, QWidget* parent)
    : Page(ctx, info, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QString::fromLatin1(info.tabCaption), this);
  QFont f = title->font();
  // The caption is drawn at 1.4 times the widget's default font size.
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  title->setFont(f);
  auto* note = new QLabel(tr("This page cannot be edited in this version of the program. "
                             "Its settings are kept as the file holds them: they are saved, "
                             "uploaded and downloaded unchanged."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(note);
  layout->addStretch(1);
  // The stretch added before keeps both labels at the top of the page.
  layout->setContentsMargins(24, 24, 24, 24);
}

}  // namespace korvo
