#include "pages/timers_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/checks.h"
#include "model/configuration.h"

namespace korvo {

namespace {

using S = SettingId;

QString name(const char* control, int index) {
  return QString::fromLatin1(control) + QChar('_') + QString::number(index);
}

QLineEdit* numberBox(QWidget* parent, const QString& objectName) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(objectName);
  e->setMaxLength(6);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  e->setAlignment(Qt::AlignRight);
  return e;
}

QComboBox* listBox(QWidget* parent, const QString& objectName, const char* widest) {
  auto* c = new QComboBox(parent);
  c->setObjectName(objectName);
  c->setMaxVisibleItems(15);
  c->setMinimumContentsLength(static_cast<int>(std::string(widest).size()));
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return c;
}

// A box and its unit as one cell, so units stand right beside their boxes.
QWidget* withUnit(QWidget* box, const char* unit, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(box);
  if (unit && *unit) row->addWidget(new QLabel(QString::fromLatin1(unit), cell));
  row->addStretch(1);
  return cell;
}

QLabel* note(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor(80, 80, 80));
  l->setPalette(pal);
  return l;
}

}  // namespace

const std::vector<TimersPage::TextField>& TimersPage::portFields() {
  static const std::vector<TextField> fields{
      {1, S::HangTime, "HangTimer", "Hang Timer", "1/10 seconds", 0, 255, ": Hang Timer",
       "Invalid Hang Timer, must be whole number between "},
      {2, S::TimeOut, "TimeOutTimer", "Timeout Timer", "seconds", 0, 32767, ": Timeout Timer",
       "Invalid Timeout Timer, must be between "},
      {3, S::IIDTime, "IIDTimer", "Initial ID Timer", "minutes", 0, 255, ": Initial ID Timer",
       "Invalid IID Timer, must be between "},
      {4, S::PIDTime, "PIDTimer", "Pending ID Timer", "minutes", 0, 255, ": Pending ID Timer",
       "Invalid PID Timer, must be between "},
      {9, S::IDSpeakTime, "IDSpeakTimer", "Pending ID Speech Timer", "seconds", 0, 15300, ": Pending ID Speech Timer",
       nullptr},
      {6, S::DTMFTime, "DTMFTimer", "DTMF Mute Timer", "1/10 seconds", 0, 99, ": DTMF Mute Timer",
       "Invalid DTMF Timer, must be between "},
      {7, S::CTCSSTime, "CTCSSTimer", "Encode Timer", "1/10 seconds", 0, 255, ": Encode Timer",
       "Invalid CTCSS Timer, must be between "},
      {8, S::KerchunkTime, "KerchunkTimer", "Kerchunk Timer", "1/1000 seconds", 0, 32000, ": Kerchunk Timer",
       "Invalid Kerchunk Timer, must be between "},
      {5, S::InActiveTime, "InactiveTimer", "Inactivity Timer", "minutes", 0, 255, ": Inactivity Timer",
       "Invalid Inactivity Timer, must be between "},
      {10, S::AnnounceTime, "AnnounceTimer", "Timer", "seconds", 0, 3600, ": TailMessage Timer",
       "TailMessage Timer invalid, must be between "},
      {15, S::TailCounter, "TailCounterSet", "Tail Counter", "", 0, 254, "Tail Counter", nullptr},
  };
  return fields;
}

const std::vector<TimersPage::TextField>& TimersPage::globalFields() {
  static const std::vector<TextField> fields{
      {11, S::AuxTime, "AuxTimer", "", "seconds", 0, 32767, "Aux Audio Timer ", "Aux Timer invalid, must be between "},
      {12, S::FanTime, "FanTimer", "", "minutes", 0, 255, "Fan Timer", "Fan Timer invalid, must be between "},
      {13, S::XmtDelay, "XmtDelaySet", "Before Transmit", "ms", 0, 32767, "Speech/CW Delay Before Transmit",
       "Speech/CW Delay Before Transmit invalid, must be between "},
      {14, S::GeneralTimer, "GeneralTimerSet", "", "seconds", 0, 32767, "General Timer ",
       "General Timer invalid, must be between "},
  };
  return fields;
}

static const TimersPage::TextField& fieldOf(const std::vector<TimersPage::TextField>& fields, SettingId id) {
  for (const auto& f : fields)
    if (f.id == id) return f;
  return fields.front();
}

TimersPage::TimersPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  // Clicking a tab takes the focus, so a box being left is checked first.
  SSTab1->tabBar()->setFocusPolicy(Qt::StrongFocus);
  for (int p = 1; p <= 3; ++p) SSTab1->addTab(buildPortTab(p), QStringLiteral("Port %1").arg(p));
  SSTab1->addTab(buildGlobalTab(), QStringLiteral("Global"));
  connect(SSTab1, &QTabWidget::currentChanged, this, &TimersPage::SSTab1_Click);
  outer->addWidget(SSTab1);

  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
  apply->setObjectName(QStringLiteral("Apply"));
  auto* cancel = new QPushButton(QStringLiteral("&Cancel Changes"), this);
  cancel->setObjectName(QStringLiteral("CancelChanges"));
  connect(apply, &QPushButton::clicked, this, [this] { runGuarded("Apply", [this] { DoApply(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] { runGuarded("CancelChanges", [this] { CancelChanges(); }); });
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  buttons->addWidget(new QLabel(QStringLiteral("All Ports and Global"), this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  // The buttons stay right under the fields when the window is tall.
  outer->addStretch(1);
}

QWidget* TimersPage::buildPortTab(int port) {
  auto* tab = new QWidget;
  auto* row = new QHBoxLayout(tab);

  auto addField = [&](QGridLayout* grid, int r, SettingId id) {
    const TextField& f = fieldOf(portFields(), id);
    grid->addWidget(new QLabel(QString::fromLatin1(f.label), tab), r, 0);
    auto* edit = numberBox(tab, name(f.control, port));
    bindText(edit, f.id, port, f.fieldNo, Element::PerPort, [this, &f](int p) { return checkPortField(f, p); });
    grid->addWidget(withUnit(edit, f.unit, tab), r, 1);
    return edit;
  };

  // Timers of the port.
  auto* timers = new QGroupBox(QStringLiteral("Timers"), tab);
  auto* g = new QGridLayout(timers);
  g->setColumnStretch(1, 1);
  int r = 0;
  addField(g, r++, S::HangTime);
  addField(g, r++, S::TimeOut);
  g->addWidget(new QLabel(QStringLiteral("TOT Reset"), tab), r, 0);
  auto* tot = listBox(tab, name("TOTResetSet", port), "After CT Seg 4");
  bindTableList(tot, S::TOTReset, port, TOTResetPoints());
  g->addWidget(tot, r++, 1, Qt::AlignLeft);
  addField(g, r++, S::IIDTime);
  g->addWidget(note(QStringLiteral("(note: setting this to 0 will disable IDs)"), tab), r++, 1);
  addField(g, r++, S::PIDTime);
  addField(g, r++, S::IDSpeakTime);
  addField(g, r++, S::DTMFTime);
  addField(g, r++, S::CTCSSTime);
  addField(g, r++, S::KerchunkTime);
  g->setRowStretch(r, 1);
  row->addWidget(timers, 1);

  auto* right = new QVBoxLayout;
  // Inactivity timer and the macro it runs.
  auto* inactive = new QGroupBox(QStringLiteral("Inactivity Timer"), tab);
  auto* gi = new QGridLayout(inactive);
  gi->setColumnStretch(1, 1);
  {
    const TextField& f = fieldOf(portFields(), S::InActiveTime);
    auto* edit = numberBox(tab, name(f.control, port));
    bindText(edit, f.id, port, f.fieldNo, Element::PerPort, [this, &f](int p) { return checkPortField(f, p); });
    gi->addWidget(new QLabel(QStringLiteral("Time"), tab), 0, 0);
    gi->addWidget(withUnit(edit, f.unit, tab), 0, 1);
  }
  gi->addWidget(new QLabel(QStringLiteral("Macro To Use"), tab), 1, 0);
  auto* inactMacro = listBox(tab, name("InActivityMacroSet", port), "90");
  bindMacroList(inactMacro, S::InActivityMacro, port);
  gi->addWidget(inactMacro, 1, 1, Qt::AlignLeft);
  gi->addWidget(note(QStringLiteral("Note: Setting this to 0 will disable Inactivity Timer"), tab), 2, 0, 1, 2);
  right->addWidget(inactive);

  // Tail message program.
  auto* tail = new QGroupBox(QStringLiteral("Tail Message Program"), tab);
  auto* gt = new QGridLayout(tail);
  gt->setColumnStretch(1, 1);
  gt->addWidget(new QLabel(QStringLiteral("Tail Msg #"), tab), 0, 0);
  auto* tailNum = listBox(tab, name("TailMessageNumSet", port), "NONE");
  bindTableList(tailNum, S::TailMessageNum, port, TailMessageChoices());
  gt->addWidget(tailNum, 0, 1, Qt::AlignLeft);
  addField(gt, 1, S::AnnounceTime);
  addField(gt, 2, S::TailCounter);
  auto* macroHeader = new QLabel(QStringLiteral("Macro To Use"), tab);
  QFont bold = macroHeader->font();
  bold.setBold(true);
  macroHeader->setFont(bold);
  gt->addWidget(macroHeader, 3, 0, 1, 2);
  const SettingId messageKeys[3] = {S::P1MessageNum, S::P2MessageNum, S::P3MessageNum};
  for (int m = 1; m <= 3; ++m) {
    gt->addWidget(new QLabel(QStringLiteral("Msg %1").arg(m), tab), 3 + m, 0);
    auto* combo = listBox(tab, name("MessageNumSet", (port - 1) * 3 + m), "90");
    bindMacroList(combo, messageKeys[port - 1], m);
    gt->addWidget(combo, 3 + m, 1, Qt::AlignLeft);
  }
  right->addWidget(tail);
  right->addStretch(1);
  row->addLayout(right, 1);
  return tab;
}

QWidget* TimersPage::buildGlobalTab() {
  auto* tab = new QWidget;
  auto* grid = new QGridLayout(tab);

  auto globalEdit = [&](SettingId id, int item) {
    const TextField& f = fieldOf(globalFields(), id);
    const bool array = id == S::AuxTime || id == S::GeneralTimer;
    auto* edit = numberBox(tab, array ? name(f.control, item) : QString::fromLatin1(f.control));
    bindText(edit, f.id, array ? item : 0, f.fieldNo, array ? Element::PerItem : Element::Single,
             [this, &f](int i) { return checkGlobalField(f, i); });
    return edit;
  };

  auto* aux = new QGroupBox(QStringLiteral("Aux Audio Timers"), tab);
  auto* ga = new QGridLayout(aux);
  ga->setColumnStretch(1, 1);
  for (int i = 1; i <= 3; ++i) {
    ga->addWidget(new QLabel(QString::number(i), tab), i - 1, 0);
    ga->addWidget(withUnit(globalEdit(S::AuxTime, i), "seconds", tab), i - 1, 1);
  }
  grid->addWidget(aux, 0, 0);

  auto* general = new QGroupBox(QStringLiteral("General Timers"), tab);
  auto* gg = new QGridLayout(general);
  gg->setColumnStretch(4, 1);
  gg->addWidget(new QLabel(QStringLiteral("Macro To Use"), tab), 0, 3);
  for (int i = 1; i <= 3; ++i) {
    gg->addWidget(new QLabel(QStringLiteral("Timer %1").arg(i), tab), i, 0);
    gg->addWidget(globalEdit(S::GeneralTimer, i), i, 1);
    gg->addWidget(new QLabel(QStringLiteral("seconds"), tab), i, 2);
    auto* combo = listBox(tab, name("GeneralTimerMacroSet", i), "90");
    bindMacroList(combo, S::GeneralTimerMacro, i);
    gg->addWidget(combo, i, 3, Qt::AlignLeft);
  }
  grid->addWidget(general, 0, 1);

  auto* fan = new QGroupBox(QStringLiteral("Fan"), tab);
  auto* gf = new QGridLayout(fan);
  gf->setColumnStretch(1, 1);
  gf->addWidget(new QLabel(QStringLiteral("Timer"), tab), 0, 0);
  gf->addWidget(withUnit(globalEdit(S::FanTime, 0), "minutes", tab), 0, 1);
  auto* fanSelect = new QCheckBox(QStringLiteral("All Xmt Activity"), tab);
  fanSelect->setObjectName(QStringLiteral("FanSelect"));
  bindCheck(fanSelect, S::FanSelect, 0);
  gf->addWidget(fanSelect, 1, 0, 1, 2);
  grid->addWidget(fan, 1, 0);

  auto* delay = new QGroupBox(QStringLiteral("Speech/CW Delay"), tab);
  auto* gd = new QGridLayout(delay);
  gd->setColumnStretch(1, 1);
  gd->addWidget(new QLabel(QStringLiteral("Before Transmit"), tab), 0, 0);
  gd->addWidget(withUnit(globalEdit(S::XmtDelay, 0), "ms", tab), 0, 1);
  grid->addWidget(delay, 1, 1);

  auto* link = new QGroupBox(QStringLiteral("Timeout Timer Control"), tab);
  auto* gl = new QVBoxLayout(link);
  auto* timeoutLink = new QCheckBox(QStringLiteral("Enable Linking Control"), tab);
  timeoutLink->setObjectName(QStringLiteral("TimeoutLinkSet"));
  bindCheck(timeoutLink, S::TimeoutLink, 0);
  gl->addWidget(timeoutLink);
  grid->addWidget(link, 2, 0);

  grid->setRowStretch(3, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return tab;
}

bool TimersPage::checkPortField(const TextField& f, int port) {
  const std::string& v = workingCopy(f.id, port);
  const std::string n = std::to_string(port);
  if (f.id == S::IDSpeakTime) {
    if (CheckPendingIdSpeech(v, workingCopy(S::PIDTime, port)) == kValid) return true;
    fieldMessage("Port " + n + f.titlePiece,
                 "Invalid Pending ID Speech Timer, cannot be more than value of Pending ID Timer");
    return false;
  }
  if (CheckWholeNumber(v, static_cast<int16_t>(f.low), static_cast<int16_t>(f.high)) == kValid) return true;
  const std::string bounds = std::to_string(f.low) + " and " + std::to_string(f.high);
  if (f.id == S::TailCounter)
    fieldMessage(f.titlePiece, "Tail Counter Port " + n + " invalid.  Must be between " + bounds);
  else
    fieldMessage("Port " + n + f.titlePiece, f.textPiece + bounds);
  return false;
}

bool TimersPage::checkGlobalField(const TextField& f, int item) {
  const std::string& v = workingCopy(f.id, item);
  if (CheckWholeNumber(v, static_cast<int16_t>(f.low), static_cast<int16_t>(f.high)) == kValid) return true;
  const std::string title = item ? f.titlePiece + std::to_string(item) : std::string(f.titlePiece);
  fieldMessage(title, f.textPiece + std::to_string(f.low) + " and " + std::to_string(f.high));
  return false;
}

void TimersPage::selectFirstTab() {
  QSignalBlocker block(SSTab1);
  SSTab1->setCurrentIndex(0);
}

void TimersPage::SSTab1_Click(int index) {
  // The "Global" tab leaves the current port as it was.
  if (index >= 0 && index < 3) setCurrentPort(index + 1);
}

void TimersPage::updateDependents() {
  for (int p = 1; p <= 3; ++p) {
    // An inactivity time of 0 switches the timer off: no macro to choose.
    if (QWidget* w = control(S::InActivityMacro, p)) w->setEnabled(workingCopy(S::InActiveTime, p) != "0");
    const bool tail = workingCopy(S::TailMessageNum, p) != "0";
    if (QWidget* w = control(S::TailCounter, p)) w->setEnabled(tail);
    if (QWidget* w = control(S::AnnounceTime, p)) w->setEnabled(tail);
  }
}

void TimersPage::storeChanges() {
  Configuration& c = ctx_.cfg;
  for (int p = 1; p <= 3; ++p) {
    store(S::HangTime, p, c.HangTimePending[p]);
    store(S::TimeOut, p, c.TimeOutPending[p]);
    store(S::TOTReset, p, c.TOTResetPending[p]);
    store(S::IIDTime, p, c.IIDTimePending[p]);
    store(S::PIDTime, p, c.PIDTimePending[p]);
    store(S::InActiveTime, p, c.InActiveTimePending[p]);
    store(S::InActivityMacro, p, c.InActivityMacroPending[p]);
    store(S::DTMFTime, p, c.DTMFTimePending[p]);
    store(S::CTCSSTime, p, c.CTCSSTimePending[p]);
    store(S::KerchunkTime, p, c.KerchunkTimePending[p]);
    store(S::IDSpeakTime, p, c.IDSpeakTimePending[p]);
    store(S::AnnounceTime, p, c.AnnounceTimePending[p]);
    store(S::TailCounter, p, c.TailCounterPending[p]);
    store(S::TailMessageNum, p, c.TailMessageNumPending[p]);
  }
  // The digit in the key names the port; all three messages of a port share its flag.
  for (int m = 1; m <= 3; ++m) {
    store(S::P1MessageNum, m, c.MessageNumPending[1]);
    store(S::P2MessageNum, m, c.MessageNumPending[2]);
    store(S::P3MessageNum, m, c.MessageNumPending[3]);
  }
  for (int i = 1; i <= 3; ++i) store(S::AuxTime, i, c.AuxTimePending[i]);
  for (int i = 1; i <= 3; ++i) {
    store(S::GeneralTimer, i, c.GeneralTimerPending[i]);
    store(S::GeneralTimerMacro, i, c.GeneralTimerPending[i]);
  }
  store(S::FanTime, 0, c.FanTimePending);
  store(S::FanSelect, 0, c.FanSelectPending);
  store(S::XmtDelay, 0, c.XmtDelayPending);
  store(S::TimeoutLink, 0, c.TimeoutLinkPending);
}

std::string TimersPage::cancelSentence() const {
  return "This will cancel all Timer changes made since your last Timer 'Apply' or Timer 'Cancel'";
}

std::string TimersPage::cancelTitle() const { return "TIMER CANCEL CHANGES"; }

}  // namespace korvo
