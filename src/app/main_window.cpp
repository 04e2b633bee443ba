/*
 * Runs the program's main window: it builds the menus, two toolbars and the tab strip, and holds
 * the record `cfg_`, the controller link and one page per tab, each page inside a frameless
 * sub-window of which only the front one is shown. Every menu and toolbar command goes through
 * `guard`, so an exception becomes an error report instead of ending the program. Opening, saving,
 * reloading, downloading and importing all unload the pages and create them again around
 * `FileLoad` or the download code. The tabs stay disabled until a record is loaded. The link menus
 * are rebuilt from the live device list each time the Configure menu opens and whenever a watched
 * device folder changes.
 */
#include "app/main_window.h"
#include "app/network_port_dialog.h"
#include "platform/network_address.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "app/dtmf_dialer.h"
#include "app/manual_send_window.h"
#include "app/qt_ui.h"
#include "app/unlock_window.h"
#include "app/upload_window.h"
#include "app/verify_window.h"
#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "download/download_command.h"
#include "link/link_session.h"
#include "model/choice_tables.h"
#include "model/version.h"
#include "pages/page_registry.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/printable.h"
#include "print/sheet_pdf.h"
#include "sheet/sheet.h"
#include "platform/ui.h"
#include "program/clock_setting.h"
#include "program/upload.h"

namespace korvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCaptionTitle = "Norvane Korvo Programmer  ";
constexpr const char* kUnsavedTitle = "UNSAVED CHANGES IN YOUR DAT FILE";
constexpr const char* kDatFilter = "Quell Database Files (*.dat)|*.dat|All files (*.*)|*.*";

// A path shown as a menu caption: an ampersand is text, not an access key.
QString menuText(const std::string& path) {
  // Doubling each ampersand keeps it as plain text, so "/data/a&b.dat" shows as typed instead of
  // underlining the "b" and losing the "&".
  QString q = pathToQ(path);
  q.replace(QChar('&'), QStringLiteral("&&"));
  return q;
}

// The error_code overload gives false instead of throwing. A folder, a pipe or a device also
// counts as no file here; openChosenFile then says which it is.
bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Eleven tabs must fit beside each other in a window of 1024 pixels: a little less
// padding than the style's own.
class CompactTabStyle : public QProxyStyle {
 public:
  // Only the horizontal padding inside each tab is halved; every other metric is passed through to
  // the base style unchanged.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return QProxyStyle::pixelMetric(metric, option, widget) / 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The key a caption underlines ("&Open" -> 'o'); 0 when it has none ("&&" is an ampersand).
QChar accessKeyOf(const QString& text) {
  // The loop stops one character early because a lone "&" at the very end underlines nothing.
  // "Save &As" gives 'a'; "A&&B" skips the doubled pair and gives the null QChar.
  for (int k = 0; k + 1 < text.size(); ++k) {
    if (text[k] != QChar('&')) continue;
    if (text[k + 1] == QChar('&')) {
      ++k;
      continue;
    }
    // The key is lower-cased so that the `used` list in giveAccessKeys compares keys without
    // regard to case.
    return text[k + 1].toLower();
  }
  return {};
}

// Every item of a menu gets an access key, so the keyboard reaches each one: an item
// without one underlines the first letter of its caption that no other item of the menu
// uses (the first letter of a word when one is free).
void giveAccessKeys(QMenu* menu) {
  // Lower-case keys already claimed in this one menu, collected first so that no new key repeats
  // an explicit one.
  QString used;
  const auto actions = menu->actions();
  for (QAction* a : actions)
    if (QChar k = accessKeyOf(a->text()); !k.isNull()) used += k;
  for (QAction* a : actions) {
    const QString text = a->text();
    // Items that already have a key are skipped, and so is any caption holding an ampersand at
    // all. Blank items are skipped too, such as the recent-file slots and port items, whose text
    // is only set later, so those never get a generated key.
    if (a->isSeparator() || text.isEmpty() || !accessKeyOf(text).isNull() || text.contains(QChar('&'))) continue;
    int at = -1;
    // First pass: only letters that start a word; second pass: any letter. In the File menu, "View
    // Error Log" finds o, s, a, p, t, u and x taken, so the free word start 'V' gives "&View Error
    // Log".
    for (bool wordStart : {true, false}) {
      for (int k = 0; k < text.size() && at < 0; ++k) {
        const QChar c = text[k];
        if (!c.isLetterOrNumber() || used.contains(c.toLower())) continue;
        if (wordStart && k > 0 && text[k - 1].isLetterOrNumber()) continue;
        at = k;
      }
      if (at >= 0) break;
    }
    if (at < 0) continue;
    used += text[at].toLower();
    // The ampersand goes in front of the chosen character; its position and case stay as they
    // were.
    a->setText(text.left(at) + QChar('&') + text.mid(at));
  }
  // Each submenu runs its own pass with its own `used` list, so the same key may recur across
  // different menus.
  for (QAction* a : actions)
    if (a->menu()) giveAccessKeys(a->menu());
}

// A small clock face for the Set Clock button (the style has no such icon).
QIcon clockIcon() {
  // A 32-pixel transparent canvas with a white face and two hands, one pointing up and one to the
  // lower right, scaled down to the toolbar's 24-pixel icon size.
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 2.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(3, 3, 26, 26));
  p.drawLine(QPointF(16, 16), QPointF(16, 8));
  p.drawLine(QPointF(16, 16), QPointF(22, 19));
  return QIcon(pm);
}

}  // namespace

// Both the link and the page context take the `cfg_` member, so pages and controller commands all
// work on the one record this window owns.
KorvoMain::KorvoMain(const AppServices& s, QWidget* parent)
    : QMainWindow(parent),
      ui_(s.ui),
      clock_(s.clock),
      sound_(s.sound),
      appDir_(s.appDir),
      link_(s.ui, s.clock, s.port, s.sound, cfg_),
      pageContext_{cfg_, s.ui, link_, s.clock} {
  setObjectName(QStringLiteral("KorvoMain"));
  // Lets any page open the unlock-code window through this window, which supplies the record, link
  // and ui it needs.
  pageContext_.openUnlockCodes = [this] { openUnlockWindow(); };
  link_.setSettingsFile(settingsFile());
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MDIArea"));
  // The area's background is the window's own brush, so nothing distinct shows behind pages while
  // no file is loaded.
  mdi_->setBackground(palette().brush(QPalette::Window));
  setCentralWidget(mdi_);
  // Order matters: buildMenus creates the recent-file separator and option menus, and
  // buildToolbars creates SSTab1. MDIForm_Load uses both, through refreshRecentMenu,
  // setOptionMenus and setTabsEnabled, so it must come last.
  buildMenus();
  buildToolbars();
  MDIForm_Load();
}

KorvoMain::~KorvoMain() {
  // Pages first: they refer to the record and the link.
  for (auto*& p : pages_) {
    // Each slot is nulled after deletion, so no later look-up through `page()` during teardown
    // reaches a freed page.
    delete p;
    p = nullptr;
  }
}

fs::path KorvoMain::settingsFile() const { return settingsFilePath(appDir_); }

// Finds an action by its object name, which the builders set uniquely; it returns nullptr when no
// child has that name.
QAction* KorvoMain::action(const char* objectName) const {
  return findChild<QAction*>(QString::fromLatin1(objectName));
}

// ---------------------------------------------------------------- construction

template <class Slot>
void KorvoMain::guard(QAction* action, Slot slot) {
  // Whatever a command meets unexpectedly is reported here rather than ending the program.
  connect(action, &QAction::triggered, this, [this, action, slot] {
    // Any std::exception thrown by a command is reported with the action's object name plus
    // "_Click" as the procedure, e.g. "mnuFileOpen_Click", and the event loop carries on.
    try {
      slot();
    } catch (const std::exception& e) {
      ReportError(ui_, "KorvoMain", action->objectName().toStdString() + "_Click", "", "", e);
    }
  });
}

void KorvoMain::buildMenus() {
  // `slot` is generic so that each caller's lambda keeps its own type; an empty key sequence
  // leaves the item without a shortcut.
  auto add = [this](QMenu* menu, const char* name, const QString& caption, auto slot,
                    const QKeySequence& key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    guard(a, slot);
    return a;
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  add(file, "mnuFileOpen", QStringLiteral("&Open"), [this] { mnuFileOpen_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
  file->addSeparator();
  add(file, "mnuFileSave", QStringLiteral("&Save"), [this] { mnuFileSave_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
  add(file, "mnuFileSaveAs", QStringLiteral("Save &As"), [this] { mnuFileSaveAs_Click(); },
      QKeySequence(Qt::CTRL | Qt::Key_A));
  file->addSeparator();
  add(file, "mnuErrorLog", QStringLiteral("View Error Log"), [this] { mnuErrorLog_Click(); });
  file->addSeparator();
  add(file, "mnuFilePrint", QStringLiteral("&Print..."), [this] { mnuFilePrint_Click(); },
      QKeySequence(Qt::CTRL | Qt::Key_P));
  add(file, "mnuExportSheet", QStringLiteral("Export Shee&t..."), [this] { mnuExportSheet_Click(); });
  mnuSheetCodes_ = file->addAction(QStringLiteral("Sheet Shows &Unlock Codes"));
  mnuSheetCodes_->setObjectName(QStringLiteral("mnuSheetCodes"));
  mnuSheetCodes_->setCheckable(true);
  file->addSeparator();
  QAction* exit =
      add(file, "mnuFileExit", QStringLiteral("E&xit"), [this] { mnuFileExit_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
  // Ctrl+X stays the program's Exit, but a box's own Cut wins in a box; Ctrl+Q quits anywhere.
  exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
  // The separator before the recent files carries the name index 0 and the four file slots 1 to 4.
  // Their captions stay blank here and are filled by refreshRecentMenu.
  mnuFilesListSeparator_ = file->addSeparator();
  mnuFilesListSeparator_->setObjectName(QStringLiteral("mnuFilesList_0"));
  // `i` is captured by value and is 1-based, matching mnuFilesList_Click's check against the
  // list's size.
  for (int i = 1; i <= 4; ++i) {
    QAction* a = file->addAction(QString());
    a->setObjectName(QStringLiteral("mnuFilesList_%1").arg(i));
    guard(a, [this, i] { mnuFilesList_Click(i); });
    mnuFilesList_[static_cast<size_t>(i - 1)] = a;
  }

  QMenu* config = menuBar()->addMenu(QStringLiteral("Configure &Korvo"));
  config->setObjectName(QStringLiteral("mnuFileConfig"));
  QMenu* serial = config->addMenu(QStringLiteral("&Use Serial Port"));
  serial->setObjectName(QStringLiteral("mnuConfigSerialPort"));
  serialMenu_ = serial;
  add(serial, "mnuSerialDelay", QStringLiteral("DelayTime"), [this] { mnuSerialDelay_Click(); });
  // One checkable item per port number, blank until refreshLinkMenus writes its caption from the
  // device behind that number.
  for (int n = 1; n <= kSerialPortCount; ++n) {
    QAction* a = add(serial, ("mnuCom_" + std::to_string(n)).c_str(), QString(), [this, n] { mnuCom_Click(n); });
    a->setCheckable(true);
    mnuCom_[static_cast<size_t>(n - 1)] = a;
  }
  // Ports that are no adapter here: a network serial server, or any device path typed.
  add(serial, "mnuSerialNetworkPort", QStringLiteral("Network Port..."), [this] { chooseNetworkPort(false); });
  add(serial, "mnuSerialOtherDevice", QStringLiteral("Other Device..."), [this] { chooseOtherDevice(false); });
  // Not "&Use DTMF": beside "&Use Serial Port" the key U would only move between the two.
  QMenu* dtmf = config->addMenu(QStringLiteral("Use D&TMF"));
  dtmf->setObjectName(QStringLiteral("mnuConfigDTMF"));
  dtmfMenu_ = dtmf;
  add(dtmf, "mnuDTMFDelay", QStringLiteral("Set Interdigit Delay"), [this] { mnuDTMFDelay_Click(); });
  add(dtmf, "mnuConfigureTXDelay", QStringLiteral("Set KeyUp Delay"), [this] { mnuConfigureTXDelay_Click(); });
  for (int n = 1; n <= kSerialPortCount; ++n) {
    QAction* a =
        add(dtmf, ("mnuDTMFCom_" + std::to_string(n)).c_str(), QString(), [this, n] { mnuDTMFCom_Click(n); });
    a->setCheckable(true);
    mnuDTMFCom_[static_cast<size_t>(n - 1)] = a;
  }
  add(dtmf, "mnuPttNetworkPort", QStringLiteral("Network Port for PTT..."), [this] { chooseNetworkPort(true); });
  add(dtmf, "mnuPttOtherDevice", QStringLiteral("Other Device for PTT..."), [this] { chooseOtherDevice(true); });
  // RTS and DTR are both checkable; which one shows checked comes from linkChecks_ in
  // refreshLinkMenus, not from Qt's own toggling.
  mnuUseDTMFRTS_ = add(dtmf, "mnuUseDTMFRTS", QStringLiteral("RTS for PTT"), [this] { mnuUseDTMFRTS_Click(); });
  mnuUseDTMFDTR_ = add(dtmf, "mnuUseDTMFDTR", QStringLiteral("DTR for PTT"), [this] { mnuUseDTMFDTR_Click(); });
  mnuUseDTMFRTS_->setCheckable(true);
  mnuUseDTMFDTR_->setCheckable(true);
  // The devices behind the port numbers live in korvo.ini and may change while we run,
  // and adapters come and go.
  connect(config, &QMenu::aboutToShow, this, [this] { refreshLinkMenus(); });
  // Starts watching the device folders now, so the port menus stay current even before the first
  // refresh.
  watchSerialDevices();
  add(config, "MnuTestPad", QStringLiteral("&DTMF Test Pad"), [this] { MnuTestPad_Click(); });
  add(config, "MnuManualData", QStringLiteral("&Manual Data Send"), [this] { MnuManualData_Click(); });

  QMenu* quell = menuBar()->addMenu(QStringLiteral("&Quell"));
  quell->setObjectName(QStringLiteral("mnuQuell"));
  add(quell, "mnuQuellUpload", QStringLiteral("Upload to Quell"), [this] { mnuQuellUpload_Click(); });
  add(quell, "mnuQuellDownload", QStringLiteral("Download from Quell"), [this] { mnuQuellDownload_Click(); });
  add(quell, "mnuQuellVerify", QStringLiteral("Verify Against Controller..."), [this] { mnuQuellVerify_Click(); });
  add(quell, "mnuImportLinux", QStringLiteral("Import a Linux Download File"), [this] { mnuImportLinux_Click(); });

  mnuRTC_ = menuBar()->addMenu(QStringLiteral("R&TC"));
  mnuRTC_->setObjectName(QStringLiteral("mnuRTC"));
  mnuRTCyes_ = add(mnuRTC_, "mnuRTCyes", QStringLiteral("RTC-YES"), [this] { mnuRTCyes_Click(); });
  mnuRTCno_ = add(mnuRTC_, "mnuRTCno", QStringLiteral("RTC-NO"), [this] { mnuRTCno_Click(); });
  mnuDVR_ = menuBar()->addMenu(QStringLiteral("D&VR"));
  mnuDVR_->setObjectName(QStringLiteral("mnuDVR"));
  mnuDVRWrite_ = add(mnuDVR_, "mnuDVRWrite", QStringLiteral("Write DVR Track info"), [this] { mnuDVRWrite_Click(); });
  mnuDVRNoWrite_ =
      add(mnuDVR_, "mnuDVRNoWrite", QStringLiteral("Don't Write DVR Track Info"), [this] { mnuDVRNoWrite_Click(); });
  for (QAction* a : {mnuRTCyes_, mnuRTCno_, mnuDVRWrite_, mnuDVRNoWrite_}) a->setCheckable(true);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  add(help, "mnuAbout", QStringLiteral("&About"), [this] { mnuAbout_Click(); });

  // Every page by the keyboard: a menu of the pages (Ctrl+1 .. Ctrl+0 for the first ten),
  // and the next and previous page as in any window of tabs.
  QMenu* pages = new QMenu(QStringLiteral("Pa&ge"), this);
  pages->setObjectName(QStringLiteral("mnuPage"));
  menuBar()->insertMenu(help->menuAction(), pages);
  pagesMenu_ = pages;
  for (const PageDef& d : pageDefs()) {
    const int tab = d.info.tabIndex;
    // Tabs 0 to 9 get Ctrl+1 through Ctrl+0: tab 8 gives (8+1)%10 = 9, so Ctrl+9, and tab 9 gives
    // (9+1)%10 = 0, so Ctrl+0. Tab 10 and above get no shortcut.
    const QKeySequence key = tab < 10 ? QKeySequence(Qt::CTRL | (Qt::Key_0 + (tab + 1) % 10)) : QKeySequence();
    add(pages, ("mnuPage_" + std::to_string(tab)).c_str(), QString::fromLatin1(d.info.tabCaption),
        [this, tab] { goToPage(tab); }, key);
  }
  pages->addSeparator();
  QAction* next = add(pages, "mnuPageNext", QStringLiteral("Next Page"), [this] { stepPage(1); },
                      QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  // setShortcuts replaces the single key given to `add` with the full list, so Ctrl+Tab works
  // alongside Ctrl+PageDown.
  next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
  QAction* previous = add(pages, "mnuPagePrevious", QStringLiteral("Previous Page"), [this] { stepPage(-1); },
                          QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
  // The shortcuts act wherever the focus is in the window, in a page's tabs as well.
  for (QAction* a : pages->actions()) a->setShortcutContext(Qt::WindowShortcut);

  // Runs last, so the Page menu, inserted before Help, also gets access keys, and Page's captions
  // are judged against each other.
  for (QAction* top : menuBar()->actions())
    if (top->menu()) giveAccessKeys(top->menu());
}

void KorvoMain::goToPage(int tab) {
  // Does nothing while the tabs are disabled, that is while no record is loaded, and for an index
  // outside the strip.
  if (!SSTab1->isEnabled() || tab < 0 || tab >= SSTab1->count()) return;
  // This fires currentChanged, and so SSTab1_Click, whose page may refuse to be left and put the
  // old tab back. That is why focus moves only when the index really changed.
  SSTab1->setCurrentIndex(tab);
  // The tab strip holds the focus: a screen reader says which page is in front, and the
  // Tab key goes on into that page.
  if (SSTab1->currentIndex() == tab) SSTab1->setFocus(Qt::ShortcutFocusReason);
}

void KorvoMain::stepPage(int step) {
  const int n = SSTab1->count();
  // The double modulo wraps both ways: with 11 tabs, stepping -1 from tab 0 gives (-1 % 11 + 11) %
  // 11 = 10, the last tab.
  goToPage(((currentTab_ + step) % n + n) % n);
}

void KorvoMain::buildToolbars() {
  Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  Toolbar1->setIconSize(QSize(24, 24));
  // Same pattern as the menu builder: every toolbar button also runs through `guard`, so its
  // exceptions are reported.
  auto tool = [this](const char* name, const QString& caption, const QString& tip, const QIcon& icon, auto slot) {
    QAction* a = Toolbar1->addAction(icon, caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(tip);
    guard(a, slot);
  };
  QStyle* st = style();
  tool("tbOpen", QStringLiteral("Open"), QStringLiteral("Open DAT File"), st->standardIcon(QStyle::SP_DialogOpenButton),
       [this] { mnuFileOpen_Click(); });
  tool("tbSave", QStringLiteral("Save"), QStringLiteral("Save DAT File"), st->standardIcon(QStyle::SP_DialogSaveButton),
       [this] { mnuFileSave_Click(); });
  // Positions 3 to 5: a wide gap between the file and the controller.
  for (int k = 0; k < 3; ++k) Toolbar1->addSeparator();
  tool("tbDownload", QStringLiteral("Download"), QStringLiteral("Download from Controller"),
       st->standardIcon(QStyle::SP_ArrowDown), [this] { mnuQuellDownload_Click(); });
  tool("tbUpload", QStringLiteral("Upload"), QStringLiteral("Upload to Controller"),
       st->standardIcon(QStyle::SP_ArrowUp), [this] { mnuQuellUpload_Click(); });
  Toolbar1->addSeparator();
  tool("tbReset", QStringLiteral("Reset Quell"), QStringLiteral("Reset Quell"),
       st->standardIcon(QStyle::SP_BrowserReload), [this] { ResetQuell_Click(); });
  tool("tbSetClock", QStringLiteral("Set Clock"), QStringLiteral("Set Clock/Calendar"), clockIcon(),
       [this] { SetClock_Click(); });

  addToolBarBreak();
  Toolbar2 = addToolBar(QStringLiteral("Toolbar2"));
  Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
  Toolbar2->setMovable(false);
  SSTab1 = new QTabBar(Toolbar2);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->setExpanding(false);
  SSTab1->setDrawBase(false);
  // QWidget::setStyle takes no ownership, so the style is parented to the tab bar and is deleted
  // with it.
  auto* tabStyle = new CompactTabStyle;
  tabStyle->setParent(SSTab1);
  SSTab1->setStyle(tabStyle);
  // A tab click takes the focus, so a page's box that is being left is checked first.
  SSTab1->setFocusPolicy(Qt::StrongFocus);
  SSTab1->setAccessibleName(QStringLiteral("Pages"));
  // Tabs are added in pageDefs order, the same order the Page menu is built in.
  for (const PageDef& d : pageDefs()) SSTab1->addTab(QString::fromLatin1(d.info.tabCaption));
  Toolbar2->addWidget(SSTab1);
  // Every index change of the strip, whether by click, keyboard or code, goes through SSTab1_Click
  // unless the signal is blocked.
  connect(SSTab1, &QTabBar::currentChanged, this, &KorvoMain::SSTab1_Click);
}

// ---------------------------------------------------------------- start-up and exit

void KorvoMain::MDIForm_Load() {
  // Step 4: the recent-files separator stays hidden while the list is empty.
  refreshRecentMenu();
  // Step 6: until a file is open the caption is the version.
  setWindowTitle(QString::fromStdString(KorvoVersion()));
  // Declared outside the try, so that when loading the settings file throws, ReadLinkSettings
  // below still reads an empty document rather than nothing.
  IniDocument ini;
  try {
    ini = IniDocument::load(settingsFile());
    // Step 5: from 4 up to 1, so the most recent ends on top; vanished files are skipped.
    for (const std::string& path : ReadRecentFiles(ini))
      if (!path.empty()) recent_.push_back(path);
    refreshRecentMenu();
    // Step 7.
    storedGeometry_ = ReadWindowGeometry(ini, "Main");
    // Set only when the geometry was actually read; after a failure the defaults of WindowGeometry
    // stay in storedGeometry_.
    geometryRead_ = true;
  } catch (const std::exception& e) {
    ReportError(ui_, "KorvoMain", "MDIForm_Load", "", "", e);
    // The steps after a failed window key still run: without them the link would be
    // unset and the tabs would stay usable with nothing behind them.
  }
  // Step 8.
  try {
    // Unreadable link settings fall back to defaults silently; the window-geometry step above
    // already reported a broken settings file.
    link_.setSettings(ReadLinkSettings(ini));
  } catch (const std::exception&) {
    link_.setSettings(LinkSettings{});
  }
  // Step 9.
  linkChecks_ = InitialLinkMenuChecks(link_.settings());
  // The check marks are computed from the settings first, then the port captions and device items
  // are built from them.
  refreshLinkMenus();
  // Step 10.
  ClearConfiguration(cfg_);
  setOptionMenus();
  setTabsEnabled(false);
}

void KorvoMain::showAsStored() {
  WindowGeometry g = storedGeometry_;
  // Keep a stored window on the screen we have now (a smaller or a missing monitor).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    // Width at least 400 and height at least 300, but never beyond the available area. A stored
    // width of 1600 on a 1280-wide screen becomes 1280.
    g.width = std::min<long>(std::max<long>(g.width, 400), avail.width());
    g.height = std::min<long>(std::max<long>(g.height, 300), avail.height());
    // Pulls the window back so that its right edge stays on screen, then clamps it to the left
    // edge. With the screen at 0..1279, width 1280 and a stored left of 500: min(500, 0) = 0, then
    // max(0, 0) = 0.
    g.left = std::max<long>(std::min<long>(g.left, avail.right() - g.width + 1), avail.left());
    g.top = std::max<long>(std::min<long>(g.top, avail.bottom() - g.height + 1), avail.top());
  }
  resize(static_cast<int>(g.width), static_cast<int>(g.height));
  move(static_cast<int>(g.left), static_cast<int>(g.top));
  // 1 is minimised and 2 maximised, as writeSettingsAtExit stores them; any other value opens a
  // normal window.
  if (g.state == 1)
    showMinimized();
  else if (g.state == 2)
    showMaximized();
  else
    show();
}

void KorvoMain::closeEvent(QCloseEvent* event) {
  // Once exitProcedure has run, the close that follows is accepted at once, without asking again.
  if (exited_) {
    event->accept();
    return;
  }
  // Refused while an exit is already under way, for instance during its save question, or when the
  // front page keeps unapplied edits, or when the user cancels the save question.
  if (exiting_ || CheckUnappliedChanges() || !exitProcedure()) {
    event->ignore();
    return;
  }
  event->accept();
}

// Goes through closeEvent, so the menu, Ctrl+X, Ctrl+Q and the window's close button all take the
// same path.
void KorvoMain::mnuFileExit_Click() { close(); }

bool KorvoMain::exitProcedure() {
  // Marks the exit as in progress so that a close arriving while the question is open is ignored;
  // every return path clears it again.
  exiting_ = true;
  if (!cfg_.Saved) {
    Answer a = ui_.message({Icon::None, Buttons::YesNoCancel, std::nullopt, "Save Database",
                            "You have not saved your new settings. All changes will be lost unless you do. Do you "
                            "want to save the database file before exiting?", QuestionId::ExitSave});
    if (a == Answer::Cancel) {
      exiting_ = false;
      return false;
    }
    // Yes saves through saveAs; the exit then goes on whatever saveAs returns. No goes on without
    // saving.
    if (a == Answer::Yes) saveAs();
  }
  // The port is closed and the settings file is written before exitFinished is emitted; main()
  // connects that signal, queued, to the application's quit.
  link_.ClosePort();
  writeSettingsAtExit();
  exiting_ = false;
  exited_ = true;
  Q_EMIT exitFinished();
  return true;
}

void KorvoMain::writeSettingsAtExit() {
  try {
    IniDocument ini = IniDocument::load(settingsFile());
    WindowGeometry g;
    const bool minimised = isMinimized(), maximised = isMaximized();
    // Size and place of the normal window, so a maximised one comes back whole.
    const QRect r = (minimised || maximised) ? normalGeometry() : geometry();
    g.width = r.width();
    g.height = r.height();
    g.top = (minimised || maximised) ? r.top() : pos().y();
    g.left = (minimised || maximised) ? r.left() : pos().x();
    g.state = minimised ? 1 : maximised ? 2 : 0;
    WriteWindowGeometry(ini, "Main", g);
    // Always four entries, with blank strings for the unused slots, so that stale names from an
    // earlier, longer list are overwritten.
    std::array<std::string, 4> files{};
    for (size_t i = 0; i < recent_.size() && i < files.size(); ++i) files[i] = recent_[i];
    WriteRecentFiles(ini, files);
    // Only link keys missing from the file are filled in with the current settings; keys already
    // present are left as they are.
    WriteMissingLinkDefaults(ini, link_.settings());
    ini.save(settingsFile());
  } catch (const std::exception& e) {
    // The failure is reported under the Exit command's name with the settings file's path, and the
    // exit still completes.
    ReportError(ui_, "KorvoMain", "mnuFileExit_Click", "", settingsFile().string(), e);
  }
}

// ---------------------------------------------------------------- pages and tabs

Page* KorvoMain::page(int tab) const {
  // nullptr for an out-of-range tab, such as currentTab_ before the first load, and for a slot
  // whose page has been unloaded.
  if (tab < 0 || tab >= kPageCount) return nullptr;
  return pages_[static_cast<size_t>(tab)];
}

void KorvoMain::fShowForms() {
  // Pages are created in pageShowOrder, which need not be tab order; each one is stored at its own
  // tab index.
  for (int tab : pageShowOrder()) {
    const PageDef& def = pageDefs()[static_cast<size_t>(tab)];
    Page* p = def.create(pageContext_, def.info, nullptr);
    // One step failing does not keep the other pages from showing.
    try {
      // A page whose Form_Load throws is reported but still added, so its tab keeps a page behind
      // it.
      p->Form_Load();
    } catch (const std::exception& e) {
      ReportError(ui_, def.info.formName, "Form_Load", "", "", e);
    }
    QMdiSubWindow* sub = mdi_->addSubWindow(p, Qt::FramelessWindowHint);
    sub->setObjectName(QString::fromLatin1(def.info.formName) + QStringLiteral("Window"));
    sub->setWindowTitle(QString::fromLatin1(def.info.tabCaption));
    pages_[static_cast<size_t>(tab)] = p;
    subWindows_[static_cast<size_t>(tab)] = sub;
    // Every sub-window starts hidden; only showPage brings one to the front.
    sub->hide();
  }
}

void KorvoMain::fUnloadForms() {
  // Unload order is pageUnloadOrder; slots that were never filled, for example before the first
  // load, are skipped.
  for (int tab : pageUnloadOrder()) {
    auto t = static_cast<size_t>(tab);
    if (!subWindows_[t]) continue;
    QMdiSubWindow* sub = subWindows_[t];
    mdi_->removeSubWindow(sub);
    // The slots are nulled before the delete, so nothing looks up a page while it is being
    // destroyed.
    pages_[t] = nullptr;
    subWindows_[t] = nullptr;
    // The page is a child of the sub-window, so this one delete frees both.
    delete sub;  // and the page inside it
  }
  // The record is emptied together with the pages, so no page can show values from a file that is
  // no longer loaded.
  ClearConfiguration(cfg_);
}

void KorvoMain::showPage(int tab) {
  QMdiSubWindow* front = subWindows_[static_cast<size_t>(tab)];
  // A tab with no page, for instance after an unload, shows nothing.
  if (!front) return;
  // Only the front page is shown, so the area cannot switch pages behind the tabs' back.
  for (QMdiSubWindow* sub : subWindows_)
    if (sub && sub != front) sub->hide();
  front->showMaximized();
  // Makes the front page the area's active window, so keyboard focus and shortcuts follow the tab
  // that is shown.
  mdi_->setActiveSubWindow(front);
}

void KorvoMain::SSTab1_Click(int index) {
  // Re-selecting the current tab does nothing, and neither does -1, which the strip reports when
  // it has no current tab.
  if (index == currentTab_ || index < 0) return;
  Page* leaving = page(currentTab_);
  // When the page being left holds unapplied changes, the strip is moved back with its signal
  // blocked; otherwise the move would call this method again.
  if (leaving && leaving->CheckUnappliedChanges()) {
    QSignalBlocker block(SSTab1);
    SSTab1->setCurrentIndex(currentTab_);
    return;
  }
  // currentTab_ changes only after the old page has agreed to be left.
  currentTab_ = index;
  showPage(index);
}

bool KorvoMain::CheckUnappliedChanges() {
  Page* p = page(currentTab_);
  // true means the front page kept the user there, and the caller must stop; with no page, or
  // nothing unapplied, it returns false.
  if (!p || !p->CheckUnappliedChanges()) return false;
  QSignalBlocker block(SSTab1);
  // Puts the strip and the area back on the page that holds the edits, in case something else had
  // moved them.
  SSTab1->setCurrentIndex(currentTab_);
  showPage(currentTab_);
  return true;
}

void KorvoMain::setTabsEnabled(bool enabled) {
  SSTab1->setEnabled(enabled);
  // The Page menu items follow the strip, so no keyboard shortcut can pick a page while nothing is
  // loaded.
  if (pagesMenu_)
    for (QAction* a : pagesMenu_->actions()) a->setEnabled(enabled);
}

// ---------------------------------------------------------------- caption and recent files

std::string KorvoMain::fGetCaption() const {
  const std::string& path = cfg_.DatFilePath;
  std::string shown = path;
  // Paths of 41 characters or more show only the part after the last '/':
  // "/home/op/sites/north/summit-repeater.dat" is 41 long, so it shows as "summit-repeater.dat".
  // Shorter paths show in full.
  if (path.size() >= 41) {
    size_t slash = path.find_last_of('/');
    shown = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return kCaptionTitle + KorvoVersion() + "  " + shown;
}

void KorvoMain::fUpdateFilesList(const std::string& rawPath) {
  // Blank and whitespace-only paths never enter the list; matching is by exact string after
  // trimming.
  const std::string path = trimBlanks(rawPath);
  if (path.empty()) return;
  for (size_t i = 0; i < recent_.size(); ++i) {
    if (recent_[i] != path) continue;
    // Already first: nothing changes, and the menu is left as it is.
    if (i == 0) return;
    // A path found lower down moves to the top, and the others keep their order, so the list never
    // holds duplicates.
    recent_.erase(recent_.begin() + static_cast<long>(i));
    recent_.insert(recent_.begin(), path);
    refreshRecentMenu();
    return;
  }
  recent_.insert(recent_.begin(), path);
  // A new path goes on top and the fifth entry, if any, drops off.
  if (recent_.size() > 4) recent_.resize(4);
  refreshRecentMenu();
}

void KorvoMain::refreshRecentMenu() {
  mnuFilesListSeparator_->setVisible(!recent_.empty());
  for (size_t i = 0; i < mnuFilesList_.size(); ++i) {
    QAction* a = mnuFilesList_[i];
    const bool used = i < recent_.size();
    a->setVisible(used);
    // The caption has its ampersands doubled for display, while the item's data keeps the path
    // exactly as stored.
    a->setText(used ? menuText(recent_[i]) : QString());
    a->setData(used ? pathToQ(recent_[i]) : QString());
  }
}

// ---------------------------------------------------------------- file commands

bool KorvoMain::askToSaveFirst(const std::string& lastLine) {
  // Returns whether the caller may go on. Cancel stops it; No goes on without saving; Yes saves
  // through saveAs and goes on whether or not saving succeeded.
  if (cfg_.Saved) return true;
  Answer a = ui_.message({Icon::Exclamation, Buttons::YesNoCancel, std::nullopt, kUnsavedTitle,
                          joinLines({"You have not saved your current .DAT file changes.",
                                     "All changes will be lost unless you save the file.", "", lastLine}),
                          QuestionId::UnsavedChanges});
  if (a == Answer::Cancel) return false;
  if (a == Answer::Yes) saveAs();
  return true;
}

void KorvoMain::mnuFileOpen_Click() {
  if (CheckUnappliedChanges()) return;
  // `step` names what was under way, so that an exception report says which stage failed;
  // openChosenFile advances it.
  std::string step = "get RCFILE NAME";
  try {
    if (!askToSaveFirst("Do you want to save the current .DAT file before opening a different .DAT file?")) return;
    std::string folder;
    // The folder of the file now open, if any, is where the dialog starts; otherwise the dialog's
    // default.
    if (!cfg_.DatFilePath.empty()) folder = fs::path(cfg_.DatFilePath).parent_path().string();
    const std::string path =
        trimBlanks(ui_.openFileDialog("Open Controller Database File", kDatFilter, folder).value_or(""));
    // A cancelled dialog keeps the file that is open as the current one.
    if (path.empty()) {
      // A cancelled or blank choice only beeps; the record and file already open stay loaded.
      ui_.beep();
      return;
    }
    openChosenFile(path, step);
  } catch (const std::exception& e) {
    ReportError(ui_, "KorvoMain", "mnuFileOpen_Click", step, cfg_.DatFilePath, e);
    // After an exception the record counts as not loaded, so Save, Print and Export refuse until a
    // file loads.
    cfg_.ConfigurationLoaded = false;
  }
}

void KorvoMain::openChosenFile(const std::string& path, std::string& step) {
  step = "check that file exists";
  if (!fileExists(path)) {
    // A pipe, a device or a folder exists but is no file: say what it is.
    const std::string why = notARegularFile(path);
    ui_.beep();
    ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "File Open Error",
                 joinLines({path, "", why.empty() ? "The file does not exist" : "The file cannot be opened: " + why})});
    return;
  }
  // The path becomes the record's file before the load, because FileLoad reads from
  // cfg_.DatFilePath.
  cfg_.DatFilePath = path;
  step = "call fUpdateFilesList";
  fUpdateFilesList(path);
  step = "set up for newly opened file";
  cfg_.LoadFromDownload = false;
  // Unloads every page, loads the file, and rebuilds the pages with the file's name in the
  // caption.
  reload(true);
}

void KorvoMain::openAtStart(const std::string& rawPath) {
  // As File > Open after the dialog: nothing is loaded yet, so there is nothing to save first.
  std::string step = "get RCFILE NAME";
  try {
    std::error_code ec;
    const std::string path = trimBlanks(rawPath);
    if (path.empty()) return;
    // A relative path from the command line is made absolute and normalised, so the caption and
    // the recent list hold a full path. If that fails, the trimmed text is used as given.
    const fs::path absolute = fs::absolute(path, ec);
    openChosenFile(ec ? path : absolute.lexically_normal().string(), step);
  } catch (const std::exception& e) {
    // Reported under the Open command's name, since this is the same path as File > Open.
    ReportError(ui_, "KorvoMain", "mnuFileOpen_Click", step, cfg_.DatFilePath, e);
    cfg_.ConfigurationLoaded = false;
  }
}

void KorvoMain::mnuFilesList_Click(int n) {
  // n is 1-based, matching the item names; a slot beyond the list does nothing.
  if (n < 1 || n > static_cast<int>(recent_.size())) return;
  if (CheckUnappliedChanges()) return;
  try {
    if (!askToSaveFirst("Do you want to save the current .DAT file before opening a different .DAT file?")) return;
    const std::string path = recent_[static_cast<size_t>(n - 1)];
    // A listed file that has gone away is left in the list; only this message is shown.
    if (!fileExists(path)) {
      ui_.beep();
      ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "File Open Error",
                   "The file does not exist on this computer"});
      return;
    }
    cfg_.DatFilePath = path;
    fUpdateFilesList(path);
    cfg_.LoadFromDownload = false;
    reload(true);
  } catch (const std::exception& e) {
    ReportError(ui_, "KorvoMain", "mnuFilesList_Click", "", cfg_.DatFilePath, e);
    cfg_.ConfigurationLoaded = false;
  }
}

void KorvoMain::mnuFileSave_Click() {
  if (CheckUnappliedChanges()) return;
  // With nothing loaded there is nothing to save; writing the empty record would
  // overwrite the file named by the last (refused or failed) load.
  if (!cfg_.ConfigurationLoaded) {
    tellNothingToSave();
    return;
  }
  FileWrite(cfg_, ui_);
}

void KorvoMain::tellNothingToSave() {
  ui_.message({Icon::Information, Buttons::Ok, std::nullopt, "Nothing to Save",
               joinLines({"No DAT file is open, so there is nothing to save.", "",
                          "Open one with File --> Open (or download from the controller) first."})});
}

void KorvoMain::mnuFileSaveAs_Click() {
  if (CheckUnappliedChanges()) return;
  saveAs();
}

bool KorvoMain::saveAs() {
  // Save As with nothing loaded only says so; false tells callers such as the exit and the save
  // questions that nothing was written.
  if (!cfg_.ConfigurationLoaded) {
    tellNothingToSave();
    return false;
  }
  const std::string path = trimBlanks(
      ui_.saveFileDialog("Save Controller Database File", "Quell Database Files (*.dat) | *.dat", cfg_.DatFilePath)
          .value_or(""));
  if (path.empty()) {
    ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Save As Cancelled",
                 joinLines({"A SaveAs file was not selected", "", "The data was NOT saved"})});
    return false;
  }
  // Only Yes overwrites an existing file; No leaves both the file and the record's path unchanged.
  if (fileExists(path) &&
      ui_.message({Icon::Exclamation, Buttons::YesNo, std::nullopt, "Save Database",
                   "File Already Exists! Are you sure you want to overwrite?",
                   QuestionId::SaveAsOverwrite}) != Answer::Yes)
    return false;  // the file in use stays the one the record came from
  const std::string previous = cfg_.DatFilePath;
  // FileWrite writes to cfg_.DatFilePath, so the new path is set first and put back if the write
  // fails.
  cfg_.DatFilePath = path;
  if (!FileWrite(cfg_, ui_)) {
    cfg_.DatFilePath = previous;  // nothing was written there
    return false;
  }
  // Only a successful save renames the record's file, updates the recent list and changes the
  // caption.
  fUpdateFilesList(path);
  setWindowTitle(boxTextToQ(fGetCaption()));
  return true;
}

void KorvoMain::mnuErrorLog_Click() { ui_.openInEditor(errorLogPath(appDir_).string()); }

namespace {

constexpr const char* kExportSheetTitle = "Export Sheet";

}  // namespace

void KorvoMain::mnuFilePrint_Click() {
  // With nothing loaded the command only beeps, unlike Save, which explains.
  if (!cfg_.ConfigurationLoaded) {
    ui_.beep();
    return;
  }
  // The sheet shows the record: edits not yet applied would be missing from it.
  if (CheckUnappliedChanges()) return;
  SheetOptions options;
  // The checkable File menu item decides whether the sheet includes unlock codes.
  options.showCodes = mnuSheetCodes_->isChecked();
  // The time on the sheet comes from the program's clock, so a virtual clock gives a fixed stamp.
  const SheetHeader header = SheetHeaderFor(cfg_, cfg_.DatFilePath, SheetTimeText(clock_.localNow()));
  const std::string html = SheetHtml(MakeSheet(cfg_, header, options));
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Configuration sheet: ") + pathToQ(header.file));
  // Letter paper where the locale uses it, A4 otherwise, with 15 mm margins all round.
  printer.setPageSize(QPageSize(LocalePaper() == Paper::Letter ? QPageSize::Letter : QPageSize::A4));
  printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  QPrintPreviewDialog preview(&printer, this);
  preview.setObjectName(QStringLiteral("PrintPreview"));
  preview.setWindowTitle(QStringLiteral("Print Configuration Sheet"));
  // `html` is captured by reference; the preview is modal and returns before this method does, so
  // the string outlives every repaint.
  connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter* p) { PaintSheet(html, *p); });
  ui_.runModal(&preview);
}

void KorvoMain::mnuExportSheet_Click() {
  if (!cfg_.ConfigurationLoaded) {
    ui_.beep();
    return;
  }
  if (CheckUnappliedChanges()) return;
  std::filesystem::path suggested = cfg_.DatFilePath;
  suggested.replace_extension(".pdf");
  std::string path = trimBlanks(ui_.saveFileDialog("Export Configuration Sheet",
                                                   "PDF Files (*.pdf)|*.pdf|HTML Files (*.html)|*.html|CSV Files "
                                                   "(*.csv)|*.csv",
                                                   suggested.string())
                                    .value_or(""));
  if (path.empty()) return;
  // A name without an extension gets ".pdf": "north-site" becomes "north-site.pdf", and the
  // overwrite check below uses that final name.
  if (std::filesystem::path(path).extension().empty()) path += ".pdf";
  if (fileExists(path) &&
      ui_.message({Icon::Exclamation, Buttons::YesNo, std::nullopt, kExportSheetTitle,
                   "File Already Exists! Are you sure you want to overwrite?",
                   QuestionId::SheetOverwrite}) != Answer::Yes)
    return;
  SheetOptions options;
  options.showCodes = mnuSheetCodes_->isChecked();
  const SheetHeader header = SheetHeaderFor(cfg_, cfg_.DatFilePath, SheetTimeText(clock_.localNow()));
  std::string why;
  // On failure WriteSheet fills `why`, which is shown under the path; nothing else changes.
  if (!WriteSheet(cfg_, header, options, path, LocalePaper(), why)) {
    ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kExportSheetTitle,
                 joinLines({"The configuration sheet was NOT written:", path, why})});
    return;
  }
  ui_.message({Icon::Information, Buttons::Ok, std::nullopt, kExportSheetTitle,
               joinLines({"The configuration sheet was written to:", path})});
}

// ---------------------------------------------------------------- loading

void KorvoMain::reload(bool setCaption) {
  // The old pages go before the load, since FileLoad refills the record they refer to.
  fUnloadForms();
  LoadResult result = FileLoad(cfg_, ui_, clock_, errorLogPath(appDir_));
  // A failed load has been reported; the program stays up without a configuration.
  (void)result;
  // Success is judged from the record's ConfigurationLoaded flag, not from `result`.
  if (cfg_.ConfigurationLoaded) {
    afterLoad(setCaption);
  } else {
    setTabsEnabled(false);
    // Nothing is loaded: the caption names no file, as before the first one was opened.
    setWindowTitle(QString::fromStdString(KorvoVersion()));
  }
  // The RTC and DVR menus follow the record in both cases, blank when nothing loaded.
  setOptionMenus();
}

void KorvoMain::syncDvrWithMenu() {
  // The DVR menu shows the file's choice; the upload follows what the menu shows.
  TakeDvrChoice(cfg_);
}

void KorvoMain::afterLoad(bool setCaption) {
  // The DVR choice is taken from the record before any page is created.
  syncDvrWithMenu();
  fShowForms();
  if (setCaption) setWindowTitle(boxTextToQ(fGetCaption()));
  setTabsEnabled(true);
  {
    // Blocked so that SSTab1_Click cannot run against the new pages with the old currentTab_; the
    // index is set by hand just below.
    QSignalBlocker block(SSTab1);
    SSTab1->setCurrentIndex(kTimersTab);
  }
  currentTab_ = kTimersTab;
  // The unlock window opens at most once per load, and the flag is cleared after it closes.
  if (cfg_.LockTerminatorClash) {
    openUnlockWindow();
    cfg_.LockTerminatorClash = false;
  }
  // The Timers page comes to the front only after the unlock window, if any, has closed.
  showPage(kTimersTab);
}

void KorvoMain::openUnlockWindow() {
  UnlockWindow window(cfg_, link_, ui_, this);
  ui_.runModal(&window);
}

void KorvoMain::setOptionMenus() {
  // The check marks and the enabled state come entirely from cfg_.Menus, which the load or
  // download fills.
  const auto& m = cfg_.Menus;
  mnuRTCyes_->setChecked(m.rtcYes);
  mnuRTCno_->setChecked(m.rtcNo);
  mnuDVRWrite_->setChecked(m.dvrWrite);
  mnuDVRNoWrite_->setChecked(m.dvrNoWrite);
  mnuRTC_->setEnabled(m.rtcEnabled);
  mnuDVR_->setEnabled(m.dvrEnabled);
  // Both the menu and its entry in the menu bar are disabled, so a disabled menu cannot be opened
  // from the bar either.
  mnuRTC_->menuAction()->setEnabled(m.rtcEnabled);
  mnuDVR_->menuAction()->setEnabled(m.dvrEnabled);
}

void KorvoMain::changeRtc(bool yes) {
  // A QAction toggles its own mark; the record decides what it shows.
  setOptionMenus();
  // With nothing loaded there is no file to change, so only the marks are reset.
  if (!cfg_.ConfigurationLoaded) return;
  // The reload reads the file again: page edits and unsaved changes would vanish unasked.
  if (CheckUnappliedChanges()) return;
  // The confirmation appears only when the setting actually changes; choosing the current value
  // still goes through the save question and a reload.
  if (cfg_.HasRTC != yes) {
    const std::string text =
        yes ? joinLines({"You are changing this file from RTC-NO (the controller does NOT have an RTC) to RTC-YES "
                         "(the controller HAS an RTC).  This will provide access to message macros 41-70, remote "
                         "base memories 11-40, and DTMF 21-50",
                         "", "Please confirm this change", "", "OK to confirm that you want to make the change",
                         "CANCEL to cancel the change and leave the file as RTC-NO"})
            : joinLines({"You are changing this file from RTC-YES (the controller HAS an RTC) to RTC-NO (the "
                         "controller does NOT have an RTC).  This will block access to message macros 41-70, remote "
                         "base memories 11-40, and DTMF 21-50",
                         "", "Please confirm this change", "", "OK to confirm that you want to make the change",
                         "CANCEL to cancel the change and leave the file as RTC-YES"});
    if (ui_.message({Icon::Question, Buttons::OkCancel, Answer::Cancel, "Change RTC Status", text,
                     QuestionId::ChangeRtcStatus}) != Answer::Ok)
      return;
  }
  // Cancel here stops the change before anything is written to the file.
  if (!askToSaveFirst("Do you want to save the current .DAT file before it is read again?")) return;
  cfg_.HasRTC = yes;
  cfg_.Menus.rtcYes = yes;
  cfg_.Menus.rtcNo = !yes;
  setOptionMenus();
  // The new value goes into the file on disk, and reload(false) then reads the whole file back
  // under the new setting, keeping the caption.
  WriteSetting(ui_, "Version", "HasRTC", yes ? "1" : "0", cfg_.DatFilePath);
  reload(false);
}

void KorvoMain::changeDvr(bool write) {
  // Same path as changeRtc, but without a confirmation box.
  setOptionMenus();
  if (!cfg_.ConfigurationLoaded) return;
  if (CheckUnappliedChanges()) return;
  if (!askToSaveFirst("Do you want to save the current .DAT file before it is read again?")) return;
  cfg_.Menus.dvrWrite = write;
  cfg_.Menus.dvrNoWrite = !write;
  setOptionMenus();
  WriteSetting(ui_, "Version", "DVRWrite", write ? "1" : "0", cfg_.DatFilePath);
  // Set on the record as well as in the file, before the reload reads the file again.
  cfg_.DVRWrite = write;
  reload(false);
}

void KorvoMain::mnuRTCyes_Click() { changeRtc(true); }
void KorvoMain::mnuRTCno_Click() { changeRtc(false); }
void KorvoMain::mnuDVRWrite_Click() { changeDvr(true); }
void KorvoMain::mnuDVRNoWrite_Click() { changeDvr(false); }

// ---------------------------------------------------------------- the controller

void KorvoMain::mnuQuellUpload_Click() {
  if (!cfg_.ConfigurationLoaded) {
    // Called here only for its message; with no file open it cannot pass.
    UploadPreconditions(cfg_, ui_);  // says that no file is open
    return;
  }
  if (CheckUnappliedChanges()) return;
  // Edits are checked first, then the upload's own preconditions; the upload window is modal.
  if (!UploadPreconditions(cfg_, ui_)) return;
  UploadWindow window(cfg_, link_, ui_, settingsFile(), this);
  ui_.runModal(&window);
}

ShellHooks KorvoMain::shellHooks() {
  ShellHooks h;
  h.checkUnappliedChanges = [this] { return CheckUnappliedChanges(); };
  h.saveAs = [this] { saveAs(); };
  // The download calls this before it replaces the record, so the pages and the caption no longer
  // name the old file.
  h.unloadForms = [this] {
    fUnloadForms();
    setTabsEnabled(false);
    // The file named in the caption is loaded no longer; a failed download leaves none.
    setWindowTitle(QString::fromStdString(KorvoVersion()));
  };
  // After a successful download the pages are rebuilt, the record's path enters the recent list,
  // and the Timers tab is selected with its signal blocked, as in afterLoad.
  h.showForms = [this] {
    syncDvrWithMenu();
    fShowForms();
    fUpdateFilesList(cfg_.DatFilePath);
    setWindowTitle(boxTextToQ(fGetCaption()));
    setTabsEnabled(true);
    QSignalBlocker block(SSTab1);
    SSTab1->setCurrentIndex(kTimersTab);
    currentTab_ = kTimersTab;
  };
  h.showUnlockWindow = [this] { openUnlockWindow(); };
  // Kept separate from showForms, so the download can show the unlock window in between, as
  // afterLoad does.
  h.focusTimersPage = [this] { showPage(kTimersTab); };
  return h;
}

void KorvoMain::mnuQuellDownload_Click() {
  // The choices are asked before the download starts; the option menus are refreshed afterwards
  // whatever it did.
  DownloadFromController(cfg_, link_, appDir_, AskedDownloadChoices(ui_), shellHooks());
  setOptionMenus();
}

void KorvoMain::mnuQuellVerify_Click() {
  if (!cfg_.ConfigurationLoaded) {
    ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kVerifyErrorTitle,
                 "Open a DAT file first: verify compares it with what the controller holds."});
    return;
  }
  if (CheckUnappliedChanges()) return;
  // Verify compares the applied record, which is why unapplied page edits stop it first.
  VerifyAgainstControllerCommand(cfg_, link_, ui_, appDir_, this);
}

void KorvoMain::mnuImportLinux_Click() {
  ImportMemoryFiles(cfg_, ui_, clock_, appDir_, AskedImportChoices(ui_, appDir_), shellHooks());
  setOptionMenus();
}

void KorvoMain::MnuTestPad_Click() {
  // The dialer is modal, and its hide handler releases the transmitter however the window is
  // closed.
  DtmfDialer dialer(link_, this);
  ui_.runModal(&dialer);
}

void KorvoMain::MnuManualData_Click() {
  if (CheckUnappliedChanges()) return;
  ManualSendWindow window(link_, ui_, settingsFile(), this);
  ui_.runModal(&window);
}

void KorvoMain::ResetQuell_Click() {
  // A reset is sent only when RequireCableLink accepts the current link.
  if (RequireCableLink(link_)) SendReset(link_);
}

void KorvoMain::SetClock_Click() { SetClock(link_); }

void KorvoMain::mnuAbout_Click() {
  QDialog about(this);
  about.setObjectName(QStringLiteral("About"));
  about.setWindowTitle(QStringLiteral("About Korvo"));
  auto* layout = new QHBoxLayout(&about);
  auto* icon = new QLabel(&about);
  // The same icon resource as the application's window icon, drawn at 96 pixels.
  icon->setPixmap(QIcon(QStringLiteral(":/korvo/korvo.png")).pixmap(96, 96));
  icon->setAlignment(Qt::AlignTop);
  layout->addWidget(icon);
  auto* text = new QVBoxLayout;
  auto* product = new QLabel(QString::fromLatin1(kProgramTitle) + QStringLiteral(" Quell Programmer"), &about);
  QFont f = product->font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  f.setBold(true);
  product->setFont(f);
  text->addWidget(product);
  text->addWidget(new QLabel(QString::fromStdString(LongVersion()), &about));
  text->addWidget(new QLabel(QStringLiteral("Programs a Quell repeater controller over a serial cable or by DTMF tones."),
                             &about));
  text->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
  connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  text->addWidget(buttons);
  layout->addLayout(text);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(20);
  // The widgets are children of `about` and go with it when this method returns.
  ui_.runModal(&about);
}

// ---------------------------------------------------------------- link menus

void KorvoMain::refreshLinkMenus() {
  // The device list is read again on every refresh, so the port captions and the device items
  // reflect adapters plugged in since the last one.
  devices_ = ListSerialDevices();
  for (int n = 1; n <= kSerialPortCount; ++n) {
    // Each port number's caption names the device that korvo.ini assigns to it, as found among the
    // live devices.
    const std::string device = PortItemDevice(link_.deviceFor(n), devices_);
    QAction* com = mnuCom_[static_cast<size_t>(n - 1)];
    QAction* ptt = mnuDTMFCom_[static_cast<size_t>(n - 1)];
    com->setText(menuText(PrintableText(SerialPortItemCaption(n, device))));
    ptt->setText(menuText(PrintableText(PttPortItemCaption(n, device))));
    com->setChecked(linkChecks_.serialPort == n);
    ptt->setChecked(linkChecks_.dtmfPort == n);
  }
  mnuUseDTMFDTR_->setChecked(linkChecks_.dtr);
  mnuUseDTMFRTS_->setChecked(linkChecks_.rts);
  rebuildDeviceItems(serialMenu_, serialDeviceItems_, false);
  rebuildDeviceItems(dtmfMenu_, pttDeviceItems_, true);
}

// The device items sit after the fixed items of a menu; `items` holds them, starting with their
// separator, so each refresh can remove exactly those.
void KorvoMain::rebuildDeviceItems(QMenu* menu, std::vector<QAction*>& items, bool forKeying) {
  for (QAction* a : items) {
    // Not deleted at once: the item may be the one whose click is running.
    menu->removeAction(a);
    a->setObjectName(QString());
    // deleteLater also gets the object name out of the way at once, so findChild cannot find the
    // old item in the meantime.
    a->deleteLater();
  }
  items.clear();
  QAction* separator = menu->addSeparator();
  items.push_back(separator);
  // With no devices the menu shows a single disabled item stating so instead.
  if (devices_.empty()) {
    QAction* none = menu->addAction(QString::fromLatin1(kNoSerialDeviceCaption));
    none->setEnabled(false);
    items.push_back(none);
    return;
  }
  const int chosen = forKeying ? linkChecks_.dtmfPort : linkChecks_.serialPort;
  // The item for the device behind the chosen port number gets the check mark; with no port
  // chosen, none does.
  const SerialDevice* current = chosen ? FindSerialDevice(devices_, link_.deviceFor(chosen)) : nullptr;
  for (const SerialDevice& d : devices_) {
    const std::string caption = (forKeying ? "PTT: " : "") + SerialDeviceItemCaption(d);
    QAction* a = menu->addAction(menuText(PrintableText(caption)));
    a->setObjectName(QString::fromLatin1(forKeying ? "mnuPttDevice_" : "mnuSerialDevice_") +
                     QString::fromStdString(PrintableText(d.kernelName)));
    a->setCheckable(true);
    a->setChecked(current && current->kernelName == d.kernelName);
    // A copy, because devices_ is replaced by the next refresh, possibly before this item's click
    // handler runs.
    const SerialDevice device = d;
    connect(a, &QAction::triggered, this, [this, device, forKeying] {
      ChooseSerialDevice(link_, linkChecks_, device, devices_, forKeying);
      refreshLinkMenus();
    });
    items.push_back(a);
  }
}

void KorvoMain::watchSerialDevices() {
  const DeviceRoots roots = SystemDeviceRoots();
  deviceWatcher_ = new QFileSystemWatcher(this);
  // Adds each folder that exists and is not already watched, so running it again after a change is
  // harmless.
  const auto watch = [this, roots] {
    // The by-id folder comes and goes with the first and the last adapter.
    for (const auto& p : {roots.dev, roots.dev / "serial", roots.dev / "serial" / "by-id"}) {
      const QString q = pathToQ(p.string());
      std::error_code ec;
      if (std::filesystem::is_directory(p, ec) && !deviceWatcher_->directories().contains(q))
        deviceWatcher_->addPath(q);
    }
  };
  watch();
  // Any change in a watched folder re-adds folders that appeared, such as the by-id folder when
  // the first adapter arrives, and then rebuilds the menus.
  connect(deviceWatcher_, &QFileSystemWatcher::directoryChanged, this, [this, watch] {
    watch();
    refreshLinkMenus();
  });
}

void KorvoMain::chooseNetworkPort(bool forKeying) {
  const int n = forKeying ? linkChecks_.dtmfPort : linkChecks_.serialPort;
  const std::string current = n ? link_.deviceFor(n) : std::string();
  // The dialog starts filled in only when the current device is already a network port; otherwise
  // it starts blank.
  NetworkPortDialog dialog(IsNetworkDevice(current) ? current : std::string(), forKeying, QtUi::dialogParent());
  // A cancelled dialog changes nothing.
  if (ui_.runModal(&dialog) != QDialog::Accepted) return;
  ChooseDevicePath(link_, linkChecks_, dialog.device(), devices_, forKeying);
  refreshLinkMenus();
}

void KorvoMain::chooseOtherDevice(bool forKeying) {
  const int n = forKeying ? linkChecks_.dtmfPort : linkChecks_.serialPort;
  // With no port chosen the box starts at "/dev/", ready for a device name.
  std::string text = n ? link_.deviceFor(n) : std::string("/dev/");
  for (;;) {
    const auto entered = ui_.input(forKeying ? "Other Device for PTT" : "Other Device",
                                   "Enter the device path (/dev/ttyUSB0, /dev/serial/by-id/...) or a network port "
                                   "(rfc2217://HOST:PORT, tcp://HOST:PORT, with +tls):",
                                   text);
    // Cancel ends the loop with no change; so does a blank entry after trimming.
    if (!entered) return;
    text = *entered;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(text.begin());
    if (text.empty()) return;
    std::string error;
    // An accepted path ends the loop; a rejected one shows its error, and the box opens again with
    // the text as it was typed.
    if (ChooseDevicePath(link_, linkChecks_, text, devices_, forKeying, &error)) break;
    MessageBoxSpec box;
    box.icon = Icon::Exclamation;
    box.buttons = Buttons::Ok;
    box.title = forKeying ? "Other Device for PTT" : "Other Device";
    box.text = error;
    ui_.message(box);
  }
  refreshLinkMenus();
}

void KorvoMain::mnuCom_Click(int n) {
  // Each port command changes the choice through the shared linkChecks_, then redraws every mark
  // and caption from it.
  ChooseCablePort(link_, linkChecks_, n);
  refreshLinkMenus();
}

void KorvoMain::mnuDTMFCom_Click(int n) {
  ChooseKeyingPort(link_, linkChecks_, n);
  refreshLinkMenus();
}

void KorvoMain::mnuUseDTMFDTR_Click() {
  KeyByDtr(link_, linkChecks_);
  refreshLinkMenus();
}

void KorvoMain::mnuUseDTMFRTS_Click() {
  KeyByRts(link_, linkChecks_);
  refreshLinkMenus();
}

// Each delay command asks for and stores its value through the link; the menus show no delay, so
// nothing needs refreshing.
void KorvoMain::mnuSerialDelay_Click() { AskSerialDelay(link_); }
void KorvoMain::mnuDTMFDelay_Click() { AskToneDelay(link_); }
void KorvoMain::mnuConfigureTXDelay_Click() { AskKeyUpDelay(link_); }

}  // namespace korvo
