#pragma once
// The load's checking order: which keys it reads, in which order, and how it checks,
// tidies, defaults and reports each one. The table is in dat_load_rules.cpp; the engine
// that walks it is FileLoad in dat_load.cpp.
#include <vector>

#include "model/choice_tables.h"
#include "model/settings.h"

namespace korvo::load_rules {

// How a report entry is worded (entryText in dat_load.cpp).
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

// One step of the checking order: the rules run for each index of the first key's
// range (indexes in use only), all keys of one index before the next; courtesy tones run
// tone by tone and port by port inside; a special step has code of its own in the engine.
struct Step {
  enum class Loop { Once, Each, Courtesy, Special } loop;
  std::vector<Rule> rules;
  // The engine's own code for the steps no rule describes.
  enum class Special { None, RemoteMemories, UnlockCodes } special = Special::None;
};

// Every step, in the order the load takes them.
const std::vector<Step>& checkingOrder();

}  // namespace korvo::load_rules
