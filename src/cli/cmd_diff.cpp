// korvo-cli diff: the settings whose stored values differ between two DAT files, by key in
// the order the writer stores them.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/setting_specs.h"
#include "model/settings.h"
#include "platform/printable.h"

namespace korvo::cli {
namespace {

struct DiffOptions {
  std::string a, b;
  bool json = false;
};

// Calls fn(section, key, setting) for every key the writer stores, in its order, with the
// slots of the clock option when `hasRtc`; the header items (no setting) come first.
template <class Fn>
void forEachKeyInWriterOrder(bool hasRtc, Fn&& fn) {
  for (const char* key : {"FirmwareVersion", "HasRTC", "DVRWrite"})
    fn("Version", std::string(key), std::optional<SettingId>());
  for (const WriteStep& step : writerSteps()) {
    const SettingDef& first = settingDef(step.keys.front());
    if (first.count1 == 0) {
      for (SettingId id : step.keys) fn(settingDef(id).section, datKey(settingDef(id)), std::optional(id));
    } else if (first.count2 == 0) {
      const int n = slotCount(first, hasRtc);
      for (int i = 1; i <= n; ++i)
        for (SettingId id : step.keys) fn(settingDef(id).section, datKey(settingDef(id), i), std::optional(id));
    } else {
      for (int tone = 1; tone <= first.count2; ++tone)
        for (int port = 1; port <= first.count1; ++port)
          for (SettingId id : step.keys)
            fn(settingDef(id).section, datKey(settingDef(id), port, tone), std::optional(id));
    }
  }
}

std::optional<IniDocument> open(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    std::fprintf(stderr, "diff: %s does not exist\n", PrintableText(file).c_str());
    return std::nullopt;
  }
  try {
    IniDocument doc = IniDocument::load(file);
    // Read as it stands such a file holds no setting, and every key would seem to differ.
    if (doc.crOnlyLineEnds()) {
      std::fprintf(stderr,
                   "diff: the lines of %s end with CR alone (old Macintosh text), so none of its settings can be "
                   "read; convert its line ends to CR LF or LF\n",
                   PrintableText(file).c_str());
      return std::nullopt;
    }
    return doc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "diff: %s\n", PrintableText(e.what()).c_str());
    return std::nullopt;
  }
}

int diff(const DiffOptions& opts) {
  auto a = open(opts.a);
  auto b = open(opts.b);
  if (!a || !b) return kExitFailed;
  // Slots above the smaller capacity count when either file has the clock option.
  const bool hasRtc = a->ReadSetting("Version", "HasRTC") == "1" || b->ReadSetting("Version", "HasRTC") == "1";
  int differing = 0;
  json::Doc rows = json::Doc::array();
  forEachKeyInWriterOrder(hasRtc, [&](const char* section, const std::string& key, std::optional<SettingId> id) {
    // Read as the load reads them: a missing key and an empty one are the same; one number
    // in two forms ("7" and "07") is no difference.
    const std::string va = a->ReadSetting(section, key), vb = b->ReadSetting(section, key);
    if (va == vb || (id && valuesAgree(*id, va, vb))) return;
    ++differing;
    if (opts.json) {
      json::Doc row;
      json::nameKey(row, key);
      row["section"] = section;
      row["a"] = json::text(va);
      row["b"] = json::text(vb);
      rows.push_back(std::move(row));
      return;
    }
    std::printf("%s: \"%s\" -> \"%s\"\n", key.c_str(), PrintableText(va).c_str(), PrintableText(vb).c_str());
  });
  if (opts.json) {
    json::Doc d = json::document("diff");
    d["a"] = json::path(opts.a);
    d["b"] = json::path(opts.b);
    d["result"] = differing ? "differ" : "same";
    d["differences"] = std::move(rows);
    json::print(d);
  }
  std::fflush(stdout);
  if (differing == 0)
    std::fprintf(stderr, "diff: no setting differs\n");
  else
    std::fprintf(stderr, "diff: %d setting(s) differ\n", differing);
  return differing == 0 ? kExitOk : kExitWarnings;
}

const bool registered = registerCommand(70, [](CLI::App& app, CliContext& ctx) {
  auto opts = std::make_shared<DiffOptions>();
  auto* cmd = app.add_subcommand(
      "diff", "List the settings whose stored values differ between two DAT files (values as stored, unchecked; one number in two forms, such as 7 and 07, is no difference)");
  cmd->add_option("A", opts->a, "first DAT file")->required();
  cmd->add_option("B", opts->b, "second DAT file")->required();
  cmd->add_flag("--json", opts->json, "print the differences as one JSON document");
  cmd->callback([opts, &ctx] {
    ctx.exitCode = diff(*opts);
    if (opts->json && ctx.exitCode == kExitFailed) json::printFailure("diff");
  });
});

}  // namespace
}  // namespace korvo::cli
