#include "pages/page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>

#include "datfile/app_settings.h"
#include "model/checks.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "pages/accessible.h"
#include "pages/qt_text.h"

// The working copy: filled from the record, shown in the controls, written by their change
// handlers, coloured against the record, and checked when a box is left.

namespace korvo {

namespace {

const QColor kChangedColour(255, 0, 0);

}  // namespace

namespace {

std::string twoDigitNumber(long n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

}  // namespace

std::string& Page::temp(SettingId id, int i, int j) { return working_[{id, i, j}]; }

const std::string& Page::workingCopy(SettingId id, int i, int j) const {
  static const std::string empty;
  auto it = working_.find({id, i, j});
  return it == working_.end() ? empty : it->second;
}

const std::string& Page::recordValue(SettingId id, int i, int j) const { return settingValue(ctx_.cfg, id, i, j); }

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
  describeChanged(w, changed);
}

std::string Page::referenceValue(SettingId id, int i, int j) const { return recordValue(id, i, j); }

void Page::markChanged(QWidget* w, bool changed) {
  if (auto* frame = qobject_cast<QGroupBox*>(w)) {
    // The caption only: a palette would turn every control inside the frame red too.
    frame->setStyleSheet(changed ? QStringLiteral("QGroupBox::title { color: rgb(255, 0, 0); }") : QString());
    frame->setProperty("korvoChanged", changed);
    describeChanged(frame, changed);
    return;
  }
  setChangedColour(w, changed);
}

void Page::colour(Binding& b) {
  const bool changed = workingCopy(b.id, b.i, b.j) != referenceValue(b.id, b.i, b.j);
  setChangedColour(b.widget, changed);
  // An option group is one control: every button shows the colour.
  for (QRadioButton* r : b.buttons) setChangedColour(r, changed);
}

std::vector<std::pair<int, int>> Page::elementsOf(SettingId id) const {
  const SettingDef& d = settingDef(id);
  std::vector<std::pair<int, int>> out;
  if (d.count1 == 0) return {{0, 0}};
  const int n = slotCount(d, ctx_.cfg.HasRTC);
  for (int i = 1; i <= n; ++i) {
    if (d.count2 == 0) {
      out.emplace_back(i, 0);
    } else {
      for (int j = 1; j <= d.count2; ++j) out.emplace_back(i, j);
    }
  }
  return out;
}

void Page::choose(Chooser& c, int element) {
  // Choosing another element is no edit: the marker stays as it was.
  const int keep = marker();
  c.chosen = element;
  filling_ = true;
  for (auto& b : bindings_) {
    if (b.chooser != &c) continue;
    if (settingDef(b.id).count2)
      b.j = element;
    else
      b.i = element;
    showValue(b);
  }
  filling_ = false;
  updateDependents();
  for (auto& b : bindings_)
    if (b.chooser == &c) colour(b);
  setMarker(keep);
}

std::vector<SettingId> Page::editedSettings() const {
  std::vector<SettingId> ids;
  auto add = [&ids](SettingId id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  if (decl_ && !decl_->storeOrder.empty()) {
    for (const StoreStep& s : decl_->storeOrder)
      for (SettingId id : s.ids) add(id);
  }
  for (const auto& b : bindings_) add(b.id);
  return ids;
}

void Page::LoadWorkingCopy() {
  for (SettingId id : editedSettings())
    for (auto [i, j] : elementsOf(id)) working_[{id, i, j}] = recordValue(id, i, j);
}

void Page::showValue(Binding& b) {
  const std::string v =
      b.row && b.row->shownAs ? b.row->shownAs(workingCopy(b.id, b.i, b.j)) : workingCopy(b.id, b.i, b.j);
  QSignalBlocker block(b.widget);
  switch (b.kind) {
    case Kind::Text: {
      static_cast<QLineEdit*>(b.widget)->setText(toQ(v));
      break;
    }
    case Kind::MacroList: {
      // Item value - 1 (or the item of that value, with "NONE" first): a value that reads
      // as 0 (or is no macro number) selects nothing.
      auto* combo = static_cast<QComboBox*>(b.widget);
      long n = LenientNumber(v);
      const int at = b.row && b.row->noneItem ? static_cast<int>(n) : static_cast<int>(n - 1);
      const bool valid = b.row && b.row->noneItem ? n >= 0 : n >= 1;
      combo->setCurrentIndex(valid && at < combo->count() ? at : -1);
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
    case Kind::Options: {
      const auto& options = b.row->options;
      size_t on = static_cast<size_t>(b.row->fallbackOption);
      for (size_t k = 0; k < options.size(); ++k)
        if (v == options[k].value) on = k;
      if (b.row->fallbackOption < 0 && on >= b.buttons.size()) {
        // No value of the group: every button clear (exclusive buttons only clear that way).
        for (QRadioButton* r : b.buttons) {
          QSignalBlocker blockButton(r);
          r->setAutoExclusive(false);
          r->setChecked(false);
          r->setAutoExclusive(true);
        }
        break;
      }
      // Setting one button of the group clears the others.
      if (on < b.buttons.size()) {
        QSignalBlocker blockButton(b.buttons[on]);
        b.buttons[on]->setChecked(true);
      }
      break;
    }
  }
}

void Page::ShowWorkingCopy() {
  filling_ = true;
  for (auto& b : bindings_) showValue(b);
  filling_ = false;
  updateDependents();
  for (auto& b : bindings_) {
    setChangedColour(b.widget, false);
    for (QRadioButton* r : b.buttons) setChangedColour(r, false);
  }
}

std::string Page::controlValue(const Binding& b) const {
  switch (b.kind) {
    case Kind::Text: {
      std::string v = trimBlanks(fromQ(static_cast<QLineEdit*>(b.widget)->text()));
      if (b.row && b.row->minusAsA) std::replace(v.begin(), v.end(), '-', 'A');
      if (b.row && b.row->upper) v = upperAscii(v);
      return v;
    }
    case Kind::MacroList: {
      auto* combo = static_cast<const QComboBox*>(b.widget);
      if (combo->currentIndex() < 0) return workingCopy(b.id, b.i, b.j);
      long n = combo->currentData().toLongLong();
      const bool plain = b.row && !settingSpec(b.id).twoDigits;
      return plain ? std::to_string(n) : twoDigitNumber(n);
    }
    case Kind::TableList: {
      auto* combo = static_cast<const QComboBox*>(b.widget);
      if (combo->currentIndex() < 0) return workingCopy(b.id, b.i, b.j);
      const long n = combo->currentData().toLongLong();
      return b.row && settingSpec(b.id).twoDigits ? twoDigitNumber(n) : std::to_string(n);
    }
    case Kind::Check:
      return static_cast<const QCheckBox*>(b.widget)->isChecked() ? "1" : "0";
    case Kind::Options:
      for (size_t k = 0; k < b.buttons.size(); ++k)
        if (b.buttons[k]->isChecked()) return b.row->options[k].value;
      return workingCopy(b.id, b.i, b.j);
  }
  return {};
}

void Page::changed(Binding& b) {
  if (filling_) return;
  std::string& w = working_[{b.id, b.i, b.j}];
  w = b.row && b.row->storedAs ? b.row->storedAs(controlValue(b), w) : controlValue(b);
  colour(b);
  if (b.kind == Kind::Text) {
    setMarker(b.fieldNo);
    if (b.element == Element::PerItem) lastItem_[b.fieldNo] = {b.i, b.j};
  } else if (!(b.row && b.row->keepsMarker)) {
    setMarker(0);
  } else {
    listEdited_ = true;
  }
  updateDependents();
  valueChanged(b.id, b.i, b.j);
}

bool Page::validate(Binding& b) {
  auto* edit = static_cast<QLineEdit*>(b.widget);
  const char* to = !b.row ? "0" : b.row->numericOnly || b.row->emptyGiven ? b.row->emptyTo : nullptr;
  if (to && trimBlanks(fromQ(edit->text())).empty()) edit->setText(toQ(expand(to, b.i, b.j, 0, 0)));
  if (b.row && b.row->tidy) {
    // The tidied form goes into the box, and through its change handler into the copy.
    const QString tidy = toQ(b.row->tidy(workingCopy(b.id, b.i, b.j)));
    if (tidy != edit->text()) edit->setText(tidy);
  }
  if (!b.row) return true;
  if (!checkDeclared(b)) return false;
  const std::string v = workingCopy(b.id, b.i, b.j);
  if (b.row->padLength && static_cast<int>(v.size()) < b.row->padLength && !v.empty() &&
      !(b.row->shownAs && b.row->shownAs(v) != v))
    edit->setText(toQ(std::string(b.row->padLength - v.size(), '0') + v));
  return true;
}

bool Page::checkDeclared(Binding& b) {
  const RowDecl& row = *b.row;
  const SettingSpec& spec = settingSpec(b.id);
  const int lo = row.bounds ? row.bounds->first : spec.lo;
  const int hi = row.bounds ? row.bounds->second : spec.hi;
  std::optional<MessageDecl> failed;
  if (row.ownCheck) {
    failed = row.ownCheck(*this, b.i, b.j);
  } else {
    const std::string& v = workingCopy(b.id, b.i, b.j);
    bool ok = true;
    switch (spec.kind) {
      case ValueKind::Whole:
      case ValueKind::MacroNumber:
        ok = CheckWholeNumber(v, static_cast<int16_t>(lo), static_cast<int16_t>(hi)) == kValid;
        break;
      case ValueKind::WholeLong: ok = CheckWholeNumberLong(v, lo, hi) == kValid; break;
      case ValueKind::Dtmf:
        ok = CheckDtmfDigits(v, static_cast<int16_t>(lo), static_cast<int16_t>(hi)) == kValid;
        break;
      case ValueKind::Flag: ok = CheckFlag(v) == kValid; break;
      case ValueKind::List:
        if (row.portContext)
          ok = FindPortSelection(v, *row.portContext).has_value();
        else if (b.table)
          ok = FindValue(*b.table, v).has_value();
        break;
      case ValueKind::Special:
      case ValueKind::Unchecked: break;
    }
    if (!ok) failed = row.message;
  }
  // The model's check has the last word: a value the load would refuse (a line break, a
  // character outside what the setting may hold, too long, a broken rule across settings)
  // never passes, whatever the page's own check said. A part of a split setting is checked
  // when its parts are put together.
  // A character outside Latin-1 has no byte in the record (it would turn into "?").
  bool latin1 = true;
  if (b.kind == Kind::Text)
    for (QChar c : static_cast<const QLineEdit*>(b.widget)->text()) latin1 = latin1 && c.unicode() <= 0xFF;
  if (!failed && row.partNo == 0 && !row.bounds) {
    const std::string& v = workingCopy(b.id, b.i, b.j);
    if (!latin1 || !settingValid(workingRecord(), b.id, v, b.i, b.j)) {
      // Heard on the box as well, as any other refusal.
      tellNotAccepted(b, true);
      return false;
    }
  }
  if (!failed) {
    describeRefused(b.widget, {});
    return true;
  }
  const std::string why = expand(failed->text, b.i, b.j, lo, hi);
  // The screen reader hears the refusal on the box as well as in the message box.
  describeRefused(b.widget, toQ(why));
  fieldMessage(expand(failed->title, b.i, b.j, lo, hi), why);
  return false;
}

void Page::tellNotAccepted(const Binding& b, bool describe) {
  const RowDecl& row = *b.row;
  const SettingSpec& spec = settingSpec(b.id);
  const int lo = row.bounds ? row.bounds->first : spec.lo;
  const int hi = row.bounds ? row.bounds->second : spec.hi;
  MessageDecl m = row.message;
  if (!m.text) m = MessageDecl{*row.caption ? row.caption : "Invalid Value", kNotAcceptedText};
  const std::string why = expand(m.text, b.i, b.j, lo, hi);
  if (describe) describeRefused(b.widget, toQ(why));
  fieldMessage(expand(m.title, b.i, b.j, lo, hi), why);
}

Settings Page::workingRecord() const {
  Settings s = ctx_.cfg;
  for (const auto& [key, value] : working_) {
    const auto& [id, i, j] = key;
    const SettingDef& def = settingDef(id);
    // Parts of a split setting live at second indexes the setting does not have.
    if (j != 0 && def.count2 == 0) continue;
    if ((def.count1 == 0) != (i == 0)) continue;
    settingValue(s, id, i, j) = value;
  }
  return s;
}

void Page::updateDependents() {
  if (!decl_) return;
  for (const DependencyDecl& d : decl_->dependencies) {
    for (auto& b : bindings_) {
      if (std::find(d.targets.begin(), d.targets.end(), b.id) == d.targets.end()) continue;
      // The source of the same element: the port's, or the item's.
      const bool on = d.enables(workingCopy(d.source, b.i, b.j));
      b.widget->setEnabled(on);
      if (b.label) b.label->setEnabled(on);
    }
  }
}

void Page::reloadSettings(const std::vector<SettingId>& ids) {
  auto reloaded = [&ids](SettingId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  for (SettingId id : ids)
    for (auto [i, j] : elementsOf(id)) working_[{id, i, j}] = recordValue(id, i, j);
  filling_ = true;
  for (auto& b : bindings_)
    if (reloaded(b.id)) showValue(b);
  filling_ = false;
  updateDependents();
  for (auto& b : bindings_) colour(b);
  for (SettingId id : editedSettings())
    for (auto [i, j] : elementsOf(id))
      if (workingCopy(id, i, j) != recordValue(id, i, j)) return;
  setMarker(-1);
  listEdited_ = false;
}

}  // namespace korvo
