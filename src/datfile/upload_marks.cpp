/*
 * Keeps the upload-pending flags and the resume marks of a Configuration in a small INI-style file
 * beside its DAT file, so they can be counted, written and read back. Two walkers hand out every
 * mark with its DAT key: forEachFlag visits each setting element and passes each distinct flag
 * once, and forEachResumeMark passes a fixed list. CountUploadMarks, WriteUploadMarks and
 * ReadUploadMarks all go through these same walkers, so the keys written match the keys looked up.
 * Writing keeps only marks that are set, as "key=1" lines under [Pending] and [Resume]. Reading
 * only ever sets marks.
 */
#include "datfile/upload_marks.h"

#include <functional>
#include <set>
#include <system_error>

#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/setting_specs.h"
#include "platform/errors.h"
#include "platform/ui.h"

namespace korvo {

namespace {

constexpr const char* kPendingSection = "Pending";
constexpr const char* kResumeSection = "Resume";
constexpr const char* kHeader =
    "; Korvo Programmer: settings of the DAT file beside this one that the controller has not taken yet.\r\n"
    "; \"Update Changes Only\" (korvo-cli upload FILE --changes-only) sends them.\r\n";

// Every upload-pending flag once, named by the first setting element it covers.
void forEachFlag(PendingFlags& flags, const std::function<void(const std::string& key, bool& flag)>& fn) {
  // Several setting elements can share one flag: the set keeps the first element's key and skips
  // the others, so each flag is counted and written once.
  std::set<const bool*> seen;
  forEachSettingValue(true, false, [&](const SettingDef& def, int i, int j) {
    // Null means this element has no pending flag of its own.
    bool* flag = pendingFlag(flags, def.id, i, j);
    if (!flag || !seen.insert(flag).second) return;
    fn(datKey(def, i, j), *flag);
  });
}

// The resume marks, by the DAT key of the line each one stands for.
void forEachResumeMark(PendingFlags& flags, const std::function<void(const std::string& key, bool& mark)>& fn) {
  auto& r = flags.Resume;
  fn("Terminator", r.Terminator);
  // Ports 1 to 3 only; PortUnlock[0] is never visited.
  for (int p = 1; p <= 3; ++p) fn("CurrentPortUnlock(" + std::to_string(p) + ")", r.PortUnlock[p]);
  fn("Lock", r.Lock);
  fn("DVRSeconds", r.DVRSeconds);
  fn("DVRTracks", r.DVRTracks);
  fn("DVRRowsUsed", r.DVRRowsUsed);
}

}  // namespace

std::filesystem::path UploadMarksPath(const std::filesystem::path& datFile) {
  // Appends to the whole name, so "x/a.dat" gives "x/a.dat.pending" rather than replacing the
  // extension.
  return datFile.string() + ".pending";
}

long CountUploadMarks(const Configuration& cfg) {
  // The walkers want mutable flags; this copy built from cfg lets them run on a const record
  // without touching it.
  PendingFlags c = cfg;  // only read
  long n = 0;
  // A bool adds 0 or 1: two flags and one resume mark set give 3.
  forEachFlag(c, [&](const std::string&, bool& f) { n += f; });
  forEachResumeMark(c, [&](const std::string&, bool& f) { n += f; });
  return n;
}

std::string WriteUploadMarks(const Configuration& cfg) {
  if (cfg.DatFilePath.empty()) return {};
  const std::filesystem::path file = UploadMarksPath(cfg.DatFilePath);
  try {
    PendingFlags c = cfg;  // only read
    std::string pending, resume;
    forEachFlag(c, [&](const std::string& key, bool& f) {
      if (f) pending += key + "=1\r\n";
    });
    forEachResumeMark(c, [&](const std::string& key, bool& f) {
      if (f) resume += key + "=1\r\n";
    });
    // Nothing to keep: the file goes. Removing a file that is not there reports no error, so this
    // also returns "".
    if (pending.empty() && resume.empty()) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
      if (ec) throw KorvoError(ec.value(), "Cannot remove " + file.string() + ": " + ec.message());
      return {};
    }
    // Both section headers are written even when one of them has no lines; every line ends in CR
    // LF.
    writeFileAtomically(file, std::string(kHeader) + "[" + kPendingSection + "]\r\n" + pending + "[" +
                                  kResumeSection + "]\r\n" + resume);
    return {};
  } catch (const std::exception& e) {
    // Any failure, including the removal error thrown above, comes back as its message instead of
    // propagating.
    return e.what();
  }
}

bool KeepUploadMarks(const Configuration& cfg, Ui& ui) {
  const std::string why = WriteUploadMarks(cfg);
  if (why.empty()) return true;
  ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kUploadMarksTitle,
              joinLines({"The list of settings the controller has not taken yet could not be kept beside the file:",
                         "", why, "",
                         "They stay marked until the program ends; \"Update Changes Only\" sends them before then."})});
  return false;
}

std::string ReadUploadMarks(Configuration& cfg) {
  if (cfg.DatFilePath.empty()) return {};
  const std::filesystem::path file = UploadMarksPath(cfg.DatFilePath);
  std::error_code ec;
  // An error while checking counts as no file, and nothing is read.
  if (!std::filesystem::exists(file, ec)) return {};
  try {
    const IniDocument doc = IniDocument::load(file);
    forEachFlag(cfg, [&](const std::string& key, bool& f) {
      // Only the exact value "1" sets a flag; nothing is cleared, so the file's marks are merged
      // onto those cfg already holds.
      if (doc.ReadSetting(kPendingSection, key) == "1") f = true;
    });
    forEachResumeMark(cfg, [&](const std::string& key, bool& f) {
      if (doc.ReadSetting(kResumeSection, key) == "1") f = true;
    });
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace korvo
