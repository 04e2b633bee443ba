// Seed inputs for the fuzz targets of the DAT file, made from real files: the example and
// the test fixtures. A fixture that holds only some keys (no firmware version) is laid over
// a file of defaults, as the load tests do, so every seed is a whole, real-looking file.
//
//   korvo_fuzz_seeds OUT_DIR FILE.dat...
//
// writes OUT_DIR/dat_load/* (the files as they are and as laid over defaults) and
// OUT_DIR/record_roundtrip/* (the same values as that target's records: one byte for the
// clock option, then per value two bytes of element number, one of length, the bytes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"

namespace fs = std::filesystem;
using namespace korvo;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The file of defaults with every "key=value" of `overlay` written over it, by section.
std::string laidOverDefaults(const std::string& overlay, bool rtc) {
  Configuration cfg;
  cfg.HasRTC = rtc;
  FillDefaults(cfg);
  cfg.FirmwareVersion = CurrentFirmwareVersion();
  IniDocument doc;
  writeRecord(cfg, doc);
  std::istringstream in(overlay);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq != std::string::npos && !section.empty()) doc.WriteSetting(section, line.substr(0, eq), line.substr(eq + 1));
  }
  return doc.text();
}

std::string roundtripRecords(const std::string& datText) {
  const IniDocument doc = IniDocument::parse(datText);
  const bool rtc = doc.ReadSetting("Version", "HasRTC") == "1";
  std::string out(1, rtc ? '\1' : '\0');
  size_t index = 0;
  forEachSettingValue(rtc, true, [&](const SettingDef& def, int i, int j) {
    const size_t n = index++;
    const auto value = doc.find(def.section, datKey(def, i, j));
    if (!value) return;
    const std::string v = value->substr(0, 255);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xff);
    out += static_cast<char>(v.size());
    out += v;
  });
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR FILE.dat...\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out / "dat_load");
  fs::create_directories(out / "record_roundtrip");
  std::vector<std::pair<std::string, std::string>> files;  // name, whole text
  for (bool rtc : {false, true}) files.emplace_back(rtc ? "defaults-rtc" : "defaults", laidOverDefaults("", rtc));
  for (int k = 2; k < argc; ++k) {
    const fs::path p = argv[k];
    const std::string text = slurp(p);
    const std::string name = p.parent_path().filename().string() + "-" + p.stem().string();
    spill(out / "dat_load" / (name + ".dat"), text);
    const IniDocument doc = IniDocument::parse(text);
    if (doc.find("Version", "FirmwareVersion")) {
      files.emplace_back(name, text);
    } else {
      for (bool rtc : {false, true})
        files.emplace_back(name + (rtc ? "-over-defaults-rtc" : "-over-defaults"), laidOverDefaults(text, rtc));
    }
  }
  for (const auto& [name, text] : files) {
    spill(out / "dat_load" / (name + ".dat"), text);
    spill(out / "record_roundtrip" / (name + ".rec"), roundtripRecords(text));
  }
  std::printf("%zu seeds each in %s\n", files.size(), out.c_str());
  return 0;
}
