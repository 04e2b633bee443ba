#pragma once
// The settings table: for every DAT key its section, index ranges, default and the field
// of the record that holds it. The writer, the load and the tools read this one table.
#include <array>
#include <string>
#include <string_view>

#include "model/configuration.h"

namespace korvo {

enum class SettingId : int {
#define KORVO_SETTING_ID(section, key, type, def, slots) key,
  KORVO_SETTINGS(KORVO_SETTING_ID)
#undef KORVO_SETTING_ID
};

inline constexpr int kSettingCount = 0
#define KORVO_SETTING_COUNT(section, key, type, def, slots) +1
    KORVO_SETTINGS(KORVO_SETTING_COUNT)
#undef KORVO_SETTING_COUNT
    ;

// The factory lock code, the default when a file holds no valid one.
inline constexpr const char* kFactoryLockCode = "C";

enum class SlotRule { Fixed, RemoteMemories, MessageMacros, DTMFMemories };

enum class DefaultRule {
  Literal,
  IdSpeakFromPid,  // the same port's PIDTime x 60
  PortUnlock,      // port n: n followed by "7306"
  FactoryLock,
  MacroCode,       // "6243" followed by the macro number
  ShortMacroCode,  // "6243" followed by index + 40
};

struct DefaultSpec {
  DefaultRule rule = DefaultRule::Literal;
  const char* text = "";
  constexpr DefaultSpec(const char* t) : rule(DefaultRule::Literal), text(t) {}
  constexpr DefaultSpec(DefaultRule r) : rule(r) {}
};

struct SettingDef {
  SettingId id;
  const char* section;
  const char* key;
  int count1;  // 0: no index; else indexes 1..count1 (the port, for courtesy tones)
  int count2;  // courtesy tones: tone numbers 1..10; else 0
  DefaultSpec def;
  SlotRule slots;
  std::string& (*ref)(Settings&, int, int);
};

const std::array<SettingDef, kSettingCount>& settingsTable();
const SettingDef& settingDef(SettingId id);
// By key name, exactly as spelled in the record (no index); nullptr when unknown.
const SettingDef* findSetting(std::string_view key);

// Indexes in use: count1 limited by the slot rule and HasRTC.
int slotCount(const SettingDef& def, bool hasRtc);
// The key as written in the DAT file: HangTime(2), FanTime, P2Tone5(10).
std::string datKey(const SettingDef& def, int i = 0, int j = 0);

std::string& settingValue(Settings& s, SettingId id, int i = 0, int j = 0);
const std::string& settingValue(const Settings& s, SettingId id, int i = 0, int j = 0);
// The value the load puts in place of an invalid one.
std::string defaultValue(const SettingDef& def, const Settings& s, int i = 0, int j = 0);

// Calls fn(def, i, j) for every index of every setting, in table order; with `inUseOnly`
// only the slots that HasRTC puts in use.
template <class Fn>
void forEachSettingValue(bool hasRtc, bool inUseOnly, Fn&& fn) {
  for (const auto& def : settingsTable()) {
    int n1 = inUseOnly ? slotCount(def, hasRtc) : def.count1;
    if (def.count1 == 0) {
      fn(def, 0, 0);
    } else if (def.count2 == 0) {
      for (int i = 1; i <= n1; ++i) fn(def, i, 0);
    } else {
      for (int i = 1; i <= n1; ++i)
        for (int j = 1; j <= def.count2; ++j) fn(def, i, j);
    }
  }
}

// Settings whose key names a port, P<port><key>(item): one family per line, port 1 first.
// Declared here so that nothing finds a port's setting by its place in the list above.
inline constexpr SettingId kPortKeyedSettings[][3] = {
    {SettingId::P1MessageNum, SettingId::P2MessageNum, SettingId::P3MessageNum},
};
// The setting of `port` (1..3) in the family of `id`; `id` itself when it names no port or
// `port` is none of 1..3.
SettingId portKeyedSetting(SettingId id, int port);
// The port a P<port><key> setting names; 0 for every other setting.
int portOfKeyedSetting(SettingId id);

// The four segments of a courtesy tone: each a delay, a duration and two tones, which share
// one upload-pending flag.
struct CourtesySegmentKeys {
  SettingId delay, dur, toneA, toneB;
};
inline constexpr CourtesySegmentKeys kCourtesySegments[4] = {
    {SettingId::Delay1, SettingId::Dur1, SettingId::Tone1, SettingId::Tone2},
    {SettingId::Delay2, SettingId::Dur2, SettingId::Tone3, SettingId::Tone4},
    {SettingId::Delay3, SettingId::Dur3, SettingId::Tone5, SettingId::Tone6},
    {SettingId::Delay4, SettingId::Dur4, SettingId::Tone7, SettingId::Tone8},
};

// A record holding every setting's default, as a new controller's starting file.
void FillDefaults(Configuration& cfg);

}  // namespace korvo
