/*
 * Turns controller programming lines into changes to a Configuration record, and serves that
 * record back the way a controller answers. ApplyControllerLine reads a port digit (1 to 3) and a
 * code, then writes the value into the record; it returns false for anything it does not recognise
 * or cannot parse. ControllerSimulator guards one record with a mutex and answers each line in a
 * fixed order: transfer requests, then optional fault injection, then recorder commands, then
 * ApplyControllerLine. SimulatorServer runs a thread that reads a pseudo-terminal, splits CR-ended
 * lines and single recorder characters, and writes back each non-empty reply.
 */
#include "sim/simulator.h"


#include <algorithm>
#include <chrono>
#include <cstring>

#include "download/memory_map.h"
#include "download/option_memories.h"
#include "model/choice_tables.h"
#include "model/settings.h"
#include "model/vocabulary.h"
#include "platform/pty.h"

namespace korvo {
namespace {

using S = SettingId;

// True only for a non-empty run of ASCII decimal digits, so an empty value never passes as a
// number.
bool digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Drops leading zeros but always keeps the last character: "0800" gives "800", "0000" gives "0",
// and "" stays "".
std::string plain(const std::string& s) {
  size_t p = 0;
  while (p + 1 < s.size() && s[p] == '0') ++p;
  return s.substr(p);
}

// Joins fixed-width code groups through a lookup; empty when a group is unknown.
std::optional<std::string> decodeGroups(const std::string& codes, size_t width,
                                        const std::function<std::string(const std::string&)>& lookup) {
  // A length that is not a multiple of `width` fails, but empty `codes` yields an empty string
  // rather than nullopt, so callers must reject an empty result themselves. For example, "123456"
  // with width 3 joins lookup("123") and lookup("456") with a space.
  if (codes.size() % width) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < codes.size(); i += width) {
    std::string w = lookup(codes.substr(i, width));
    if (w.empty()) return std::nullopt;
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

// "a*b*c*" -> {a, b, c}; nullopt unless it has exactly `n` fields each ended by a star.
std::optional<std::vector<std::string>> starFields(const std::string& s, size_t n) {
  // Every field must end with a star: "a*b" fails, and "a**" gives {"a", ""}. An empty string
  // gives no fields, so it only matches n == 0.
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t star = s.find('*', start);
    if (star == std::string::npos) return std::nullopt;
    out.push_back(s.substr(start, star - start));
    start = star + 1;
  }
  if (out.size() != n) return std::nullopt;
  return out;
}

// Returns -1 for anything but one to three digits, and "007" gives 7; callers range-check the
// result.
int indexOf(const std::string& s) { return digits(s) && s.size() <= 3 ? std::stoi(s) : -1; }

// Holds the remote base fields that arrive on separate "**" lines until a *2086 line stores them
// together in one memory.
struct Scratch {
  std::string freq, ctcss, mode, radio;
};

}  // namespace

// Callers map a false result to "-". When `clock` is given, *5101 replaces its first six
// characters and *5100 its last six.
bool ApplyControllerLine(Configuration& rec, const std::string& line, std::string* clock) {
  // Being static and thread-local, the pending remote base fields outlive each call. The "**"
  // lines and their *2086 must therefore arrive on one thread, and that thread shares them across
  // every record it handles.
  static thread_local Scratch scratch;
  if (line.size() < 2 || line[0] < '1' || line[0] > '3') return false;
  const int p = line[0] - '0';
  const std::string text = line.substr(1);

  // Both setters return true so that a matched code can return its store directly.
  auto setPort = [&](S id, const std::string& v) {
    settingValue(rec, id, p) = v;
    return true;
  };
  auto setGlobal = [&](S id, const std::string& v) {
    settingValue(rec, id) = v;
    return true;
  };

  // Remote base memory fields, behind the remote base prefix.
  if (text.rfind("**", 0) == 0) {
    std::string rest = text.substr(2);
    const std::string& prefix = rec.RemoteBasePrefix;
    // The rest must begin with the record's RemoteBasePrefix and then carry a selector character
    // and at least one value character. An empty prefix rejects every such line.
    if (prefix.empty() || rest.rfind(prefix, 0) != 0 || rest.size() < prefix.size() + 2) return false;
    char what = rest[prefix.size()];
    std::string v = rest.substr(prefix.size() + 1);
    // Selector 1 takes a 7-digit frequency, selector 2 takes 3 digits split into a 2-digit CTCSS
    // and a 1-digit mode, and selector 3 takes one radio digit. For example, with prefix "55",
    // "**552123" sets ctcss "12" and mode "3".
    if (what == '1' && v.size() == 7 && digits(v)) scratch.freq = v;
    else if (what == '2' && v.size() == 3 && digits(v)) scratch.ctcss = v.substr(0, 2), scratch.mode = v.substr(2);
    else if (what == '3' && v.size() == 1 && digits(v)) scratch.radio = v;
    else return false;
    return true;
  }

  if (text[0] != '*') {
    // Accepted and answered "+", but nothing is stored.
    if (p == 1 && text.rfind("1600", 0) == 0 && text.size() == 6) return true;  // follows the alarm type
    if (p == 1 && text.size() == 4 && text.rfind("270", 0) == 0) return setGlobal(S::PatchMute, text.substr(3));
    if (p == 1 && text.size() == 4 && text.rfind("280", 0) == 0) return setGlobal(S::MacroSubsetEnable, text.substr(3));
    // For example, line "12911" gives text "2911", which sets Alarm[2] = "1".
    if (p == 1 && text.size() == 4 && text.substr(1, 2) == "91" && text[0] >= '1' && text[0] <= '5') {
      rec.Alarm[text[0] - '0'] = text.substr(3);
      return true;
    }
    // For example, line "2220" sets COSClose for port 2 to "0".
    if (text.size() == 3 && text.rfind("22", 0) == 0) return setPort(S::COSClose, text.substr(2));
    // Switch lines repeat the port digit inside the text. For example, line "22111" gives p 2,
    // text "2111" and code "11", so port 2's TxEnable becomes "1".
    if (text.size() == 4 && text[0] == line[0]) {
      static const std::pair<const char*, S> switches[] = {
          {"11", S::TxEnable},      {"10", S::RxEnable},       {"14", S::FDup},
          {"12", S::PLAccess},      {"16", S::DTMFEnable},     {"17", S::DTMFNeedPL},
          {"13", S::DTMFCovertone}, {"19", S::MonMix},         {"15", S::Kerchunk},
          {"20", S::SpeechOverride}, {"18", S::SpeechIDOverride}, {"21", S::DTMFMute}};
      for (const auto& [code, id] : switches)
        if (text.substr(1, 2) == code) return setPort(id, text.substr(3));
    }
    return false;
  }

  // The reset line is acknowledged but leaves the record as it is.
  if (text == "*21999") return true;  // reset
  if (text.size() < 5) return false;
  // Each starred code is five characters long, the star included, and whatever follows it is the
  // value.
  const std::string code = text.substr(0, 5);
  const std::string rest = text.substr(5);

  // One value per port.
  static const std::pair<const char*, S> portValues[] = {
      {"*1000", S::HangTime},     {"*1001", S::TimeOut},      {"*2122", S::TOTReset},
      {"*1002", S::IIDTime},      {"*1003", S::PIDTime},      {"*1005", S::InActiveTime},
      {"*2114", S::InActivityMacro}, {"*1006", S::DTMFTime},  {"*1007", S::CTCSSTime},
      {"*1018", S::KerchunkTime}, {"*1019", S::IDSpeakTime},  {"*1020", S::AnnounceTime},
      {"*8000", S::CWSpeed},      {"*8008", S::SpeechEnable}, {"*2088", S::CTCSSCT},
      {"*2089", S::CTCSSID},      {"*2111", S::TailMessageNum}, {"*2112", S::TailCounter},
      {"*1021", S::PLEncodePolarity}, {"*9000", S::CurrentPortUnlock}};
  for (const auto& [c, id] : portValues)
    if (code == c) return !rest.empty() && setPort(id, rest);

  static const std::pair<const char*, S> globalValues[] = {
      {"*1004", S::FanTime},        {"*2119", S::FanSelect},       {"*1022", S::XmtDelay},
      {"*2051", S::TimeoutLink},    {"*5102", S::SayYear},         {"*5103", S::TwentyFour},
      {"*5104", S::SayHour},        {"*5105", S::ClockCorrection}, {"*2065", S::Vref},
      {"*2083", S::RadioType},      {"*2084", S::YaesuType},       {"*2060", S::RemoteBasePrefix},
      {"*2106", S::DTMFDur},        {"*2107", S::DTMFDelay},       {"*2104", S::DTMFRegenPrefix},
      {"*2117", S::DTMFPort},       {"*2118", S::DTMFSpeech},      {"*2061", S::APPrefix},
      {"*2063", S::AnswerCode},     {"*1025", S::RingNumber},      {"*1024", S::APTimeOut},
      {"*2116", S::EnablePatch},    {"*2093", S::DTMFTestPrefix},  {"*2108", S::PreAccessPrefix},
      {"*2109", S::PreProgramPrefix}, {"*4009", S::MacroSubset},   {"*2090", S::DTMFMuteDigitSelect},
      {"*2091", S::AllowTerminatorSpeech}, {"*2121", S::IDStartSelect}, {"*9020", S::Terminator},
      {"*9010", S::Lock}};
  for (const auto& [c, id] : globalValues)
    if (code == c) return !rest.empty() && setGlobal(id, rest);

  if (code == "*1013" || code == "*1014" || code == "*1015") {
    // The codes' last digits 3, 4 and 5, minus '2', give AuxTime indexes 1, 2 and 3.
    rec.AuxTime[code[4] - '2'] = rest;
    return !rest.empty();
  }
  // Index of one digit, then the value.
  static const std::pair<const char*, S> oneDigitIndexed[] = {{"*1017", S::GeneralTimer},
                                                              {"*2092", S::GeneralTimerMacro},
                                                              {"*2101", S::AlarmLowMacroNum},
                                                              {"*2102", S::AlarmHighMacroNum}};
  for (const auto& [c, id] : oneDigitIndexed) {
    if (code != c) continue;
    // For example, "*1017" with rest "3120" stores "120" in GeneralTimer[3], provided 3 is within
    // the setting's count1.
    int i = rest.empty() ? -1 : rest[0] - '0';
    const SettingDef& def = settingDef(id);
    if (i < 1 || i > def.count1 || rest.size() < 2) return false;
    def.ref(rec, i, 0) = rest.substr(1);
    return true;
  }
  // Two- and three-digit indexes.
  auto nn = [&](size_t width) { return rest.size() >= width ? indexOf(rest.substr(0, width)) : -1; };
  if (code == "*2050") {
    int i = nn(2);
    if (i < 1 || i > 90 || rest.size() < 3) return false;
    (i <= 40 ? rec.MacroCode[i] : rec.ShortMacroCode[i - 40]) = rest.substr(2);
    return true;
  }
  if (code == "*4005") {
    int i = nn(2);
    if (i < 1 || i > 90 || rest.size() < 3) return false;
    rec.PortToAllow[i] = rest.substr(2);
    return true;
  }
  if (code == "*2103") {
    int i = nn(2);
    if (i < 1 || i > 70) return false;
    // An index with nothing after it empties the slot to kNoneStored. Otherwise the text is read
    // as three-character word codes, and one unknown code rejects the whole line.
    if (rest.size() == 2) {
      rec.MessageMacro[i] = kNoneStored;
      return true;
    }
    auto words = decodeGroups(rest.substr(2), 3, [](const std::string& c) { return CodeToWord(c); });
    if (!words) return false;
    rec.MessageMacro[i] = *words;
    return true;
  }
  if (code == "*2105") {
    int i = nn(2);
    if (i < 1 || i > 50 || rest.size() < 3) return false;
    rec.DTMF[i] = DtmfMemorySpaced(rest.substr(2));
    return true;
  }
  if (code == "*2115" || code == "*2062") {
    int i = nn(3);
    bool dial = code == "*2115";
    // These use three-digit indexes: 1 to 200 for auto-dial and 1 to 100 for toll restriction.
    if (i < 1 || i > (dial ? 200 : 100) || rest.size() < 4) return false;
    std::string v = rest.substr(3);
    // An empty slot travels as "0".
    (dial ? rec.AutoDial[i] : rec.TollRestrict[i]) = v == "0" ? std::string() : v;
    return true;
  }
  if (code == "*9091" || code == "*9092" || code == "*9093") {
    int i = nn(2);
    S id = code == "*9091" ? S::DVRSeconds : code == "*9092" ? S::DVRTracks : S::DVRRowsUsed;
    if (i < 1 || i > settingDef(id).count1 || rest.size() < 3) return false;
    settingValue(rec, id, i) = rest.substr(2);
    return true;
  }
  if (code == "*8004" || code == "*8005" || code == "*8006") {
    // The text is decoded three characters per word; an empty or unknown code list fails.
    auto words = decodeGroups(rest, 3, [](const std::string& c) { return CodeToWord(c); });
    if (!words || words->empty()) return false;
    return setPort(code == "*8004" ? S::VoiceID1 : code == "*8005" ? S::VoiceID2 : S::VoiceID3, *words);
  }
  if (code == "*8002" || code == "*8003") {
    auto chars = decodeGroups(rest, 2, [](const std::string& c) { return CwCodeToCharacter(c); });
    if (!chars || chars->empty()) return false;
    return setPort(code == "*8002" ? S::CWID1 : S::CWID2, *chars);
  }
  if (code == "*8001") {
    // One or two four-digit tones are accepted; without a second tone, CWTone2 becomes "0". For
    // example, "08001200" stores "800" and "1200".
    if (!digits(rest) || (rest.size() != 4 && rest.size() != 8)) return false;
    rec.CWTone1[p] = plain(rest.substr(0, 4));
    rec.CWTone2[p] = rest.size() == 8 ? plain(rest.substr(4)) : "0";
    return true;
  }
  if (code == "*8007") {
    // The first digit chooses which ID's extras are set, and the rest is their value.
    if (rest.size() < 2 || rest[0] < '1' || rest[0] > '3') return false;
    return setPort(rest[0] == '1' ? S::ID1Extras : rest[0] == '2' ? S::ID2Extras : S::ID3Extras, rest.substr(1));
  }
  if (code == "*2113") {
    if (rest.size() < 2 || (rest[0] != '0' && rest[0] != '1')) return false;
    return setPort(rest[0] == '1' ? S::RcvMacroActive : S::RcvMacroInactive, rest.substr(1));
  }
  if (code == "*2110") {
    if (rest.size() < 2 || rest[0] < '1' || rest[0] > '3') return false;
    // The port picks one of three message arrays, and rest[0] picks its slot from 1 to 3.
    fields::Arr<3>& macros = p == 1 ? rec.P1MessageNum : p == 2 ? rec.P2MessageNum : rec.P3MessageNum;
    macros[rest[0] - '0'] = rest.substr(1);
    return true;
  }
  if (code == "*4001") {
    int i = nn(2);
    std::string r = rest.size() >= 2 ? rest.substr(2) : "";
    // After the two-digit index, r holds 7 or 8 characters. With 8, two day digits (week, then day
    // of week) mark a monthly entry. After the day come 2 hour, 2 minute and 2 macro characters.
    // For example, rest "05230A1507" sets entry 5 to Monthly "1", Week "2", DOW "3", Hours "99"
    // (from "0A"), Minutes "15" and MacroToRun "07".
    if (i < 1 || i > 20 || (r.size() != 7 && r.size() != 8)) return false;
    size_t dayLen = r.size() - 6;
    std::string day = r.substr(0, dayLen), hour = r.substr(dayLen, 2);
    rec.Monthly[i] = dayLen == 2 ? "1" : "0";
    if (dayLen == 2) {
      rec.Week[i] = day.substr(0, 1);
      rec.DOW[i] = day.substr(1);
    } else {
      rec.DOW[i] = day;
    }
    rec.Hours[i] = hour == "0A" ? "99" : hour;
    rec.Minutes[i] = r.substr(dayLen + 2, 2);
    rec.MacroToRun[i] = r.substr(dayLen + 4, 2);
    return true;
  }
  if (code == "*4002" || code == "*4003") {
    int i = nn(2);
    // Indexes 41 to 90 fall to ShortMacro[index - 40], as with the macro codes.
    if (i < 1 || i > 90) return false;
    std::string& target = i <= 40 ? rec.Macro[i] : rec.ShortMacro[i - 40];
    if (code == "*4003") {
      if (rest.size() != 2) return false;
      target = kNoneStored;
      return true;
    }
    std::string list = rest.substr(2);
    // The list must be made of whole three-character groups, stored space-separated: "123045"
    // becomes "123 045".
    if (list.empty() || list.size() % 3) return false;
    std::string out;
    for (size_t k = 0; k < list.size(); k += 3) out += (out.empty() ? "" : " ") + list.substr(k, 3);
    target = out;
    return true;
  }
  // The macros page closes these two lines with one more character (the terminator, "#").
  if ((code == "*4004" || code == "*4006") && rest.substr(0, 2) == "99" && rest.size() <= 3) {
    // "99", with or without one trailing character, empties every macro and every short macro.
    for (auto& m : rec.Macro) m = kNoneStored;
    for (auto& m : rec.ShortMacro) m = kNoneStored;
    return true;
  }
  if (code == "*2064" || code == "*2066") {
    // A meter digit 1 to 8 comes first, then '*', then five star-ended fields for *2064 or four
    // for *2066. For example, "*2064" with rest "3*A*0*1*100*255*" fills meter 3 with A, 0, 1, 100
    // and 255.
    if (rest.size() < 2 || rest[1] != '*') return false;
    int i = rest[0] - '0';
    if (i < 1 || i > 8) return false;
    auto f = starFields(rest.substr(2), code == "*2064" ? 5 : 4);
    if (!f) return false;
    if (code == "*2064") {
      rec.Meter[i] = (*f)[0], rec.RealLow[i] = (*f)[1], rec.MeterLow[i] = (*f)[2];
      rec.RealHigh[i] = (*f)[3], rec.MeterHigh[i] = (*f)[4];
    } else {
      rec.MeterNum[i] = (*f)[0], rec.MeterAlarmType[i] = (*f)[1], rec.MeterSetPoint[i] = (*f)[2];
      rec.MeterMacro[i] = (*f)[3];
    }
    return true;
  }
  if (code == "*2086") {
    int m = indexOf(rest);
    // Frequency, CTCSS and radio must all have arrived first; the mode comes with the CTCSS.
    // Clearing afterwards makes the next memory need all three selector lines again.
    if (m < 1 || m > 40 || scratch.freq.empty() || scratch.ctcss.empty() || scratch.radio.empty()) return false;
    rec.FreqString[m] = scratch.freq, rec.CTCSS[m] = scratch.ctcss;
    rec.CTCSSMode[m] = scratch.mode, rec.RadioMode[m] = scratch.radio;
    scratch = {};
    return true;
  }
  if (code == "*5101" || code == "*5100") {
    if (rest.size() != 6 || !digits(rest)) return false;
    // With a 12-character clock "AAAAAABBBBBB", *5101 with "123456" gives "123456BBBBBB", and
    // *5100 gives "AAAAAA123456".
    if (clock) *clock = code == "*5101" ? rest + clock->substr(std::min<size_t>(6, clock->size())) : clock->substr(0, 6) + rest;
    return true;
  }
  // Courtesy tone segment: "*3" segment, tone number, then delay, duration, two tones.
  if (text.rfind("*3", 0) == 0 && text.size() > 5) {
    // Segment s writes tones 2s-1 and 2s. For example, "*3205" plus four fields fills Delay2,
    // Dur2, Tone3 and Tone4 of courtesy tone 5 on port p.
    int s = text[2] - '0';
    int t = indexOf(text.substr(3, 2));
    auto f = starFields(text.substr(5), 4);
    if (s < 1 || s > 4 || t < 1 || t > 10 || !f) return false;
    static const S delays[] = {S::Delay1, S::Delay2, S::Delay3, S::Delay4};
    static const S durs[] = {S::Dur1, S::Dur2, S::Dur3, S::Dur4};
    static const S tones[] = {S::Tone1, S::Tone2, S::Tone3, S::Tone4, S::Tone5, S::Tone6, S::Tone7, S::Tone8};
    settingValue(rec, delays[s - 1], p, t) = (*f)[0];
    settingValue(rec, durs[s - 1], p, t) = (*f)[1];
    settingValue(rec, tones[2 * s - 2], p, t) = (*f)[2];
    settingValue(rec, tones[2 * s - 1], p, t) = (*f)[3];
    return true;
  }
  return false;
}

ControllerSimulator::ControllerSimulator(SimulatorOptions options) : options_(std::move(options)) {
  // The simulator starts with a clock board, so 1SendRTCEram is answered unless a record set later
  // turns HasRTC off.
  rec_.HasRTC = true;
  FillDefaults(rec_);
  rec_.FirmwareVersion = options_.firmwareVersion;
}

// Only the record is replaced; transfers, the command count, the clock and the recorder carry on
// unchanged.
void ControllerSimulator::setRecord(const Configuration& rec) {
  std::lock_guard lock(mutex_);
  rec_ = rec;
}

// Each accessor returns a copy taken under the lock, so callers on other threads get a consistent
// snapshot.
Configuration ControllerSimulator::record() const {
  std::lock_guard lock(mutex_);
  return rec_;
}

std::vector<std::string> ControllerSimulator::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string ControllerSimulator::clockSetting() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

void ControllerSimulator::setLog(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  log_ = std::make_unique<std::ofstream>(file, std::ios::app | std::ios::binary);
}

std::string ControllerSimulator::handleLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  // Every line is logged, empty ones included, before any answer is chosen.
  if (log_) *log_ << line << '\n' << std::flush;
  // The priming CR and stray line ends get no answer, as on the real line.
  if (line.empty()) return {};
  lines_.push_back(line);
  // The version query and transfer lines are answered before commands_ is counted, so the fault
  // options never affect them.
  if (line == "1GetVersion") return options_.firmwareVersion + "\r\n+";
  if (auto reply = serveTransfer(line)) return *reply;
  ++commands_;
  // The checks run in order, so silentAfter outweighs nackAfter. With nackAfter = 3, the fourth
  // counted command gets "-". A command number in `forget` gets "+" but is never applied.
  if (options_.silentAfter >= 0 && commands_ > options_.silentAfter) return {};
  if (options_.nackAfter >= 0 && commands_ > options_.nackAfter) return "-";
  if (options_.forget.count(commands_)) return "+";
  // The simulated clock must be twelve characters long before *5100 and *5101 can rewrite its
  // halves.
  if (clock_.size() != 12) clock_ = "000000000000";
  if (auto reply = recorderLine(line)) return *reply;
  return ApplyControllerLine(rec_, line, &clock_) ? "+" : "-";
}

std::optional<std::string> ControllerSimulator::recorderLine(const std::string& line) {
  // Runs with the mutex already held by handleLine. "1*7001NN" readies track NN and "1*7002NN"
  // clears it; a track outside 1 to 20, or not one or two digits, gets "-".
  const bool clear = line.rfind("1*7002", 0) == 0, ready = line.rfind("1*7001", 0) == 0;
  if (!clear && !ready) return std::nullopt;
  const std::string t = line.substr(6);
  const int track = t.size() <= 2 && digits(t) ? std::stoi(t) : 0;
  if (track < 1 || track > 20) return "-";
  recorderTrack_ = track;
  recorder_ = ready ? Recorder::Ready : Recorder::Idle;
  recorderLog_.push_back((ready ? "ready " : "clear ") + std::to_string(track));
  return "+";
}

bool ControllerSimulator::takesCharacter(char c) const {
  std::lock_guard lock(mutex_);
  // The server asks this before treating a byte as a single character: only 'G' while Ready and
  // 'S' while Recording are taken. Any other byte stays part of a line.
  return (c == 'G' && recorder_ == Recorder::Ready) || (c == 'S' && recorder_ == Recorder::Recording);
}

void ControllerSimulator::handleCharacter(char c) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::string(1, c));
  // The recorder runs Ready, then 'G' to Recording, then 'S' to Idle, and each step is logged with
  // its track.
  if (c == 'G' && recorder_ == Recorder::Ready) {
    recorder_ = Recorder::Recording;
    recorderLog_.push_back("record " + std::to_string(recorderTrack_));
  } else if (c == 'S' && recorder_ == Recorder::Recording) {
    recorder_ = Recorder::Idle;
    recorderLog_.push_back("stop " + std::to_string(recorderTrack_));
  }
}

std::vector<std::string> ControllerSimulator::recorderLog() const {
  std::lock_guard lock(mutex_);
  return recorderLog_;
}

std::string ControllerSimulator::nextTransferPiece() {
  // Once transferSilentAfter pieces have been served, the rest go unanswered while serving_ stays
  // set, so acknowledgements keep reaching this check.
  if (options_.transferSilentAfter >= 0 && static_cast<long>(next_) >= options_.transferSilentAfter) return {};
  if (next_ >= transfer_.size()) {
    serving_ = Serving::Nothing;
    return {};
  }
  std::string piece = std::move(transfer_[next_++]);
  // Handing out the last piece ends the transfer, and later acknowledgements get an empty answer.
  if (next_ == transfer_.size()) serving_ = Serving::Nothing;
  return piece;
}

std::optional<std::string> ControllerSimulator::serveTransfer(const std::string& line) {
  // The first piece goes out at once as the reply to the request; each later piece needs an
  // acknowledgement matching the transfer kind.
  auto start = [&](Serving what, std::vector<std::string> pieces) {
    serving_ = what;
    transfer_ = std::move(pieces);
    next_ = 0;
    return nextTransferPiece();
  };
  if (line == "1SendEram") {
    // The memory is read from the record through the same map the program decodes with.
    const EramImage image = EncodeEram(rec_);
    std::vector<std::string> pieces;
    pieces.reserve(image.size() + 1);
    for (size_t a = 0; a < image.size(); ++a)
      pieces.push_back(std::to_string(a) + "," + std::to_string(image[a]) + "\r\n");
    // The end marker comes after the last line's "OK", without a line end of its own.
    pieces.push_back(kEramEndMarker);
    return start(Serving::Eram, std::move(pieces));
  }
  if (line == "1SendAPEram") {
    std::vector<std::string> pieces;
    for (std::string& r : EncodeApRecords(rec_)) pieces.push_back(r + "\r\n");
    pieces.push_back(std::string(kApEndRecord) + "\r\n");
    return start(Serving::Ap, std::move(pieces));
  }
  if (line == "1SendRTCEram") {
    // An empty string, unlike nullopt, ends handleLine before commands_ is counted or the record
    // is touched.
    if (!rec_.HasRTC) return std::string();  // no clock board fitted: nobody answers
    std::vector<std::string> pieces;
    for (std::string& r : EncodeRtcRecords(rec_)) pieces.push_back(r + "\r\n");
    pieces.push_back(std::string(kRtcEndRecord) + "\r\n");
    return start(Serving::Rtc, std::move(pieces));
  }
  // An acknowledgement outside its transfer gets no answer (the program flushes with "OK").
  if (line == "OK") return serving_ == Serving::Eram ? nextTransferPiece() : std::string();
  if (line == "o") return serving_ == Serving::Ap ? nextTransferPiece() : std::string();
  if (line == "r") return serving_ == Serving::Rtc ? nextTransferPiece() : std::string();
  // The lock code followed by the terminator abandons any transfer and is answered with nothing,
  // so ApplyControllerLine never sees it.
  if (!rec_.Lock.empty() && line == rec_.Lock + rec_.Terminator) {
    serving_ = Serving::Nothing;
    return std::string();
  }
  return std::nullopt;
}

SimulatorServer::SimulatorServer(ControllerSimulator& sim)
    : sim_(sim), pty_(std::make_unique<PseudoTerminal>()) {
  // The reading thread starts in the constructor and uses pty_, so pty_ is made first in the
  // initialiser list.
  thread_ = std::thread([this] { run(); });
}

SimulatorServer::~SimulatorServer() { stop(); }

std::string SimulatorServer::devicePath() const { return pty_->slavePath(); }

void SimulatorServer::linkAs(const std::filesystem::path& link) {
  std::error_code ec;
  // Only an existing symlink is replaced. Any other file at `link` makes create_symlink throw.
  if (std::filesystem::is_symlink(link, ec)) std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(pty_->slavePath(), link);
  link_ = link;
}

// A second call finds the thread unjoinable and the link cleared, so it does nothing more.
void SimulatorServer::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (!link_.empty()) {
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    link_.clear();
  }
}

void SimulatorServer::run() {
  using namespace std::chrono;
  std::string pending;
  while (!stop_) {
    // Waiting at most 20 ms per round keeps stop_ checked often enough for stop() to join
    // promptly.
    if (!pty_->waitReadable(20)) continue;
    pending += pty_->read();
    // A line ends with CR; a stray LF is no part of any command. The recorder's single
    // characters come without one, in between the lines.
    size_t cr;
    for (;;) {
      // A recorder character is taken only at the front of the buffer, so one in the middle of a
      // line stays in that line.
      if (!pending.empty() && sim_.takesCharacter(pending[0])) {
        sim_.handleCharacter(pending[0]);
        pending.erase(0, 1);
        continue;
      }
      if ((cr = pending.find('\r')) == std::string::npos) break;
      std::string line = pending.substr(0, cr);
      pending.erase(0, cr + 1);
      // LF bytes are removed anywhere in the line, not only at its ends.
      line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
      const auto received = steady_clock::now();
      std::string reply = sim_.handleLine(line);
      if (sim_.options().pace9600) {
        // The line took its wire time to arrive; the answer takes its own to leave.
        auto due = received + duration<double, std::milli>(wireMs9600(line.size() + 1) + wireMs9600(reply.size()));
        std::this_thread::sleep_until(due);
      }
      if (!reply.empty()) pty_->write(reply);
    }
    // More than 4096 buffered bytes without a CR are thrown away.
    if (pending.size() > 4096) pending.clear();  // no line is that long: rubbish
  }
}

}  // namespace korvo
