#pragma once
// The Logic Alarms/Remote Base page: the five logic alarm inputs (enabled, and the macro
// run on each transition) one at a time behind the alarm list, the remote base radio and
// its command prefix, and the remote base memories (10, or 40 with the clock option), one
// at a time behind the memory list.
#include <map>
#include <string>
#include <utility>

#include "pages/page.h"

namespace korvo {

class AlarmsPage : public Page {
  Q_OBJECT

 public:
  AlarmsPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

  void LoadWorkingCopy() override;
  void ShowWorkingCopy() override;

 protected:
  void valueChanged(SettingId id, int i, int j) override;
  std::string referenceValue(SettingId id, int i, int j) const override;
  bool checkBeforeStore() override;
  void storeChanges() override;

 private:
  int memories() const;

  // Each memory's frequency and offset digit as loaded: what their controls are coloured
  // against.
  std::map<int, std::pair<std::string, std::string>> loaded_;
};

}  // namespace korvo
