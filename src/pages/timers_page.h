#pragma once
// The Timers page: each port's timers (hang, time-out, IDs, muting, encode, kerchunk,
// inactivity, tail message) on the tabs "Port 1".."Port 3", and the controller-wide
// timers and switches on "Global". Apply and Cancel Changes act on all four tabs.
#include "pages/page.h"

class QTabWidget;

namespace korvo {

class TimersPage : public Page {
  Q_OBJECT

 public:
  TimersPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return SSTab1; }

  // One typed field: its number (the marker's value), setting, bounds and message.
  struct TextField {
    int fieldNo;
    SettingId id;
    const char* control;
    const char* label;
    const char* unit;
    int low, high;
    const char* titlePiece;
    const char* textPiece;  // followed by low, " and ", high
  };
  static const std::vector<TextField>& portFields();
  static const std::vector<TextField>& globalFields();

 protected:
  void selectFirstTab() override;
  void updateDependents() override;
  void storeChanges() override;
  std::string cancelSentence() const override;
  std::string cancelTitle() const override;

 private:
  QWidget* buildPortTab(int port);
  QWidget* buildGlobalTab();
  bool checkPortField(const TextField& f, int port);
  bool checkGlobalField(const TextField& f, int item);
  void SSTab1_Click(int index);

  QTabWidget* SSTab1 = nullptr;
};

}  // namespace korvo
