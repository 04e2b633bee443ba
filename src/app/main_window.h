#pragma once
// The main window: menus, toolbar, the tab strip over the pages, the file commands and
// the commands that talk to the controller. It owns the process-wide state: the
// configuration record, the link to the controller and the pages.
#include <QMainWindow>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datfile/app_settings.h"
#include "download/download_command.h"
#include "link/controller_link.h"
#include "link/link_menu.h"
#include "model/configuration.h"
#include "pages/page.h"

class QAction;
class QFileSystemWatcher;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QToolBar;

namespace korvo {

class Clock;
class QtUi;
class SerialPort;
class SoundOutput;

// What the program runs on; the tests give a virtual clock or a simulated controller.
struct AppServices {
  QtUi& ui;
  Clock& clock;
  SerialPort& port;
  SoundOutput& sound;
  std::filesystem::path appDir;  // korvo.ini, error.log, capture and download files
};

class KorvoMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit KorvoMain(const AppServices& services, QWidget* parent = nullptr);
  ~KorvoMain() override;

  Configuration& cfg() { return cfg_; }
  ControllerLink& link() { return link_; }
  QtUi& ui() { return ui_; }
  const std::filesystem::path& appDir() const { return appDir_; }
  std::filesystem::path settingsFile() const;

  // Shows the window with the size, place and state read at start-up.
  void showAsStored();

  // ---- file commands ----
  void mnuFileOpen_Click();
  // A file named on the command line ("korvo FILE.dat", a file manager's "Open with"):
  // opened as File > Open opens the file chosen in its dialog.
  void openAtStart(const std::string& path);
  void mnuFileSave_Click();
  void mnuFileSaveAs_Click();
  void mnuFilesList_Click(int n);  // n = 1..4
  void mnuErrorLog_Click();
  // The configuration sheet: printed through the system print dialog after a preview, or
  // written as a PDF, HTML or CSV file.
  void mnuFilePrint_Click();
  void mnuExportSheet_Click();
  void mnuFileExit_Click();
  // ---- options ----
  void mnuRTCyes_Click();
  void mnuRTCno_Click();
  void mnuDVRWrite_Click();
  void mnuDVRNoWrite_Click();
  // ---- controller ----
  void mnuQuellUpload_Click();
  void mnuQuellDownload_Click();
  void mnuQuellVerify_Click();
  void mnuImportLinux_Click();
  void MnuTestPad_Click();
  void MnuManualData_Click();
  void ResetQuell_Click();
  void SetClock_Click();
  void mnuAbout_Click();
  // ---- link menus ----
  void mnuCom_Click(int n);
  // "Network Port..." and "Other Device...": a port that no adapter list offers, stored
  // under a port number like any device.
  void chooseNetworkPort(bool forKeying);
  void chooseOtherDevice(bool forKeying);
  void mnuDTMFCom_Click(int n);
  void mnuUseDTMFDTR_Click();
  void mnuUseDTMFRTS_Click();
  void mnuSerialDelay_Click();
  void mnuDTMFDelay_Click();
  void mnuConfigureTXDelay_Click();

  // ---- procedures ----
  void fShowForms();
  void fUnloadForms();
  std::string fGetCaption() const;
  void fUpdateFilesList(const std::string& path);
  // Asks the visible page about unapplied edits; true: the user must stay on it.
  bool CheckUnappliedChanges();

  // ---- state, for the tests and the windows ----
  Page* page(int tab) const;
  int currentTab() const { return currentTab_; }
  QTabBar* tabBar() const { return SSTab1; }
  const std::vector<std::string>& recentFiles() const { return recent_; }
  const LinkMenuChecks& linkChecks() const { return linkChecks_; }
  QAction* action(const char* objectName) const;
  // True once the Exit procedure ran to its end.
  bool exited() const { return exited_; }

 Q_SIGNALS:
  // The Exit procedure finished: the program ends.
  void exitFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  template <class Slot>
  void guard(QAction* action, Slot slot);
  void buildMenus();
  void buildToolbars();
  void MDIForm_Load();
  // The whole Exit procedure after the page check; false when the user cancelled.
  bool exitProcedure();
  void writeSettingsAtExit();

  // Open from the existence check on; `step` names where it is, for the error reporter.
  void openChosenFile(const std::string& path, std::string& step);
  // Save As without the page check; true when the file was written.
  bool saveAs();
  // Save or Save As with no file open: says why nothing happens.
  void tellNothingToSave();
  // The unsaved-changes question before the record is replaced; false: the user cancelled.
  bool askToSaveFirst(const std::string& lastLine);
  // Drops the pages, loads DatFilePath and, when it loaded, shows the pages again.
  void reload(bool setCaption);
  void afterLoad(bool setCaption);
  void openUnlockWindow();
  void setOptionMenus();
  void changeRtc(bool yes);
  void changeDvr(bool write);
  void showPage(int tab);
  void SSTab1_Click(int index);
  // A page chosen by the keyboard (the Page menu and its shortcuts), through the tabs.
  void goToPage(int tab);
  void stepPage(int step);
  void refreshRecentMenu();
  void refreshLinkMenus();
  // The items of the devices present, below the numbered ones; rebuilt on every refresh.
  void rebuildDeviceItems(QMenu* menu, std::vector<QAction*>& items, bool forKeying);
  // Adapters plugged in or out while the program runs: the menus follow.
  void watchSerialDevices();
  void setTabsEnabled(bool enabled);
  void syncDvrWithMenu();
  // What the download and import commands need of the window.
  ShellHooks shellHooks();

  QtUi& ui_;
  Clock& clock_;
  SoundOutput& sound_;
  std::filesystem::path appDir_;
  Configuration cfg_;
  ControllerLink link_;
  PageContext pageContext_;

  QMdiArea* mdi_ = nullptr;
  QTabBar* SSTab1 = nullptr;
  QToolBar* Toolbar1 = nullptr;
  QToolBar* Toolbar2 = nullptr;
  std::array<Page*, kPageCount> pages_{};
  std::array<QMdiSubWindow*, kPageCount> subWindows_{};
  int currentTab_ = 0;

  std::vector<std::string> recent_;
  QAction* mnuFilesListSeparator_ = nullptr;
  QAction* mnuSheetCodes_ = nullptr;  // the sheet shows the unlock and lock codes
  std::array<QAction*, 4> mnuFilesList_{};
  std::array<QAction*, 8> mnuCom_{};
  std::array<QAction*, 8> mnuDTMFCom_{};
  QAction* mnuUseDTMFRTS_ = nullptr;
  QAction* mnuUseDTMFDTR_ = nullptr;
  QMenu* mnuRTC_ = nullptr;
  QMenu* mnuDVR_ = nullptr;
  QMenu* pagesMenu_ = nullptr;
  QAction* mnuRTCyes_ = nullptr;
  QAction* mnuRTCno_ = nullptr;
  QAction* mnuDVRWrite_ = nullptr;
  QAction* mnuDVRNoWrite_ = nullptr;
  LinkMenuChecks linkChecks_;
  QMenu* serialMenu_ = nullptr;
  QMenu* dtmfMenu_ = nullptr;
  std::vector<QAction*> serialDeviceItems_;
  std::vector<QAction*> pttDeviceItems_;
  std::vector<SerialDevice> devices_;
  QFileSystemWatcher* deviceWatcher_ = nullptr;

  WindowGeometry storedGeometry_;
  bool geometryRead_ = false;
  bool exited_ = false;
  bool exiting_ = false;
};

}  // namespace korvo
