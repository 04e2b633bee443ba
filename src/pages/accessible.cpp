/*
 * Gives each control a spoken name, a spoken description and a place in the Tab order. A control's
 * description is rebuilt by describe from three properties kept on the widget: a refusal, a
 * changed flag and a base text. Each of the three public setters changes one property and then
 * rebuilds. Walk goes through a root's layouts in visual order, collecting controls and the label
 * met just before each. nameControls and orderFocus both use that order: the first names unnamed
 * controls and then separates duplicate names, the second chains the Tab order. A one-time
 * accessibility factory replaces Qt's interface for non-editable combo boxes.
 */
#include "pages/accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace korvo {

namespace {

// The three properties that hold the parts of a description. describe reads all three on every
// call, so each setter only has to change its own.
const char* kBase = "korvoBaseDescription";
const char* kChanged = "korvoChangedDescribed";
const char* kRefused = "korvoRefusedWhy";

// Puts the refusal first, then the changed note, then the base text: why "Too long", changed and
// base "1 to 5" give "Refused: Too long. Changed, not applied. 1 to 5". trimmed drops the trailing
// blank when the base is empty, and an unchanged text is not set again.
void describe(QWidget* w) {
  QString d;
  const QString why = w->property(kRefused).toString();
  if (!why.isEmpty()) d += QStringLiteral("Refused: ") + why + QStringLiteral(". ");
  if (w->property(kChanged).toBool()) d += QStringLiteral("Changed, not applied. ");
  d += w->property(kBase).toString();
  d = d.trimmed();
  if (w->accessibleDescription() != d) w->setAccessibleDescription(d);
}

// A control the user works with, as opposed to a frame or a panel holding controls.
bool isControl(const QWidget* w) {
  // Anything else (labels, frames, scroll areas, plain panels) is walked into rather than listed,
  // and a listed control is never walked into.
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w);
}

// Disabled now or not, a control the Tab key can reach once it is enabled.
bool takesFocus(const QWidget* w) { return w->focusPolicy() & Qt::TabFocus; }

// Removes rich-text tags, keeps the character after each '&' (so "&&" gives "&" and a mnemonic '&'
// vanishes), collapses whitespace and drops trailing colons: "<b>&Port:</b>" gives "Port".
QString labelWords(const QLabel* l) {
  QString t = l->text();
  t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  QString out;
  for (int k = 0; k < t.size(); ++k) {
    if (t[k] == QChar('&') && k + 1 < t.size()) {
      out += t[++k];
      continue;
    }
    out += t[k];
  }
  out = out.simplified();
  while (out.endsWith(QChar(':'))) out.chop(1);
  return out;
}

// What the user sees in order: the controls of `root` (and the label before each) walked
// through the layouts, grid cells by line and column.
struct Walk {
  // Controls in the order they are met.
  std::vector<QWidget*> controls;
  // The label met last before each control with no control between; only the first label is kept
  // if a control is reached twice.
  std::map<QWidget*, QLabel*> labelBefore;
  // The last non-empty label not yet given to a control.
  QLabel* pending = nullptr;
  const QWidget* root = nullptr;

  // A QLabel never counts as a control, so a label only waits in pending to name the next control
  // met.
  void widget(QWidget* w) {
    // Windows of their own (a list's popup) are not part of the view; the root may be one.
    if (!w || (w->isWindow() && w != root)) return;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (!l->text().isEmpty()) pending = l;
      return;
    }
    if (isControl(w)) {
      if (pending && !labelBefore.count(w)) labelBefore[w] = pending;
      pending = nullptr;
      controls.push_back(w);
      return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      widget(tabs->tabBar());
      for (int k = 0; k < tabs->count(); ++k) {
        // Cleared before each page, so a label at the end of one page never names the first
        // control of the next.
        pending = nullptr;
        widget(tabs->widget(k));
      }
      return;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
      widget(scroll->widget());
      return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
      for (int k = 0; k < stack->count(); ++k) widget(stack->widget(k));
      return;
    }
    // With a layout, only its items are visited, in layout order; child widgets outside the layout
    // are skipped.
    if (w->layout()) {
      layout(w->layout());
    } else {
      for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o)) widget(c);
    }
  }

  void item(QLayoutItem* it) {
    if (!it) return;
    if (it->widget())
      widget(it->widget());
    else if (it->layout())
      layout(it->layout());
  }

  void layout(QLayout* l) {
    // Grid items are stored in insertion order, so they are sorted by top-left cell, line first.
    // Added at (1,0), (0,1), (0,0), they are visited (0,0), (0,1), (1,0). The sort is stable, so
    // items sharing a cell keep insertion order.
    if (auto* grid = qobject_cast<QGridLayout*>(l)) {
      struct Cell {
        int row, column, index;
      };
      std::vector<Cell> cells;
      for (int k = 0; k < grid->count(); ++k) {
        int r, c, rs, cs;
        grid->getItemPosition(k, &r, &c, &rs, &cs);
        cells.push_back({r, c, k});
      }
      std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
      });
      for (const Cell& c : cells) item(grid->itemAt(c.index));
      return;
    }
    for (int k = 0; k < l->count(); ++k) item(l->itemAt(k));
  }
};

// The first frame around `w` whose caption `name` does not hold yet.
QString frameOf(const QWidget* w, const QWidget* root, const QString& name) {
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
    if (auto* g = qobject_cast<const QGroupBox*>(p); g && !g->title().isEmpty()) {
      QString t = g->title();
      t.remove(QChar('&'));
      if (!name.contains(t)) return t;
    }
  return {};
}

// A tab widget's page sits in a QStackedWidget whose parent is the tab widget. The ancestor whose
// parent is that stack is the page, and the nearest such tab widget gives the caption.
QString tabOf(const QWidget* w, const QWidget* root, const QString&) {
  for (const QWidget* p = w; p && p != root; p = p->parentWidget()) {
    auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget());
    auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs) {
      QString t = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(p)));
      t.remove(QChar('&'));
      return t;
    }
  }
  return {};
}

// Names set explicitly win; a button falls back to its text, then its tool tip, and other controls
// give empty. The result decides both which controls still need a name and how duplicates are
// grouped.
QString nameOf(const QWidget* w) {
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    QString t = b->text();
    t.remove(QChar('&'));
    return t.isEmpty() ? b->toolTip() : t;
  }
  return {};
}

// Qt's combo box tells the accessibility bus its current item as its name on Linux (the
// label is only a relation), so three ports' lists would all be called "NONE". This one
// says the name the control was given, its item as its value, and opens its list as
// Qt's does.
class NamedComboBox : public QAccessibleWidget {
 public:
  explicit NamedComboBox(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
  // Without a given name, the name is the current item, as with Qt's own interface.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && !combo()->accessibleName().isEmpty()) return combo()->accessibleName();
    if (t == QAccessible::Name || t == QAccessible::Value) return combo()->currentText();
    return QAccessibleWidget::text(t);
  }
  // The popup's view is the only child, so the bridge can reach the list items; childAt finds
  // nothing.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    return c && c->object() == combo()->view() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // Reported as expanded exactly while the popup list is visible.
    s.expanded = combo()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) combo()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Returns null for editable boxes and for any class name other than QComboBox, leaving those to
// Qt's default interface.
QAccessibleInterface* namedComboFactory(const QString& className, QObject* object) {
  auto* combo = qobject_cast<QComboBox*>(object);
  if (!combo || combo->isEditable() || className != QLatin1String("QComboBox")) return nullptr;
  return new NamedComboBox(combo);
}

}  // namespace

void installNamedComboBoxes() {
  // The static local is initialised once, so repeated calls from nameControls install the factory
  // a single time.
  static const bool installed = [] {
    QAccessible::installFactory(&namedComboFactory);
    return true;
  }();
  (void)installed;
}

void setBaseDescription(QWidget* control, const QString& description) {
  control->setProperty(kBase, description);
  describe(control);
}

void describeChanged(QWidget* control, bool changed) {
  // The isValid test makes a first call with false still store the flag and rebuild; afterwards
  // only a real change rebuilds.
  if (control->property(kChanged).toBool() == changed && control->property(kChanged).isValid()) return;
  control->setProperty(kChanged, changed);
  describe(control);
}

// An empty why removes the refusal from the description.
void describeRefused(QWidget* control, const QString& why) {
  control->setProperty(kRefused, why);
  describe(control);
}

// A label naming a control becomes its buddy, so the label's mnemonic focuses that control.
void nameControls(QWidget* root) {
  installNamedComboBoxes();
  Walk walk;
  walk.root = root;
  walk.widget(root);
  for (QWidget* w : walk.controls) {
    if (!w->accessibleName().isEmpty() || !nameOf(w).isEmpty()) continue;
    QLabel* label = nullptr;
    // An explicit buddy anywhere under root wins over the label before; if several labels name the
    // control, the last found is used.
    for (QLabel* l : root->findChildren<QLabel*>())
      if (l->buddy() == w) label = l;
    // A tab bar never takes the label before it, since that label belongs to whatever comes before
    // the tab widget.
    if (!label && walk.labelBefore.count(w) && !qobject_cast<const QTabBar*>(w)) {
      label = walk.labelBefore[w];
      if (!label->buddy()) label->setBuddy(w);
    }
    QString name = label ? labelWords(label) : QString();
    if (name.isEmpty()) name = frameOf(w, root, {});
    if (name.isEmpty()) name = w->toolTip();
    if (name.isEmpty() && qobject_cast<const QTabBar*>(w)) name = QStringLiteral("Tabs");
    if (!name.isEmpty()) w->setAccessibleName(name);
  }
  // Two controls that say the same: their frames, then their tabs, tell them apart.
  for (auto place : {&frameOf, &tabOf}) {
    // Rebuilt in each pass, because nameOf reads the names the frame pass just set. Two lists both
    // called "Macro" in frames "Low" and "High" become "Low Macro" and "High Macro"; names that
    // still clash are then told apart by their tabs.
    std::map<QString, std::vector<QWidget*>> byName;
    for (QWidget* w : walk.controls)
      if (takesFocus(w)) byName[nameOf(w)].push_back(w);
    for (auto& [name, same] : byName) {
      if (same.size() < 2 || name.isEmpty()) continue;
      for (QWidget* w : same) {
        const QString where = place(w, root, name);
        if (!where.isEmpty() && !name.contains(where)) w->setAccessibleName(where + QChar(' ') + name);
      }
    }
  }
}

// Only the Tab focus policy is checked, so disabled controls keep their place in the chain for
// when they are enabled.
void orderFocus(QWidget* root) {
  Walk walk;
  walk.root = root;
  walk.widget(root);
  QWidget* before = nullptr;
  for (QWidget* w : walk.controls) {
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    if (before) QWidget::setTabOrder(before, w);
    before = w;
  }
}

}  // namespace korvo
