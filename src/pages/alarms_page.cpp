#include "pages/alarms_page.h"

#include <QComboBox>
#include <QRadioButton>

#include "model/checks.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

constexpr int kFrequency = 0, kOffset = 1;  // the two parts of FreqString on this page
constexpr const char* kNone = "NONE";


// Memories 1-10 must hold a value; above 10 "NONE" leaves the memory empty.
std::optional<MessageDecl> frequency(const Page& page, int memory, int) {
  const std::string& v = page.workingCopy(S::FreqString, memory, kFrequency);
  if (v == kNone) {
    if (memory > 10) return std::nullopt;
    return MessageDecl{"Remote Base Frequency",
                       "Remote Base Memory: Frequency is required for Remote Base Memories 1-10\r\n"
                       "Remote Base Memory {i}"};
  }
  if (!v.empty() && allDigits(v)) return std::nullopt;
  return MessageDecl{"Remote Base Frequency",
                     "Remote Base Memory: Frequency is invalid.  Must be numeric\r\nRemote Base Memory {i}"};
}

std::optional<MessageDecl> ctcss(const Page& page, int memory, int) {
  const std::string& v = page.workingCopy(S::CTCSS, memory);
  if (v == kNone) {
    if (memory > 10) return std::nullopt;
    return MessageDecl{"Remote Base CTCSS",
                       "Remote Base Memory: CTCSS is required for Remote Base Memories 1-10\r\nRemote Base Memory {i}"};
  }
  if (CheckWholeNumber(v, 0, 49) == kValid) return std::nullopt;
  return MessageDecl{"Remote Base CTCSS",
                     "Remote Base Memory: CTCSS code invalid, must be between numeric and must be valid for the "
                     "radio\r\nRemote Base Memory {i}"};
}

PageDecl alarmsDeclaration(RowCheck prefix) {
  PageDecl d;
  TabDecl body;
  body.groups = {
      group("Logic Alarm Setup",
            {
                checkBox(S::Alarm, "LogicAlarmEnabled", "Alarm Enabled").chosen(),
                macroList(S::AlarmLowMacroNum, "UseLowMacroSet", "High-to-Low Macro To Use").chosen(),
                macroList(S::AlarmHighMacroNum, "UseHighMacroSet", "Low-to-High Macro To Use").chosen(),
            })
          .at(0, 0)
          .choose({"AlarmNumSet", "Alarm Number", 1, 5}),
      group("Remote Base Setup",
            {
                tableList(S::RadioType, "RadioType", "Radio Type"),
                tableList(S::YaesuType, "YaesuType", "Yaesu Type").labelled("YaesuLabel"),
                // A stored "0" is no prefix at all; the words go back to "0" unchanged.
                text(S::RemoteBasePrefix, "RemoteBasePrefixSet", "Remote Base Prefix").field(1).upperCase()
                    .length(5).whenEmpty("B4").shows("0", "No Prefix").check(std::move(prefix)),
            })
          .at(1, 0),
      group("Remote Base Memories",
            {
                text(S::FreqString, "OtherFreqStringSet", "Frequency").chosen().part(kFrequency).field(2).length(10)
                    .whenEmpty(nullptr).shows(kNone, "").padTo(6).check(frequency),
                optionButtons(S::FreqString, "Offset",
                              {{"OtherMinus", "- Minus", "1"}, {"OtherSimplex", "Simplex", "2"}, {"OtherPlus", "+ Plus", "3"}})
                    .chosen().part(kOffset).otherwise(-1),
                text(S::CTCSS, "OtherCTCSSSet", "CTCSS Code").chosen().field(3).length(2).whenEmpty(nullptr)
                    .shows(kNone, "").padTo(2).check(ctcss),
                optionButtons(S::CTCSSMode, "PL",
                              {{"OtherNoPL", "Off", "0"}, {"OtherEncode", "Encode", "1"}, {"OtherDecode", "Decode", "2"}})
                    .chosen().otherwise(-1),
                optionButtons(S::RadioMode, "Mode",
                              {{"LSBSet", "LSB", "1"}, {"USBSet", "USB", "2"}, {"CWSet", "CW", "3"}, {"FMSet", "FM", "4"},
                               {"AMSet", "AM", "5"}})
                    .chosen().otherwise(-1),
            })
          .at(0, 1, 2)
          .choose({"OtherMemoryNum", "Memory Number", 1, 10, S::FreqString}),
  };
  d.tabs = {body};
  d.buttonsNote = "All";
  d.cancelSentence =
      "This will cancel all Alarm/RemoteBase changes made since your last Alarm/Remote Base 'Apply' or Alarm/Remote "
      "Base 'Cancel Changes'";
  d.cancelTitle = "ALARM/REMOTE BASE CANCEL CHANGES";
  d.unsaved = UnsavedRule::AtOnce;
  d.dependencies = {{S::RadioType, [](const std::string& v) { return v == "3"; }, {S::YaesuType}}};
  return d;
}

}  // namespace

const PageDecl& AlarmsPage::declaration() {
  static const PageDecl d = alarmsDeclaration(&AlarmsPage::prefixCheck);
  return d;
}

AlarmsPage::AlarmsPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
}

int AlarmsPage::memories() const { return slotCount(settingDef(S::FreqString), ctx_.cfg.HasRTC); }

std::optional<MessageDecl> AlarmsPage::prefixCheck(const Page& page, int, int) {
  const auto& self = static_cast<const AlarmsPage&>(page);
  const std::string v = page.workingCopy(S::RemoteBasePrefix);
  if (CheckDtmfDigits(v, 1, 5) != kValid)
    return MessageDecl{"Remote Base Prefix",
                       "Remote Base Setup: Remote Base Prefix is invalid.  Must be 1-5 valid DTMF characters"};
  const Configuration& cfg = self.ctx_.cfg;
  const std::string terminator = upperAscii(cfg.Terminator);
  if (!terminator.empty() && v.find(terminator) != std::string::npos) {
    // Accepted, but the controller would end the command at that character.
    self.ctx_.ui.message(
        {Icon::Exclamation, Buttons::Ok, std::nullopt, "Remote Base Prefix",
         std::string("*** WARNING  WARNING  WARNING ***") + kCrLf +
             "The Remote Base Prefix string contains the character that is presently defined as your DTMF "
             "Terminator ('" +
             terminator + "')" + kCrLf + kCrLf +
             "Change the Terminator before trying to upload the new Remote Base Prefix or else change the Remote "
             "Base Terminator" +
             kCrLf + "Failure to do so will result in loss of your new Remote Base Prefix"});
  }
  const std::string next = upperAscii(cfg.NewTerminator);
  if (!next.empty() && v.find(next) != std::string::npos) {
    self.message_ =
        "The Remote Base Prefix string may not contain the character that is going to be uploaded to the controller "
        "as your new Terminator Digit ('" +
        next + "')";
    return MessageDecl{"Remote Base Prefix", self.message_.c_str()};
  }
  return std::nullopt;
}

void AlarmsPage::LoadWorkingCopy() {
  Page::LoadWorkingCopy();
  // The frequency and its offset digit are edited apart.
  loaded_.clear();
  for (int m = 1; m <= settingDef(S::FreqString).count1; ++m) {
    const std::string& whole = recordValue(S::FreqString, m);
    std::pair<std::string, std::string> parts{kNone, kNone};
    if (whole != kNone) parts = whole.empty() ? std::make_pair(std::string(), std::string())
                                              : std::make_pair(whole.substr(0, whole.size() - 1), whole.substr(whole.size() - 1));
    loaded_[m] = parts;
    temp(S::FreqString, m, kFrequency) = parts.first;
    temp(S::FreqString, m, kOffset) = parts.second;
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
  if (id != S::RadioType || temp(S::RadioType) == "3") return;
  auto* yaesu = qobject_cast<QComboBox*>(control(S::YaesuType));
  if (yaesu && yaesu->currentIndex() != 0)
    yaesu->setCurrentIndex(0);  // its own handler stores "0"
  else
    temp(S::YaesuType) = "0";
}

std::string AlarmsPage::referenceValue(SettingId id, int i, int j) const {
  if (id != S::FreqString) return Page::referenceValue(id, i, j);
  auto it = loaded_.find(i);
  if (it == loaded_.end()) return {};
  return j == kOffset ? it->second.second : it->second.first;
}

bool AlarmsPage::checkBeforeStore() {
  if (temp(S::RadioType) == "3" && temp(S::YaesuType) == "0") {
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Yaesu Type",
                     "Yaesu Type required with Radio Type: Yaesu"});
    if (QWidget* radio = control(S::RadioType)) radio->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // The record keeps a frequency and its offset digit as one value: a frequency without an
  // offset has no form the file could hold, so it is not stored.
  for (int m = 1; m <= memories(); ++m) {
    if (temp(S::FreqString, m, kFrequency) == kNone || CheckWholeNumber(temp(S::FreqString, m, kOffset), 1, 3) == kValid)
      continue;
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
    const std::string values[] = {temp(S::FreqString, m, kFrequency), temp(S::FreqString, m, kOffset), temp(S::CTCSS, m),
                                  temp(S::CTCSSMode, m), temp(S::RadioMode, m)};
    int none = 0;
    for (const auto& v : values) none += v == kNone;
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
  storeStep({{S::AlarmLowMacroNum, S::AlarmHighMacroNum, S::Alarm}});
  store(S::RadioType, 0);
  store(S::YaesuType, 0);
  store(S::RemoteBasePrefix, 0);
  Configuration& cfg = ctx_.cfg;
  for (int m = 1; m <= memories(); ++m) {
    const std::string& freq = temp(S::FreqString, m, kFrequency);
    const std::string whole = freq != kNone ? freq + temp(S::FreqString, m, kOffset) : kNone;
    bool changed = whole != cfg.FreqString[m];
    for (SettingId id : {S::CTCSS, S::CTCSSMode, S::RadioMode}) changed = changed || temp(id, m) != recordValue(id, m);
    if (!changed) continue;
    cfg.RemoteMemoryPending = true;
    cfg.Saved = false;
    cfg.FreqString[m] = whole;
    for (SettingId id : {S::CTCSS, S::CTCSSMode, S::RadioMode}) settingValue(cfg, id, m) = temp(id, m);
  }
}

}  // namespace korvo
