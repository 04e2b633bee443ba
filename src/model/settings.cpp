/*
 * Builds one table from the settings list, in SettingId order, holding each setting's section,
 * key, index counts, default and an accessor into the record. It answers lookups on that table: by
 * id, by key, the slots in use, the DAT key, the value and its default. Each accessor goes through
 * an at() overload chosen by the field's type. FillDefaults walks every slot through the same
 * table.
 */
#include "model/settings.h"

#include <stdexcept>

namespace korvo {
namespace {

// The overload is picked by the field's shape, and an index the shape lacks throws
// std::out_of_range instead of being ignored: (2, 0) on a single value fails, and so does (1, 3)
// on a one-index array.
std::string& at(std::string& s, int i, int j) {
  if (i != 0 || j != 0) throw std::out_of_range("setting has no index");
  return s;
}
template <int N>
std::string& at(IndexedArray<std::string, N>& a, int i, int j) {
  if (j != 0) throw std::out_of_range("setting has one index");
  return a[i];
}
template <int N, int M>
std::string& at(IndexedArray<IndexedArray<std::string, M>, N>& a, int i, int j) {
  return a[i][j];
}

// Gives count1 and count2 from the storage type. Only these three shapes are defined, so a storage
// type of any other shape stops the table from compiling.
template <class T>
struct Dims;
template <>
struct Dims<std::string> {
  static constexpr int a = 0, b = 0;
};
template <int N>
struct Dims<IndexedArray<std::string, N>> {
  static constexpr int a = N, b = 0;
};
template <int N, int M>
struct Dims<IndexedArray<IndexedArray<std::string, M>, N>> {
  static constexpr int a = N, b = M;
};

// Expands the list in the same order as SettingId, so entry n belongs to the id whose value is n;
// settingDef depends on that.
const std::array<SettingDef, kSettingCount> kTable = {{
#define KORVO_SETTING_DEF(section, key, type, def, slots)                                   \
  {SettingId::key, #section, #key, Dims<fields::type>::a, Dims<fields::type>::b, def,       \
   SlotRule::slots,                                                                          \
   [](Settings& s, int i, int j) -> std::string& { return at(s.key, i, j); }},
    KORVO_SETTINGS(KORVO_SETTING_DEF)
#undef KORVO_SETTING_DEF
}};

}  // namespace

const std::array<SettingDef, kSettingCount>& settingsTable() { return kTable; }

const SettingDef& settingDef(SettingId id) { return kTable[static_cast<size_t>(id)]; }

const SettingDef* findSetting(std::string_view key) {
  for (const auto& d : kTable)
    if (key == d.key) return &d;
  return nullptr;
}

int slotCount(const SettingDef& def, bool hasRtc) {
  switch (def.slots) {
    case SlotRule::Fixed: return def.count1;
    case SlotRule::RemoteMemories: return RemoteMemoryCount(hasRtc);
    case SlotRule::MessageMacros: return MessageMacroCount(hasRtc);
    case SlotRule::DTMFMemories: return DTMFMemoryCount(hasRtc);
  }
  return def.count1;
}

// Finds the family holding id and returns that port's member: P1MessageNum with port 3 gives
// P3MessageNum.
SettingId portKeyedSetting(SettingId id, int port) {
  if (port < 1 || port > 3) return id;
  for (const auto& family : kPortKeyedSettings)
    for (SettingId member : family)
      if (member == id) return family[port - 1];
  return id;
}

int portOfKeyedSetting(SettingId id) {
  for (const auto& family : kPortKeyedSettings)
    for (int p = 1; p <= 3; ++p)
      if (family[p - 1] == id) return p;
  return 0;
}

// There are three spellings by index count: FanTime, HangTime(2), and for a courtesy tone the port
// leads, so Tone5 at (2, 10) is P2Tone5(10).
std::string datKey(const SettingDef& def, int i, int j) {
  if (def.count1 == 0) return def.key;
  if (def.count2 == 0) return std::string(def.key) + "(" + std::to_string(i) + ")";
  return "P" + std::to_string(i) + def.key + "(" + std::to_string(j) + ")";
}

std::string& settingValue(Settings& s, SettingId id, int i, int j) {
  return settingDef(id).ref(s, i, j);
}

const std::string& settingValue(const Settings& s, SettingId id, int i, int j) {
  return settingDef(id).ref(const_cast<Settings&>(s), i, j);
}

std::string defaultValue(const SettingDef& def, const Settings& s, int i, int j) {
  switch (def.def.rule) {
    case DefaultRule::Literal: return def.def.text;
    case DefaultRule::IdSpeakFromPid: {
      // The port's pending ID timer is checked before this default is needed; anything
      // that is not a plain number counts as 0.
      const std::string& pid = s.PIDTime[i];
      // Stops at a non-digit, or once v has passed 100000, and then counts the whole timer as 0.
      // So "10" gives "600", while "12a" and an empty timer give "0".
      long v = 0;
      for (char c : pid) {
        if (c < '0' || c > '9' || v > 100000) { v = 0; break; }
        v = v * 10 + (c - '0');
      }
      return std::to_string(v * 60);
    }
    // Each rule joins its fixed text to the index: port 2 gives "27306", macro 5 gives "62435",
    // and short macro 5 gives "624345".
    case DefaultRule::PortUnlock: return std::to_string(i) + "7306";
    case DefaultRule::FactoryLock: return kFactoryLockCode;
    case DefaultRule::MacroCode: return "6243" + std::to_string(i);
    case DefaultRule::ShortMacroCode: return "6243" + std::to_string(i + 40);
  }
  return {};
}

void FillDefaults(Configuration& cfg) {
  // PIDTime comes before IDSpeakTime in the table, so the derived default sees it.
  forEachSettingValue(cfg.HasRTC, false, [&](const SettingDef& def, int i, int j) {
    // Covers every slot whether in use or not, so the slots that HasRTC leaves unused also hold
    // their defaults.
    def.ref(cfg, i, j) = defaultValue(def, cfg, i, j);
  });
  // Memories above 10 start empty, as the load leaves missing ones.
  for (int m = 11; m <= 40; ++m) cfg.FreqString[m] = cfg.CTCSS[m] = cfg.CTCSSMode[m] = cfg.RadioMode[m] = "NONE";
  // The Yaesu model only means something for a Yaesu radio.
  if (cfg.RadioType != "3") cfg.YaesuType = "0";
}

}  // namespace korvo
