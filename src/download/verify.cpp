#include "download/verify.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "download/download_command.h"
#include "download/memory_coverage.h"
#include "link/controller_link.h"
#include "model/index_ranges.h"
#include "model/option_boards.h"
#include "model/setting_specs.h"
#include "model/vocabulary.h"
#include "platform/clock.h"
#include "platform/silent_ui.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

constexpr const char* kRtcNotRead = "the RTC (clock) board's memory was not read";
constexpr const char* kApNotRead = "the autopatch (Ovix) board's memory was not read";

// Why an element of the main memory's settings lives on an option board that was not read.
const char* optionNotRead(const SettingDef& def, int i, const ReadBackChoices& choices) {
  switch (def.id) {
    case S::AutoDial:
    case S::TollRestrict:
    case S::AnswerCode:
    case S::RingNumber: return choices.ap ? nullptr : kApNotRead;
    case S::FreqString:
    case S::CTCSS:
    case S::CTCSSMode:
    case S::RadioMode: return i > kClockBoard.remoteMemories.inMainMemory && !choices.rtc ? kRtcNotRead : nullptr;
    case S::MessageMacro: return i > kClockBoard.messageMacros.inMainMemory && !choices.rtc ? kRtcNotRead : nullptr;
    case S::DTMF: return i > kClockBoard.dtmfMemories.inMainMemory && !choices.rtc ? kRtcNotRead : nullptr;
    default: return nullptr;
  }
}

bool isZeroTone(const std::string& v) { return !v.empty() && v.find_first_not_of('0') == std::string::npos; }

// Why the element cannot be compared; nullptr when it can.
const char* whyNotCompared(const SettingDef& def, int i, int j, const Configuration& record,
                           const ReadBackChoices& choices) {
  if (const char* why = optionNotRead(def, i, choices)) return why;
  // Without "Write DVR Track info" the recorder keeps its own track tables.
  if ((def.id == S::DVRSeconds || def.id == S::DVRTracks || def.id == S::DVRRowsUsed) && !record.DVRWrite &&
      !record.Menus.dvrWrite)
    return "the upload does not write the voice recorder's track info (DVR menu)";
  // No second CW tone is stored as 0 and reads back as 0000: the same, and compared so.
  if (def.id == S::CWTone2 && isZeroTone(record.CWTone2[i])) return nullptr;
  return NotHeldByMemories(def, i, j, record);
}

bool emptySlot(const std::string& v) { return v.empty() || v == kNoneStored; }

bool sameValue(const SettingDef& def, const std::string& a, const std::string& b) {
  if (a == b) return true;
  switch (def.id) {
    case S::CWTone2: return isZeroTone(a) && isZeroTone(b);
    // An empty macro, message or memory reads back as "NONE STORED".
    case S::Macro:
    case S::ShortMacro:
    case S::MessageMacro:
    case S::DTMF: return emptySlot(a) && emptySlot(b);
    default: return false;
  }
}

// The read-back's load meets the controller's data: it goes on whatever version the
// controller reports, asks nothing and offers no log.
class ReadBackLoadUi : public SilentUi {
 public:
  explicit ReadBackLoadUi(Ui& inner) : inner_(inner) {}
  Answer message(const MessageBoxSpec& box) override {
    if (box.question == QuestionId::LoadOtherFirmware) return Answer::Yes;
    for (Answer a : {Answer::No, Answer::Cancel})
      for (Answer offered : buttonsOf(box.buttons))
        if (offered == a) return a;
    return defaultAnswer(box);
  }
  void processEvents() override { inner_.processEvents(); }

 private:
  Ui& inner_;
};

// The keys whose value a load replaced by the default; warnings replace nothing.
std::set<std::string> replacedKeys(const std::vector<LoadEntry>& entries) {
  std::set<std::string> keys;
  for (const LoadEntry& e : entries)
    if (!e.warning && !e.key.empty()) keys.insert(e.key);
  return keys;
}

// A value the controller holds that the load had to replace is a difference even when the
// default put in its place happens to be the file's value: the controller's own value is
// shown.
void addReplacedValues(const Configuration& record, const Configuration& raw, const std::set<std::string>& replaced,
                       const ReadBackChoices& choices, std::vector<VerifyDifference>& out) {
  if (replaced.empty()) return;
  forEachSettingValue(record.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    const std::string key = datKey(def, i, j);
    if (!replaced.count(key) || whyNotCompared(def, i, j, record, choices)) return;
    for (const VerifyDifference& d : out)
      if (d.key == key) return;
    const std::string& mine = settingValue(record, def.id, i, j);
    const std::string& held = settingValue(raw, def.id, i, j);
    if (!sameValue(def, mine, held)) out.push_back({def.id, i, j, key, mine, held});
  });
  std::stable_sort(out.begin(), out.end(), [](const VerifyDifference& a, const VerifyDifference& b) {
    return std::tie(a.id, a.i, a.j) < std::tie(b.id, b.i, b.j);
  });
}

}  // namespace

VerifyComparison CompareWithReadBack(const Configuration& record, const Configuration& readBack,
                                     const ReadBackChoices& choices) {
  VerifyComparison out;
  // What cannot be compared, named whether or not it differs: one entry per setting and reason.
  std::vector<std::pair<std::pair<const SettingDef*, const char*>, std::vector<int>>> left;
  forEachSettingValue(record.HasRTC, true, [&](const SettingDef& def, int i, int j) {
    const char* why = whyNotCompared(def, i, j, record, choices);
    if (!why) return;
    if (left.empty() || left.back().first.first != &def || left.back().first.second != why)
      left.push_back({{&def, why}, {}});
    if (def.count1 && (left.back().second.empty() || left.back().second.back() != i)) left.back().second.push_back(i);
  });
  for (const auto& [what, indexes] : left) {
    std::string name = what.first->key;
    if (!indexes.empty()) name += "(" + IndexRanges(indexes) + ")";
    out.notCompared.push_back({name, what.second});
  }

  for (const SettingDifference& d : CompareSettings(record, readBack)) {
    if (!d.id) continue;  // the header: not a setting of the controller
    const SettingDef& def = settingDef(*d.id);
    if (whyNotCompared(def, d.i, d.j, record, choices) || sameValue(def, d.expected, d.got)) continue;
    out.differences.push_back({*d.id, d.i, d.j, d.key, d.expected, d.got});
  }
  return out;
}

std::string NotComparedLine(const std::vector<NotCompared>& notCompared) {
  if (notCompared.empty()) return "Every setting was compared.";
  // One list per reason, in the order the reasons first come.
  std::vector<std::pair<std::string, std::string>> byWhy;
  for (const NotCompared& n : notCompared) {
    auto it = std::find_if(byWhy.begin(), byWhy.end(), [&](const auto& w) { return w.first == n.why; });
    if (it == byWhy.end()) {
      byWhy.push_back({n.why, n.settings});
    } else {
      it->second += ", " + n.settings;
    }
  }
  std::string out = "Not compared: ";
  for (size_t k = 0; k < byWhy.size(); ++k)
    out += (k ? "; " : "") + byWhy[k].second + " (" + byWhy[k].first + ")";
  return out + ".";
}

VerifyOutcome VerifyAgainstController(const Configuration& record, ControllerLink& link,
                                      const std::filesystem::path& appDir, ReadBackChoices choices,
                                      const TransferOptions& options) {
  VerifyOutcome out;
  choices.rtc = choices.rtc || record.HasRTC;
  out.choices = choices;
  Ui& ui = link.ui();
  Clock& clock = link.clock();
  const std::string stamp = DownloadTimeStamp(clock.localNow());

  ReadBackResult rb = readBack(link, choices, CapturePaths::in(appDir), options);
  if (rb.end != ReadBackEnd::Complete) {
    out.end = rb.end == ReadBackEnd::Cancelled ? VerifyEnd::Cancelled : VerifyEnd::Failed;
    out.problem = rb.problem;
    out.failure = rb.failure;
    return out;
  }

  Configuration& back = rb.decoded;
  back.DatFilePath = DownloadDatPath(appDir, stamp).string();
  if (!FileWrite(back, ui)) {  // reported
    out.problem = "The read-back could not be saved as " + back.DatFilePath + ".";
    return out;
  }
  out.backupPath = back.DatFilePath;

  // Loaded as a download is loaded, so that both sides are in the forms the load gives.
  // Its report goes to a log of its own: the error log keeps the report of the user's file.
  Configuration loaded;
  loaded.DatFilePath = out.backupPath;
  loaded.LoadFromDownload = true;
  ReadBackLoadUi quiet(ui);
  LoadOptions readOnly;
  readOnly.writeBack = false;
  LoadCounts counts;
  if (FileLoad(loaded, quiet, clock, appDir / "verify_error.log", readOnly, &counts) != LoadResult::Loaded) {
    out.problem = "The read-back " + out.backupPath + " could not be loaded.";
    return out;
  }
  out.comparison = CompareWithReadBack(record, loaded, choices);
  addReplacedValues(record, back, replacedKeys(counts.entries), choices, out.comparison.differences);
  out.end = out.comparison.differences.empty() ? VerifyEnd::Agree : VerifyEnd::Differ;
  return out;
}

int CountMarkable(const std::vector<VerifyDifference>& differences) {
  PendingFlags scratch;
  int n = 0;
  for (const VerifyDifference& d : differences) n += pendingFlag(scratch, d.id, d.i, d.j) != nullptr;
  return n;
}

int MarkForUpdate(Configuration& cfg, const std::vector<VerifyDifference>& differences) {
  int marked = 0;
  for (const VerifyDifference& d : differences)
    if (bool* flag = pendingFlag(cfg, d.id, d.i, d.j)) {
      *flag = true;
      ++marked;
    }
  return marked;
}

}  // namespace korvo
