/*
 * Builds the Scheduler page from its declaration, then adds a Set Clock button and a wrapping note
 * below the existing rows of the Real Time Clock group. A click calls ClockSet_Click, which runs
 * SetClock on the page's link inside runGuarded and returns its result.
 */
#include "pages/scheduler_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "pages/page_decls.h"
#include "program/clock_setting.h"

namespace korvo {

const PageDecl& SchedulerPage::declaration() { return SchedulerDeclaration(); }

SchedulerPage::SchedulerPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  QGroupBox* clock = groupBox("Real Time Clock");
  auto* grid = static_cast<QGridLayout*>(clock->layout());
  // rowCount is the first free row. The earlier rows get stretch 0 and the row after the note gets
  // stretch 1, so spare height gathers below the note.
  const int row = grid->rowCount();
  for (int r = 0; r < row; ++r) grid->setRowStretch(r, 0);
  clockSet_ = new QPushButton(QStringLiteral("Set Clock"), clock);
  clockSet_->setObjectName(QStringLiteral("ClockSet"));
  grid->addWidget(clockSet_, row, 0, Qt::AlignLeft);
  auto* noteLabel = new QLabel(
      QStringLiteral("Note: Setting the Clock will immediately set the Quell clock and calendar to your computer's "
                     "system time"),
      clock);
  noteLabel->setWordWrap(true);
  grid->addWidget(noteLabel, row + 1, 0, 1, 2);
  grid->setRowStretch(row + 2, 1);
  connect(clockSet_, &QPushButton::clicked, this, [this] { ClockSet_Click(); });
}

bool SchedulerPage::ClockSet_Click() {
  bool ok = false;
  runGuarded("ClockSet_Click", [&] { ok = SetClock(ctx_.link); });
  return ok;
}

}  // namespace korvo
