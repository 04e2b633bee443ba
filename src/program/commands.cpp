/*
 * Builds the programming commands sent to the controller, each in two forms at once: serial text
 * and a list of tone codes. Builder appends to both forms in step, and each command starts with a
 * port digit in the serial form only. settingCommands first handles settings that suppress their
 * command or lay it out their own way, then looks the setting up in kSimple and kSwitches. The
 * other public functions build commands for courtesy segments, CW tones, setpoints, meters, remote
 * memories, tail message macros, macros, codes, reset and the clock from the Configuration's
 * stored strings.
 */
#include "program/commands.h"

#include <cstdio>

#include "link/link_session.h"
#include "model/choice_tables.h"
#include "model/vocabulary.h"

namespace korvo {
namespace {

using S = SettingId;

// Zero-padded to two digits: 5 gives "05"; a number above 99 prints all its digits.
std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}
// Three digits: 7 gives "007".
std::string three(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}

// Only spaces are taken out; other blank characters stay.
std::string removeBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Builds the two forms of one command side by side.
class Builder {
 public:
  // The serial form starts with the port digit; the tone list never gets it and holds only what
  // later calls add.
  Builder(char portDigit) : serial_(1, portDigit) {}
  // Text played digit by digit (a star becomes the code "11").
  Builder& chars(const std::string& text) {
    // For "*21" the serial form gains "*21" and the tones "11", "2", "1".
    serial_ += text;
    for (char c : text) tones_.push_back(c == '*' ? std::string("11") : std::string(1, c));
    return *this;
  }
  // A value the tone link plays as one digit code: only a one-character value sounds.
  Builder& one(const std::string& value) {
    // A value of several characters stays one tone code: "12" is pushed whole, not as "1" and "2".
    serial_ += value;
    tones_.push_back(value);
    return *this;
  }
  // Serial only / tones only pieces, where the two forms differ.
  Builder& serialOnly(const std::string& text) {
    serial_ += text;
    return *this;
  }
  Builder& tonesOnly(const std::string& text) {
    for (char c : text) tones_.push_back(c == '*' ? std::string("11") : std::string(1, c));
    return *this;
  }
  Builder& toneCode(const std::string& code) {
    tones_.push_back(code);
    return *this;
  }
  Command done() { return {serial_, tones_}; }

 private:
  std::string serial_;
  std::vector<std::string> tones_;
};

// Port 1 gives '1'; only ports 0 to 9 map to a single digit.
char portDigit(int port) { return static_cast<char>('0' + port); }

enum class Scope { Port, Global };
// How the index follows the code: not at all, plain digits, two or three zero-padded digits, the
// digits of index+2, or two digits of index+40.
enum class Index { None, Bare, Two, Three, AuxCode, TwoPlus40 };
enum class Value { Plain, OneCode, Voice, Cw, Unblanked, ZeroWhenEmpty };

// Settings that are one command each: code, how the index is written, how the value is.
struct Simple {
  SettingId id;
  const char* code;
  Scope scope;
  Index index;
  Value value;
};

// Searched front to back by id; MacroCode and ShortMacroCode share "*2050" and differ only in the
// index form, so short macro 3 becomes "*205043".
const Simple kSimple[] = {
    // Port timers.
    {S::HangTime, "*1000", Scope::Port, Index::None, Value::Plain},
    {S::TimeOut, "*1001", Scope::Port, Index::None, Value::Plain},
    {S::TOTReset, "*2122", Scope::Port, Index::None, Value::Plain},
    {S::IIDTime, "*1002", Scope::Port, Index::None, Value::Plain},
    {S::PIDTime, "*1003", Scope::Port, Index::None, Value::Plain},
    {S::InActiveTime, "*1005", Scope::Port, Index::None, Value::Plain},
    {S::InActivityMacro, "*2114", Scope::Port, Index::None, Value::Plain},
    {S::DTMFTime, "*1006", Scope::Port, Index::None, Value::Plain},
    {S::CTCSSTime, "*1007", Scope::Port, Index::None, Value::Plain},
    {S::KerchunkTime, "*1018", Scope::Port, Index::None, Value::Plain},
    {S::IDSpeakTime, "*1019", Scope::Port, Index::None, Value::Plain},
    {S::AnnounceTime, "*1020", Scope::Port, Index::None, Value::Plain},
    // General timers.
    {S::AuxTime, "*101", Scope::Global, Index::AuxCode, Value::Plain},
    {S::GeneralTimer, "*1017", Scope::Global, Index::Bare, Value::Plain},
    {S::GeneralTimerMacro, "*2092", Scope::Global, Index::Bare, Value::Plain},
    {S::FanTime, "*1004", Scope::Global, Index::None, Value::Plain},
    {S::FanSelect, "*2119", Scope::Global, Index::None, Value::Plain},
    {S::XmtDelay, "*1022", Scope::Global, Index::None, Value::Plain},
    {S::TimeoutLink, "*2051", Scope::Global, Index::None, Value::Plain},
    // IDs.
    {S::VoiceID1, "*8004", Scope::Port, Index::None, Value::Voice},
    {S::VoiceID2, "*8005", Scope::Port, Index::None, Value::Voice},
    {S::VoiceID3, "*8006", Scope::Port, Index::None, Value::Voice},
    {S::CWSpeed, "*8000", Scope::Port, Index::None, Value::Plain},
    {S::CWID1, "*8002", Scope::Port, Index::None, Value::Cw},
    {S::CWID2, "*8003", Scope::Port, Index::None, Value::Cw},
    {S::SpeechEnable, "*8008", Scope::Port, Index::None, Value::Plain},
    // Macros and messages.
    {S::MacroCode, "*2050", Scope::Global, Index::Two, Value::Plain},
    {S::ShortMacroCode, "*2050", Scope::Global, Index::TwoPlus40, Value::Plain},
    {S::PortToAllow, "*4005", Scope::Global, Index::Two, Value::Plain},
    {S::MessageMacro, "*2103", Scope::Global, Index::Two, Value::Voice},
    // Clock.
    {S::SayYear, "*5102", Scope::Global, Index::None, Value::OneCode},
    {S::TwentyFour, "*5103", Scope::Global, Index::None, Value::OneCode},
    {S::SayHour, "*5104", Scope::Global, Index::None, Value::OneCode},
    {S::ClockCorrection, "*5105", Scope::Global, Index::None, Value::Plain},
    // Meters and logic alarm macros.
    {S::Vref, "*2065", Scope::Global, Index::None, Value::Plain},
    {S::AlarmLowMacroNum, "*2101", Scope::Global, Index::Bare, Value::Plain},
    {S::AlarmHighMacroNum, "*2102", Scope::Global, Index::Bare, Value::Plain},
    // Remote base.
    {S::RadioType, "*2083", Scope::Global, Index::None, Value::OneCode},
    {S::RemoteBasePrefix, "*2060", Scope::Global, Index::None, Value::Plain},
    // DTMF memories.
    {S::DTMF, "*2105", Scope::Global, Index::Two, Value::Unblanked},
    {S::DTMFDur, "*2106", Scope::Global, Index::None, Value::Plain},
    {S::DTMFDelay, "*2107", Scope::Global, Index::None, Value::Plain},
    // Special codes and autopatch.
    {S::DTMFRegenPrefix, "*2104", Scope::Global, Index::None, Value::Plain},
    {S::DTMFPort, "*2117", Scope::Global, Index::None, Value::Plain},
    {S::DTMFSpeech, "*2118", Scope::Global, Index::None, Value::Plain},
    {S::APPrefix, "*2061", Scope::Global, Index::None, Value::Plain},
    {S::AnswerCode, "*2063", Scope::Global, Index::None, Value::Plain},
    {S::AutoDial, "*2115", Scope::Global, Index::Three, Value::ZeroWhenEmpty},
    {S::TollRestrict, "*2062", Scope::Global, Index::Three, Value::ZeroWhenEmpty},
    {S::RingNumber, "*1025", Scope::Global, Index::None, Value::Plain},
    {S::APTimeOut, "*1024", Scope::Global, Index::None, Value::Plain},
    {S::EnablePatch, "*2116", Scope::Global, Index::None, Value::Plain},
    {S::PatchMute, "270", Scope::Global, Index::None, Value::Plain},
    {S::DTMFTestPrefix, "*2093", Scope::Global, Index::None, Value::Plain},
    {S::PreAccessPrefix, "*2108", Scope::Global, Index::None, Value::Plain},
    {S::PreProgramPrefix, "*2109", Scope::Global, Index::None, Value::Plain},
    {S::MacroSubset, "*4009", Scope::Global, Index::None, Value::Plain},
    {S::MacroSubsetEnable, "280", Scope::Global, Index::None, Value::Plain},
    {S::DTMFMuteDigitSelect, "*2090", Scope::Global, Index::None, Value::Plain},
    // Port switches with star commands.
    {S::CTCSSCT, "*2088", Scope::Port, Index::None, Value::OneCode},
    {S::CTCSSID, "*2089", Scope::Port, Index::None, Value::OneCode},
    {S::TailMessageNum, "*2111", Scope::Port, Index::None, Value::OneCode},
    {S::TailCounter, "*2112", Scope::Port, Index::None, Value::Plain},
    {S::PLEncodePolarity, "*1021", Scope::Port, Index::None, Value::Plain},
    {S::AllowTerminatorSpeech, "*2091", Scope::Global, Index::None, Value::OneCode},
    {S::IDStartSelect, "*2121", Scope::Global, Index::None, Value::OneCode},
};

// Port switches that carry the port inside the command: text = port, code, value.
struct Switch {
  SettingId id;
  const char* code;
};
// Each code follows the port number written into the text, so TxEnable on port 2 gives serial
// "2211" and the value, and tones "2", "1", "1" and the value as one code.
const Switch kSwitches[] = {
    {S::TxEnable, "11"},      {S::RxEnable, "10"},     {S::FDup, "14"},       {S::PLAccess, "12"},
    {S::DTMFEnable, "16"},    {S::DTMFNeedPL, "17"},   {S::DTMFCovertone, "13"}, {S::MonMix, "19"},
    {S::Kerchunk, "15"},      {S::SpeechOverride, "20"}, {S::SpeechIDOverride, "18"}, {S::DTMFMute, "21"},
    {S::COSClose, "22"},
};

Command simpleCommand(const Simple& s, const Configuration& cfg, int index) {
  const SettingDef& def = settingDef(s.id);
  // The value is read at the index only when the definition's count1 is set, otherwise at 0; the
  // const_cast serves ref's signature and the result is only read.
  const std::string& v = def.ref(const_cast<Configuration&>(cfg), def.count1 ? index : 0, 0);
  // Port settings lead with the index as the port digit, global ones with '1'.
  Builder b(s.scope == Scope::Port ? portDigit(index) : '1');
  switch (s.index) {
    // HangTime on port 2 holding "150" gives serial "2*1000150" and tones
    // "11","1","0","0","0","1","5","0".
    case Index::None: b.chars(s.code); break;
    case Index::Bare: b.chars(s.code + std::to_string(index)); break;
    case Index::Two: b.chars(s.code + two(index)); break;
    case Index::Three: b.chars(s.code + three(index)); break;
    case Index::TwoPlus40: b.chars(s.code + two(index + 40)); break;
    // AuxTime 1 becomes "*1013".
    case Index::AuxCode: b.chars(s.code + std::to_string(index + 2)); break;
  }
  switch (s.value) {
    case Value::Plain: b.chars(v); break;
    case Value::OneCode: b.one(v); break;
    case Value::Voice: b.chars(voiceCodes(v)); break;
    case Value::Cw: b.chars(cwCodes(v)); break;
    case Value::Unblanked: b.chars(removeBlanks(v)); break;
    case Value::ZeroWhenEmpty: b.chars(v.empty() ? std::string("0") : v); break;
  }
  return b.done();
}

}  // namespace

std::string toneText(const std::vector<std::string>& codes) { return DialledText(codes); }

std::string voiceCodes(const std::string& text) {
  std::string out;
  // Each blank-separated word becomes its vocabulary code, and the codes are joined with nothing
  // between them.
  for (const auto& w : splitBlanks(text))
    if (!w.empty()) out += WordToCode(w);
  return out;
}

std::string cwCodes(const std::string& text) {
  std::string out;
  // Each blank-separated CW character becomes its code, joined the same way.
  for (const auto& c : splitBlanks(text))
    if (!c.empty()) out += CwCharacterToCode(c);
  return out;
}

std::vector<Command> settingCommands(const Configuration& cfg, SettingId id, int index) {
  // Sentinels that suppress a command.
  switch (id) {
    case S::AlarmLowMacroNum:
      if (cfg.AlarmLowMacroNum[index] == "0") return {};
      break;
    case S::AlarmHighMacroNum:
      if (cfg.AlarmHighMacroNum[index] == "0") return {};
      break;
    case S::DTMF:
      if (cfg.DTMF[index] == kNoneStored) return {};
      break;
    case S::MessageMacro:
      if (cfg.MessageMacro[index] == kNoneStored) {
        // Sent with no data, which clears the message in the controller.
        Builder b('1');
        b.chars("*2103" + two(index));
        return {b.done()};
      }
      break;
    // Short macros are numbered after the forty long ones, so short macro 1 is macro 41.
    case S::Macro: return {macroCommand(cfg, index)};
    case S::ShortMacro: return {macroCommand(cfg, index + 40)};
    case S::YaesuType: {
      Builder b('1');
      b.chars("*2084").serialOnly(cfg.YaesuType);
      // The tone form knows models up to 2 only.
      b.toneCode(cfg.YaesuType > "2" ? std::string("2") : cfg.YaesuType);
      return {b.done()};
    }
    case S::RcvMacroActive:
    case S::RcvMacroInactive: {
      Builder b(portDigit(index));
      // The port digit comes first, then "*2113" with 1 for the active macro or 0 for the inactive
      // one.
      b.chars(id == S::RcvMacroActive ? "*21131" : "*21130")
          .chars(id == S::RcvMacroActive ? cfg.RcvMacroActive[index] : cfg.RcvMacroInactive[index]);
      return {b.done()};
    }
    case S::Alarm: {
      // Serial: "1" i "91" v; tones: "19" i v.
      Builder b('1');
      b.serialOnly(std::to_string(index) + "91" + cfg.Alarm[index]);
      b.tonesOnly("19" + std::to_string(index)).toneCode(cfg.Alarm[index]);
      return {b.done()};
    }
    case S::ID1Extras:
    case S::ID2Extras:
    case S::ID3Extras: {
      int k = id == S::ID1Extras ? 1 : id == S::ID2Extras ? 2 : 3;
      const std::string& v = settingValue(cfg, id, index);
      Builder b(portDigit(index));
      b.serialOnly("*8007" + std::to_string(k) + v);
      // Tones number the setting by port and ID together: port 2 and ID3 give 2 + 3 * 2 = 8, so
      // "*80078", while serial sends "2*80073".
      b.tonesOnly("*8007" + std::to_string(index + 3 * (k - 1)) + v);
      return {b.done()};
    }
    case S::DVRSeconds:
    case S::DVRTracks:
    case S::DVRRowsUsed: {
      const char* code = id == S::DVRSeconds ? "*9091" : id == S::DVRTracks ? "*9092" : "*9093";
      // The recorder tables have no tone form.
      return {{std::string("1") + code + two(index) + settingValue(cfg, id, index), {}}};
    }
    case S::P1MessageNum:
    case S::P2MessageNum:
    // The port comes from which of the three settings was asked for.
    case S::P3MessageNum: return tailMessageMacroCommands(cfg, portOfKeyedSetting(id));
    default: break;
  }
  // The tables are reached only by settings no case above returned for.
  for (const auto& s : kSimple)
    if (s.id == id) return {simpleCommand(s, cfg, index)};
  for (const auto& sw : kSwitches) {
    if (sw.id != id) continue;
    const std::string& v = settingValue(cfg, id, index);
    const std::string p = std::to_string(index);
    Builder b(portDigit(index));
    if (id == S::COSClose) {
      // The port digit is the line's only port number here.
      Command c;
      c.serial = p + sw.code + v;
      // The builder's 'x' goes into a serial form that is thrown away; only its tones are kept: p,
      // the code, then v as one code.
      Builder t('x');
      t.tonesOnly(p + sw.code).toneCode(v);
      c.tones = t.done().tones;
      return {c};
    }
    b.chars(p + sw.code).one(v);
    return {b.done()};
  }
  // A setting in neither table sends nothing.
  return {};
}

Command courtesySegmentCommand(const Configuration& cfg, int port, int tone, int segment) {
  static const fields::CourtesyArr Settings::*delay[] = {&Settings::Delay1, &Settings::Delay2, &Settings::Delay3,
                                                         &Settings::Delay4};
  static const fields::CourtesyArr Settings::*dur[] = {&Settings::Dur1, &Settings::Dur2, &Settings::Dur3,
                                                       &Settings::Dur4};
  static const fields::CourtesyArr Settings::*tones[] = {&Settings::Tone1, &Settings::Tone2, &Settings::Tone3,
                                                         &Settings::Tone4, &Settings::Tone5, &Settings::Tone6,
                                                         &Settings::Tone7, &Settings::Tone8};
  // Segment counts from 1: segment 2 reads Delay2, Dur2 and the tone pair Tone3, Tone4.
  const int s = segment - 1;
  Builder b(portDigit(port));
  // The text is "*3", the segment, the two-digit tone number, then delay, duration and two tones,
  // each followed by a star.
  b.chars("*3" + std::to_string(segment) + two(tone))
      .chars((cfg.*delay[s])[port][tone] + "*")
      .chars((cfg.*dur[s])[port][tone] + "*")
      .chars((cfg.*tones[2 * s])[port][tone] + "*")
      .chars((cfg.*tones[2 * s + 1])[port][tone] + "*");
  return b.done();
}

Command cwTonesCommand(const Configuration& cfg, int port) {
  // Reads leading digits only: "700" gives "0700", "800Hz" gives "0800", and text that starts with
  // no digit gives "0000".
  auto four = [](const std::string& v) {
    long n = 0;
    for (char c : v) {
      if (c < '0' || c > '9') break;
      n = n * 10 + (c - '0');
      if (n > 9999) break;
    }
    char b[16];
    std::snprintf(b, sizeof b, "%04ld", n);
    return std::string(b);
  };
  std::string text = four(cfg.CWTone1[port]);
  // A second tone of zero is left out, so one tone sends four digits and two send eight.
  if (four(cfg.CWTone2[port]) != "0000") text += four(cfg.CWTone2[port]);
  Builder b(portDigit(port));
  b.chars("*8001" + text);
  return b.done();
}

Command setpointCommand(const Configuration& cfg, int i) {
  // A monthly setpoint puts its week before the day of week.
  std::string day = cfg.Monthly[i] == "1" ? cfg.Week[i] + cfg.DOW[i] : cfg.DOW[i];
  const std::string& h = cfg.Hours[i];
  // These three stored forms of the hour are all sent as "0A".
  std::string hour = (h == "99" || h == "0A" || h == "254") ? std::string("0A") : h;
  Builder b('1');
  b.chars("*4001" + two(i) + day + hour + cfg.Minutes[i] + cfg.MacroToRun[i]);
  return b.done();
}

Command meterChannelCommand(const Configuration& cfg, int i) {
  Builder b('1');
  // The meter type goes between stars as one tone code; the four calibration values follow, each
  // ended by a star.
  b.chars("*2064" + std::to_string(i) + "*")
      .one(cfg.Meter[i])
      .chars("*" + cfg.RealLow[i] + "*" + cfg.MeterLow[i] + "*" + cfg.RealHigh[i] + "*" + cfg.MeterHigh[i] + "*");
  return b.done();
}

Command meterAlarmCommand(const Configuration& cfg, int i) {
  Builder b('1');
  // Meter number and alarm type each sound as one tone code, followed by the set point and macro.
  b.chars("*2066" + std::to_string(i) + "*")
      .one(cfg.MeterNum[i])
      .chars("*")
      .one(cfg.MeterAlarmType[i])
      .chars("*" + cfg.MeterSetPoint[i] + "*" + cfg.MeterMacro[i] + "*");
  return b.done();
}

Command meterAlarmEnableCommand(const Configuration& cfg, int i) {
  Builder b('1');
  // The last digit is 1 when the alarm type is anything but "0", else 0.
  b.chars("1600" + std::to_string(i) + (cfg.MeterAlarmType[i] != "0" ? "1" : "0"));
  return b.done();
}

std::vector<Command> remoteMemoryCommands(const Configuration& cfg, int m) {
  for (const std::string* f : {&cfg.FreqString[m], &cfg.CTCSS[m], &cfg.CTCSSMode[m], &cfg.RadioMode[m]})
    if (*f == "NONE") return {};
  const std::string& prefix = cfg.RemoteBasePrefix;
  auto prefixed = [&](const std::string& rest) {
    // The serial line puts "1**" before the prefix command; the tone link plays it alone.
    Builder b('1');
    // prefixed("1" + freq) thus gives serial "1**", the prefix, "1", the frequency; the tones play
    // prefix, "1" and frequency.
    b.serialOnly("**").chars(prefix + rest);
    return b.done();
  };
  Builder store('1');
  store.chars("*2086" + std::to_string(m));
  // Frequency, tone with its mode, and radio mode each go under the prefix, and the "*2086" memory
  // command comes last.
  return {prefixed("1" + cfg.FreqString[m]), prefixed("2" + cfg.CTCSS[m] + cfg.CTCSSMode[m]),
          prefixed("3" + cfg.RadioMode[m]), store.done()};
}

std::vector<Command> tailMessageMacroCommands(const Configuration& cfg, int port) {
  const fields::Arr<3>& macros = port == 1 ? cfg.P1MessageNum : port == 2 ? cfg.P2MessageNum : cfg.P3MessageNum;
  std::vector<Command> out;
  for (int k = 1; k <= 3; ++k) {
    Command c;
    // Serial sends one command per macro slot k = 1 to 3, each with the port digit in front.
    c.serial = std::string(1, portDigit(port)) + "*2110" + std::to_string(k) + macros[k];
    out.push_back(c);
  }
  // The tone link sets all three in one command, after the tail message number: the
  // three macros of this port.
  Builder t('x');
  t.tonesOnly("*2110").toneCode(cfg.TailMessageNum[port]).tonesOnly(macros[1] + macros[2] + macros[3]);
  // Only the first command carries tones; the other two go out on the serial line alone.
  out.front().tones = t.done().tones;
  return out;
}

Command macroCommand(const Configuration& cfg, int macro) {
  // Numbers above 40 read ShortMacro, so macro 43 is short macro 3.
  const std::string& list = macro <= 40 ? cfg.Macro[macro] : cfg.ShortMacro[macro - 40];
  Builder b('1');
  // An empty slot sends "*4003" and the number; a stored list sends "*4002", the number and the
  // list without spaces.
  if (list == kNoneStored)
    b.chars("*4003" + two(macro));
  else
    b.chars("*4002" + two(macro) + removeBlanks(list));
  return b.done();
}

Command terminatorCommand(const Configuration& cfg) {
  Builder b('1');
  // A new terminator, when one was entered, is sent; otherwise the current one.
  b.chars("*9020" + (cfg.NewTerminator.empty() ? cfg.Terminator : cfg.NewTerminator));
  return b.done();
}

Command portUnlockCommand(const Configuration& cfg, int port) {
  Builder b(portDigit(port));
  // The port's new unlock code when entered, else its current one, under that port's digit.
  b.chars("*9000" + (cfg.NewPortUnlock[port].empty() ? cfg.CurrentPortUnlock[port] : cfg.NewPortUnlock[port]));
  return b.done();
}

Command lockCommand(const Configuration& cfg) {
  Builder b('1');
  // The new lock code when entered, else the current one.
  b.chars("*9010" + (cfg.NewLock.empty() ? cfg.Lock : cfg.NewLock));
  return b.done();
}

Command resetCommand() {
  Builder b('1');
  b.chars("*21999");
  return b.done();
}

std::vector<Command> eraseAllMacrosCommands() {
  Builder a('1'), b('1');
  a.chars("*400499");
  // Two commands, sent in this order.
  b.chars("*400699");
  return {a.done(), b.done()};
}

Command clockDateCommand(const LocalDateTime& now) {
  Builder b('1');
  // Month, day, then the last two digits of the year.
  b.chars("*5101" + two(now.month) + two(now.day) + two(now.year % 100));
  return b.done();
}

Command clockTimeCommand(const LocalDateTime& now) {
  Builder b('1');
  // Hours, minutes and seconds, two digits each.
  b.chars("*5100" + two(now.hour) + two(now.minute) + two(now.second));
  return b.done();
}

}  // namespace korvo
