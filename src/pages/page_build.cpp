/*
 * Turns a page declaration into widgets and binds each control to one element of a setting. build
 * lays out tabs (one per port or element when the tab repeats), buildTab and buildGroup place
 * groups and rows in grids, and makeControl creates each control, names it and records a Binding
 * whose address the change handlers keep. While building, tabChooser_, buildingTab_ and
 * buildingGroup_ carry the tab, group and chooser in force to buildGroup, makeControl and speak,
 * so they must be set before a tab's or group's rows are made. Because handlers and choosers hold
 * pointers to elements of bindings_ and choosers_, those elements must keep their address as more
 * are added.
 */
#include "pages/page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/accessible.h"
#include "pages/page_words.h"
#include "pages/qt_text.h"

// Building a page's widgets from its declaration, and binding controls by hand.

namespace korvo {

namespace {

// A zero number gives the bare object name; otherwise the number follows an underscore, so
// ("Text", 2) gives "Text_2" and ("Text", 0) gives "Text".
QString controlName(const char* object, int n) {
  return n ? QString::fromLatin1(object) + QChar('_') + QString::number(n) : QString::fromLatin1(object);
}

}  // namespace

// ---- binding by hand ----

QComboBox* Page::bindTableList(QComboBox* combo, SettingId id, int index, const ChoiceTable& table) {
  // The fifth member is the second index, always 0 here; the table is kept so the selection can be
  // mapped to and from its stored value.
  bindings_.push_back({Kind::TableList, combo, id, index, 0});
  Binding* b = &bindings_.back();
  b->table = &table;
  connect(combo, &QComboBox::currentIndexChanged, this, [this, b] { changed(*b); });
  return combo;
}

// A hand-bound check box has no row, port or chooser, only the setting element; every toggle
// reports through changed.
QCheckBox* Page::bindCheck(QCheckBox* box, SettingId id, int index) {
  bindings_.push_back({Kind::Check, box, id, index, 0});
  Binding* b = &bindings_.back();
  connect(box, &QCheckBox::toggled, this, [this, b] { changed(*b); });
  return box;
}

// ---- building from the declaration ----

namespace {

// A scroll area as tall as what it holds while there is room: the page's buttons then sit
// right under the fields, and only a window too small for the page makes it scroll.
class PageScrollArea : public QScrollArea {
 public:
  // The content follows the area's width, while the Preferred vertical policy lets the layout use
  // the height sizeHint reports.
  explicit PageScrollArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("PageScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  // For content that wraps, the hint uses its height at the width it actually gets inside the
  // margins, so the area asks for exactly what it holds.
  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    QSize inner = widget() ? widget()->sizeHint() : QSize();
    if (widget() && widget()->hasHeightForWidth() && width() > 0)
      inner.setHeight(widget()->heightForWidth(width() - m.left() - m.right()));
    return inner + QSize(m.left() + m.right(), m.top() + m.bottom());
  }
  // Wrapped notes take the lines the width leaves them.
  bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
  // Called only when hasHeightForWidth is true, which requires a content widget, so widget() is
  // not null here.
  int heightForWidth(int w) const override {
    const QMargins m = contentsMargins();
    return widget()->heightForWidth(w - m.left() - m.right()) + m.top() + m.bottom();
  }

 protected:
  // QScrollArea filters its content widget's events; a layout request from it makes the
  // surrounding layout ask this area's sizeHint again.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // What it holds grew or shrank (lists filled, a panel shown): the page lays it out anew.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

void Page::build(const PageDecl& decl) {
  decl_ = &decl;
  // store reads markUnsavedAtOnce_, so it has to be set before any Apply.
  markUnsavedAtOnce_ = decl.unsaved == UnsavedRule::AtOnce;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  // Everything above Apply and Cancel Changes scrolls when the window is smaller than it.
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("PageContent"));
  contentLayout_ = new QVBoxLayout(content);
  contentLayout_->setContentsMargins(0, 0, 0, 0);
  // A single tab with an empty caption gets no tab widget: its groups go straight onto the page
  // body.
  const bool tabbed = decl.tabs.size() > 1 || (decl.tabs.size() == 1 && *decl.tabs[0].caption);
  if (tabbed) {
    SSTab1_ = new QTabWidget(content);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    // Clicking a tab takes the focus, so a box being left is checked first.
    SSTab1_->tabBar()->setFocusPolicy(Qt::StrongFocus);
    for (const TabDecl& t : decl.tabs) {
      // Port tabs always repeat for three ports; a tab with count 0 is built once with port 0.
      // With count 4, tabs 1 to 4 are made, each caption expanded with its number as {i}.
      const int count = t.perPort ? 3 : t.count;
      for (int p = 1; p <= std::max(count, 1); ++p) {
        auto* tab = new QWidget;
        buildTab(tab, t, count ? p : 0);
        const QString caption = t.perPort ? QStringLiteral("Port %1").arg(p)
                                : count   ? toQ(expand(t.caption, p, 0, 0, 0))
                                          : QString::fromLatin1(t.caption);
        SSTab1_->addTab(tab, caption);
        // The tab's data holds its port or element number, 0 for a plain tab, which the
        // currentChanged handler reads.
        SSTab1_->tabBar()->setTabData(SSTab1_->count() - 1, count ? p : 0);
      }
    }
    // Only the tabs of a port (or element) move the current port.
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this](int index) {
      // The tab widget reports -1 when it has no current tab.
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
      // Aside groups belong to no tab: the last tab's chooser must not carry over, and the words
      // for their controls name no tab.
      tabChooser_ = nullptr;
      buildingTab_ = nullptr;
      for (const GroupDecl& g : decl.aside) buildGroup(grid, g, 0, side);
      // The stretch row below the last group keeps the aside groups at the top.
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
      // The box left unchecked is taken and cleared before the question, so the dialog's own focus
      // changes cannot act on it.
      Binding* leaving = leftUnchecked_;
      leftUnchecked_ = nullptr;
      CancelChanges();
      // Answered Yes, CancelChanges sets the marker to -1 and there is no box to return to;
      // answered No, the marker keeps its value and the focus goes back to the box being left.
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

// Each tab starts without a chooser, so a chooser never reaches across tabs.
void Page::buildTab(QWidget* tab, const TabDecl& t, int port) {
  tabChooser_ = nullptr;
  buildingTab_ = &t;
  auto* grid = new QGridLayout(tab);
  int lastRow = 0, lastColumn = 0;
  for (const GroupDecl& g : t.groups) {
    buildGroup(grid, g, port, tab);
    // Groups at row 0 span 1 and row 1 span 2 give lastRow 3, the first free row, which takes the
    // spare height; every used column gets an equal share of the width.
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
    // Captioned frames are kept by caption and port, so that port's frame can be found later.
    boxes_.push_back({{g.caption, port}, box});
    frame = box;
  } else {
    frame = new QWidget(tab);
  }
  auto* gl = new QGridLayout(frame);
  if (!*g.caption) gl->setContentsMargins(0, 0, 0, 0);
  int r = 0;
  auto label = [&](const QString& text) { return new QLabel(text, tab); };
  // A unit text is set to the right of the control in a cell of its own, with a stretch keeping
  // both left.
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
    // Later groups of the same tab that declare no chooser of their own reuse this one.
    chooser = tabChooser_ = &choosers_.back();
    QLabel* chooserLabel = label(QString::fromLatin1(g.chooser.caption));
    chooserLabel->setBuddy(combo);
    // On a port tab the chooser's name carries the port, as in "Port 2 " followed by its caption.
    const std::string chooserName =
        (buildingTab_ && buildingTab_->perPort ? "Port " + std::to_string(port) + " " : std::string()) +
        g.chooser.caption;
    combo->setAccessibleName(toQ(chooserName));
    gl->addWidget(chooserLabel, r, 0);
    gl->addWidget(combo, r++, 1, Qt::AlignLeft);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, chooser](int index) {
      // Each item's data holds the element number it picks; a cleared combo reports -1 and picks
      // nothing.
      if (index >= 0) choose(*chooser, static_cast<int>(chooser->combo->itemData(index).toLongLong()));
    });
  }
  // In a group with items, the rows of an item form a table below the other rows.
  auto inTable = [&g](const RowDecl& row) {
    // Only a group with items has a table, and only rows that repeat per item go into it.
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
      // The note's colour is three parts window text to one part window: black text on a white
      // window gives 63, a dark grey.
      const QColor fg = pal.color(QPalette::WindowText), bg = pal.color(QPalette::Window);
      pal.setColor(QPalette::WindowText, QColor((fg.red() * 3 + bg.red()) / 4, (fg.green() * 3 + bg.green()) / 4,
                                                (fg.blue() * 3 + bg.blue()) / 4));
      n->setPalette(pal);
      gl->addWidget(n, r++, 0, 1, 2);
      continue;
    }
    // An item row outside a table is repeated once per item from first to last; every other row is
    // made once, with item 0.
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
        // makeControl has just pushed this row's binding, so back() is the one the label belongs
        // to.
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
    // The header spans four columns so it stays above the widest table.
    gl->addWidget(h, r++, 0, 1, 4);
  }
  int columns = 2;
  if (g.itemsLast > 0) {
    std::vector<const RowDecl*> table;
    bool headed = false;
    for (const RowDecl& row : g.rows) {
      if (!inTable(row)) continue;
      table.push_back(&row);
      // A caption row is added only if some table row has a caption; column 0 is left for the item
      // labels.
      headed = headed || *row.caption;
    }
    if (headed) {
      int column = 1;
      for (const RowDecl* row : table) gl->addWidget(label(QString::fromLatin1(row->caption)), r, column++);
      ++r;
    }
    for (int item = g.itemsFirst; item <= g.itemsLast; ++item) {
      // Each item's row starts with its label, the item number expanded as {i}.
      gl->addWidget(label(toQ(expand(g.itemLabel, item, 0, 0, 0))), r, 0);
      int column = 1;
      for (const RowDecl* row : table)
        gl->addWidget(withUnit(makeControl(*row, port, item, tab, chooser), row->unitText), r, column++,
                      Qt::AlignLeft);
      ++r;
    }
    // At least two columns; a table of three rows needs four, and the last column takes the spare
    // width so controls stay left.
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
    // A port row edits the tab's port element and carries the port in its name.
    case At::Port: i = nameNo = port, element = Element::PerPort; break;
    case At::Item: i = nameNo = item, element = Element::PerItem; break;
    case At::PortKeyed:
      // P<port><key>: the setting the tab's port names.
      id = portKeyedSetting(row.id, port);
      i = item;
      // Names number such controls across ports: port 2 with eight items per port and item 3 gives
      // 11.
      nameNo = (port - 1) * settingDef(id).count1 + item;
      element = Element::PerItem;
      break;
    case At::Chosen:
      // A setting with a second dimension is indexed by port with the second index at 1; otherwise
      // element 1 is used and the row's part number selects the part.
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
      // With no declared length a numeric box takes 6 characters and a text box 32767; the length
      // is then widened to fit the words a stored value is shown as.
      int length = row.maxLength ? row.maxLength : row.numericOnly ? 6 : 32767;
      // Room for the words a stored value is shown as.
      length = std::max(length, row.shownWidth);
      e->setMaxLength(length);
      // The visible width is clamped to 6–12 characters for numbers and 6–30 for text unless
      // declared: a numeric length of 3 still shows 6, an unlimited text shows 30.
      const int chars = row.wideChars         ? row.wideChars
                        : row.numericOnly ? std::max(6, std::min(length, 12))
                                          : std::max(6, std::min(length, 30));
      // The width of that many zeros, plus 16 pixels for the frame and padding.
      e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars, QChar('0'))) + 16);
      if (row.numericOnly) e->setAlignment(Qt::AlignRight);
      // The page sees this box's events through its own eventFilter.
      e->installEventFilter(this);
      widget = e;
      break;
    }
    case Ctl::MacroList:
    case Ctl::TableList: {
      auto* c = new QComboBox(parent);
      c->setMaxVisibleItems(15);
      // The combo is as wide as its longest item text, at least 2; a macro list with a none item
      // gets 4.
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
      // The options are stacked one under another or set side by side, as the row declares.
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
    // A note edits nothing, so it gets no binding.
    case Ctl::Note: return new QLabel(QString::fromLatin1(row.caption), parent);
  }
  // An options box stays unnamed: each radio button already carries the row's object name for its
  // option.
  if (row.ctl != Ctl::Options) widget->setObjectName(name);
  // Only rows repeated per item pass the item number for the words.
  speak(widget, row, id, port, row.at == At::Item || row.at == At::PortKeyed ? item : 0, chooser, buttons);

  bindings_.push_back({kind, widget, id, i, j, row.fieldNo, element});
  Binding* b = &bindings_.back();
  b->numericOnly = row.numericOnly;
  b->row = &row;
  b->port = port;
  b->chooser = row.at == At::Chosen ? chooser : nullptr;
  b->buttons = buttons;
  // Only fixed tables are recorded; lists filled from port context or generated have no table
  // here.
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
  // The accessible words come from the tab, the group, the row and the chooser in force, for this
  // port and item.
  const RowWords words =
      WordsOf(buildingTab_, *buildingGroup_, row, tabChooser_ ? tabChooser_->decl : nullptr, port, item);
  const std::string name = words.name();
  control->setAccessibleName(toQ(name));
  for (size_t k = 0; k < buttons.size(); ++k) {
    std::string option;
    // Mnemonic markers are dropped from the option's words: "&Off" is read as "Off".
    for (const char* c = row.options[k].caption; *c; ++c)
      if (*c != '&') option += *c;
    buttons[k]->setAccessibleName(toQ(name.empty() ? option : name + " " + option));
  }
  // The range or rule of a typed value, with its unit; for an element a chooser picks, which.
  std::string rule;
  // A whole value from 1 to 255 with the unit "seconds" is described as "1 to 255 seconds"; a DTMF
  // value with both bounds 4 as "4 DTMF digits".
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
  // A control behind a chooser adds which element it edits, as ", for the <caption> chosen".
  if (row.at == At::Chosen && chooser)
    rule += (rule.empty() ? "" : ", ") + std::string("for the ") + chooser->decl->caption + " chosen";
  if (!rule.empty()) setBaseDescription(control, toQ(rule));
}

// A port-context list comes first, then a generated one, then the row's own table, then the
// setting's.
std::vector<ListItem> Page::listItems(const RowDecl& row, SettingId id) {
  if (row.portContext) return FillPortSelections(*row.portContext);
  if (row.generated) return FillList(*row.generated);
  return FillList(row.table ? row.table() : settingSpec(id).table());
}

// Replaces {i}, {j}, {i+40}, {lo} and {hi} by their numbers: "Port {i}" with i 2 gives "Port 2".
// Unknown names such as "{x}" and a '{' without a closing '}' are copied unchanged, and a null
// template gives an empty string.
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
    // The loop's increment then steps past the closing brace.
    p = close;
  }
  return out;
}

}  // namespace korvo
