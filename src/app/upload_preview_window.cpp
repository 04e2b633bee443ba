/*
 * Shows, without sending anything, what the two upload buttons would send. The intro text depends
 * on the link: tones when ComPort is 0, a network port when a round trip was measured, and the
 * serial cable otherwise. Each of the two tabs holds a summary label and a two-column tree.
 * `fill(tab)` walks the preview once per tab: tab 0 is filled when the window is built, and tab 1
 * when it is first selected. `cfg_` is a reference, so the configuration must outlive the window.
 */
#include "app/upload_preview_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt_ui.h"
#include "model/configuration.h"
#include "program/upload_preview.h"

namespace korvo {

namespace {
// The tab index doubles as the complete-upload flag: tab 1 makes `fill` pass true to
// `PreviewUpload`.
constexpr const char* kTabCaptions[2] = {"Update Changes Only", "Send Complete Config"};
}

UploadPreviewWindow::UploadPreviewWindow(const Configuration& cfg, const LinkSettings& settings, QWidget* parent,
                                         double roundTripMs)
    : QDialog(parent), cfg_(cfg), settings_(settings), roundTripMs_(roundTripMs) {
  setObjectName(QStringLiteral("UploadPreview"));
  setWindowTitle(QStringLiteral("Upload Preview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);

  // For example, ComPort 3 with `roundTripMs` 12 gives the network text naming Com3, and ComPort 3
  // with 0 gives the serial-cable text.
  const bool tones = settings_.ComPort == 0;
  auto* intro = new QLabel(
      tones ? QStringLiteral("By DTMF tones: every digit sequence the buttons would play now, the unlock and lock "
                             "sequences included. Nothing is sent from this window.")
        : roundTripMs_ > 0
            ? QStringLiteral("Through the network port on Com%1: every line the buttons would send now, each "
                             "answered \"+\" by the controller after the network's round trip. Nothing is sent "
                             "from this window.")
                  .arg(settings_.ComPort)
            : QStringLiteral("By the serial cable on Com%1: every line the buttons would send now, each answered "
                             "\"+\" by the controller. Nothing is sent from this window.")
                  .arg(settings_.ComPort),
      this);
  intro->setWordWrap(true);
  layout->addWidget(intro);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PreviewTabs"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // `lines()` and `summary()` find these widgets with `findChild` by type. Each page must
  // therefore keep exactly one QTreeWidget and one QLabel.
  for (int t = 0; t < 2; ++t) {
    auto* page = new QWidget(tabs_);
    auto* v = new QVBoxLayout(page);
    auto* summary = new QLabel(page);
    summary->setObjectName(QStringLiteral("Summary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* tree = new QTreeWidget(page);
    tree->setObjectName(QStringLiteral("Lines"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(2);
    // Column 0 holds the command lines and is sized to fit them; column 1 holds the notes.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setUniformRowHeights(true);
    tree->setFont(fixed);
    v->addWidget(summary);
    v->addWidget(tree, 1);
    tabs_->addTab(page, QString::fromLatin1(kTabCaptions[t]));
  }
  layout->addWidget(tabs_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Tab 0 is current from the start, so `currentChanged` never fires for it and it is filled here
  // directly.
  fill(0);
  // The complete walk takes a moment by tones: only when asked for.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) { fill(tab); });
  resize(640, 560);
  setMinimumSize(480, 360);
}

QTreeWidget* UploadPreviewWindow::lines(int tab) const { return tabs_->widget(tab)->findChild<QTreeWidget*>(); }
QLabel* UploadPreviewWindow::summary(int tab) const { return tabs_->widget(tab)->findChild<QLabel*>(); }

void UploadPreviewWindow::fill(int tab) {
  // Each tab is walked at most once, so switching back to a tab keeps its result. An index other
  // than 0 or 1 is ignored.
  if (tab < 0 || tab > 1 || filled_[tab]) return;
  filled_[tab] = true;
  // The wait cursor covers only the walk, which can take a moment for the complete upload by
  // tones.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const UploadPreview p = PreviewUpload(cfg_, settings_, tab == 1, true, roundTripMs_);
  QApplication::restoreOverrideCursor();
  summary(tab)->setText(boxTextToQ(PreviewSummary(p, settings_)));
  QTreeWidget* tree = lines(tab);
  tree->clear();
  for (const auto& g : p.groups) {
    auto* head = new QTreeWidgetItem(tree);
    // A group titled "Memories" with 3 lines gets the heading "Memories  (3)".
    head->setText(0, QStringLiteral("%1  (%2)").arg(boxTextToQ(g.title)).arg(g.lines.size()));
    QFont bold = tree->font();
    bold.setBold(true);
    head->setFont(0, bold);
    for (size_t i = 0; i < g.lines.size(); ++i) {
      auto* item = new QTreeWidgetItem(head);
      item->setText(0, boxTextToQ(g.lines[i]));
      // A group can have fewer notes than lines; lines without a note leave column 1 empty.
      if (i < g.notes.size()) item->setText(1, boxTextToQ(g.notes[i]));
    }
  }
  // A walk with no groups gets a single placeholder row instead of an empty tree.
  if (p.groups.empty()) (new QTreeWidgetItem(tree))->setText(0, QStringLiteral("Nothing would be sent."));
  // All groups are expanded so every line shows without clicking.
  tree->expandAll();
}

}  // namespace korvo
