/*
 * Loads a DAT record into a Configuration, checking every setting; each bad value is replaced by
 * its default and an entry is logged for it. A Loader refuses a file whose lines end with CR alone
 * or whose firmware version is not accepted, then asks whether the controller has a clock. It
 * reads all keys in one pass through a cached key catalogue and runs the load_rules checking
 * order, where each rule reads, prepares, checks, rewrites and stores one value. Remote memories
 * and unlock codes have steps of their own. Keys that the load settles by asking are written back
 * to the document and, for a file load, to the file. FileLoad loads from the configuration's file
 * path; CheckDatDocument checks a document held in memory and hands it back with those keys.
 */
#include "datfile/dat_load.h"

#include <vector>

#include "datfile/dat_load_rules.h"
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
// The checking order and the words of its rules (dat_load_rules.h).
using namespace load_rules;

// True for any byte below 32, tabs and line ends included; bytes are read as unsigned, so Latin-1
// bytes above 127 never count.
bool hasControlCharacter(std::string_view v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// Fills the placeholders of a rule's label: {i} takes i, {j} takes j and any other name takes i +
// 40. With i = 3, "Macro {i}" gives "Macro 3" and "{k}" gives "43".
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

// Gives at least two digits: "5" and "005" give "05", and "123" stays "123".
std::string twoDigits(std::string_view digits) {
  long v = digitsToLong(digits);
  return v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}

// Drops spaces only; tabs stay.
std::string removeBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Changes ASCII letters only, so Latin-1 letters above 127 keep their case.
void toUpper(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// In these values a leading A or a stands for the minus sign, so "A5" is read as minus five.
bool hasMinus(std::string_view v) { return !v.empty() && (v[0] == 'A' || v[0] == 'a'); }

// An entry's text as a reader of the log sees its lines: LF between them, no CR at a
// line's end, no empty line after the last.
std::string linesWithLf(const std::string& text) {
  std::string out;
  // at may reach one past the last byte, so a text without a line feed is still copied as one
  // line. Example: "a\r\nb\r\n" yields "a", then "b", then an empty last line, giving "a\nb\n"
  // before trimming.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (at) out += '\n';
    out += line;
    at = end + 1;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Every key as the file spells it, built once: the load reads two thousand of them, all
// in one pass over the file through this set.
struct KeyCatalogue {
  std::vector<size_t> offset;  // by setting: where its keys start in `keys`
  std::vector<std::string> keys;
  // Holds one (section, key) pair per entry of keys, in the same order, so a value's position in
  // ReadAll's result is its position in keys.
  IniKeySet set{{}};
};

// Built on first use and kept for the rest of the run. It lays the keys of all settings end to
// end: one key for a plain setting, count1 keys for a one-index setting and count1 × count2 keys
// for a two-index one. Indices are 1-based, and the second index runs fastest.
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
        // b starts at 0 only when there is no second index, so a one-index setting gets datKey(d,
        // a, 0).
        for (int a = 1; a <= d.count1; ++a)
          for (int b = d.count2 ? 1 : 0; b <= d.count2; ++b) k.keys.push_back(datKey(d, a, b));
      }
    }
    // A second pass pairs each key with its setting's section; n repeats the count that the first
    // pass pushed for that setting.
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

// Maps 1-based indices to a position in keys. For count1 = 3 and count2 = 10, i = 2 and j = 5 give
// base + (1 × 10 + 4) = base + 14. An index out of range throws std::out_of_range, which run()
// reports as a failed load; a plain setting ignores i and j.
size_t flatIndex(const SettingDef& def, int i = 0, int j = 0) {
  size_t base = catalogue().offset[static_cast<size_t>(def.id)];
  if (def.count1 == 0) return base;
  const int stride = def.count2 ? def.count2 : 1;
  if (i < 1 || i > def.count1 || (def.count2 && (j < 1 || j > def.count2)))
    throw std::out_of_range(std::string("index outside the range of ") + def.key);
  return base + static_cast<size_t>((i - 1) * stride + (def.count2 ? j - 1 : 0));
}

const std::string& keyOf(const SettingDef& def, int i = 0, int j = 0) { return catalogue().keys[flatIndex(def, i, j)]; }


// Performs one load. run() resets the configuration, calls load() and turns any exception into
// LoadResult::Failed; the members hold the document, the values read from it and the counts handed
// to the caller.
class Loader {
 public:
  Loader(Configuration& cfg, Ui& ui, Clock& clock, const std::filesystem::path& logPath, const LoadOptions& options,
         IniDocument* given = nullptr)
      : cfg_(cfg), ui_(ui), clock_(clock), log_(logPath), options_(options), given_(given) {}

  // The load's flags and the lock/terminator clash are reset first, so they describe only this
  // load whatever result it ends with.
  LoadResult run(LoadCounts* counts) {
    ClearConfiguration(cfg_);
    cfg_.ReportHasErrors = cfg_.ReportHasWarnings = false;
    // The flag describes the codes of this load only.
    cfg_.LockTerminatorClash = false;
    LoadResult result = LoadResult::Failed;
    try {
      result = load();
    } catch (const std::exception& e) {
      // step_ names the phase that threw (firmware, error file, clock or DVR); it is empty once
      // the checks begin.
      ReportError(ui_, "Declarations", "FileLoad", step_, fileLoadFailureText(cfg_.DatFilePath), e);
      result = LoadResult::Failed;
    }
    // The keys the load wrote back go with the document to whoever writes it.
    if (given_) *given_ = doc_;
    // The report count is taken on every path, including a refusal and a failure.
    counts_.report = log_.written();
    if (counts) *counts = counts_;
    return result;
  }

  void remoteMemories();
  void unlockCodes();

 private:
  LoadResult load() {
    step_ = "Firmware Version";
    // A caller's document is copied so that doc_ can take the write-backs; run() copies it back
    // afterwards.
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
    // A refusal clears the version, so the version the file held is not left in the configuration.
    if (!firmwareVersion()) {
      cfg_.FirmwareVersion.clear();
      return LoadResult::Refused;
    }

    step_ = "Open Error File";
    // A new file rather than a truncated one: some file systems flush on truncation.
    std::error_code ignored;
    // Only a regular file is removed; a link or anything else at that path is left for the log
    // writer.
    if (std::filesystem::symlink_status(log_.path(), ignored).type() == std::filesystem::file_type::regular)
      std::filesystem::remove(log_.path(), ignored);
    log_.WriteReportHeader(cfg_.DatFilePath, cfg_.LoadFromDownload, clock_.localNow());

    step_ = "Determine RTC";
    realTimeClock();

    step_ = "Determine DVR Write";
    // A DVRWrite of "0" or "1" each sets one flag; any other value leaves both flags false, while
    // the menu is enabled either way.
    cfg_.Menus.dvrWrite = cfg_.Menus.dvrNoWrite = false;
    const std::string dvr = doc_.ReadSetting("Version", "DVRWrite");
    cfg_.Menus.dvrNoWrite = dvr == "0";
    cfg_.Menus.dvrWrite = dvr == "1";
    cfg_.Menus.dvrEnabled = true;

    MacroFunctions();  // built before the macro checks need it
    // From here on step_ is empty, so failures during the checks are reported without a phase
    // name.
    step_.clear();

    // A hand-edited file may repeat a section or key: the first is read, the user is told.
    std::vector<IniRepeat> repeats;
    values_ = doc_.ReadAll(catalogue().set, &repeats);
    valuesRead_ = true;
    // Repeats are logged as warnings before any check, with nothing put in their place.
    for (const IniRepeat& r : repeats) entry(repeatWarningText(r), r.key, r.value, "", kSeverityWarning);

    // Runs the steps in the order load_rules gives; a rule that reads other fields of cfg_ sees
    // only what earlier steps have stored.
    for (const Step& s : checkingOrder()) runStep(s);

    // The report flags, reset in run(), decide whether the log is offered; they are cleared again
    // afterwards.
    if (cfg_.ReportHasErrors || cfg_.ReportHasWarnings) offerLog();
    cfg_.ReportHasErrors = cfg_.ReportHasWarnings = false;
    cfg_.ConfigurationLoaded = true;
    return LoadResult::Loaded;
  }

  // Builds a message box from lines joined by joinLines; question ties the box to an answer that
  // the Ui may hold for it.
  Answer box(Icon icon, Buttons buttons, const std::string& title, const std::vector<std::string>& lines,
             std::optional<Answer> defaultButton = std::nullopt, QuestionId question = QuestionId::None) {
    MessageBoxSpec b;
    b.question = question;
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
    // The next read() then reads the whole document again, so later checks see the change.
    valuesRead_ = false;  // read again after a change
    // A given document is never saved here, because run() hands it back to its caller; a file is
    // saved only when options allow it and the write changed something.
    if (given_ || !options_.writeBack || !doc_.modified()) return;
    try {
      doc_.save(cfg_.DatFilePath);
    } catch (const std::exception& e) {
      ReportError(ui_, "Declarations", "WriteSetting", "", cfg_.DatFilePath, e);
    }
  }

  // Returns whether the load may go on. A version that starts with the family is accepted. A
  // different non-empty version asks LoadOtherFirmware with No as the default. An empty version
  // asks LoadNoFirmware and, on Yes, shows an input box. With a family of "5", "552" passes and
  // "452" asks.
  bool firmwareVersion() {
    const std::string family = FirmwareFamily();
    std::string fw = doc_.ReadSetting("Version", "FirmwareVersion");
    // Each typed version is written back and checked again from the top: a version of another
    // family then gets the other-firmware question, and an empty one gets the first question
    // again.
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
                       Answer::No, QuestionId::LoadOtherFirmware);
        return a == Answer::Yes;
      }
      Answer a = box(Icon::Question, Buttons::YesNo, kVersionDifferenceTitle,
                     {"This DAT file does not have a Firmware version", "",
                      "Would you like to enter the version manually now?"},
                     std::nullopt, QuestionId::LoadNoFirmware);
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
        // This branch is reached only with an empty version, so the load goes on with
        // FirmwareVersion empty.
        return true;
      }
      // Points go; so do line breaks, which no version holds and which would split the
      // key's line in the file.
      std::string answer;
      for (char c : *typed)
        if (c != '.' && c != '\r' && c != '\n') answer += c;
      // For example, " 5.52 " becomes "552" once the points are removed and the blanks trimmed.
      fw = trimBlanks(answer);
      writeBack("Version", "FirmwareVersion", fw);
    }
  }

  // Only "0" or "1" is taken as it stands. Anything else, an empty key included, asks
  // LoadRtcInstalled and writes the answer back. HasRTC has to be set before the checks, because
  // the Each steps take their slot count from it.
  void realTimeClock() {
    cfg_.Menus.rtcNo = cfg_.Menus.rtcYes = false;
    const std::string v = doc_.ReadSetting("Version", "HasRTC");
    if (v == "0" || v == "1") {
      cfg_.HasRTC = v == "1";
    } else {
      ui_.beep();
      Answer a = box(Icon::Question, Buttons::YesNo, kRtcInstalledTitle,
                     {"Is this file for a controller with an RTC installed?"}, std::nullopt,
                     QuestionId::LoadRtcInstalled);
      cfg_.HasRTC = a == Answer::Yes;
      writeBack("Version", "HasRTC", cfg_.HasRTC ? "1" : "0");
    }
    cfg_.Menus.rtcYes = cfg_.HasRTC;
    cfg_.Menus.rtcNo = !cfg_.HasRTC;
    cfg_.Menus.rtcEnabled = true;
  }

  // The log is offered only when the load logged something; on Yes the Ui's openInEditor receives
  // the log path.
  void offerLog() {
    const std::string path = log_.path().string();
    Answer a = box(Icon::Exclamation, Buttons::YesNo, kDatFileErrorsTitle,
                   {"There were errors and/or warnings in your dat file and default values have been assigned.", "",
                    "The error log is located at ", path, "", "Do you want to view the error log now?",
                    "  YES to view error log", "  NO to bypass viewing for now",
                    "  (you can always view it later by clicking File|View Error Log",
                    "   or by opening it with a text editor)"},
                   std::nullopt, QuestionId::LoadViewErrorLog);
    if (a == Answer::Yes) ui_.openInEditor(path);
  }

  // Writes an entry into the log and keeps it, with the values it names, for the caller.
  void entry(const std::string& text, const std::string& key, const std::string& read, const std::string& put,
             int severity = kSeverityError) {
    log_.LogValidationEntry(cfg_, text, severity);
    // Each entry counts as an error unless it is flagged as a warning; the kept entry carries the
    // same text as the log, with LF line ends.
    ++(severity == kSeverityWarning ? counts_.warnings : counts_.errors);
    counts_.entries.push_back({key, read, put, severity == kSeverityWarning, linesWithLf(text)});
  }

  // A setting's value as stored; the whole file is read in one pass on the first call.
  std::string read(const SettingDef& def, int i = 0, int j = 0) {
    if (!valuesRead_) {
      values_ = doc_.ReadAll(catalogue().set);
      valuesRead_ = true;
    }
    // values_ holds string_views, so the value is copied out before any write-back changes doc_.
    return std::string(values_[flatIndex(def, i, j)]);
  }

  // A Special step calls its own method. A Once step checks each rule without an index. An Each
  // step checks all rules for slot 1, then slot 2 and so on up to n, where n depends on the first
  // rule's setting and on HasRTC. A Courtesy step loops over tones on the outside and ports on the
  // inside, passing the port as i and the tone as j.
  void runStep(const Step& s) {
    switch (s.loop) {
      case Step::Loop::Special:
        switch (s.special) {
          case Step::Special::RemoteMemories: remoteMemories(); return;
          case Step::Special::UnlockCodes: unlockCodes(); return;
          case Step::Special::None: return;
        }
        return;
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
      // A stored 0 is read as 90.
      case Prep::ZeroTo90:
        if (v == "0") v = "90";
        break;
      case Prep::Hours:
        // 0A and 254 both become 99.
        if (v == "0A" || v == "254") v = "99";
        break;
      case Prep::MeterNum:
        // An empty meter number becomes 1; a 0 also becomes 1 and, in addition, sets that meter's
        // alarm type to "0".
        if (v.empty()) {
          v = "1";
        } else if (v == "0") {
          v = "1";
          cfg_.MeterAlarmType[i] = "0";
        }
        break;
      case Prep::MeterSetPoint:
        // An empty value reads as 0 and each minus becomes A, so "-12" is checked as "A12".
        if (v.empty()) v = "0";
        for (char& c : v)
          if (c == '-') c = 'A';
        break;
      case Prep::Yaesu:
        // Without radio type "3", the Yaesu type is forced to "0" and the rule stops here, with no
        // check and no entry.
        if (cfg_.RadioType != "3") {
          cfg_.YaesuType = "0";
          return false;
        }
        break;
      case Prep::Words: v = NormaliseWords(v); break;
      case Prep::MessageMacro:
        v = NormaliseWords(v);
        // When empty, message macros above 40 and DTMF memories above 20 take kNoneStored.
        if (v.empty() && i > 40) v = kNoneStored;
        break;
      case Prep::DtmfMemory:
        if (v.empty() && i > 20) v = kNoneStored;
        v = DtmfMemorySpaced(v);
        break;
      case Prep::MacroSubset:
        // 0, empty and NONE become 0190; a shorter text is zero-padded to four characters, so "7"
        // becomes "0007"; longer texts stay as they are.
        if (v == "0" || v.empty() || v == "NONE")
          v = "0190";
        else if (v.size() < 4)
          v = std::string(4 - v.size(), '0') + v;
        break;
      case Prep::Was208:
        if (v == "208") v = "1";
        break;
      case Prep::RcvMacro:
        // An empty receive macro becomes 90, and the rule's effect applies at once, as it would
        // for a defaulted value.
        if (v.empty()) {
          v = "90";
          applyEffect(r, i);
        }
        break;
      case Prep::CommandPrefix:
        // An empty value takes the Unlock CommandPrefix key's value, upper-cased, when that key
        // has one; the key is removed and its value written under DTMFRegenPrefix.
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

  // Whole and Dtmf pass their bounds as int16_t, while WholeLong keeps them as long. Check::Model
  // asks the model's check alone, and checkRule runs that check again on the kept value.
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

  // TwoDigits turns "7" into "07"; Plain turns "0042" into "42"; SignedPlain turns "A007" into
  // "A7" and "a5" into "A5".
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

  // SetPending sets the pending flag the model has for this setting and index, if it has one;
  // AutopatchChanged marks the configuration as changed.
  void applyEffect(const Rule& r, int i) {
    switch (r.effect) {
      case Effect::None: break;
      case Effect::SetPending:
        if (bool* flag = pendingFlag(cfg_, r.id, i)) *flag = true;
        break;
      case Effect::AutopatchChanged: cfg_.AutopatchChanged = true; break;
    }
  }

  // Each value is upper-cased if the rule asks, has an empty value replaced, is prepared, then
  // checked, rewritten and checked again by the model. It is stored only if every stage accepts
  // it; otherwise the default is stored and an entry is logged.
  void checkRule(const Rule& r, int i, int j) {
    const SettingDef& def = settingDef(r.id);
    const std::string& key = keyOf(def, i, j);
    std::string v = read(def, i, j);
    if (r.upper) toUpper(v);
    if (r.emptyTo && v.empty()) v = r.emptyTo;
    if (!prepare(r, v, i)) return;
    std::string& field = def.ref(cfg_, i, j);
    // Macros take their own path: kNoneStored stays as it is, any other text is normalised first,
    // and an entry shows the normalised text.
    if (r.check == Check::Macro) {
      if (v != kNoneStored) v = NormaliseMacro(v);
      const char* failedLabel = nullptr;
      Form form = r.form;
      // An invalid macro is reported with the rule's label and form; a valid one with more than
      // r.hi items is reported with label2 and form E.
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
      entry(entryText(form, labelText(failedLabel, i, j), key, v, d), key, v, d);
      // A defaulted macro applies no effect.
      field = d;
      return;
    }
    // A control character would reach the controller inside a command: never valid, also
    // where the value is otherwise taken as it stands.
    const bool control = hasControlCharacter(v);
    if (!control && passes(r, v, i, j)) {
      // Only a value that passed is rewritten; for example, with TwoDigits "7" is stored as "07".
      std::string kept = r.rewrite == Rewrite::None ? std::move(v) : rewritten(r.rewrite, v);
      // What the load keeps, the model's check accepts: the pages, the writer and the
      // upload trust the record on that.
      if (settingValid(cfg_, r.id, kept, i, j)) {
        field = std::move(kept);
        return;
      }
      // A value that passes its rule but fails the model's check is logged in its rewritten form
      // and then defaulted.
      v = std::move(kept);
    }
    const std::string d = defaultValue(def, cfg_, i, j);
    // A rule with an empty label is named by its section and key instead.
    const std::string label = *r.label ? labelText(r.label, i, j) : std::string(def.section) + ": " + key;
    // A control character always uses form B, whatever form the rule has.
    entry(entryText(control ? Form::B : r.form, label, key, v, d, r.lastLine), key, v, d);
    field = d;
    // Effects apply here only when the value was defaulted.
    applyEffect(r, i);
  }

  Configuration& cfg_;
  Ui& ui_;
  Clock& clock_;
  ErrorLog log_;
  LoadOptions options_;
  IniDocument* given_ = nullptr;  // a record not yet in a file: checked as it stands in memory
  IniDocument doc_;
  // Holds views into doc_, one per catalogue key; they are current only while valuesRead_ is true.
  std::vector<std::string_view> values_;
  bool valuesRead_ = false;
  std::string step_;
  LoadCounts counts_;
};

// Checks each remote memory field by field: the frequency (padded, checked, offset digit fixed),
// then CTCSS code, CTCSS mode and radio mode, then all four together. Memories above 10 may be
// left as "NONE"; the number of memories depends on HasRTC.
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
    // Blanks are removed and letters upper-cased before any check.
    std::string f = upperAscii(removeBlanks(read(freqDef, m)));
    if (f.empty() && noneAllowed) f = "NONE";
    // A short frequency is zero-padded to seven digits with a warning, so "14652" becomes
    // "0014652"; the padded text is then checked like any other.
    if (f != "NONE" && f.size() < 7) {
      std::string padded = std::string(7 - f.size(), '0') + f;
      entry(joinLines({label + ": Frequency less than required number of digits -- DAT item: " + key,
                       "Value received is '" + f + "'", "Value has been padded to " + padded}),
            key, f, padded, kSeverityWarning);
      f = padded;
    }
    if (!RemoteFrequencyValid(f, m)) {
      const std::string d = defaultValue(freqDef, cfg_, m);
      entry(entryText(Form::B, label + ": Frequency", key, f, d), key, f, d);
      f = d;
    }
    if (f != "NONE") {
      // The frequency's last character is read as an offset from 1 to 3; any other character is
      // replaced by 2.
      const std::string offset(1, f.back());
      if (CheckWholeNumber(offset, 1, 3) != kValid) {
        // The entry names the offset digit; the values kept are the whole key's.
        const std::string before = f;
        f.back() = '2';
        entry(entryText(Form::B, label + ": Offset", key, offset, "2"), key, before, f);
      }
    }
    cfg_.FreqString[m] = f;

    // The other three fields share these steps: upper-case the value, use NONE for empty above
    // memory 10, pad a single character to two when asked (so a CTCSS code "7" becomes "07"), then
    // run the field's own check.
    auto field = [&](const SettingDef& def, const std::string& fieldLabel, bool (*valid)(std::string_view, int),
                     bool padTwo) {
      const std::string& k = keyOf(def, m);
      std::string v = upperAscii(read(def, m));
      if (v.empty() && noneAllowed) v = "NONE";
      if (padTwo && v.size() == 1) v = "0" + v;
      if (!valid(v, m)) {
        const std::string d = defaultValue(def, cfg_, m);
        entry(entryText(Form::B, fieldLabel, k, v, d), k, v, d);
        v = d;
      }
      def.ref(cfg_, m, 0) = v;
    };
    field(ctcssDef, label + ": CTCSS Code", RemoteCtcssValid, true);
    field(modeDef, label + ": CTCSS Off/En/Dec", RemoteCtcssModeValid, false);
    field(radioDef, "Logic Alarms/R Base: Memory Number " + std::to_string(m) + ": Mode", RemoteRadioModeValid,
          false);

    // Counts the fields set to NONE; a memory with some but not all four set gets a warning, and
    // each value is kept.
    const int none = (cfg_.FreqString[m] == "NONE") + (cfg_.CTCSS[m] == "NONE") + (cfg_.CTCSSMode[m] == "NONE") +
                     (cfg_.RadioMode[m] == "NONE");
    if (none > 0 && none < 4)
      entry(joinLines({"Logic Alarms/R Base: Memory Number " + std::to_string(m),
                       "Some of the parameters for the Remote Base Memory have been entered and some have not been "
                       "entered (value of 'NONE')",
                       "  FreqString = '" + cfg_.FreqString[m] + "'", "  CTCSS = '" + cfg_.CTCSS[m] + "'",
                       "  CTCSS Mode = '" + cfg_.CTCSSMode[m] + "'", "  Radio Mode = '" + cfg_.RadioMode[m] + "'",
                       "This Remote Base Memory will not be uploaded to the controller as is"}),
            "", "", "", kSeverityWarning);
  }
}

// Checks the current codes strictly, defaulting a bad one with a box. Waiting codes are read as
// they stand; any that pendingCodeFaults names are then dropped, round after round, until a round
// finds no fault. Finally it flags a lock code equal to the terminator.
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
    entry(entryText(Form::B, label, key, v, d), key, v, d);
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

  // Covers ports 1 to 3, reading each current unlock code before the waiting one.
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
    // Each fault logs an error with the fault's reason and clears the waiting code, so it is
    // neither stored nor sent.
    for (const CodeFault& f : faults) {
      const SettingDef& def = settingDef(f.id);
      std::string& waiting = def.ref(cfg_, f.index, 0);
      if (waiting.empty()) continue;  // already dropped for another fault
      std::string label;
      for (const auto& [id, text] : labels)
        if (id == f.id && (f.id != S::NewPortUnlock || text.back() == static_cast<char>('0' + f.index))) label = text;
      entry(joinLines({label + " not valid -- DAT item: " + keyOf(def, f.index), "Value received is '" + waiting + "'",
                       f.reason, "The code has been dropped: the code in force stays as it is"}),
            keyOf(def, f.index), waiting, "");
      waiting.clear();
    }
  }
  // Compared after either code may have been defaulted; the flag stays set until run() resets it
  // on the next load.
  if (cfg_.Lock == cfg_.Terminator) {
    box(Icon::None, Buttons::Ok, "Error!",
        {"ERROR! Your Current Lock Code and Current Terminator Digit are the same. This is not allowed! You must "
         "change one or the other before you proceed further"});
    cfg_.LockTerminatorClash = true;
  }
}

}  // namespace

// The text of the failure report that run() makes when an exception ends the load.
std::string fileLoadFailureText(const std::string& datPath) {
  return joinLines({"An error occurred while loading from dat file:", "", datPath, "",
                    "THE DATA FROM THE dat FILE IS INCOMPLETE OR ERRONEOUS.  DO NOT USE IT!!!",
                    "The program will now terminate.  Please check the dat file for errors, and the run the program "
                    "again.",
                    "If the error continues, please notify Norvane and make sure you give them the information "
                    "above."});
}

// Loads cfg.DatFilePath into cfg. Only a Loaded result goes on to read the upload marks; if they
// cannot be read, a box says so and the result stays Loaded.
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

// Checks doc as the record in memory: no file is read or written, write-backs land in doc, and the
// options are the defaults.
LoadResult CheckDatDocument(Configuration& cfg, IniDocument& doc, Ui& ui, Clock& clock,
                            const std::filesystem::path& errorLogPath, LoadCounts* counts) {
  Loader loader(cfg, ui, clock, errorLogPath, {}, &doc);
  return loader.run(counts);
}

}  // namespace korvo
