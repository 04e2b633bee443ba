#include "pages/page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "datfile/app_settings.h"
#include "model/checks.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "pages/accessible.h"
#include "pages/focus_guard.h"
#include "pages/page_words.h"
#include "pages/qt_text.h"
#include "platform/error_report.h"
#include "platform/ui.h"

namespace korvo {

namespace {

const QColor kChangedColour(255, 0, 0);

QString controlName(const char* object, int n) {
  return n ? QString::fromLatin1(object) + QChar('_') + QString::number(n) : QString::fromLatin1(object);
}

std::string twoDigitNumber(long n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

}  // namespace

Page::Page(PageContext& ctx, const PageInfo& info, QWidget* parent) : QWidget(parent), ctx_(ctx), info_(info) {
  setObjectName(QString::fromLatin1(info.formName));
  installNamedComboBoxes();
  watchUserInput();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void Page::focusMoved(QWidget* now) {
  Binding* b = leftUnchecked_;
  if (!b || !now || now == b->widget || now->property("korvoEnterWithoutCheck").toBool()) return;
  leftUnchecked_ = nullptr;
  // Only what the user moves to inside this window counts (not a message box).
  if (now->window() != window() || !b->widget->isVisible()) return;
  const bool valid = validate(*b);
  if (!valid)
    keepFocusAfterFailedCheck(b->widget, QApplication::mouseButtons() != Qt::NoButton ? Qt::MouseFocusReason
                                                                                       : Qt::TabFocusReason);
  boxLeft(b->id, b->i, b->j, valid);
}

Page::~Page() = default;

int Page::marker() const { return ctx_.cfg.UnappliedMarker[info_.tabIndex + 1]; }

void Page::setMarker(int marker) { ctx_.cfg.UnappliedMarker[info_.tabIndex + 1] = marker; }

std::string& Page::temp(SettingId id, int i, int j) { return working_[{id, i, j}]; }

const Configuration& Page::record() const { return ctx_.cfg; }

Ui& Page::ui() const { return ctx_.ui; }

const std::string& Page::workingCopy(SettingId id, int i, int j) const {
  static const std::string empty;
  auto it = working_.find({id, i, j});
  return it == working_.end() ? empty : it->second;
}

const std::string& Page::recordValue(SettingId id, int i, int j) const { return settingValue(ctx_.cfg, id, i, j); }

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

// ---- binding by hand ----

QComboBox* Page::bindTableList(QComboBox* combo, SettingId id, int index, const ChoiceTable& table) {
  bindings_.push_back({Kind::TableList, combo, id, index, 0});
  Binding* b = &bindings_.back();
  b->table = &table;
  connect(combo, &QComboBox::currentIndexChanged, this, [this, b] { changed(*b); });
  return combo;
}

QCheckBox* Page::bindCheck(QCheckBox* box, SettingId id, int index) {
  bindings_.push_back({Kind::Check, box, id, index, 0});
  Binding* b = &bindings_.back();
  connect(box, &QCheckBox::toggled, this, [this, b] { changed(*b); });
  return box;
}

Page::Binding* Page::bindingOf(const QObject* widget) {
  for (auto& b : bindings_)
    if (b.widget == widget) return &b;
  return nullptr;
}

// ---- building from the declaration ----

namespace {

// A scroll area as tall as what it holds while there is room: the page's buttons then sit
// right under the fields, and only a window too small for the page makes it scroll.
class PageScrollArea : public QScrollArea {
 public:
  explicit PageScrollArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("PageScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    QSize inner = widget() ? widget()->sizeHint() : QSize();
    if (widget() && widget()->hasHeightForWidth() && width() > 0)
      inner.setHeight(widget()->heightForWidth(width() - m.left() - m.right()));
    return inner + QSize(m.left() + m.right(), m.top() + m.bottom());
  }
  // Wrapped notes take the lines the width leaves them.
  bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
  int heightForWidth(int w) const override {
    const QMargins m = contentsMargins();
    return widget()->heightForWidth(w - m.left() - m.right()) + m.top() + m.bottom();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // What it holds grew or shrank (lists filled, a panel shown): the page lays it out anew.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

void Page::build(const PageDecl& decl) {
  decl_ = &decl;
  markUnsavedAtOnce_ = decl.unsaved == UnsavedRule::AtOnce;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  // Everything above Apply and Cancel Changes scrolls when the window is smaller than it.
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("PageContent"));
  contentLayout_ = new QVBoxLayout(content);
  contentLayout_->setContentsMargins(0, 0, 0, 0);
  const bool tabbed = decl.tabs.size() > 1 || (decl.tabs.size() == 1 && *decl.tabs[0].caption);
  if (tabbed) {
    SSTab1_ = new QTabWidget(content);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    // Clicking a tab takes the focus, so a box being left is checked first.
    SSTab1_->tabBar()->setFocusPolicy(Qt::StrongFocus);
    for (const TabDecl& t : decl.tabs) {
      const int count = t.perPort ? 3 : t.count;
      for (int p = 1; p <= std::max(count, 1); ++p) {
        auto* tab = new QWidget;
        buildTab(tab, t, count ? p : 0);
        const QString caption = t.perPort ? QStringLiteral("Port %1").arg(p)
                                : count   ? toQ(expand(t.caption, p, 0, 0, 0))
                                          : QString::fromLatin1(t.caption);
        SSTab1_->addTab(tab, caption);
        SSTab1_->tabBar()->setTabData(SSTab1_->count() - 1, count ? p : 0);
      }
    }
    // Only the tabs of a port (or element) move the current port.
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this](int index) {
      if (index < 0) return;
      const int port = SSTab1_->tabBar()->tabData(index).toInt();
      if (port > 0) setCurrentPort(port);
    });
    if (decl.aside.empty()) {
      contentLayout_->addWidget(SSTab1_);
    } else {
      auto* row = new QHBoxLayout;
      row->addWidget(SSTab1_, 1);
      auto* side = new QWidget(content);
      auto* grid = new QGridLayout(side);
      grid->setContentsMargins(0, 0, 0, 0);
      tabChooser_ = nullptr;
      buildingTab_ = nullptr;
      for (const GroupDecl& g : decl.aside) buildGroup(grid, g, 0, side);
      grid->setRowStretch(grid->rowCount(), 1);
      row->addWidget(side, 0);
      contentLayout_->addLayout(row);
    }
  } else if (!decl.tabs.empty()) {
    auto* body = new QWidget(content);
    buildTab(body, decl.tabs[0], 0);
    contentLayout_->addWidget(body);
  }
  auto* scroll = new PageScrollArea(this);
  scroll->setWidget(content);
  outer->addWidget(scroll);

  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
  apply->setObjectName(QStringLiteral("Apply"));
  auto* cancel = new QPushButton(QString::fromLatin1(decl.cancelCaption), this);
  cancel->setObjectName(QStringLiteral("CancelChanges"));
  connect(apply, &QPushButton::clicked, this, [this] { runGuarded("Apply", [this] { DoApply(); }); });
  // Cancel Changes is the way out of a value the page refuses: reaching it checks no box.
  // Answered No, the user goes back to the box being left.
  enterWithoutCheck(cancel);
  connect(cancel, &QPushButton::clicked, this, [this] {
    runGuarded("CancelChanges", [this] {
      Binding* leaving = leftUnchecked_;
      leftUnchecked_ = nullptr;
      CancelChanges();
      if (leaving && marker() != -1) {
        keepFocus(leaving->widget);
        leftUnchecked_ = nullptr;
      }
    });
  });
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  if (*decl.buttonsNote) buttons->addWidget(new QLabel(QString::fromLatin1(decl.buttonsNote), this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  // The buttons stay right under the fields when the window is tall.
  outer->addStretch(1);
}

void Page::buildTab(QWidget* tab, const TabDecl& t, int port) {
  tabChooser_ = nullptr;
  buildingTab_ = &t;
  auto* grid = new QGridLayout(tab);
  int lastRow = 0, lastColumn = 0;
  for (const GroupDecl& g : t.groups) {
    buildGroup(grid, g, port, tab);
    lastRow = std::max(lastRow, g.row + g.rowSpan);
    lastColumn = std::max(lastColumn, g.column + g.columnSpan);
  }
  grid->setRowStretch(lastRow, 1);
  for (int c = 0; c < lastColumn; ++c) grid->setColumnStretch(c, 1);
}

void Page::buildGroup(QGridLayout* grid, const GroupDecl& g, int tabPort, QWidget* tab) {
  // A frame of one port's controls on a page without port tabs.
  const int port = g.element ? g.element : tabPort;
  buildingGroup_ = &g;
  QWidget* frame;
  if (*g.caption) {
    auto* box = new QGroupBox(QString::fromLatin1(g.caption), tab);
    boxes_.push_back({{g.caption, port}, box});
    frame = box;
  } else {
    frame = new QWidget(tab);
  }
  auto* gl = new QGridLayout(frame);
  if (!*g.caption) gl->setContentsMargins(0, 0, 0, 0);
  int r = 0;
  auto label = [&](const QString& text) { return new QLabel(text, tab); };
  auto withUnit = [&](QWidget* control, const char* unit) -> QWidget* {
    if (!unit || !*unit) return control;
    auto* cell = new QWidget(tab);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control);
    row->addWidget(new QLabel(QString::fromLatin1(unit), cell));
    row->addStretch(1);
    return cell;
  };

  // Rows behind a chooser declared in an earlier group of the tab use that one.
  Chooser* chooser = tabChooser_;
  if (g.chooser.object) {
    auto* combo = new QComboBox(tab);
    combo->setObjectName(controlName(g.chooser.object, port));
    combo->setMaxVisibleItems(15);
    combo->setMinimumContentsLength(3);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choosers_.push_back({combo, &g.chooser, port});
    chooser = tabChooser_ = &choosers_.back();
    QLabel* chooserLabel = label(QString::fromLatin1(g.chooser.caption));
    chooserLabel->setBuddy(combo);
    const std::string chooserName =
        (buildingTab_ && buildingTab_->perPort ? "Port " + std::to_string(port) + " " : std::string()) +
        g.chooser.caption;
    combo->setAccessibleName(toQ(chooserName));
    gl->addWidget(chooserLabel, r, 0);
    gl->addWidget(combo, r++, 1, Qt::AlignLeft);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, chooser](int index) {
      if (index >= 0) choose(*chooser, static_cast<int>(chooser->combo->itemData(index).toLongLong()));
    });
  }
  // In a group with items, the rows of an item form a table below the other rows.
  auto inTable = [&g](const RowDecl& row) {
    return g.itemsLast > 0 && (row.at == At::Item || row.at == At::PortKeyed);
  };
  for (const RowDecl& row : g.rows) {
    if (inTable(row)) continue;
    if (row.ctl == Ctl::Note) {
      auto* n = label(QString::fromLatin1(row.caption));
      n->setWordWrap(true);
      // A quieter text than the fields', taken from the desktop's colours so that it stays
      // readable on a dark or high-contrast style.
      QPalette pal = n->palette();
      const QColor fg = pal.color(QPalette::WindowText), bg = pal.color(QPalette::Window);
      pal.setColor(QPalette::WindowText, QColor((fg.red() * 3 + bg.red()) / 4, (fg.green() * 3 + bg.green()) / 4,
                                                (fg.blue() * 3 + bg.blue()) / 4));
      n->setPalette(pal);
      gl->addWidget(n, r++, 0, 1, 2);
      continue;
    }
    const int from = row.at == At::Item ? row.first : 0;
    const int to = row.at == At::Item ? row.last : 0;
    for (int item = from; item <= to; ++item) {
      QWidget* control = makeControl(row, port, item, tab, chooser);
      if (row.ctl == Ctl::Check) {
        gl->addWidget(control, r++, 0, 1, 2);
        continue;
      }
      QLabel* caption = label(toQ(expand(row.caption, item, 0, 0, 0)));
      if (row.labelObject) {
        caption->setObjectName(QString::fromLatin1(row.labelObject));
        bindings_.back().label = caption;
      }
      caption->setBuddy(control);
      gl->addWidget(caption, r, 0);
      gl->addWidget(withUnit(control, row.unitText), r++, 1, Qt::AlignLeft);
    }
  }
  if (g.header) {
    auto* h = label(QString::fromLatin1(g.header));
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    gl->addWidget(h, r++, 0, 1, 4);
  }
  int columns = 2;
  if (g.itemsLast > 0) {
    std::vector<const RowDecl*> table;
    bool headed = false;
    for (const RowDecl& row : g.rows) {
      if (!inTable(row)) continue;
      table.push_back(&row);
      headed = headed || *row.caption;
    }
    if (headed) {
      int column = 1;
      for (const RowDecl* row : table) gl->addWidget(label(QString::fromLatin1(row->caption)), r, column++);
      ++r;
    }
    for (int item = g.itemsFirst; item <= g.itemsLast; ++item) {
      gl->addWidget(label(toQ(expand(g.itemLabel, item, 0, 0, 0))), r, 0);
      int column = 1;
      for (const RowDecl* row : table)
        gl->addWidget(withUnit(makeControl(*row, port, item, tab, chooser), row->unitText), r, column++,
                      Qt::AlignLeft);
      ++r;
    }
    columns = std::max(columns, static_cast<int>(table.size()) + 1);
  }
  gl->setColumnStretch(columns - 1, 1);
  gl->setRowStretch(r, 1);
  grid->addWidget(frame, g.row, g.column, g.rowSpan, g.columnSpan);
}

QWidget* Page::makeControl(const RowDecl& row, int port, int item, QWidget* parent, Chooser* chooser) {
  // The element this control edits, and the number its name carries.
  int i = 0, j = 0, nameNo = 0;
  SettingId id = row.id;
  Element element = Element::Single;
  switch (row.at) {
    case At::Single: break;
    case At::Port: i = nameNo = port, element = Element::PerPort; break;
    case At::Item: i = nameNo = item, element = Element::PerItem; break;
    case At::PortKeyed:
      // P<port><key>: the settings of the three ports follow each other in the table.
      id = static_cast<SettingId>(static_cast<int>(row.id) + port - 1);
      i = item;
      nameNo = (port - 1) * settingDef(id).count1 + item;
      element = Element::PerItem;
      break;
    case At::Chosen:
      if (settingDef(id).count2) {
        i = port, j = 1;
      } else {
        i = 1, j = row.partNo;
      }
      nameNo = port;
      element = port ? Element::PerPort : Element::Single;
      break;
  }
  const QString name = controlName(row.object, nameNo);

  Kind kind = Kind::Text;
  QWidget* widget = nullptr;
  std::vector<QRadioButton*> buttons;
  switch (row.ctl) {
    case Ctl::Text: {
      auto* e = new QLineEdit(parent);
      int length = row.maxLength ? row.maxLength : row.numericOnly ? 6 : 32767;
      // Room for the words a stored value is shown as.
      length = std::max(length, row.shownWidth);
      e->setMaxLength(length);
      const int chars = row.wideChars         ? row.wideChars
                        : row.numericOnly ? std::max(6, std::min(length, 12))
                                          : std::max(6, std::min(length, 30));
      e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars, QChar('0'))) + 16);
      if (row.numericOnly) e->setAlignment(Qt::AlignRight);
      e->installEventFilter(this);
      widget = e;
      break;
    }
    case Ctl::MacroList:
    case Ctl::TableList: {
      auto* c = new QComboBox(parent);
      c->setMaxVisibleItems(15);
      int widest = 2;
      if (row.ctl == Ctl::TableList) {
        for (const ListItem& item : listItems(row, id)) widest = std::max(widest, static_cast<int>(item.text.size()));
      } else if (row.noneItem) {
        widest = 4;
      }
      c->setMinimumContentsLength(widest);
      c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      kind = row.ctl == Ctl::MacroList ? Kind::MacroList : Kind::TableList;
      widget = c;
      break;
    }
    case Ctl::Check:
      widget = new QCheckBox(QString::fromLatin1(row.caption), parent);
      kind = Kind::Check;
      break;
    case Ctl::Options: {
      auto* box = new QWidget(parent);
      QBoxLayout* l = row.optionsStacked ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
      l->setContentsMargins(0, 0, 0, 0);
      for (const OptionDecl& o : row.options) {
        auto* r = new QRadioButton(QString::fromLatin1(o.caption), box);
        r->setObjectName(controlName(o.object, nameNo));
        l->addWidget(r);
        buttons.push_back(r);
      }
      l->addStretch(1);
      kind = Kind::Options;
      widget = box;
      break;
    }
    case Ctl::Note: return new QLabel(QString::fromLatin1(row.caption), parent);
  }
  if (row.ctl != Ctl::Options) widget->setObjectName(name);
  speak(widget, row, id, port, row.at == At::Item || row.at == At::PortKeyed ? item : 0, chooser, buttons);

  bindings_.push_back({kind, widget, id, i, j, row.fieldNo, element});
  Binding* b = &bindings_.back();
  b->numericOnly = row.numericOnly;
  b->row = &row;
  b->port = port;
  b->chooser = row.at == At::Chosen ? chooser : nullptr;
  b->buttons = buttons;
  if (kind == Kind::TableList && !row.portContext && !row.generated)
    b->table = row.table ? &row.table() : &settingSpec(id).table();
  switch (kind) {
    case Kind::Text:
      connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this, [this, b] { changed(*b); });
      refuseOutsideLatin1(static_cast<QLineEdit*>(widget), [this, b] { tellNotAccepted(*b); });
      break;
    case Kind::MacroList:
    case Kind::TableList:
      connect(static_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged, this, [this, b] { changed(*b); });
      break;
    case Kind::Check:
      connect(static_cast<QCheckBox*>(widget), &QCheckBox::toggled, this, [this, b] { changed(*b); });
      break;
    case Kind::Options:
      for (QRadioButton* r : buttons)
        connect(r, &QRadioButton::toggled, this, [this, b](bool on) {
          if (on) changed(*b);
        });
      break;
  }
  return widget;
}

void Page::speak(QWidget* control, const RowDecl& row, SettingId id, int port, int item, Chooser* chooser,
                 const std::vector<QRadioButton*>& buttons) {
  const RowWords words =
      WordsOf(buildingTab_, *buildingGroup_, row, tabChooser_ ? tabChooser_->decl : nullptr, port, item);
  const std::string name = words.name();
  control->setAccessibleName(toQ(name));
  for (size_t k = 0; k < buttons.size(); ++k) {
    std::string option;
    for (const char* c = row.options[k].caption; *c; ++c)
      if (*c != '&') option += *c;
    buttons[k]->setAccessibleName(toQ(name.empty() ? option : name + " " + option));
  }
  // The range or rule of a typed value, with its unit; for an element a chooser picks, which.
  std::string rule;
  if (row.ctl == Ctl::Text) {
    const SettingSpec& spec = settingSpec(id);
    const int lo = row.bounds ? row.bounds->first : spec.lo;
    const int hi = row.bounds ? row.bounds->second : spec.hi;
    const std::string span = std::to_string(lo) + " to " + std::to_string(hi);
    switch (spec.kind) {
      case ValueKind::Whole:
      case ValueKind::WholeLong:
      case ValueKind::MacroNumber: rule = span; break;
      case ValueKind::Dtmf: rule = (lo == hi ? std::to_string(hi) : span) + " DTMF digits"; break;
      case ValueKind::Code: rule = "none, or " + span + " DTMF digits"; break;
      case ValueKind::Dial: rule = "up to " + std::to_string(hi) + " DTMF characters"; break;
      default: break;
    }
  }
  if (*row.unitText) rule += (rule.empty() ? "" : " ") + std::string(row.unitText);
  if (row.at == At::Chosen && chooser)
    rule += (rule.empty() ? "" : ", ") + std::string("for the ") + chooser->decl->caption + " chosen";
  if (!rule.empty()) setBaseDescription(control, toQ(rule));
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

std::vector<ListItem> Page::listItems(const RowDecl& row, SettingId id) {
  if (row.portContext) return FillPortSelections(*row.portContext);
  if (row.generated) return FillList(*row.generated);
  return FillList(row.table ? row.table() : settingSpec(id).table());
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

std::string Page::expand(const char* tmpl, int i, int j, int lo, int hi) const {
  std::string out;
  if (!tmpl) return out;
  const std::string_view t(tmpl);
  for (size_t p = 0; p < t.size(); ++p) {
    const size_t close = t[p] == '{' ? t.find('}', p) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += t[p];
      continue;
    }
    const std::string_view name = t.substr(p + 1, close - p - 1);
    if (name == "i")
      out += std::to_string(i);
    else if (name == "j")
      out += std::to_string(j);
    else if (name == "i+40")
      out += std::to_string(i + 40);
    else if (name == "lo")
      out += std::to_string(lo);
    else if (name == "hi")
      out += std::to_string(hi);
    else
      out += std::string(t.substr(p, close - p + 1));
    p = close;
  }
  return out;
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

void Page::keepFocus(QWidget* w) { keepFocusAfterFailedCheck(w, Qt::OtherFocusReason); }

namespace {

// A key that changes a box's text (not one that moves the caret, the focus or a shortcut).
bool typesText(const QKeyEvent* key) {
  if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)) return true;
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
  const QString text = key->text();
  return text.size() == 1 && text[0].isPrint();
}

}  // namespace

void Page::enter(Binding& b) {
  entered_ = &b;
  auto* edit = static_cast<QLineEdit*>(b.widget);
  // An empty slot entered is an empty box, ready for typing. A quiet blank is no edit until
  // something is typed; a plain blank is an edit of its own.
  if (b.row && b.row->blankOnFocus && trimBlanks(fromQ(edit->text())) == b.row->blankOnFocus) {
    QSignalBlocker quiet(b.row->quietBlank ? edit : nullptr);
    edit->clear();
  }
  boxFocused(b.id, b.i, b.j, edit);
}

bool Page::eventFilter(QObject* watched, QEvent* event) {
  Binding* b = bindingOf(watched);
  if (!b || b->kind != Kind::Text) return QWidget::eventFilter(watched, event);
  // A box that has the focus from the window (a page shown, a box hidden) is entered once
  // the user clicks or types into it.
  if (entered_ != b && b->widget->hasFocus() &&
      (event->type() == QEvent::MouseButtonPress ||
       (event->type() == QEvent::KeyPress && typesText(static_cast<QKeyEvent*>(event)))))
    enter(*b);
  if (event->type() == QEvent::KeyPress && b->row && b->row->minusAsA &&
      static_cast<QKeyEvent*>(event)->text() == QStringLiteral("-")) {
    // The record writes a minus sign as "A": the box shows what will be stored.
    static_cast<QLineEdit*>(b->widget)->insert(QStringLiteral("A"));
    return true;
  }
  if (event->type() == QEvent::KeyPress && b->numericOnly) {
    // Number-only typing: printable keys other than digits are refused, with Alt or Meta
    // held too (an access key no button took must not type its letter). Pasted text is
    // still caught by the check.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (!(key->modifiers() & Qt::ControlModifier) && text.size() == 1 && text[0].isPrint() && !text[0].isDigit())
      return true;
  } else if (event->type() == QEvent::FocusIn) {
    if (leftUnchecked_ == b) leftUnchecked_ = nullptr;
    // Only the user's own entering counts, never the focus the window moves by itself (a
    // page or tab shown, the focus passed on from a box hidden under it): looking at a page
    // must not edit it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (focusGivenByUser(b->widget, reason) && b->widget->isVisible())
      enter(*b);
    else if (entered_ != b)
      entered_ = nullptr;
  } else if (event->type() == QEvent::FocusOut) {
    auto* focus = static_cast<QFocusEvent*>(event);
    auto* edit = static_cast<QLineEdit*>(b->widget);
    // A message box or a menu over the window takes the focus only for a while.
    if (focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason)
      entered_ = nullptr;
    if (b->row && b->row->quietBlank && trimBlanks(fromQ(edit->text())).empty() &&
        workingCopy(b->id, b->i, b->j) == b->row->blankOnFocus) {
      // Entered and left without typing: nothing changed. Shown as a slot again, the box is
      // entered anew when the user comes back to it (even from a menu over the window).
      entered_ = nullptr;
      QSignalBlocker quiet(edit);
      edit->setText(QString::fromLatin1(b->row->blankOnFocus));
      return QWidget::eventFilter(watched, event);
    }
    // The widget taking the focus is already known while the box loses it.
    const QWidget* to = QApplication::focusWidget();
    const bool unchecked = to && to->property("korvoEnterWithoutCheck").toBool();
    if (unchecked) leftUnchecked_ = b;
    if (userFocusChange(focus->reason()) && b->widget->isVisible() && !unchecked) {
      const bool valid = validate(*b);
      if (!valid) keepFocusAfterFailedCheck(b->widget, focus->reason());
      boxLeft(b->id, b->i, b->j, valid);
    }
  }
  return QWidget::eventFilter(watched, event);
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

bool Page::recheckChanged() {
  auto fail = [this](QWidget* w) {
    if (w) keepFocus(w);
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                     "Changes were NOT applied due to errors"});
    return false;
  };
  // Every box whose value differs from the record, not only the one edited last: a focus
  // change the box did not see must not let a refused value through.
  for (auto& b : bindings_) {
    if (b.kind != Kind::Text || !b.row || b.row->partNo != 0) continue;
    if (b.chooser && b.port != 0 && b.port != currentPort_) continue;
    if (workingCopy(b.id, b.i, b.j) == referenceValue(b.id, b.i, b.j)) continue;
    if (!validate(b)) return fail(b.widget);
  }
  return true;
}

bool Page::recheckModel() {
  auto fail = [this](QWidget* w) {
    if (w) keepFocus(w);
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                     "Changes were NOT applied due to errors"});
    return false;
  };
  // Every element the page edits, against the model's check on the working copy as a
  // whole (elements behind a chooser, rules across settings): what Apply stores, the load
  // accepts.
  const Settings s = workingRecord();
  for (SettingId id : editedSettings()) {
    const bool tied = settingSpec(id).tied;
    for (auto [i, j] : elementsOf(id)) {
      const std::string& v = settingValue(s, id, i, j);
      if (!tied && v == recordValue(id, i, j)) continue;
      if (settingValid(s, id, v, i, j)) continue;
      for (auto& b : bindings_)
        if (b.kind == Kind::Text && b.row && b.id == id && b.i == i && b.j == j && b.row->partNo == 0 &&
            !validate(b))
          return fail(b.widget);
      fieldMessage("APPLY FAIL", "Changes were NOT applied due to errors" + std::string(kCrLf) + kCrLf +
                                     datKey(settingDef(id), i, j) + " holds '" + v + "', which is not valid");
      return false;
    }
  }
  return true;
}

Page::Binding* Page::recheckTarget(int m) {
  for (auto& b : bindings_) {
    if (b.kind != Kind::Text || b.fieldNo != m) continue;
    // A control behind a chooser shows the element to check; on a port tab, the visible
    // port's.
    if (b.chooser) {
      if (b.port == 0 || b.port == currentPort_) return &b;
      continue;
    }
    if (b.element == Element::PerPort && b.i == currentPort_) return &b;
    if (b.element == Element::PerItem) {
      auto it = lastItem_.find(m);
      const std::pair<int, int> wanted = it == lastItem_.end() ? std::make_pair(1, 0) : it->second;
      if (b.i == wanted.first && b.j == wanted.second) return &b;
    }
    if (b.element == Element::Single) return &b;
  }
  return nullptr;
}

bool Page::DoApply() {
  const int m = marker();
  if (m > 0) {
    // Only the field edited last is checked again: the others were checked on leaving.
    Binding* field = recheckTarget(m);
    if (field && !validate(*field)) {
      keepFocus(field->widget);
      ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "APPLY FAIL",
                       "Changes were NOT applied due to errors"});
      return false;
    }
  }
  if (!recheckChanged()) return false;
  // The page's own rules across fields speak first, with their own messages.
  if (!checkBeforeStore()) return false;
  if (!recheckModel()) return false;
  storeChanges();
  // Pages that count flags left over from earlier Applies mark unsaved afterwards.
  if (!markUnsavedAtOnce_ && pageFlagsPending()) ctx_.cfg.Saved = false;
  LoadWorkingCopy();
  ShowWorkingCopy();
  setMarker(-1);
  listEdited_ = false;
  return true;
}

void Page::storeStep(const StoreStep& step) {
  if (step.ids.empty()) return;
  for (auto [i, j] : elementsOf(step.ids.front()))
    for (SettingId id : step.ids) store(id, i, j);
}

void Page::storeChanges() {
  // A slot emptied (on entering, or by the user) and never left (its page or tab changed
  // under it) holds no value: it stays an empty slot, never an empty command for the
  // controller.
  if (decl_) {
    auto settle = [this](const GroupDecl& g) {
      for (const RowDecl& r : g.rows)
        if (r.blankOnFocus)
          for (auto [i, j] : elementsOf(r.id))
            if (trimBlanks(workingCopy(r.id, i, j)).empty()) temp(r.id, i, j) = r.blankOnFocus;
    };
    for (const TabDecl& t : decl_->tabs)
      for (const GroupDecl& g : t.groups) settle(g);
    for (const GroupDecl& g : decl_->aside) settle(g);
  }
  if (decl_ && !decl_->storeOrder.empty()) {
    for (const StoreStep& s : decl_->storeOrder) storeStep(s);
    return;
  }
  for (SettingId id : editedSettings()) storeStep({{id}});
}

bool Page::pageFlagsPending() const {
  for (SettingId id : editedSettings())
    for (auto [i, j] : elementsOf(id))
      if (const bool* f = pendingFlag(ctx_.cfg, id, i, j); f && *f) return true;
  return false;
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

bool Page::store(SettingId id, int i, int j) {
  const std::string& w = workingCopy(id, i, j);
  std::string& r = settingValue(ctx_.cfg, id, i, j);
  if (w == r) return false;
  if (bool* f = pendingFlag(ctx_.cfg, id, i, j)) *f = true;
  r = w;
  if (markUnsavedAtOnce_) ctx_.cfg.Saved = false;
  return true;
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

void Page::selectFirstTab() {
  if (!SSTab1_) return;
  QSignalBlocker block(SSTab1_);
  SSTab1_->setCurrentIndex(0);
}

std::string Page::cancelSentence() const { return decl_ ? decl_->cancelSentence : ""; }

std::string Page::cancelTitle() const { return decl_ ? decl_->cancelTitle : ""; }

void Page::CancelChanges() {
  MessageBoxSpec box{Icon::Question, Buttons::YesNo, std::nullopt, cancelTitle(),
                     cancelSentence() + kCrLf + kCrLf + "Yes to proceed, No to return to editing without cancelling",
                     QuestionId::PageCancelChanges};
  if (ctx_.ui.message(box) != Answer::Yes) return;
  LoadWorkingCopy();
  ShowWorkingCopy();
  setMarker(-1);
  listEdited_ = false;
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

bool Page::CheckUnappliedChanges() {
  if (marker() == -1 && !listEdited_) return false;
  ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, info_.unappliedTitle, info_.unappliedText});
  return true;
}

void Page::enterWithoutCheck(QWidget* w) { w->setProperty("korvoEnterWithoutCheck", true); }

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
