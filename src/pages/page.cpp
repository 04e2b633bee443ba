#include "pages/page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>

#include "app/focus_guard.h"
#include "app/qt_ui.h"
#include "datfile/app_settings.h"
#include "datfile/error_log.h"
#include "model/configuration.h"
#include "platform/ui.h"

namespace korvo {

namespace {

const QColor kChangedColour(255, 0, 0);

}  // namespace

Page::Page(PageContext& ctx, const PageInfo& info, QWidget* parent) : QWidget(parent), ctx_(ctx), info_(info) {
  setObjectName(QString::fromLatin1(info.formName));
}

Page::~Page() = default;

int Page::marker() const { return ctx_.cfg.UnappliedMarker[info_.tabIndex + 1]; }

void Page::setMarker(int marker) { ctx_.cfg.UnappliedMarker[info_.tabIndex + 1] = marker; }

std::string& Page::temp(SettingId id, int index) { return working_[{id, index}]; }

const std::string& Page::workingCopy(SettingId id, int index) const {
  static const std::string empty;
  auto it = working_.find({id, index});
  return it == working_.end() ? empty : it->second;
}

const std::string& Page::recordValue(SettingId id, int index) const { return settingValue(ctx_.cfg, id, index); }

QWidget* Page::control(SettingId id, int index) const {
  for (const auto& b : bindings_)
    if (b.id == id && b.index == index) return b.widget;
  return nullptr;
}

bool Page::isMarkedChanged(const QWidget* control) { return control && control->property("korvoChanged").toBool(); }

void Page::setChangedColour(QWidget* w, bool changed) {
  if (isMarkedChanged(w) == changed && w->property("korvoChanged").isValid()) return;
  if (changed) {
    QPalette pal = w->palette();
    // Not the disabled colours: a disabled control must still look disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
      for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(g, r, kChangedColour);
    w->setPalette(pal);
  } else {
    // The desktop's own text colour (black on the usual light themes).
    w->setPalette(QPalette());
  }
  w->setProperty("korvoChanged", changed);
}

// ---- binding ----

QLineEdit* Page::bindText(QLineEdit* edit, SettingId id, int index, int fieldNo, Element element, FieldCheck check,
                          bool numericOnly) {
  bindings_.push_back({Kind::Text, edit, id, index, fieldNo, element, std::move(check), numericOnly});
  Binding* b = &bindings_.back();
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::textChanged, this, [this, b] { changed(*b); });
  return edit;
}

QComboBox* Page::bindMacroList(QComboBox* combo, SettingId id, int index) {
  bindings_.push_back({Kind::MacroList, combo, id, index});
  Binding* b = &bindings_.back();
  connect(combo, &QComboBox::currentIndexChanged, this, [this, b] { changed(*b); });
  return combo;
}

QComboBox* Page::bindTableList(QComboBox* combo, SettingId id, int index, const ChoiceTable& table) {
  bindings_.push_back({Kind::TableList, combo, id, index});
  Binding* b = &bindings_.back();
  b->table = &table;
  connect(combo, &QComboBox::currentIndexChanged, this, [this, b] { changed(*b); });
  return combo;
}

QCheckBox* Page::bindCheck(QCheckBox* box, SettingId id, int index) {
  bindings_.push_back({Kind::Check, box, id, index});
  Binding* b = &bindings_.back();
  connect(box, &QCheckBox::toggled, this, [this, b] { changed(*b); });
  return box;
}

Page::Binding* Page::bindingOf(const QObject* widget) {
  for (auto& b : bindings_)
    if (b.widget == widget) return &b;
  return nullptr;
}

// ---- the page's life ----

void Page::Form_Load() {
  filling_ = true;
  // Lists get their items before any value is shown; a list starts without a selection.
  for (auto& b : bindings_) {
    auto* combo = qobject_cast<QComboBox*>(b.widget);
    if (!combo || combo->count() > 0) continue;
    QSignalBlocker block(combo);
    const std::vector<ListItem> items =
        b.kind == Kind::TableList ? FillList(*b.table) : FillList(GeneratedList::MacroNumbers);
    for (const ListItem& item : items) combo->addItem(toQ(item.text), QVariant::fromValue<qlonglong>(item.data));
    combo->setCurrentIndex(-1);
  }
  filling_ = false;
  LoadWorkingCopy();
  ShowWorkingCopy();
  selectFirstTab();
  currentPort_ = 1;
  setMarker(-1);
}

void Page::LoadWorkingCopy() {
  for (const auto& b : bindings_) working_[{b.id, b.index}] = recordValue(b.id, b.index);
}

void Page::showValue(Binding& b) {
  const std::string& v = workingCopy(b.id, b.index);
  QSignalBlocker block(b.widget);
  switch (b.kind) {
    case Kind::Text:
      static_cast<QLineEdit*>(b.widget)->setText(toQ(v));
      break;
    case Kind::MacroList: {
      // Item value - 1: a value that reads as 0 (or is no macro number) selects nothing.
      auto* combo = static_cast<QComboBox*>(b.widget);
      long n = LenientNumber(v);
      combo->setCurrentIndex(n >= 1 && n <= combo->count() ? static_cast<int>(n - 1) : -1);
      break;
    }
    case Kind::TableList: {
      // The first item whose data equals the value; none: the selection stays as it was.
      auto* combo = static_cast<QComboBox*>(b.widget);
      long n = LenientNumber(v);
      for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toLongLong() == n) {
          combo->setCurrentIndex(i);
          break;
        }
      }
      break;
    }
    case Kind::Check:
      static_cast<QCheckBox*>(b.widget)->setChecked(LenientNumber(v) != 0);
      break;
  }
}

void Page::ShowWorkingCopy() {
  filling_ = true;
  for (auto& b : bindings_) showValue(b);
  filling_ = false;
  updateDependents();
  for (auto& b : bindings_) setChangedColour(b.widget, false);
}

std::string Page::controlValue(const Binding& b) const {
  switch (b.kind) {
    case Kind::Text:
      return trimBlanks(fromQ(static_cast<QLineEdit*>(b.widget)->text()));
    case Kind::MacroList: {
      auto* combo = static_cast<const QComboBox*>(b.widget);
      if (combo->currentIndex() < 0) return workingCopy(b.id, b.index);
      long n = combo->currentData().toLongLong();
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02ld", n);
      return buf;
    }
    case Kind::TableList: {
      auto* combo = static_cast<const QComboBox*>(b.widget);
      if (combo->currentIndex() < 0) return workingCopy(b.id, b.index);
      return std::to_string(combo->currentData().toLongLong());
    }
    case Kind::Check:
      return static_cast<const QCheckBox*>(b.widget)->isChecked() ? "1" : "0";
  }
  return {};
}

void Page::changed(Binding& b) {
  if (filling_) return;
  std::string value = controlValue(b);
  working_[{b.id, b.index}] = value;
  setChangedColour(b.widget, value != recordValue(b.id, b.index));
  if (b.kind == Kind::Text) {
    setMarker(b.fieldNo);
    if (b.element == Element::PerItem) lastItem_[b.fieldNo] = b.index;
  } else {
    setMarker(0);
  }
  updateDependents();
}

bool Page::validate(Binding& b) {
  auto* edit = static_cast<QLineEdit*>(b.widget);
  if (trimBlanks(fromQ(edit->text())).empty()) edit->setText(QStringLiteral("0"));
  if (!b.check) return true;
  return b.check(b.index);
}

void Page::keepFocus(QWidget* w) { keepFocusAfterFailedCheck(w, Qt::OtherFocusReason); }

bool Page::eventFilter(QObject* watched, QEvent* event) {
  Binding* b = bindingOf(watched);
  if (!b || b->kind != Kind::Text) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && b->numericOnly) {
    // Number-only typing: printable keys other than digits are refused. Pasted text is
    // still caught by the check.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && text.size() == 1 &&
        text[0].isPrint() && !text[0].isDigit())
      return true;
  } else if (event->type() == QEvent::FocusOut) {
    auto* focus = static_cast<QFocusEvent*>(event);
    if (userFocusChange(focus->reason()) && b->widget->isVisible() && !validate(*b))
      keepFocusAfterFailedCheck(b->widget, focus->reason());
  }
  return QWidget::eventFilter(watched, event);
}

bool Page::DoApply() {
  const int m = marker();
  if (m > 0) {
    // Only the field edited last is checked again: the others were checked on leaving.
    Binding* field = nullptr;
    for (auto& b : bindings_) {
      if (b.kind != Kind::Text || b.fieldNo != m) continue;
      int wanted = b.element == Element::PerPort   ? currentPort_
                   : b.element == Element::PerItem ? (lastItem_.count(m) ? lastItem_[m] : 1)
                                                   : 0;
      if (b.index == wanted) {
        field = &b;
        break;
      }
    }
    if (field && !validate(*field)) {
      keepFocus(field->widget);
      ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                       "Changes were NOT applied due to errors"});
      return false;
    }
  }
  storeChanges();
  // Pages that count flags left over from earlier Applies mark unsaved afterwards.
  if (!markUnsavedAtOnce_ && pageFlagsPending()) ctx_.cfg.Saved = false;
  LoadWorkingCopy();
  ShowWorkingCopy();
  setMarker(-1);
  return true;
}

bool Page::store(SettingId id, int index, bool& flag) {
  const std::string& w = workingCopy(id, index);
  std::string& r = settingValue(ctx_.cfg, id, index);
  if (w == r) return false;
  flag = true;
  r = w;
  if (markUnsavedAtOnce_) ctx_.cfg.Saved = false;
  return true;
}

void Page::CancelChanges() {
  MessageBoxSpec box{Icon::Question, Buttons::YesNo, std::nullopt, cancelTitle(),
                     cancelSentence() + kCrLf + kCrLf + "Yes to proceed, No to return to editing without cancelling"};
  if (ctx_.ui.message(box) != Answer::Yes) return;
  LoadWorkingCopy();
  ShowWorkingCopy();
  setMarker(-1);
}

bool Page::CheckUnappliedChanges() {
  if (marker() == -1) return false;
  ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, info_.unappliedTitle, info_.unappliedText});
  return true;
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
