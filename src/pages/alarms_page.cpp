/*
 * AlarmsPage builds its controls from the alarm declaration and adjusts loading, showing, checking
 * and storing. On load, each stored FreqString is split into a frequency and its trailing offset
 * digit; the split is kept in loaded_ for change detection and joined again on store. A radio type
 * other than "3" forces the Yaesu type to "0". checkBeforeStore refuses a missing Yaesu type or a
 * frequency without offset, and warns of half-filled memories. storeChanges then writes the values
 * to the configuration.
 */
#include "pages/alarms_page.h"

#include <QComboBox>
#include <QRadioButton>

#include "model/checks.h"
#include "model/configuration.h"
#include "pages/page_decls.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;



}  // namespace

const PageDecl& AlarmsPage::declaration() { return AlarmsDeclaration(); }

AlarmsPage::AlarmsPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
}

// The number of memories depends on whether the configuration reports a clock (HasRTC).
int AlarmsPage::memories() const { return slotCount(settingDef(S::FreqString), ctx_.cfg.HasRTC); }

void AlarmsPage::LoadWorkingCopy() {
  Page::LoadWorkingCopy();
  // The frequency and its offset digit are edited apart.
  loaded_.clear();
  // The last character is the offset: "1465202" splits into "146520" and "2". "NONE" gives "NONE"
  // for both parts, an empty value gives two empty parts, and "2" alone gives an empty frequency
  // and offset "2".
  for (int m = 1; m <= settingDef(S::FreqString).count1; ++m) {
    const std::string& whole = recordValue(S::FreqString, m);
    std::pair<std::string, std::string> parts{kNoneField, kNoneField};
    if (whole != kNoneField) parts = whole.empty() ? std::make_pair(std::string(), std::string())
                                              : std::make_pair(whole.substr(0, whole.size() - 1), whole.substr(whole.size() - 1));
    loaded_[m] = parts;
    temp(S::FreqString, m, kFrequencyPart) = parts.first;
    temp(S::FreqString, m, kOffsetPart) = parts.second;
  }
}

void AlarmsPage::ShowWorkingCopy() {
  Page::ShowWorkingCopy();
  // Only a Yaesu radio has a model to choose.
  if (temp(S::RadioType) != "3") {
    if (auto* yaesu = qobject_cast<QComboBox*>(control(S::YaesuType))) {
      QSignalBlocker block(yaesu);
      yaesu->setCurrentIndex(0);
    }
    temp(S::YaesuType) = "0";
  }
}

void AlarmsPage::valueChanged(SettingId id, int, int) {
  // Reacts only when the radio type is set to something other than "3".
  if (id != S::RadioType || temp(S::RadioType) == "3") return;
  auto* yaesu = qobject_cast<QComboBox*>(control(S::YaesuType));
  if (yaesu && yaesu->currentIndex() != 0)
    yaesu->setCurrentIndex(0);  // its own handler stores "0"
  else
    temp(S::YaesuType) = "0";
}

std::string AlarmsPage::referenceValue(SettingId id, int i, int j) const {
  // FreqString parts are compared against the split loaded values, not the joined record value; a
  // memory that was never loaded gives an empty string.
  if (id != S::FreqString) return Page::referenceValue(id, i, j);
  auto it = loaded_.find(i);
  if (it == loaded_.end()) return {};
  return j == kOffsetPart ? it->second.second : it->second.first;
}

bool AlarmsPage::checkBeforeStore() {
  // The checks run in order and the first failure stops storing: Yaesu type, then offsets; the
  // half-entry warning only informs and storing goes on.
  if (temp(S::RadioType) == "3" && temp(S::YaesuType) == "0") {
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Yaesu Type",
                     "Yaesu Type required with Radio Type: Yaesu"});
    if (QWidget* radio = control(S::RadioType)) radio->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // The record keeps a frequency and its offset digit as one value: a frequency without an
  // offset has no form the file could hold, so it is not stored.
  for (int m = 1; m <= memories(); ++m) {
    // Offsets 1 to 3 are the values of the Minus, Simplex and Plus buttons; a memory without a
    // frequency needs no offset.
    if (temp(S::FreqString, m, kFrequencyPart) == kNoneField || CheckWholeNumber(temp(S::FreqString, m, kOffsetPart), 1, 3) == kValid)
      continue;
    // Selects the offending memory, so its fields are on screen when focus moves to the offset.
    if (QComboBox* list = chooser("OtherMemoryNum")) list->setCurrentIndex(m - 1);
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Remote Base Offset",
                     std::string("Remote Base Memory: Offset is required with a Frequency (- Minus, Simplex or + Plus)") +
                         kCrLf + "Remote Base Memory " + std::to_string(m) + kCrLf + kCrLf +
                         "Changes were NOT applied"});
    if (auto* minus = findChild<QRadioButton*>(QStringLiteral("OtherMinus"))) minus->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // A memory half entered is stored as it is, but the upload leaves it out: say so.
  std::string numbers, example;
  for (int m = 1; m <= memories(); ++m) {
    const std::string values[] = {temp(S::FreqString, m, kFrequencyPart), temp(S::FreqString, m, kOffsetPart), temp(S::CTCSS, m),
                                  temp(S::CTCSSMode, m), temp(S::RadioMode, m)};
    int none = 0;
    for (const auto& v : values) none += v == kNoneField;
    // A memory is mixed when one to four of its five values are "NONE". With mixed memories 2 and
    // 7, numbers reads "2, 7" and the example shows memory 7, the last one found.
    if (none == 0 || none == 5) continue;
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(m);
    example = "Remote Base Memory = " + std::to_string(m) + kCrLf + "  Freq = '" + values[0] + "'" + kCrLf +
              "  Offset = '" + values[1] + "'" + kCrLf + "  CTCSS = '" + values[2] + "'" + kCrLf + "  CTCSS Mode = '" +
              values[3] + "'" + kCrLf + "  Radio Mode = '" + values[4] + "'";
  }
  if (!numbers.empty()) {
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Remote Base Error",
                     std::string("WARNING") + kCrLf + kCrLf +
                         "Data for Remote Base Memories is inconsistent.  Some of the parameters for a memory have "
                         "been entered and some have not been entered (value of 'NONE')." +
                         kCrLf + "For example: " + kCrLf + example + kCrLf + kCrLf +
                         "Data for the following Remote Base Memories is inconsistent and data for these individual "
                         "memories will not be uploaded to the controller:" +
                         kCrLf + numbers});
  }
  return true;
}

void AlarmsPage::storeChanges() {
  // Alarm settings go through storeStep; the three single remote base settings are stored one by
  // one.
  storeStep({{S::AlarmLowMacroNum, S::AlarmHighMacroNum, S::Alarm}});
  store(S::RadioType, 0);
  store(S::YaesuType, 0);
  store(S::RemoteBasePrefix, 0);
  Configuration& cfg = ctx_.cfg;
  for (int m = 1; m <= memories(); ++m) {
    const std::string& freq = temp(S::FreqString, m, kFrequencyPart);
    // Joined back as frequency plus offset: "146520" and "1" give "1465201"; a "NONE" frequency
    // stores "NONE" whatever the offset holds.
    const std::string whole = freq != kNoneField ? freq + temp(S::FreqString, m, kOffsetPart) : kNoneField;
    bool changed = whole != cfg.FreqString[m];
    for (SettingId id : {S::CTCSS, S::CTCSSMode, S::RadioMode}) changed = changed || temp(id, m) != recordValue(id, m);
    // A memory is rewritten only when its joined frequency or one of its three other values
    // differs from the record. Only then are the pending-upload and unsaved flags set, and all
    // four values are written together.
    if (!changed) continue;
    cfg.RemoteMemoryPending = true;
    cfg.Saved = false;
    cfg.FreqString[m] = whole;
    for (SettingId id : {S::CTCSS, S::CTCSSMode, S::RadioMode}) settingValue(cfg, id, m) = temp(id, m);
  }
}

}  // namespace korvo
