#include "datfile/dat_load.h"

#include <vector>

#include "datfile/error_log.h"
#include "datfile/ini_file.h"
#include "datfile/upload_marks.h"
#include "model/checks.h"
#include "model/choice_tables.h"
#include "model/configuration.h"
#include "model/macro_functions.h"
#include "model/setting_specs.h"
#include "model/settings.h"
#include "model/version.h"
#include "model/vocabulary.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

// How a report entry is worded (see entryText).
enum class Form { A, B, C, D, E, F, G, H, I };

enum class Check {
  None,             // read as it is
  Whole,            // CheckWholeNumber lo..hi
  WholeLong,        // CheckWholeNumberLong lo..hi
  Flag,             // "0" or "1"
  Dtmf,             // CheckDtmfDigits, length lo..hi
  List,             // a value of a choice table
  Ports,            // a port combination (with the context's extra "None" value)
  PendingIdSpeech,  // against the same port's PIDTime
  ClockCorrection,  // an optional "A" (minus), then 0..59
  MeterValue,       // an optional "A" (minus), then 0..35000
  VoiceId,
  CwId,
  CwTone2,  // 200..3500, or 0
  MessageMacro,
  DtmfMemory,
  MacroSubset,
  Macro,  // every code a macro function, at most hi of them; two entries of its own
  Model,  // the setting's own rule in the model (rules across settings, codes, numbers to dial)
};

// What a value that passed becomes.
enum class Rewrite { None, TwoDigits, Plain, SignedPlain };

// Silent replacements and tidying before the check; never reported.
enum class Prep {
  None,
  ZeroTo90,
  Hours,           // "0A" and "254" mean every hour
  MeterNum,        // "0" is channel 1, with the alarm switched off
  MeterSetPoint,   // "" is 0, "-" is written "A"
  Yaesu,           // only a Yaesu radio has a model
  Words,           // single blanks between words
  MessageMacro,    // words; an empty slot above 40 is "NONE STORED"
  DtmfMemory,      // one blank after each digit; an empty slot above 20 is "NONE STORED"
  MacroSubset,     // "0", "" or "NONE" is the full range; short values padded to 4
  Was208,          // an old "208" means on
  RcvMacro,        // "" is 90, and the port's flag is set
  CommandPrefix,   // an older file keeps the prefix under CommandPrefix
};

// What a replacement by the default also does.
enum class Effect {
  None,
  SetPending,  // the upload-pending flag that covers the element, as the model names it
  AutopatchChanged,
};

struct Rule {
  SettingId id;
  // Label, with {i} for the index, {j} for the second index and {i+40} for a short
  // macro's macro number.
  const char* label;
  Check check = Check::Whole;
  int lo = 0, hi = 0;
  Form form = Form::A;
  Rewrite rewrite = Rewrite::None;
  bool upper = false;
  const char* emptyTo = nullptr;
  Prep prep = Prep::None;
  Effect effect = Effect::None;
  const ChoiceTable& (*table)() = nullptr;
  PortContext ports = PortContext::MacroRestriction;
  const char* lastLine = nullptr;  // form G
  const char* label2 = nullptr;    // macros: too many functions

  constexpr Rule whole(int l, int h) const { return with([&](Rule& r) { r.check = Check::Whole, r.lo = l, r.hi = h; }); }
  constexpr Rule wholeLong(int l, int h) const {
    return with([&](Rule& r) { r.check = Check::WholeLong, r.lo = l, r.hi = h; });
  }
  constexpr Rule dtmf(int l, int h) const { return with([&](Rule& r) { r.check = Check::Dtmf, r.lo = l, r.hi = h; }); }
  constexpr Rule flag() const { return is(Check::Flag); }
  // The setting's own kind and range, as the model describes it (two digits included).
  Rule ranged() const;
  constexpr Rule list(const ChoiceTable& (*t)()) const {
    return with([&](Rule& r) { r.check = Check::List, r.table = t; });
  }
  constexpr Rule portsIn(PortContext c) const { return with([&](Rule& r) { r.check = Check::Ports, r.ports = c; }); }
  constexpr Rule is(Check c) const { return with([&](Rule& r) { r.check = c; }); }
  constexpr Rule macro(int most, const char* tooMany) const {
    return with([&](Rule& r) { r.check = Check::Macro, r.hi = most, r.label2 = tooMany; });
  }
  constexpr Rule form_(Form f) const { return with([&](Rule& r) { r.form = f; }); }
  constexpr Rule formG(const char* last) const { return with([&](Rule& r) { r.form = Form::G, r.lastLine = last; }); }
  constexpr Rule twoDigits() const { return with([&](Rule& r) { r.rewrite = Rewrite::TwoDigits; }); }
  constexpr Rule plain() const { return with([&](Rule& r) { r.rewrite = Rewrite::Plain; }); }
  constexpr Rule signedPlain() const { return with([&](Rule& r) { r.rewrite = Rewrite::SignedPlain; }); }
  constexpr Rule upperCase() const { return with([&](Rule& r) { r.upper = true; }); }
  constexpr Rule empty(const char* to) const { return with([&](Rule& r) { r.emptyTo = to; }); }
  constexpr Rule prep_(Prep p) const { return with([&](Rule& r) { r.prep = p; }); }
  constexpr Rule effect_(Effect e) const { return with([&](Rule& r) { r.effect = e; }); }

 private:
  template <class Fn>
  constexpr Rule with(Fn fn) const {
    Rule r = *this;
    fn(r);
    return r;
  }
};

Rule Rule::ranged() const {
  const SettingSpec& s = settingSpec(id);
  Rule r = *this;
  switch (s.kind) {
    case ValueKind::Whole:
    case ValueKind::MacroNumber: r = r.whole(s.lo, s.hi); break;
    case ValueKind::WholeLong: r = r.wholeLong(s.lo, s.hi); break;
    case ValueKind::Dtmf: r = r.dtmf(s.lo, s.hi); break;
    case ValueKind::Flag: r = r.flag(); break;
    case ValueKind::List: r = r.list(s.table); break;
    case ValueKind::Code:
    case ValueKind::Dial: r = r.is(Check::Model); break;
    case ValueKind::Special:
    case ValueKind::Unchecked: throw std::logic_error(std::string("no range described for ") + settingDef(id).key);
  }
  if (s.twoDigits) r = r.twoDigits();
  return r;
}

constexpr Rule R(SettingId id, const char* label) { return Rule{id, label}; }
constexpr Rule B(SettingId id, const char* label) { return Rule{id, label}.form_(Form::B); }

class Loader;
using Special = void (Loader::*)();

// One step of the checking order: the rules run for each index of the first key's
// range (indexes in use only), all keys of one index before the next; courtesy tones run
// tone by tone and port by port inside; a special step has code of its own.
struct Step {
  enum class Loop { Once, Each, Courtesy, Special } loop;
  std::vector<Rule> rules;
  Special special = nullptr;
};

bool hasControlCharacter(std::string_view v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

std::string labelText(std::string_view tmpl, int i, int j) {
  std::string out;
  out.reserve(tmpl.size() + 8);
  for (size_t p = 0; p < tmpl.size(); ++p) {
    if (tmpl[p] != '{') {
      out += tmpl[p];
      continue;
    }
    size_t close = tmpl.find('}', p);
    std::string_view name = tmpl.substr(p + 1, close - p - 1);
    out += std::to_string(name == "i" ? i : name == "j" ? j : i + 40);
    p = close;
  }
  return out;
}

std::string entryText(Form form, const std::string& label, const std::string& key, const std::string& value,
                      const std::string& def, const char* lastLine = nullptr) {
  const std::string notValid = label + " not valid -- DAT item: " + key;
  const std::string quotedIs = "Value received is '" + value + "'";
  const std::string defaulted = "Value has been defaulted to " + def;
  switch (form) {
    case Form::A: return joinLines({notValid, "Value received was '" + value + "'", "Defaulted to " + def});
    case Form::B: return joinLines({notValid, quotedIs, defaulted});
    case Form::C: return joinLines({notValid, "Value received was '" + value + "'", "Defaulted to '" + def});
    case Form::D:
      return joinLines({notValid, "Value received was '" + value + "'",
                        "Defaulted to value of Pending ID Timer (in SECONDS) = " + def});
    case Form::E: return joinLines({label + " -- DAT item: " + key, "Value received is " + value, defaulted});
    case Form::F: return joinLines({notValid, "Value received is " + value, defaulted});
    case Form::G: return joinLines({notValid, quotedIs, lastLine ? lastLine : ""});
    case Form::H: return joinLines({label + " is not valid -- DAT item: " + key, quotedIs, defaulted});
    case Form::I: return joinLines({label + " -- DAT item: " + key, quotedIs, defaulted});
  }
  return {};
}

// The value of a text that passed a digits-only check, however many leading zeros it has.
long digitsToLong(std::string_view digits) {
  size_t p = 0;
  while (p + 1 < digits.size() && digits[p] == '0') ++p;
  long v = 0;
  for (char c : digits.substr(p)) v = v * 10 + (c - '0');
  return v;
}

std::string twoDigits(std::string_view digits) {
  long v = digitsToLong(digits);
  return v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}

std::string removeBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

void toUpper(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool hasMinus(std::string_view v) { return !v.empty() && (v[0] == 'A' || v[0] == 'a'); }

// Every key as the file spells it, built once: the load reads two thousand of them, all
// in one pass over the file through this set.
struct KeyCatalogue {
  std::vector<size_t> offset;  // by setting: where its keys start in `keys`
  std::vector<std::string> keys;
  IniKeySet set{{}};
};

const KeyCatalogue& catalogue() {
  static const KeyCatalogue c = [] {
    KeyCatalogue k;
    std::vector<std::pair<std::string, std::string>> names;
    k.offset.resize(settingsTable().size());
    for (const SettingDef& d : settingsTable()) {
      k.offset[static_cast<size_t>(d.id)] = k.keys.size();
      if (d.count1 == 0) {
        k.keys.push_back(datKey(d));
      } else {
        for (int a = 1; a <= d.count1; ++a)
          for (int b = d.count2 ? 1 : 0; b <= d.count2; ++b) k.keys.push_back(datKey(d, a, b));
      }
    }
    for (const SettingDef& d : settingsTable()) {
      const size_t from = k.offset[static_cast<size_t>(d.id)];
      const size_t n = d.count1 == 0 ? 1 : static_cast<size_t>(d.count1) * static_cast<size_t>(d.count2 ? d.count2 : 1);
      for (size_t x = from; x < from + n; ++x) names.emplace_back(d.section, k.keys[x]);
    }
    k.set = IniKeySet(std::move(names));
    return k;
  }();
  return c;
}

size_t flatIndex(const SettingDef& def, int i = 0, int j = 0) {
  size_t base = catalogue().offset[static_cast<size_t>(def.id)];
  if (def.count1 == 0) return base;
  const int stride = def.count2 ? def.count2 : 1;
  if (i < 1 || i > def.count1 || (def.count2 && (j < 1 || j > def.count2)))
    throw std::out_of_range(std::string("index outside the range of ") + def.key);
  return base + static_cast<size_t>((i - 1) * stride + (def.count2 ? j - 1 : 0));
}

const std::string& keyOf(const SettingDef& def, int i = 0, int j = 0) { return catalogue().keys[flatIndex(def, i, j)]; }

const std::vector<Step>& checkingOrder();

class Loader {
 public:
  Loader(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& logPath, const LoadOptions& options,
         IniDocument* given = nullptr)
      : cfg_(cfg), ui_(ui), clock_(clock), log_(logPath), options_(options), given_(given) {}

  LoadResult run(LoadCounts* counts) {
    ClearConfiguration(cfg_);
    cfg_.ReportHasErrors = cfg_.ReportHasWarnings = false;
    // The flag describes the codes of this load only.
    cfg_.LockTerminatorClash = false;
    LoadResult result = LoadResult::Failed;
    try {
      result = load();
    } catch (const std::exception& e) {
      ReportError(ui_, "Declarations", "FileLoad", step_, fileLoadFailureText(cfg_.DatFilePath), e);
      result = LoadResult::Failed;
    }
    // The keys the load wrote back go with the document to whoever writes it.
    if (given_) *given_ = doc_;
    counts_.report = log_.written();
    if (counts) *counts = counts_;
    return result;
  }

  void remoteMemories();
  void unlockCodes();

 private:
  LoadResult load() {
    step_ = "Firmware Version";
    doc_ = given_ ? *given_ : IniDocument::load(cfg_.DatFilePath);
    // Read as it stands, such a file would lose every value to its default.
    if (doc_.crOnlyLineEnds()) {
      ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kLineEndsTitle,
                   joinLines({cfg_.DatFilePath, "",
                              "The lines of this file end with CR alone (the line ends of old Macintosh text files), "
                              "so none of its settings can be read.",
                              "", "Convert its line ends to CR LF or LF and open it again.",
                              "The file was not loaded and is left as it is."})});
      return LoadResult::Refused;
    }
    if (!firmwareVersion()) {
      cfg_.FirmwareVersion.clear();
      return LoadResult::Refused;
    }

    step_ = "Open Error File";
    // A new file rather than a truncated one: some file systems flush on truncation.
    std::error_code ignored;
    if (std::filesystem::symlink_status(log_.path(), ignored).type() == std::filesystem::file_type::regular)
      std::filesystem::remove(log_.path(), ignored);
    log_.WriteReportHeader(cfg_.DatFilePath, cfg_.LoadFromDownload, clock_.localNow());

    step_ = "Determine RTC";
    realTimeClock();

    step_ = "Determine DVR Write";
    cfg_.Menus.dvrWrite = cfg_.Menus.dvrNoWrite = false;
    const std::string dvr = doc_.ReadSetting("Version", "DVRWrite");
    cfg_.Menus.dvrNoWrite = dvr == "0";
    cfg_.Menus.dvrWrite = dvr == "1";
    cfg_.Menus.dvrEnabled = true;

    MacroFunctions();  // built before the macro checks need it
    step_.clear();

    // A hand-edited file may repeat a section or key: the first is read, the user is told.
    std::vector<IniRepeat> repeats;
    values_ = doc_.ReadAll(catalogue().set, &repeats);
    valuesRead_ = true;
    for (const IniRepeat& r : repeats) entry(repeatWarningText(r), kSeverityWarning);

    for (const Step& s : checkingOrder()) runStep(s);

    if (cfg_.ReportHasErrors || cfg_.ReportHasWarnings) offerLog();
    cfg_.ReportHasErrors = cfg_.ReportHasWarnings = false;
    cfg_.ConfigurationLoaded = true;
    return LoadResult::Loaded;
  }

  Answer box(Icon icon, Buttons buttons, const std::string& title, const std::vector<std::string>& lines,
             std::optional<Answer> defaultButton = std::nullopt) {
    MessageBoxSpec b;
    b.icon = icon;
    b.buttons = buttons;
    b.defaultButton = defaultButton;
    b.title = title;
    b.text = joinLines(lines);
    return ui_.message(b);
  }

  // A key the load writes back: into the document, and at once into the file unless the
  // caller asked to leave the file alone. A failed write is reported and the load goes on.
  void writeBack(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
    doc_.WriteSetting(section, key, value);
    valuesRead_ = false;  // read again after a change
    if (given_ || !options_.writeBack || !doc_.modified()) return;
    try {
      doc_.save(cfg_.DatFilePath);
    } catch (const std::exception& e) {
      ReportError(ui_, "Declarations", "WriteSetting", "", cfg_.DatFilePath, e);
    }
  }

  bool firmwareVersion() {
    const std::string family = FirmwareFamily();
    std::string fw = doc_.ReadSetting("Version", "FirmwareVersion");
    while (true) {
      cfg_.FirmwareVersion = fw;
      if (!fw.empty() && fw.compare(0, family.size(), family) == 0) return true;
      if (!fw.empty()) {
        Answer a = box(Icon::Critical, Buttons::YesNo, kVersionDifferenceTitle,
                       {"This version of Korvo is for use with Firmware version " + family + "xx",
                        "This DAT file is for Firmware version " + fw, "",
                        "This version of the Korvo is NOT consistent with the Firmware version of the DAT file",
                        "Editing the DAT file with this version of the Korvo could create errors in your data", "",
                        "Do you wish to continue editing this DAT file?"},
                       Answer::No);
        return a == Answer::Yes;
      }
      Answer a = box(Icon::Question, Buttons::YesNo, kVersionDifferenceTitle,
                     {"This DAT file does not have a Firmware version", "",
                      "Would you like to enter the version manually now?"});
      std::optional<std::string> typed;
      if (a == Answer::Yes)
        typed = ui_.input(kEnterFirmwareTitle,
                          "Enter Firmware Version for this DAT file in format mnn where m is major version and nn is "
                          "minor version (e.g., 528)");
      // A cancelled input box is the answer No: asking again would trap the user.
      if (!typed) {
        box(Icon::Critical, Buttons::Ok, kVersionDifferenceTitle,
            {"Editing a DAT file for one version of the firmware with Korvo for a different version can create "
             "errors in your data",
             "", "This Korvo is for Firmware version: " + family + "xx"});
        return true;
      }
      // Points go; so do line breaks, which no version holds and which would split the
      // key's line in the file.
      std::string answer;
      for (char c : *typed)
        if (c != '.' && c != '\r' && c != '\n') answer += c;
      fw = trimBlanks(answer);
      writeBack("Version", "FirmwareVersion", fw);
    }
  }

  void realTimeClock() {
    cfg_.Menus.rtcNo = cfg_.Menus.rtcYes = false;
    const std::string v = doc_.ReadSetting("Version", "HasRTC");
    if (v == "0" || v == "1") {
      cfg_.HasRTC = v == "1";
    } else {
      ui_.beep();
      Answer a = box(Icon::Question, Buttons::YesNo, kRtcInstalledTitle,
                     {"Is this file for a controller with an RTC installed?"});
      cfg_.HasRTC = a == Answer::Yes;
      writeBack("Version", "HasRTC", cfg_.HasRTC ? "1" : "0");
    }
    cfg_.Menus.rtcYes = cfg_.HasRTC;
    cfg_.Menus.rtcNo = !cfg_.HasRTC;
    cfg_.Menus.rtcEnabled = true;
  }

  void offerLog() {
    const std::string path = log_.path().string();
    Answer a = box(Icon::Exclamation, Buttons::YesNo, kDatFileErrorsTitle,
                   {"There were errors and/or warnings in your dat file and default values have been assigned.", "",
                    "The error log is located at ", path, "", "Do you want to view the error log now?",
                    "  YES to view error log", "  NO to bypass viewing for now",
                    "  (you can always view it later by clicking File|View Error Log",
                    "   or by opening it with a text editor)"});
    if (a == Answer::Yes) ui_.openInEditor(path);
  }

  void entry(const std::string& text, int severity = kSeverityError) {
    log_.LogValidationEntry(cfg_, text, severity);
    ++(severity == kSeverityWarning ? counts_.warnings : counts_.errors);
  }

  // A setting's value as stored; the whole file is read in one pass on the first call.
  std::string read(const SettingDef& def, int i = 0, int j = 0) {
    if (!valuesRead_) {
      values_ = doc_.ReadAll(catalogue().set);
      valuesRead_ = true;
    }
    return std::string(values_[flatIndex(def, i, j)]);
  }

  void runStep(const Step& s) {
    switch (s.loop) {
      case Step::Loop::Special: (this->*s.special)(); return;
      case Step::Loop::Once:
        for (const Rule& r : s.rules) checkRule(r, 0, 0);
        return;
      case Step::Loop::Each: {
        const int n = slotCount(settingDef(s.rules.front().id), cfg_.HasRTC);
        for (int i = 1; i <= n; ++i)
          for (const Rule& r : s.rules) checkRule(r, i, 0);
        return;
      }
      case Step::Loop::Courtesy: {
        const SettingDef& first = settingDef(s.rules.front().id);
        for (int tone = 1; tone <= first.count2; ++tone)
          for (int port = 1; port <= first.count1; ++port)
            for (const Rule& r : s.rules) checkRule(r, port, tone);
        return;
      }
    }
  }

  // Silent replacements; false when the preparation settled the value itself.
  bool prepare(const Rule& r, std::string& v, int i) {
    switch (r.prep) {
      case Prep::None: break;
      case Prep::ZeroTo90:
        if (v == "0") v = "90";
        break;
      case Prep::Hours:
        if (v == "0A" || v == "254") v = "99";
        break;
      case Prep::MeterNum:
        if (v.empty()) {
          v = "1";
        } else if (v == "0") {
          v = "1";
          cfg_.MeterAlarmType[i] = "0";
        }
        break;
      case Prep::MeterSetPoint:
        if (v.empty()) v = "0";
        for (char& c : v)
          if (c == '-') c = 'A';
        break;
      case Prep::Yaesu:
        if (cfg_.RadioType != "3") {
          cfg_.YaesuType = "0";
          return false;
        }
        break;
      case Prep::Words: v = NormaliseWords(v); break;
      case Prep::MessageMacro:
        v = NormaliseWords(v);
        if (v.empty() && i > 40) v = kNoneStored;
        break;
      case Prep::DtmfMemory:
        if (v.empty() && i > 20) v = kNoneStored;
        v = DtmfMemorySpaced(v);
        break;
      case Prep::MacroSubset:
        if (v == "0" || v.empty() || v == "NONE")
          v = "0190";
        else if (v.size() < 4)
          v = std::string(4 - v.size(), '0') + v;
        break;
      case Prep::Was208:
        if (v == "208") v = "1";
        break;
      case Prep::RcvMacro:
        if (v.empty()) {
          v = "90";
          applyEffect(r, i);
        }
        break;
      case Prep::CommandPrefix:
        if (v.empty()) {
          std::string old = upperAscii(doc_.ReadSetting("Unlock", "CommandPrefix"));
          if (!old.empty()) {
            writeBack("Unlock", "CommandPrefix", std::nullopt);
            writeBack("Unlock", "DTMFRegenPrefix", old);
            v = old;
          }
        }
        break;
    }
    return true;
  }

  bool passes(const Rule& r, const std::string& v, int i, int j) const {
    switch (r.check) {
      case Check::None: return true;
      case Check::Whole: return CheckWholeNumber(v, static_cast<int16_t>(r.lo), static_cast<int16_t>(r.hi)) == kValid;
      case Check::WholeLong: return CheckWholeNumberLong(v, r.lo, r.hi) == kValid;
      case Check::Flag: return CheckFlag(v) == kValid;
      case Check::Dtmf: return CheckDtmfDigits(v, static_cast<int16_t>(r.lo), static_cast<int16_t>(r.hi)) == kValid;
      case Check::List: return FindValue(r.table(), v).has_value();
      case Check::Ports: return FindPortSelection(v, r.ports).has_value();
      case Check::PendingIdSpeech: return speechTimerValid(cfg_, v, i);
      case Check::ClockCorrection: {
        // Either case of the minus sign is read; the record keeps "A".
        std::string upper = v;
        if (hasMinus(upper)) upper[0] = 'A';
        return clockCorrectionValid(cfg_, upper);
      }
      case Check::MeterValue: return MeterValueValid(v);
      case Check::VoiceId: return VoiceIdValid(v);
      case Check::CwId: return CwIdValid(v);
      case Check::CwTone2: return cwTone2Valid(cfg_, v);
      case Check::MessageMacro: return MessageMacroValid(v);
      case Check::DtmfMemory: return DtmfMemoryValid(v);
      case Check::MacroSubset: return MacroSubsetValid(v);
      case Check::Macro: return MacroValid(v);
      case Check::Model: return settingValid(cfg_, r.id, v, i, j);
    }
    return false;
  }

  static std::string rewritten(Rewrite rw, const std::string& v) {
    switch (rw) {
      case Rewrite::None: return v;
      case Rewrite::TwoDigits: return twoDigits(v);
      case Rewrite::Plain: return std::to_string(digitsToLong(v));
      case Rewrite::SignedPlain: {
        bool minus = hasMinus(v);
        return (minus ? "A" : "") + std::to_string(digitsToLong(std::string_view(v).substr(minus ? 1 : 0)));
      }
    }
    return v;
  }

  void applyEffect(const Rule& r, int i) {
    switch (r.effect) {
      case Effect::None: break;
      case Effect::SetPending:
        if (bool* flag = pendingFlag(cfg_, r.id, i)) *flag = true;
        break;
      case Effect::AutopatchChanged: cfg_.AutopatchChanged = true; break;
    }
  }

  void checkRule(const Rule& r, int i, int j) {
    const SettingDef& def = settingDef(r.id);
    const std::string& key = keyOf(def, i, j);
    std::string v = read(def, i, j);
    if (r.upper) toUpper(v);
    if (r.emptyTo && v.empty()) v = r.emptyTo;
    if (!prepare(r, v, i)) return;
    std::string& field = def.ref(cfg_, i, j);
    if (r.check == Check::Macro) {
      if (v != kNoneStored) v = NormaliseMacro(v);
      const char* failedLabel = nullptr;
      Form form = r.form;
      if (!MacroValid(v)) {
        failedLabel = r.label;
      } else if (CountItems(v) > r.hi) {
        failedLabel = r.label2;
        form = Form::E;
      }
      if (!failedLabel) {
        field = std::move(v);
        return;
      }
      const std::string d = defaultValue(def, cfg_, i, j);
      entry(entryText(form, labelText(failedLabel, i, j), key, v, d));
      field = d;
      return;
    }
    // A control character would reach the controller inside a command: never valid, also
    // where the value is otherwise taken as it stands.
    const bool control = hasControlCharacter(v);
    if (!control && passes(r, v, i, j)) {
      std::string kept = r.rewrite == Rewrite::None ? std::move(v) : rewritten(r.rewrite, v);
      // What the load keeps, the model's check accepts: the pages, the writer and the
      // upload trust the record on that.
      if (settingValid(cfg_, r.id, kept, i, j)) {
        field = std::move(kept);
        return;
      }
      v = std::move(kept);
    }
    const std::string d = defaultValue(def, cfg_, i, j);
    const std::string label = *r.label ? labelText(r.label, i, j) : std::string(def.section) + ": " + key;
    entry(entryText(control ? Form::B : r.form, label, key, v, d, r.lastLine));
    field = d;
    applyEffect(r, i);
  }

  Configuration& cfg_;
  Ui& ui_;
  Clock& clock_;
  ErrorLog log_;
  LoadOptions options_;
  IniDocument* given_ = nullptr;  // a record not yet in a file: checked as it stands in memory
  IniDocument doc_;
  std::vector<std::string_view> values_;
  bool valuesRead_ = false;
  std::string step_;
  LoadCounts counts_;
};

void Loader::remoteMemories() {
  const int count = RemoteMemoryCount(cfg_.HasRTC);
  const SettingDef& freqDef = settingDef(S::FreqString);
  const SettingDef& ctcssDef = settingDef(S::CTCSS);
  const SettingDef& modeDef = settingDef(S::CTCSSMode);
  const SettingDef& radioDef = settingDef(S::RadioMode);
  for (int m = 1; m <= count; ++m) {
    const std::string label = "Logic Alarms/R Base: Remote Base Memories: Memory Number " + std::to_string(m);
    const bool noneAllowed = m > 10;

    const std::string& key = keyOf(freqDef, m);
    std::string f = upperAscii(removeBlanks(read(freqDef, m)));
    if (f.empty() && noneAllowed) f = "NONE";
    if (f != "NONE" && f.size() < 7) {
      std::string padded = std::string(7 - f.size(), '0') + f;
      entry(joinLines({label + ": Frequency less than required number of digits -- DAT item: " + key,
                       "Value received is '" + f + "'", "Value has been padded to " + padded}),
            kSeverityWarning);
      f = padded;
    }
    if (!RemoteFrequencyValid(f, m)) {
      const std::string d = defaultValue(freqDef, cfg_, m);
      entry(entryText(Form::B, label + ": Frequency", key, f, d));
      f = d;
    }
    if (f != "NONE") {
      const std::string offset(1, f.back());
      if (CheckWholeNumber(offset, 1, 3) != kValid) {
        entry(entryText(Form::B, label + ": Offset", key, offset, "2"));
        f.back() = '2';
      }
    }
    cfg_.FreqString[m] = f;

    auto field = [&](const SettingDef& def, const std::string& fieldLabel, bool (*valid)(std::string_view, int),
                     bool padTwo) {
      const std::string& k = keyOf(def, m);
      std::string v = upperAscii(read(def, m));
      if (v.empty() && noneAllowed) v = "NONE";
      if (padTwo && v.size() == 1) v = "0" + v;
      if (!valid(v, m)) {
        const std::string d = defaultValue(def, cfg_, m);
        entry(entryText(Form::B, fieldLabel, k, v, d));
        v = d;
      }
      def.ref(cfg_, m, 0) = v;
    };
    field(ctcssDef, label + ": CTCSS Code", RemoteCtcssValid, true);
    field(modeDef, label + ": CTCSS Off/En/Dec", RemoteCtcssModeValid, false);
    field(radioDef, "Logic Alarms/R Base: Memory Number " + std::to_string(m) + ": Mode", RemoteRadioModeValid,
          false);

    const int none = (cfg_.FreqString[m] == "NONE") + (cfg_.CTCSS[m] == "NONE") + (cfg_.CTCSSMode[m] == "NONE") +
                     (cfg_.RadioMode[m] == "NONE");
    if (none > 0 && none < 4)
      entry(joinLines({"Logic Alarms/R Base: Memory Number " + std::to_string(m),
                       "Some of the parameters for the Remote Base Memory have been entered and some have not been "
                       "entered (value of 'NONE')",
                       "  FreqString = '" + cfg_.FreqString[m] + "'", "  CTCSS = '" + cfg_.CTCSS[m] + "'",
                       "  CTCSS Mode = '" + cfg_.CTCSSMode[m] + "'", "  Radio Mode = '" + cfg_.RadioMode[m] + "'",
                       "This Remote Base Memory will not be uploaded to the controller as is"}),
            kSeverityWarning);
  }
}

void Loader::unlockCodes() {
  const std::string prefix = "Special Codes/Autopatch: Unlock/Lock/Terminator: ";
  // Reads one code; on a bad one reports it, takes the default and returns true.
  // The lengths allowed are the model's.
  auto code = [&](SettingId id, int i, const std::string& label) {
    const SettingDef& def = settingDef(id);
    const std::string& key = keyOf(def, i);
    std::string v = upperAscii(read(def, i));
    std::string& field = def.ref(cfg_, i, 0);
    if (withinRange(id, v)) {
      field = v;
      return false;
    }
    const std::string d = defaultValue(def, cfg_, i);
    entry(entryText(Form::B, label, key, v, d));
    field = d;
    return true;
  };
  // A waiting code is read here and checked once all codes are known (below).
  std::vector<std::pair<SettingId, std::string>> labels;
  auto pending = [&](SettingId id, int i, const std::string& label) {
    const SettingDef& def = settingDef(id);
    def.ref(cfg_, i, 0) = upperAscii(read(def, i));
    labels.emplace_back(id, label);
  };

  for (int port = 1; port <= 3; ++port) {
    if (code(S::CurrentPortUnlock, port, prefix + "Port " + std::to_string(port)))
      box(Icon::Critical, Buttons::Ok, "INVALID UNLOCK CODE",
          {"The DAT file does not have a valid Unlock Code for Port " + std::to_string(port) +
               " and will use the factory default unlock code as specified in the Quell Operations Manual",
           "",
           "If that is not the Unlock Code, you must correct the Unlock Code data before you can upload any other "
           "changes to the controller"});
    pending(S::NewPortUnlock, port, prefix + "New Unlock Code: Port " + std::to_string(port));
  }
  if (code(S::Lock, 0, prefix + "Lock"))
    box(Icon::Critical, Buttons::Ok, "INVALID LOCK CODE",
        {"The DAT file does not have a valid Lock Code and will use the factory default lock code as specified in "
         "the Quell Operations Manual",
         "",
         "If that is not the Lock Code, you must correct the Lock Code data before you can upload any other changes "
         "to the controller"});
  pending(S::NewLock, 0, prefix + "New Lock Code");
  if (code(S::Terminator, 0, prefix + "Terminator"))
    box(Icon::Critical, Buttons::Ok, "INVALID TERMINATOR CODE",
        {"The DAT file does not have a valid Terminator Code and will use the factory default lock code as "
         "specified in the Quell Operations Manual",
         "",
         "If that is not the Terminator Code, you must correct the Terminator Code data before you can upload any "
         "other changes to the controller"});
  pending(S::NewTerminator, 0, prefix + "New Terminator");
  // A waiting code the unlock codes window would refuse is never sent: it is reported and
  // dropped, so nothing waits for that code and the current one stays in force.
  for (auto faults = pendingCodeFaults(cfg_); !faults.empty(); faults = pendingCodeFaults(cfg_)) {
    for (const CodeFault& f : faults) {
      const SettingDef& def = settingDef(f.id);
      std::string& waiting = def.ref(cfg_, f.index, 0);
      if (waiting.empty()) continue;  // already dropped for another fault
      std::string label;
      for (const auto& [id, text] : labels)
        if (id == f.id && (f.id != S::NewPortUnlock || text.back() == static_cast<char>('0' + f.index))) label = text;
      entry(joinLines({label + " not valid -- DAT item: " + keyOf(def, f.index), "Value received is '" + waiting + "'",
                       f.reason, "The code has been dropped: the code in force stays as it is"}));
      waiting.clear();
    }
  }
  if (cfg_.Lock == cfg_.Terminator) {
    box(Icon::None, Buttons::Ok, "Error!",
        {"ERROR! Your Current Lock Code and Current Terminator Digit are the same. This is not allowed! You must "
         "change one or the other before you proceed further"});
    cfg_.LockTerminatorClash = true;
  }
}

const std::vector<Step>& checkingOrder() {
  using L = Step::Loop;
  constexpr const char* kSegmentTone0 = "Value has been defaulted to '0'";
  static const std::vector<Step> steps = {
      {L::Each,
       {
           R(S::HangTime, "Timers: Port {i}: Hang Timer").ranged(),
           R(S::TimeOut, "Timers: Port {i}: Timeout Timer").ranged(),
           // Read as a number 0..4 ("04" passes), where the page offers the table's rows.
           R(S::TOTReset, "Timers: Port {i}: TOT Reset Point").whole(0, 4),
           R(S::IIDTime, "Timers: Port {i}: Initial ID Timer").ranged(),
           R(S::PIDTime, "Timers: Port {i}: Pending ID Timer").ranged(),
           R(S::InActiveTime, "Timers: Port {i}: Inactivity Timer").ranged(),
           R(S::InActivityMacro, "Timers: Port {i}: Inactivity Timer Macro").ranged(),
           R(S::DTMFTime, "Timers: Port {i}: DTMF Mute Timer").ranged(),
           R(S::CTCSSTime, "Timers: Port {i}: Encode Timer").ranged(),
           R(S::KerchunkTime, "Timers: Port {i}: Kerchunk Timer").ranged(),
           R(S::IDSpeakTime, "Timers: Port {i}: Pending ID Speech Timer").is(Check::PendingIdSpeech).form_(Form::D),
           R(S::AnnounceTime, "Timers: Port {i}: TailMessage Timer").ranged(),
           B(S::TailMessageNum, "Port Switches: Port {i}: Tail Message: Msg Nbr").ranged(),
           B(S::TailCounter, "Port Switches: Port {i}: Tail Message: Tail Counter:").ranged(),
       }},
      {L::Each,
       {
           B(S::P1MessageNum, "Port Switches: Port 1: Tail Message: Msg Nbr: {i}: Macro To Use").ranged(),
           B(S::P2MessageNum, "Port Switches: Port 2: Tail Message: Msg Nbr: {i}: Macro To Use").ranged(),
           B(S::P3MessageNum, "Port Switches: Port 3: Tail Message: Msg Nbr: {i}: Macro To Use").ranged(),
       }},
      {L::Each, {R(S::AuxTime, "Timers: public: Aux Audio Timers {i}").ranged().plain().form_(Form::C)}},
      {L::Each,
       {
           R(S::GeneralTimer, "Timers: public: General Timers: Timer {i}").ranged(),
           R(S::GeneralTimerMacro, "Timers: public: General Timers {i}: Macro To Use").ranged(),
       }},
      {L::Once,
       {
           R(S::FanTime, "Timers: public: Fan").ranged(),
           R(S::FanSelect, "Timers: public: Fan: All Xmt Activity").ranged(),
           R(S::XmtDelay, "Timers: public: Speech/CW Delay Before Transmit").ranged(),
           R(S::TimeoutLink, "Timers: public: Timeout Timer Control: Enable Linking Control").ranged(),
       }},
      {L::Each,
       {
           R(S::AlarmLowMacroNum,
             "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup: Alarm Number {i} Low-to-High Macro To Use")
               .prep_(Prep::ZeroTo90)
               .whole(1, 90)
               .twoDigits(),
           R(S::AlarmHighMacroNum, "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup: Alarm Number {i} Alarm High-to-Low Macro")
               .prep_(Prep::ZeroTo90)
               .ranged(),
           B(S::Alarm, "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup").ranged(),
       }},
      {L::Each,
       {
           B(S::DOW, "Scheduler/Clock: Scheduler: Setpoint {i}: Day Of The Week").ranged(),
           B(S::Monthly, "Scheduler/Clock: Scheduler: Setpoint {i}: Monthly").empty("0").ranged(),
           B(S::Week, "Scheduler/Clock: Scheduler: Setpoint {i}: Week Of The Month").empty("1").ranged(),
           B(S::Hours, "Scheduler/Clock: Scheduler: Setpoint {i}: Start Hours")
               .prep_(Prep::Hours)
               .ranged(),
           B(S::Minutes, "Scheduler/Clock: Scheduler: Setpoint {i}: Start Minutes").ranged(),
           B(S::MacroToRun, "Scheduler/Clock: Scheduler: Setpoint {i}: Macro To Run").ranged(),
       }},
      {L::Once,
       {
           B(S::TwentyFour, "Scheduler/Clock: Real Time Clock: 24 Hour Readback").ranged(),
           B(S::SayHour, "Scheduler/Clock: Real Time Clock: Say Hours").ranged(),
           B(S::SayYear, "Scheduler/Clock: Real Time Clock: Say Year").ranged(),
           B(S::ClockCorrection, "Scheduler/Clock: Real Time Clock: Clock Correction")
               .is(Check::ClockCorrection)
               .signedPlain(),
       }},
      {L::Each,
       {
           B(S::Meter, "Analog: Ch {i}: Meter Type").ranged(),
           B(S::RealLow, "Analog: Ch {i}: Actual Low Value").ranged(),
           B(S::MeterLow, "Analog: Ch {i}: Meter Low Value").ranged(),
           B(S::RealHigh, "Analog: Ch {i}: Actual High Value").ranged(),
           B(S::MeterHigh, "Analog: Ch {i}: Meter High Value").ranged(),
       }},
      {L::Once, {B(S::Vref, "Analog: Reference / Meter Alarms: Reference Voltage").ranged()}},
      {L::Each,
       {
           B(S::MeterAlarmType, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Alarm Type")
               .empty("0")
               .ranged(),
           B(S::MeterNum, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Meter Number")
               .prep_(Prep::MeterNum)
               .ranged(),
           R(S::MeterSetPoint, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Trip Value")
               .prep_(Prep::MeterSetPoint)
               .upperCase()
               .is(Check::MeterValue)
               .form_(Form::H),
           B(S::MeterMacro, "Analog: Reference / Meter Alarms: Alarm Number: {i}: Macro To Call")
               .empty("90")
               .ranged(),
       }},
      {L::Once,
       {
           B(S::RadioType, "Logic Alarms/R Base: Remote Base Setup: Radio Type").ranged(),
           B(S::YaesuType, "Logic Alarms/R Base: Remote Base Setup: Yaesu Type")
               .prep_(Prep::Yaesu)
               .ranged()
               .plain(),
           B(S::RemoteBasePrefix, "Logic Alarms/R Base: Remote Base Setup: Remote Base Prefix").upperCase().ranged(),
       }},
      {L::Special, {}, &Loader::remoteMemories},
      {L::Each,
       {
           B(S::VoiceID1, "IDs: Port {i}: Voice ID 1").upperCase().prep_(Prep::Words).is(Check::VoiceId),
           B(S::VoiceID2, "IDs: Port {i}: Voice ID 2").upperCase().prep_(Prep::Words).is(Check::VoiceId),
           B(S::VoiceID3, "IDs: Port {i}: Voice ID 3").upperCase().prep_(Prep::Words).is(Check::VoiceId),
           B(S::CWID1, "IDs: Port {i}: CW ID 1").prep_(Prep::Words).is(Check::CwId),
           B(S::CWID2, "IDs: Port {i}: CW ID 2").prep_(Prep::Words).is(Check::CwId),
           B(S::CWSpeed, "IDs: Port {i}: CW Speed").ranged(),
           B(S::CWTone1, "IDs: Port {i}: CW Tone 1").ranged(),
           B(S::CWTone2, "IDs: Port {i}: CW Tone 2").is(Check::CwTone2),
           B(S::SpeechEnable, "IDs: Port {i}: Speech IDs").ranged(),
           B(S::ID1Extras, "IDs: Port {i}: ID Extras ID1").ranged(),
           B(S::ID2Extras, "IDs: Port {i}: ID Extras ID2").ranged(),
           B(S::ID3Extras, "IDs: Port {i}: ID Extras ID3").ranged(),
       }},
      {L::Special, {}, &Loader::unlockCodes},
      {L::Once,
       {
           B(S::DTMFRegenPrefix, "Special Codes/Autopatch: User DTMF Regenerate: User DTMF Prefix")
               .upperCase()
               .prep_(Prep::CommandPrefix)
               .ranged()
               .effect_(Effect::SetPending),
           B(S::DTMFPort, "Special Codes/Autopatch: User DTMF Regenerate: Send To Port")
               .portsIn(PortContext::DtmfRegenPort)
               .effect_(Effect::SetPending),
           R(S::DTMFSpeech, "Special Codes/Autopatch: User DTMF Regenerate: Macro To Use")
               
               .ranged()
               
               .formG("Value has been defaulted to '0' (NONE)")
               .effect_(Effect::SetPending),
           B(S::APPrefix, "Special Codes/Autopatch: Prefix").ranged().effect_(Effect::AutopatchChanged),
           B(S::AnswerCode, "Special Codes/Autopatch: Answer Code")
               .empty("5871")
               .ranged()
               .effect_(Effect::AutopatchChanged),
       }},
      {L::Each,
       {R(S::AutoDial, "Special Codes/Autopatch: Autodial Memories: Slot {i}")
            .upperCase()
            .ranged()
            .formG("The slot has been emptied")}},
      {L::Each,
       {R(S::TollRestrict, "Special Codes/Autopatch: Toll Restrict: Entry {i}")
            .upperCase()
            .ranged()
            .formG("The entry has been emptied")}},
      {L::Once,
       {
           B(S::RingNumber, "Special Codes/Autopatch: Number of Rings to Answer")
               .empty("2")
               .ranged()
               .plain()
               .effect_(Effect::AutopatchChanged),
           B(S::APTimeOut, "Special Codes/Autopatch: Timeout")
               .empty("120")
               .ranged()
               .plain()
               .effect_(Effect::AutopatchChanged),
           B(S::EnablePatch, "Special Codes/Autopatch: Ports To Allow")
               .portsIn(PortContext::AutopatchPorts)
               .effect_(Effect::AutopatchChanged),
           B(S::PatchMute, "Special Codes/Autopatch: Patch Muting").ranged().effect_(Effect::AutopatchChanged),
           B(S::DTMFTestPrefix, "Special Codes/Autopatch: DTMF Pad Test: Prefix")
               .ranged()
               .effect_(Effect::AutopatchChanged),
           B(S::PreAccessPrefix, "Special Codes/Autopatch: Pre Access Code")
               .upperCase()
               .ranged()
               .effect_(Effect::AutopatchChanged),
           B(S::PreProgramPrefix, "Special Codes/Autopatch: Pre Program Prefix")
               .upperCase()
               .empty("0")
               .ranged()
               .effect_(Effect::AutopatchChanged),
           B(S::MacroSubset, "Special Codes/Autopatch: Macro Subset: Range")
               .prep_(Prep::MacroSubset)
               .is(Check::MacroSubset),
           B(S::MacroSubsetEnable, "Special Codes/Autopatch: Macro Subset: Enable").ranged(),
           B(S::DTMFMuteDigitSelect, "Special Codes/Autopatch: DTMF Mute Select").empty("1").ranged(),
       }},
      {L::Each,
       {
           R(S::Macro, "Macros: Macro Number {i}: Contains invalid macro functions")
               .upperCase()
               .macro(kMaxMacroFunctions, "Macros: Macro Number {i}: Exceeds allowed number of macro functions")
               .form_(Form::E),
           R(S::MacroCode, "Macros: Macro Number {i}: Code").upperCase().ranged().form_(Form::F),
       }},
      {L::Each,
       {
           R(S::ShortMacro, "Macros: Macro Number {i+40} (Short Macro {i}): Contains invalid macro functions")
               .upperCase()
               .macro(kMaxShortMacroFunctions,
                      "Macros: Macro Number {i+40} (Short Macro {i}): Exceeds allowed number of macro functions")
               .form_(Form::I),
           B(S::ShortMacroCode, "Macros: Macro Number {i+40} (Short Macro {i}): Code").upperCase().ranged(),
       }},
      {L::Each,
       {B(S::PortToAllow, "Macros: Port Restrictions: Port {i}").portsIn(PortContext::MacroRestriction)}},
      {L::Each,
       {
           B(S::RcvMacroActive, "Macros: Port {i} RcvMacroActive")
               .prep_(Prep::RcvMacro)
               .ranged()
               .effect_(Effect::SetPending),
           B(S::RcvMacroInactive, "Macros: Port {i} RcvMacroInactive")
               .prep_(Prep::RcvMacro)
               .ranged()
               .effect_(Effect::SetPending),
       }},
      {L::Each,
       {B(S::MessageMacro, "Message: Number {i}").upperCase().prep_(Prep::MessageMacro).is(Check::MessageMacro)}},
      {L::Courtesy,
       {
           B(S::Delay1, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Delay to This Segment").ranged().plain(),
           B(S::Delay2, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Delay to This Segment").ranged().plain(),
           B(S::Delay3, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Delay to This Segment").ranged().plain(),
           B(S::Delay4, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Delay to This Segment").ranged().plain(),
           B(S::Dur1, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Duration").ranged().plain(),
           B(S::Dur2, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Duration").ranged().plain(),
           B(S::Dur3, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Duration").ranged().plain(),
           B(S::Dur4, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Duration").ranged().plain(),
           B(S::Tone1, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Tone 1").ranged().plain(),
           B(S::Tone2, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 1: Tone 2").ranged().plain(),
           B(S::Tone3, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Tone 1").ranged().plain(),
           B(S::Tone4, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 2: Tone 2").ranged().plain(),
           R(S::Tone5, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Tone 1").ranged().plain().formG(kSegmentTone0),
           R(S::Tone6, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 3: Tone 2").ranged().plain().formG(kSegmentTone0),
           R(S::Tone7, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Tone 1").ranged().plain().formG(kSegmentTone0),
           R(S::Tone8, "Courtesy Tones: Port {i}: Courtesy Tone {j}: Segment 4: Tone 2").ranged().plain().formG(kSegmentTone0),
       }},
      {L::Each, {B(S::DTMF, "DTMF: Message {i}").prep_(Prep::DtmfMemory).is(Check::DtmfMemory)}},
      {L::Once,
       {
           B(S::DTMFDur, "DTMF: DTMF Parameters: Duration").ranged(),
           B(S::DTMFDelay, "DTMF: DTMF Parameters: Delay").ranged(),
       }},
      {L::Each,
       {
           B(S::TxEnable, "Port Switches: Port {i}: Transmitter Enable").ranged(),
           B(S::RxEnable, "Port Switches: Port {i}: Receiver Enable").empty("1").ranged(),
           B(S::FDup, "Port Switches: Port {i}: Repeater Mode").ranged(),
           B(S::SpeechOverride, "Port Switches: Port {i}: Timer Encode Control: ON During ID/Speech")
               .prep_(Prep::Was208)
               .ranged(),
           B(S::SpeechIDOverride, "Port Switches: Port {i}: Timer Encode Control: ON During ID/Speech").ranged(),
           B(S::PLAccess, "Port Switches: Port {i}: Access Mode").ranged(),
           B(S::DTMFEnable, "Port Switches: Port {i}: DTMF Enable").ranged(),
           B(S::DTMFNeedPL, "Port Switches: Port {i}: DTMF Require Tone").ranged(),
           B(S::DTMFMute, "Port Switches: Port {i}: DTMF Mute").ranged(),
           B(S::DTMFCovertone, "Port Switches: Port {i}: DTMF Covertone").ranged(),
           B(S::MonMix, "Port Switches: Port {i}: Monitor Mix").ranged(),
           B(S::Kerchunk, "Port Switches: Port {i}: Kerchunk Filter").ranged(),
           B(S::CTCSSID, "Port Switches: Port {i}: Tone Encode Control: ON During ID/Speech").ranged(),
           B(S::CTCSSCT, "Port Switches: Port {i}: Tone Encode Control: Timer Starts After").ranged(),
           B(S::PLEncodePolarity, "Port Switches: Tone Encode Polarity: Port {i}").ranged(),
           B(S::COSClose, "Port Switches: DTMF Evaluate On Closure: Port {i}").empty("0").ranged(),
       }},
      {L::Once,
       {
           B(S::AllowTerminatorSpeech, "Port Switches: Allow Speech w/ Terminator").ranged(),
           B(S::IDStartSelect, "Port Switches: ID Start Select").ranged(),
       }},
      {L::Each, {R(S::DVRSeconds, "").empty("0").is(Check::None)}},
      {L::Each, {R(S::DVRTracks, "").empty("0").is(Check::None)}},
      {L::Each, {R(S::DVRRowsUsed, "").empty("0").is(Check::None)}},
  };
  return steps;
}

}  // namespace

std::string fileLoadFailureText(const std::string& datPath) {
  return joinLines({"An error occurred while loading from dat file:", "", datPath, "",
                    "THE DATA FROM THE dat FILE IS INCOMPLETE OR ERRONEOUS.  DO NOT USE IT!!!",
                    "The program will now terminate.  Please check the dat file for errors, and the run the program "
                    "again.",
                    "If the error continues, please notify Norvane and make sure you give them the information "
                    "above."});
}

LoadResult FileLoad(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& errorLogPath,
                    const LoadOptions& options, LoadCounts* counts) {
  Loader loader(cfg, ui, clock, errorLogPath, options);
  const LoadResult result = loader.run(counts);
  // What the controller had not taken when the file was last saved or uploaded.
  if (result == LoadResult::Loaded) {
    if (const std::string why = ReadUploadMarks(cfg); !why.empty())
      ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kUploadMarksTitle,
                  joinLines({"The list of settings the controller has not taken yet could not be read:", "", why, "",
                             "\"Update Changes Only\" cannot know them: send the complete configuration to be sure."})});
  }
  return result;
}

LoadResult CheckDatDocument(Configuration& cfg, IniDocument& doc, Ui& ui, Clock& clock,
                            const std::filesystem::path& errorLogPath, LoadCounts* counts) {
  Loader loader(cfg, ui, clock, errorLogPath, {}, &doc);
  return loader.run(counts);
}

}  // namespace korvo
