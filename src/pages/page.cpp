#include "pages/page.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/configuration.h"
#include "pages/accessible.h"
#include "pages/focus_guard.h"
#include "pages/qt_text.h"
#include "platform/error_report.h"
#include "platform/ui.h"

// The page itself: its marker, what it shows of itself, its load and its guard. The rest
// of the pattern lives in files of their own: page_build.cpp (widgets from the declaration),
// page_values.cpp (the working copy, colours and checks), page_focus.cpp (entering and
// leaving boxes) and page_apply.cpp (Apply and Cancel Changes).

namespace korvo {

Page::Page(PageContext& ctx, const PageInfo& info, QWidget* parent) : QWidget(parent), ctx_(ctx), info_(info) {
  setObjectName(QString::fromLatin1(info.formName));
  installNamedComboBoxes();
  watchUserInput();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

Page::~Page() = default;

int Page::marker() const { return ctx_.cfg.UnappliedMarker[info_.tabIndex + 1]; }

void Page::setMarker(int marker) { ctx_.cfg.UnappliedMarker[info_.tabIndex + 1] = marker; }

const Configuration& Page::record() const { return ctx_.cfg; }

Ui& Page::ui() const { return ctx_.ui; }

QWidget* Page::control(SettingId id, int i, int j) const {
  for (const auto& b : bindings_)
    if (b.id == id && b.i == i && b.j == j) return b.widget;
  return nullptr;
}

QComboBox* Page::chooser(const char* object, int port) const {
  for (const auto& c : choosers_)
    if (c.port == port && std::string(c.decl->object) == object) return c.combo;
  return nullptr;
}

QGroupBox* Page::groupBox(const char* caption, int port) const {
  for (const auto& [key, box] : boxes_)
    if (key.first == caption && key.second == port) return box;
  return nullptr;
}

// ---- the page's life ----

void Page::Form_Load() {
  // Everything a page adds to its declaration exists by now: name it and put the Tab key's
  // order right (Apply and Cancel Changes after every field).
  if (SSTab1_) SSTab1_->tabBar()->setAccessibleName(QString::fromLatin1(info_.tabCaption) + QStringLiteral(" tabs"));
  nameControls(this);
  orderFocus(this);
  filling_ = true;
  // Lists get their items before any value is shown; a list starts without a selection.
  for (auto& b : bindings_) {
    auto* combo = qobject_cast<QComboBox*>(b.widget);
    if (!combo || combo->count() > 0) continue;
    QSignalBlocker block(combo);
    if (b.row && b.row->noneItem) combo->addItem(QStringLiteral("NONE"), QVariant::fromValue<qlonglong>(0));
    const std::vector<ListItem> items = b.row && b.kind == Kind::TableList ? listItems(*b.row, b.id)
                                        : b.kind == Kind::TableList        ? FillList(*b.table)
                                                                           : FillList(GeneratedList::MacroNumbers);
    for (const ListItem& item : items) combo->addItem(toQ(item.text), QVariant::fromValue<qlonglong>(item.data));
    combo->setCurrentIndex(-1);
  }
  for (auto& c : choosers_) {
    QSignalBlocker block(c.combo);
    c.combo->clear();
    const int last = c.decl->slotsOf ? slotCount(settingDef(*c.decl->slotsOf), ctx_.cfg.HasRTC) : c.decl->last;
    for (int n = c.decl->first; n <= last; ++n) c.combo->addItem(QString::number(n), QVariant::fromValue<qlonglong>(n));
  }
  filling_ = false;
  LoadWorkingCopy();
  // Every chooser starts at its first element.
  for (auto& c : choosers_) {
    QSignalBlocker block(c.combo);
    c.combo->setCurrentIndex(0);
    c.chosen = c.decl->first;
    for (auto& b : bindings_) {
      if (b.chooser != &c) continue;
      (settingDef(b.id).count2 ? b.j : b.i) = c.chosen;
    }
  }
  ShowWorkingCopy();
  selectFirstTab();
  currentPort_ = 1;
  setMarker(-1);
  listEdited_ = false;
}

void Page::selectFirstTab() {
  if (!SSTab1_) return;
  QSignalBlocker block(SSTab1_);
  SSTab1_->setCurrentIndex(0);
}

bool Page::CheckUnappliedChanges() {
  if (marker() == -1 && !listEdited_) return false;
  ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, info_.unappliedTitle, info_.unappliedText});
  return true;
}

void Page::placeBesideTabs(QWidget* panel) {
  const int at = contentLayout_->indexOf(SSTab1_);
  if (at < 0) {
    contentLayout_->insertWidget(0, panel);
    return;
  }
  contentLayout_->removeWidget(SSTab1_);
  auto* row = new QHBoxLayout;
  row->addWidget(SSTab1_, 1);
  row->addWidget(panel, 0);
  contentLayout_->insertLayout(at, row);
}

void Page::runGuarded(const char* procedure, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ReportError(ctx_.ui, info_.formName, procedure, "", "", e);
  }
}

void Page::fieldMessage(const std::string& title, const std::string& text) {
  ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, title, text});
}

}  // namespace korvo
