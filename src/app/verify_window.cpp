/*
 * Builds the result window of a verify, and the command that leads to it.
 * VerifyAgainstControllerCommand refuses a radio link, can ask about the autopatch memory and
 * confirm the estimated time, and then runs the read-back. A failed read-back ends in a message
 * box; otherwise the outcome goes to VerifyWindow. The window keeps its own copy of the outcome,
 * groups the differences into one tree branch per page, and lists what was not compared and where
 * the read-back was kept. Mark for Update writes into the shared Configuration and can run only
 * once, because it disables itself.
 */
#include "app/verify_window.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <map>

#include "link/link_session.h"
#include "app/qt_ui.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "pages/page_words.h"
#include "pages/qt_text.h"
#include "platform/printable.h"

namespace korvo {

namespace {

// The record holds Latin-1 text: its letters are shown as they are, control bytes as \xNN.
QString recordText(const std::string& v) {
  // Each character below 32, and 127, becomes \x and two upper-case hex digits, so byte 9 shows as
  // \x09 and byte 27 as \x1B; every other character is copied unchanged.
  QString out;
  for (const QChar c : toQ(v)) {
    if (c.unicode() < 32 || c.unicode() == 127)
      out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

}  // namespace

VerifyWindow::VerifyWindow(Configuration& cfg, VerifyOutcome outcome, QWidget* parent)
    : QDialog(parent), cfg_(cfg), outcome_(std::move(outcome)) {
  setObjectName(QStringLiteral("VerifyWindow"));
  setWindowTitle(QStringLiteral("Verify Against Controller"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);

  // The reference points into the window's own copy of the outcome, so it stays valid for as long
  // as the window lives.
  const auto& diffs = outcome_.comparison.differences;
  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setWordWrap(true);
  // The comparison is with the record in the program, which holds changes not saved yet
  // when there are any: the window says which it compared.
  QString summary = diffs.empty()
                        ? QStringLiteral("The controller holds every compared setting as the program has it.")
                        : QStringLiteral("The controller does not hold %1 setting(s) as the program has them:")
                              .arg(diffs.size());
  // The note goes on its own line above the count; with no unsaved changes the count stands alone.
  if (!cfg_.Saved)
    summary = QStringLiteral("The program holds changes not saved to the DAT file yet: they were compared, not "
                             "the file.\n") +
              summary;
  Summary->setText(summary);
  layout->addWidget(Summary);

  Differences = new QTreeWidget(this);
  Differences->setObjectName(QStringLiteral("Differences"));
  Differences->setColumnCount(3);
  // The column title reflects cfg_.Saved at construction only; saving later does not rename it.
  Differences->setHeaderLabels({QStringLiteral("Setting"),
                                cfg_.Saved ? QStringLiteral("In the program (as saved)")
                                           : QStringLiteral("In the program (not saved)"),
                                QStringLiteral("In the controller")});
  Differences->setRootIsDecorated(true);
  Differences->setAlternatingRowColors(true);
  Differences->setUniformRowHeights(true);
  // One branch per page, in the tab order, each setting in the page's own words.
  std::map<int, QTreeWidgetItem*> pages;
  for (const VerifyDifference& d : diffs) {
    const PageWords words = WordsFor(d.id, d.i, d.j);
    // Settings with a negative tab are filed under key 1000, so their "Not on a page" branch comes
    // after any tab numbered below 1000. The map entry is taken by reference, so the first
    // difference of a page creates the branch and later ones reuse it.
    QTreeWidgetItem*& page = pages[words.tab < 0 ? 1000 : words.tab];
    if (!page) {
      page = new QTreeWidgetItem(QStringList{words.tab < 0 ? QStringLiteral("Not on a page")
                                                           : QString::fromLatin1(words.page.c_str())});
      QFont bold = page->font(0);
      bold.setBold(true);
      page->setFont(0, bold);
      page->setFirstColumnSpanned(false);
    }
    // The item is a child of its page branch; the branch reaches the tree only at the
    // addTopLevelItem loop below. Columns 1 and 2 show the page's own rendering, while their
    // tooltips show the raw value as key = "value".
    auto* item = new QTreeWidgetItem(page, QStringList{toQ(words.place), recordText(words.shown(d.inFile)),
                                                       recordText(words.shown(d.inController))});
    item->setToolTip(0, toQ(d.key));
    for (int c = 1; c < 3; ++c)
      item->setToolTip(c, QStringLiteral("%1 = \"%2\"").arg(toQ(d.key), recordText(c == 1 ? d.inFile : d.inController)));
  }
  // std::map iterates in ascending key order, so the branches appear in tab order.
  for (auto& [tab, item] : pages) Differences->addTopLevelItem(item);
  Differences->expandAll();
  Differences->header()->setStretchLastSection(true);
  Differences->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  Differences->resizeColumnToContents(0);
  Differences->resizeColumnToContents(1);
  // Column 0 is capped at 520 pixels so that long place names cannot push the value columns out of
  // view.
  if (Differences->columnWidth(0) > 520) Differences->setColumnWidth(0, 520);
  // With no differences the tree is hidden, and the stretch added below takes its space.
  Differences->setVisible(!diffs.empty());
  layout->addWidget(Differences, 1);

  NotComparedText = new QLabel(toQ(PrintableText(NotComparedLine(outcome_.comparison.notCompared))), this);
  NotComparedText->setObjectName(QStringLiteral("NotCompared"));
  NotComparedText->setWordWrap(true);
  NotComparedText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(NotComparedText);

  Backup = new QLabel(QStringLiteral("The read-back is kept as %1").arg(pathToQ(outcome_.backupPath)), this);
  Backup->setObjectName(QStringLiteral("Backup"));
  Backup->setWordWrap(true);
  Backup->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Backup);
  if (diffs.empty()) layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  MarkForUpdate = new QPushButton(QStringLiteral("&Mark for Update"), this);
  MarkForUpdate->setObjectName(QStringLiteral("MarkForUpdate"));
  MarkForUpdate->setToolTip(QStringLiteral("Mark exactly these settings as changed, so that \"Update Changes Only\" "
                                           "in the upload window sends them"));
  // Only settings with an upload-pending flag can be marked.
  MarkForUpdate->setEnabled(CountMarkable(diffs) > 0);
  // The tooltip changes only when there are differences and none of them can be marked; with no
  // differences the button is simply disabled.
  if (!diffs.empty() && !MarkForUpdate->isEnabled())
    MarkForUpdate->setToolTip(QStringLiteral("None of these settings can be marked: only \"Send Complete Config\" "
                                             "sends them"));
  MarkForUpdate->setAutoDefault(false);
  Close = new QPushButton(QStringLiteral("&Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  buttons->addStretch(1);
  buttons->addWidget(MarkForUpdate);
  buttons->addWidget(Close);
  layout->addLayout(buttons);

  connect(MarkForUpdate, &QPushButton::clicked, this, &VerifyWindow::MarkForUpdate_Click);
  connect(Close, &QPushButton::clicked, this, &QDialog::accept);
  // The window opens smaller when there is nothing to list.
  resize(diffs.empty() ? QSize(620, 300) : QSize(900, 540));
  setMinimumSize(480, 260);
}

void VerifyWindow::MarkForUpdate_Click() {
  // The namespace qualifier is needed because the member button named MarkForUpdate hides the free
  // function. Example: 7 differences with 5 marked gives unmarked = 2.
  const int marked = korvo::MarkForUpdate(cfg_, outcome_.comparison.differences);
  const int unmarked = static_cast<int>(outcome_.comparison.differences.size()) - marked;
  // Disabling the button keeps a second click from marking the settings again.
  MarkForUpdate->setEnabled(false);
  QString text = QStringLiteral("%1 setting(s) marked for update: \"Update Changes Only\" in the upload window "
                                "sends them.")
                     .arg(marked);
  // The voice recorder's tables have no flag of their own: only a complete upload sends them.
  if (unmarked)
    text += QStringLiteral(" %1 cannot be marked (only \"Send Complete Config\" sends them).").arg(unmarked);
  // The new text replaces the whole summary, including any note about unsaved changes.
  Summary->setText(text);
}

void VerifyAgainstControllerCommand(Configuration& cfg, ControllerLink& link, QtUi& ui,
                                    const std::filesystem::path& appDir, QWidget* parent, bool askFirst) {
  // A link that is not over the cable stops here, before any question is asked.
  if (!OverCable(link)) {
    ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Unable to verify in DTMF Mode",
                joinLines({"You may not read the Quell back by radio (DTMF Mode)",
                           "Please connect directly by cable (Serial Port Mode) and try again"})});
    return;
  }
  ReadBackChoices choices;
  // The clock choice comes from the record and is never asked.
  choices.rtc = cfg.HasRTC;
  // With askFirst false, ap keeps the default of ReadBackChoices and no confirmation is shown.
  if (askFirst) {
    choices.ap = ui.message({Icon::Question, Buttons::YesNo, Answer::No, kVerifyOvixTitle,
                             "Do you have the Ovix (Autopatch) Option installed?" + std::string(kCrLf) +
                                 "Yes reads and compares its memory too.", QuestionId::VerifyOvix}) == Answer::Yes;
    // The estimate depends on the choices, so the Ovix question has to come first; std::lround
    // rounds to the nearest whole second.
    const long seconds = std::lround(ReadBackWireSeconds(cfg, choices));
    if (ui.message({Icon::Question, Buttons::YesNo, std::nullopt, kConfirmVerifyTitle,
                    "Reading the controller back takes about " + std::to_string(seconds) +
                        " seconds, and other operations of the Quell stop until it is complete. Are you sure you "
                        "want to do this?", QuestionId::VerifyConfirm}) != Answer::Yes)
      return;
  }
  const VerifyOutcome outcome = VerifyAgainstController(cfg, link, appDir, choices);
  switch (outcome.end) {
    case VerifyEnd::Cancelled: return;  // the read-back has said so
    case VerifyEnd::Failed: {
      // What the line did, in one line under the box's own words.
      std::vector<std::string> lines{outcome.problem, "", "Nothing was compared."};
      // The failure reason is added after a blank line, and only when the outcome carries one.
      if (outcome.failure) lines.insert(lines.end(), {"", FailureReasonLine(*outcome.failure)});
      ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kVerifyErrorTitle, joinLines(lines)});
      return;
    }
    case VerifyEnd::Agree:
    case VerifyEnd::Differ: break;
  }
  // The outcome is const here, so the window is built from a copy of it and shown through
  // ui.runModal.
  VerifyWindow window(cfg, outcome, parent);
  ui.runModal(&window);
}

}  // namespace korvo
