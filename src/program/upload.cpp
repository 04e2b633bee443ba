#include "program/upload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "datfile/ini_file.h"
#include "datfile/upload_marks.h"
#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/configuration.h"
#include "model/option_boards.h"
#include "model/setting_specs.h"
#include "model/version.h"
#include "model/vocabulary.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/serial_port.h"
#include "platform/ui.h"
#include "program/commands.h"
#include "program/upload_preview.h"

namespace korvo {

namespace {

// One item of a group: when it is due, which commands it sends, which flags it clears.
struct Item {
  std::function<bool()> flagged;
  std::function<std::vector<Command>()> commands;
  std::function<void()> clear;
  // Sets the item's flag(s) again: a complete upload that stopped leaves what the
  // controller did not take to the next selective update.
  std::function<void()> mark;
  int pauseAfterMs = 0;       // after the item was sent
  bool pauseSerialOnly = false;
  bool clearWhenNothingSent = false;  // a flag that covers several items
};

enum class LockRule { AtEnd, NoLockEndsUnlocked, KeepUnlocked };

// A run of items under one unlock: the lock sequence ends it (DTMF mode).
struct Block {
  int port;
  std::vector<Item> items;
  LockRule lock = LockRule::AtEnd;
  std::string title;  // what a preview shows above the block's commands
};

// Titles every block added since the last call; per-port groups name their port.
struct BlockTitler {
  std::vector<Block>& blocks;
  size_t titled = 0;
  void operator()(const std::string& title, bool perPort = false) {
    for (; titled < blocks.size(); ++titled)
      blocks[titled].title = perPort ? title + ", port " + std::to_string(blocks[titled].port) : title;
  }
};

}  // namespace

struct Uploader::Walk {
  Uploader& up;
  bool complete;
  LinkSession& session;
  // Items (and code changes) in walking order: the one under way, and in a second pass
  // after a stopped complete upload, the first one the controller did not take.
  long position = 0;
  long notTakenFrom = -1;
  bool marking = false;

  Configuration& cfg() { return up.cfg_; }
  ControllerLink& link() { return up.link_; }

  // The second pass only marks: it sends nothing, so it neither traces nor moves the bar.
  void trace(const std::string& kind, const std::string& text) {
    if (!marking && up.options_.trace) up.options_.trace(kind, text);
  }
  void advance() {
    if (!marking) up.AdvanceProgress();
  }

  bool interrupted() { return up.stopAsked(); }
  // Before an item begins: a stop asked already, or the caller's own request (the Ui's
  // button is asked only once a command went out, as it always was).
  bool stopBeforeItem() {
    if (!up.stopped_ && up.ownStop_ && up.options_.stopRequested()) up.stopped_ = true;
    return up.stopped_;
  }

  // Sends one command on the link in force; false when it failed.
  bool send(const Command& c) { return session.send(c.serial, c.tones); }

  bool carriesAnything(const std::vector<Command>& cmds) const {
    for (const auto& c : cmds)
      if (session.carries(c.serial, c.tones)) return true;
    return false;
  }

  // The item rule; false ends the walk.
  bool item(int port, const Item& it) {
    if (marking) {
      // Only what the complete upload would have sent on this link: an empty memory sends
      // nothing, the voice recorder's tables go only over the cable and only when asked for.
      if (position++ >= notTakenFrom && it.mark && carriesAnything(it.commands())) it.mark();
      return true;
    }
    bool due = complete || (it.flagged && it.flagged());
    if (due) {
      std::vector<Command> cmds = it.commands();
      if (carriesAnything(cmds)) {
        if (stopBeforeItem()) return false;  // asked to stop before this item began
        if (!session.unlocked()) session.unlock(port);
        if (session.failed()) return false;
        for (const auto& c : cmds) {
          if (!send(c)) return false;
          ++up.commandsSent_;
        }
        if (it.pauseAfterMs)
          session.pause(it.pauseAfterMs, it.pauseSerialOnly ? LinkSession::PauseOn::Cable : LinkSession::PauseOn::Both);
        if (it.clear) it.clear();
        if (interrupted()) {
          ++position;  // this one was taken
          return false;
        }
      } else if (it.clearWhenNothingSent && it.clear) {
        it.clear();
      }
    }
    ++position;
    advance();
    return true;
  }

  bool block(const Block& b) {
    trace("group", b.title);
    for (const auto& it : b.items)
      if (!item(b.port, it)) return false;
    if (marking) return true;
    if (b.lock == LockRule::AtEnd && session.unlocked()) session.lock();
    if (b.lock == LockRule::NoLockEndsUnlocked) session.forgetUnlock();
    if (session.failed()) return false;
    return true;
  }

  // A code line with its own unlock and lock around it (DTMF mode): part of every complete
  // upload, and of a selective update where a stopped complete upload left it unsent. Once
  // the controller took it, the waiting code comes into force and both keys go into the
  // DAT file at once.
  bool changeCode(int port, const Command& c, bool& pendingFlag, bool& resumeMark, std::string& current,
                  std::string& waiting, const std::string& currentKey, const std::string& waitingKey) {
    if (marking) {
      if (position++ >= notTakenFrom) resumeMark = true;
      return true;
    }
    if (!complete && !resumeMark) return true;
    if (stopBeforeItem()) return false;
    // Its own unlock and lock on the tone link; the cable has neither.
    session.unlock(port);
    bool ok = !session.failed() && send(c);
    if (session.unlocked()) session.lock();
    if (!ok || session.failed()) return false;
    ++up.commandsSent_;
    ++position;
    pendingFlag = false;
    resumeMark = false;
    if (!waiting.empty()) {
      current = waiting;
      waiting.clear();
    }
    if (up.options_.persistCodes && !cfg().DatFilePath.empty()) {
      try {
        IniDocument doc = IniDocument::load(cfg().DatFilePath);
        doc.WriteSetting("Unlock", currentKey, current);
        doc.WriteSetting("Unlock", waitingKey, waiting);
        if (doc.modified()) doc.save(cfg().DatFilePath);  // codes already on file leave it alone
      } catch (const std::exception& e) {
        ReportError(up.ui_, "Declarations", "WriteSetting", "", cfg().DatFilePath, e);
      }
    }
    return true;
  }
};

Uploader::Uploader(Configuration& cfg, ControllerLink& link, Ui& ui, UploadOptions options)
    : cfg_(cfg), link_(link), ui_(ui), options_(std::move(options)) {
  if (!options_.progress) options_.progress = ProgressOnUi(ui_);
  ownStop_ = static_cast<bool>(options_.stopRequested);
  if (!ownStop_) options_.stopRequested = StopFromUi(ui_);
}

bool Uploader::stopAsked() {
  if (options_.stopRequested()) stopped_ = true;
  return stopped_;
}

void Uploader::countProgress(long totalSteps) {
  totalSteps_ = totalSteps;
  progressValue_ = 0;
}

void Uploader::AdvanceProgress() {
  if (totalSteps_ == 0) return;
  if (progressValue_ < totalSteps_) ++progressValue_;
  tell(options_.progress, {ProgressReport::Stage::Step, progressValue_, totalSteps_, percentText()});
}

std::string Uploader::percentText() const {
  if (totalSteps_ == 0) return "0% Complete";
  // Rounded to the nearest whole number, ties to even.
  double percent =
      std::nearbyint(static_cast<double>(progressValue_) / (static_cast<double>(totalSteps_) / 100.0));
  // Rounding would show 100 % with the last items still to go.
  if (progressValue_ < totalSteps_ && percent > 99) percent = 99;
  return std::to_string(static_cast<long>(percent)) + "% Complete";
}

namespace {

using Flag = bool*;

Item flagItem(std::vector<Flag> flags, std::function<std::vector<Command>()> commands) {
  Item it;
  it.flagged = [flags] {
    for (Flag f : flags)
      if (*f) return true;
    return false;
  };
  it.clear = [flags] {
    for (Flag f : flags) *f = false;
  };
  it.mark = [flags] {
    for (Flag f : flags) *f = true;
  };
  it.commands = std::move(commands);
  return it;
}

// The upload-pending flags covering element (i, j) of these settings, each once: the
// model says which flag covers which setting.
std::vector<Flag> flagsOf(Configuration& c, std::initializer_list<SettingId> ids, int i = 0, int j = 0) {
  std::vector<Flag> flags;
  for (SettingId id : ids) {
    Flag f = pendingFlag(c, id, i, j);
    if (!f) throw std::logic_error(std::string("no upload-pending flag for ") + settingDef(id).key);
    if (std::find(flags.begin(), flags.end(), f) == flags.end()) flags.push_back(f);
  }
  return flags;
}

Item settingItem(Configuration& c, SettingId id, int index) {
  return flagItem(flagsOf(c, {id}, index), [&c, id, index] { return settingCommands(c, id, index); });
}

std::vector<Block> buildGroups(Configuration& c) {
  using S = SettingId;
  std::vector<Block> g;
  BlockTitler title{g};
  const int memories = RemoteMemoryCount(c), messages = MessageMacroCount(c), dtmf = DTMFMemoryCount(c);

  // 1: port timers.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    for (S id : {S::HangTime, S::TimeOut, S::TOTReset, S::IIDTime, S::PIDTime, S::InActiveTime, S::InActivityMacro,
                 S::DTMFTime, S::CTCSSTime, S::IDSpeakTime, S::AnnounceTime})
      b.items.push_back(settingItem(c, id, p));
    g.push_back(std::move(b));
  }
  title("Port timers", true);
  // 2: aux timers, locked after each.
  for (int i = 1; i <= 3; ++i) g.push_back({1, {settingItem(c, S::AuxTime, i)}});
  title("Auxiliary timers");
  // 3: general timers, fan, delays.
  {
    Block b{1, {}};
    for (int i = 1; i <= 3; ++i)
      b.items.push_back(flagItem(flagsOf(c, {S::GeneralTimer, S::GeneralTimerMacro}, i), [&c, i] {
        auto a = settingCommands(c, S::GeneralTimer, i), m = settingCommands(c, S::GeneralTimerMacro, i);
        a.insert(a.end(), m.begin(), m.end());
        return a;
      }));
    b.items.push_back(settingItem(c, S::FanTime, 0));
    b.items.push_back(settingItem(c, S::FanSelect, 0));
    b.items.push_back(settingItem(c, S::XmtDelay, 0));
    b.items.push_back(settingItem(c, S::TimeoutLink, 0));
    g.push_back(std::move(b));
  }
  title("General timers, fan and delays");
  // 4: courtesy tones, segment by segment, each followed by a short pause.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    for (int t = 1; t <= 10; ++t)
      for (int s = 1; s <= 4; ++s) {
        // Segment s: Delay<s>, Dur<s> and its two tones share one flag.
        const S delay = kCourtesySegments[s - 1].delay;
        Item it = flagItem(flagsOf(c, {delay}, p, t),
                           [&c, p, t, s] { return std::vector<Command>{courtesySegmentCommand(c, p, t, s)}; });
        it.pauseAfterMs = 50;
        b.items.push_back(std::move(it));
      }
    g.push_back(std::move(b));
  }
  title("Courtesy tones", true);
  // 5: short macros.
  {
    Block b{1, {}};
    for (int i = 1; i <= 50; ++i) b.items.push_back(settingItem(c, S::ShortMacro, i));
    g.push_back(std::move(b));
  }
  title("Short macros");
  // 6: voice IDs, CW speed and tones.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    b.items.push_back(settingItem(c, S::VoiceID1, p));
    b.items.push_back(settingItem(c, S::VoiceID2, p));
    b.items.push_back(settingItem(c, S::VoiceID3, p));
    b.items.push_back(settingItem(c, S::CWSpeed, p));
    b.items.push_back(flagItem(flagsOf(c, {S::CWTone1, S::CWTone2}, p),
                               [&c, p] { return std::vector<Command>{cwTonesCommand(c, p)}; }));
    g.push_back(std::move(b));
  }
  title("Voice IDs and CW", true);
  // 7: scheduler and clock options.
  {
    Block b{1, {}};
    for (int i = 1; i <= 20; ++i)
      b.items.push_back(
          flagItem(flagsOf(c, {S::DOW, S::Monthly, S::Week, S::Hours, S::Minutes, S::MacroToRun}, i),
                   [&c, i] { return std::vector<Command>{setpointCommand(c, i)}; }));
    b.items.push_back(settingItem(c, S::SayYear, 0));
    b.items.push_back(settingItem(c, S::TwentyFour, 0));
    b.items.push_back(settingItem(c, S::SayHour, 0));
    b.items.push_back(settingItem(c, S::ClockCorrection, 0));
    g.push_back(std::move(b));
  }
  title("Scheduler setpoints and clock");
  // 8: meters and meter alarms; the alarm's flag is cleared by its enable, which follows.
  {
    Block b{1, {}};
    for (int i = 1; i <= 8; ++i)
      b.items.push_back(
          flagItem(flagsOf(c, {S::Meter, S::RealLow, S::MeterLow, S::RealHigh, S::MeterHigh}, i),
                   [&c, i] { return std::vector<Command>{meterChannelCommand(c, i)}; }));
    b.items.push_back(settingItem(c, S::Vref, 0));
    for (int i = 1; i <= 8; ++i) {
      Item it = flagItem(flagsOf(c, {S::MeterAlarmType, S::MeterNum, S::MeterSetPoint, S::MeterMacro}, i),
                         [&c, i] { return std::vector<Command>{meterAlarmCommand(c, i)}; });
      it.clear = nullptr;
      b.items.push_back(std::move(it));
    }
    for (int i = 1; i <= 8; ++i)
      b.items.push_back(flagItem(flagsOf(c, {S::MeterAlarmType}, i),
                                 [&c, i] { return std::vector<Command>{meterAlarmEnableCommand(c, i)}; }));
    g.push_back(std::move(b));
  }
  title("Analog meters and alarms");
  // 9: remote base, macros, macro codes, port restrictions; ends without a lock.
  {
    Block b{1, {}, LockRule::NoLockEndsUnlocked};
    b.items.push_back(flagItem(flagsOf(c, {S::RadioType, S::YaesuType}), [&c] {
      auto a = settingCommands(c, S::RadioType, 0), y = settingCommands(c, S::YaesuType, 0);
      a.insert(a.end(), y.begin(), y.end());
      return a;
    }));
    b.items.push_back(settingItem(c, S::RemoteBasePrefix, 0));
    for (int m = 1; m <= memories; ++m) {
      Item it;
      const Flag all = flagsOf(c, {S::FreqString, S::CTCSS, S::CTCSSMode, S::RadioMode}, m).front();
      it.flagged = [all] { return *all; };
      it.mark = [all] { *all = true; };
      it.commands = [&c, m] { return remoteMemoryCommands(c, m); };
      // The one flag covers every memory: cleared after the last.
      if (m == memories) {
        it.clear = [all] { *all = false; };
        it.clearWhenNothingSent = true;
      }
      b.items.push_back(std::move(it));
    }
    for (int i = 1; i <= 40; ++i) b.items.push_back(settingItem(c, S::Macro, i));
    for (int i = 1; i <= 40; ++i) b.items.push_back(settingItem(c, S::MacroCode, i));
    for (int i = 1; i <= 90; ++i) b.items.push_back(settingItem(c, S::PortToAllow, i));
    g.push_back(std::move(b));
  }
  title("Remote base, macros and port restrictions");
  // 10: receiver macros.
  for (int p = 1; p <= 3; ++p) {
    g.push_back({p, {flagItem(flagsOf(c, {S::RcvMacroActive, S::RcvMacroInactive}, p), [&c, p] {
                   auto a = settingCommands(c, S::RcvMacroActive, p), i = settingCommands(c, S::RcvMacroInactive, p);
                   a.insert(a.end(), i.begin(), i.end());
                   return a;
                 })}});
  }
  title("Receiver macros", true);
  // 11: logic alarm macros.
  {
    Block b{1, {}};
    for (int i = 1; i <= 5; ++i) {
      b.items.push_back(settingItem(c, S::AlarmLowMacroNum, i));
      b.items.push_back(settingItem(c, S::AlarmHighMacroNum, i));
    }
    g.push_back(std::move(b));
  }
  title("Logic alarm macros");
  // 12: ID extras and speech enable.
  for (int p = 1; p <= 3; ++p) {
    g.push_back({p,
                 {settingItem(c, S::ID1Extras, p),
                  settingItem(c, S::ID2Extras, p),
                  settingItem(c, S::ID3Extras, p),
                  settingItem(c, S::SpeechEnable, p)}});
  }
  title("ID extras and speech", true);
  // 13: message macros; an empty one is sent with no data, which clears it.
  {
    Block b{1, {}};
    for (int i = 1; i <= messages; ++i) {
      Item it = settingItem(c, S::MessageMacro, i);
      it.commands = [&c, i] {
        std::string& message = c.MessageMacro[i];
        if (message != kNoneStored) return settingCommands(c, S::MessageMacro, i);
        message.clear();
        std::vector<Command> cmds = settingCommands(c, S::MessageMacro, i);
        message = kNoneStored;
        return cmds;
      };
      // Once sent, the record holds the empty message the controller now holds.
      it.clear = [&c, i] {
        if (c.MessageMacro[i] == kNoneStored) c.MessageMacro[i] = "";
        c.MessageMacroPending[i] = false;
      };
      b.items.push_back(std::move(it));
    }
    g.push_back(std::move(b));
  }
  title("Message macros");
  // 14: short macro codes.
  {
    Block b{1, {}};
    for (int i = 1; i <= 50; ++i)
      b.items.push_back(settingItem(c, S::ShortMacroCode, i));
    g.push_back(std::move(b));
  }
  title("Short macro codes");
  // 15: DTMF memories.
  {
    Block b{1, {}};
    for (int i = 1; i <= dtmf; ++i) b.items.push_back(settingItem(c, S::DTMF, i));
    b.items.push_back(settingItem(c, S::DTMFDur, 0));
    b.items.push_back(settingItem(c, S::DTMFDelay, 0));
    g.push_back(std::move(b));
  }
  title("DTMF memories");
  return g;
}

std::vector<Block> laterGroups(Configuration& c) {
  using S = SettingId;
  std::vector<Block> g;
  BlockTitler title{g};
  // 18: special codes and autopatch.
  {
    Block b{1, {}};
    b.items.push_back(flagItem(flagsOf(c, {S::DTMFRegenPrefix, S::DTMFPort, S::DTMFSpeech}), [&c] {
      std::vector<Command> all;
      for (S id : {S::DTMFRegenPrefix, S::DTMFPort, S::DTMFSpeech}) {
        auto one = settingCommands(c, id, 0);
        all.insert(all.end(), one.begin(), one.end());
      }
      return all;
    }));
    b.items.push_back(settingItem(c, S::APPrefix, 0));
    b.items.push_back(settingItem(c, S::AnswerCode, 0));
    for (int i = 1; i <= kAutopatchBoard.autoDialSlots; ++i) b.items.push_back(settingItem(c, S::AutoDial, i));
    for (int i = 1; i <= kAutopatchBoard.tollEntries; ++i) {
      Item it = settingItem(c, S::TollRestrict, i);
      it.pauseAfterMs = 100;
      it.pauseSerialOnly = true;
      b.items.push_back(std::move(it));
    }
    for (S id : {S::RingNumber, S::APTimeOut, S::EnablePatch, S::PatchMute, S::DTMFTestPrefix, S::PreAccessPrefix,
                 S::PreProgramPrefix, S::MacroSubset, S::MacroSubsetEnable, S::DTMFMuteDigitSelect})
      b.items.push_back(settingItem(c, id, 0));
    g.push_back(std::move(b));
  }
  title("Special codes and autopatch");
  // 19: port switches.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    for (S id : {S::KerchunkTime, S::TxEnable, S::RxEnable, S::FDup, S::PLAccess, S::DTMFEnable, S::DTMFNeedPL,
                 S::DTMFCovertone, S::MonMix, S::Kerchunk, S::SpeechOverride, S::SpeechIDOverride, S::CTCSSCT,
                 S::CTCSSID, S::DTMFMute, S::TailMessageNum})
      b.items.push_back(settingItem(c, id, p));
    // P<p>MessageNum(1..3): the port's three tail message macros share its flag.
    const S messages = portKeyedSetting(S::P1MessageNum, p);
    b.items.push_back(flagItem(flagsOf(c, {messages}, 1), [&c, p] { return tailMessageMacroCommands(c, p); }));
    b.items.push_back(settingItem(c, S::TailCounter, p));
    b.items.push_back(settingItem(c, S::PLEncodePolarity, p));
    b.items.push_back(settingItem(c, S::COSClose, p));
    g.push_back(std::move(b));
  }
  title("Port switches", true);
  // 20: logic alarm enables and the two global switches; port 1 stays unlocked into 22.
  {
    Block b{1, {}, LockRule::KeepUnlocked};
    for (int i = 1; i <= 5; ++i) b.items.push_back(settingItem(c, S::Alarm, i));
    b.items.push_back(settingItem(c, S::AllowTerminatorSpeech, 0));
    b.items.push_back(settingItem(c, S::IDStartSelect, 0));
    g.push_back(std::move(b));
  }
  title("Logic alarms");
  // 21: the voice recorder tables: complete upload, serial link, when asked for; a selective
  // update sends those a stopped complete upload left unsent.
  {
    Block b{1, {}, LockRule::KeepUnlocked};
    const std::pair<S, bool*> tables[] = {{S::DVRSeconds, &c.Resume.DVRSeconds},
                                          {S::DVRTracks, &c.Resume.DVRTracks},
                                          {S::DVRRowsUsed, &c.Resume.DVRRowsUsed}};
    for (const auto& [id, mark] : tables) {
      Item it = flagItem({mark}, nullptr);
      it.commands = [&c, id] {
        std::vector<Command> all;
        if (!c.DVRWrite) return all;
        for (int i = 1; i <= settingDef(id).count1; ++i) {
          auto one = settingCommands(c, id, i);
          all.insert(all.end(), one.begin(), one.end());
        }
        return all;
      };
      b.items.push_back(std::move(it));
    }
    g.push_back(std::move(b));
  }
  title("Voice recorder tracks");
  // 22: CW IDs.
  for (int p = 1; p <= 3; ++p)
    g.push_back({p,
                 {settingItem(c, S::CWID1, p), settingItem(c, S::CWID2, p)}});
  title("CW IDs", true);
  return g;
}

}  // namespace

// Every step of the walk in order: the terminator, the groups, the codes. False when a
// step stopped it.
bool Uploader::walkAll(Walk& w) {
  // The terminator first: every later command ends with it.
  if (w.complete || cfg_.Resume.Terminator) w.trace("group", "Terminator");
  if (!w.changeCode(1, terminatorCommand(cfg_), cfg_.TerminatorPending, cfg_.Resume.Terminator, cfg_.Terminator,
                    cfg_.NewTerminator, "Terminator", "NewTerminator"))
    return false;
  w.advance();
  for (const Block& b : buildGroups(cfg_))
    if (!w.block(b)) return false;
  // 16: the port unlock codes, each under its own port's old code.
  for (int p = 1; p <= 3; ++p) {
    const std::string n = "(" + std::to_string(p) + ")";
    if (w.complete || cfg_.Resume.PortUnlock[p]) w.trace("group", "Unlock code, port " + std::to_string(p));
    if (!w.changeCode(p, portUnlockCommand(cfg_, p), cfg_.PortUnlockPending[p], cfg_.Resume.PortUnlock[p],
                      cfg_.CurrentPortUnlock[p], cfg_.NewPortUnlock[p], "CurrentPortUnlock" + n, "NewPortUnlock" + n))
      return false;
    w.advance();
  }
  // 17: the lock code.
  if (w.complete || cfg_.Resume.Lock) w.trace("group", "Lock code");
  if (!w.changeCode(1, lockCommand(cfg_), cfg_.LockPending, cfg_.Resume.Lock, cfg_.Lock, cfg_.NewLock, "Lock",
                    "NewLock"))
    return false;
  w.advance();
  for (const Block& b : laterGroups(cfg_))
    if (!w.block(b)) return false;
  return true;
}

long Uploader::CompleteUploadSteps(const Configuration& cfg) {
  // The terminator, the three port codes and the lock code are one step each.
  long steps = 5;
  Configuration copy = cfg;
  for (const auto& groups : {buildGroups(copy), laterGroups(copy)})
    for (const Block& b : groups) steps += static_cast<long>(b.items.size());
  return steps;
}

bool Uploader::fSendUpdate(bool complete) {
  LinkSession session(link_);
  session.trace = options_.trace;
  Walk w{*this, complete, session};
  bool result = false;
  commandsSent_ = 0;
  stoppedByUser_ = false;
  failure_.reset();
  std::string fault;  // an error of this computer's own that ended the walk
  const bool keepMarks = options_.persistCodes && !cfg_.DatFilePath.empty();
  auto markNotTaken = [&](long from) {
    try {
      w.notTakenFrom = from;
      w.position = 0;
      w.marking = true;
      walkAll(w);
    } catch (const std::exception& e) {
      ReportError(ui_, "Update", "fSendUpdate", "", "", e);
    }
    w.marking = false;
    w.position = 0;
  };
  if (complete && keepMarks) {
    // Until the walk has ended, the file's marks say that nothing was taken: should the
    // program be ended at once (a second Ctrl-C, a crash), "Update Changes Only" still
    // sends everything the controller may not have.
    const PendingFlags before = cfg_;
    markNotTaken(0);
    KeepUploadMarks(cfg_, ui_);
    static_cast<PendingFlags&>(cfg_) = before;
  }
  try {
    if (session.open()) result = walkAll(w);
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "fSendUpdate", "", "", e);
    result = false;
    fault = e.what();
  }
  stoppedByUser_ = !result && (stopped_ || link_.cancelled() ||
                               (session.failure() && session.failure()->kind == LinkFailureKind::Cancelled));
  // Why it did not end, counted in the commands the controller took before it.
  if (!result) {
    if (stoppedByUser_)
      failure_ = ConversationFailure{LinkFailure{LinkFailureKind::Cancelled}, commandsSent_, {}};
    else if (session.failure())
      failure_ = ConversationFailure{*session.failure(), commandsSent_, {}};
    else if (!fault.empty())
      failure_ = ConversationFailure{LinkFailure{}, commandsSent_, fault};
  }
  // A complete upload that stopped (refusal, silence, interrupt, a lost device) leaves
  // the controller half programmed: whatever it did not take becomes pending, the code
  // lines and the voice recorder's tables included, so that "Update Changes Only"
  // finishes the job.
  if (complete && !result) markNotTaken(w.position);
  // The end, whatever happened.
  try {
    // A walk that stopped locks only where it left the controller unlocked.
    if (session.locks() && session.isOpen() && (result || session.unlocked())) {
      w.trace("group", "End of the upload");
      session.lock();
    }
    session.close();
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "fSendUpdate", "", "", e);
  }
  if (keepMarks) KeepUploadMarks(cfg_, ui_);
  stopped_ = false;
  return result;
}

namespace {
const char* kUpdateErrorText =
    "An error occurred during the update.\r\n\r\nThe controller was not fully updated or was not updated at all."
    "\r\n\r\nPlease save your file, after which you might want to try another update or you might want to "
    "download from the controller (if possible) to determine which updates were received.";
}

std::string Uploader::whatChangesOnlySends() const {
  // The preview walks with an Uploader of its own: its walk tells nothing of this kind.
  thread_local bool previewing = false;
  if (previewing) return {};
  previewing = true;
  const UploadPreview rest = PreviewUpload(cfg_, link_.settings(), false, false);
  previewing = false;
  if (rest.commands == 0) return "\"Update Changes Only\" has nothing left to send.";
  std::vector<std::string> also;
  const auto& r = cfg_.Resume;
  if (r.PortUnlock[1] || r.PortUnlock[2] || r.PortUnlock[3]) also.push_back("the unlock codes");
  if (r.Lock) also.push_back("the lock code");
  if (r.Terminator) also.push_back("the terminator");
  if (r.DVRSeconds || r.DVRTracks || r.DVRRowsUsed) also.push_back("the voice recorder's track tables");
  std::string text = "\"Update Changes Only\" will send the " + std::to_string(rest.commands) +
                     (rest.commands == 1 ? " command" : " commands") + " the controller has not taken yet";
  for (size_t k = 0; k < also.size(); ++k)
    text += (k == 0 ? ", among them " : k + 1 == also.size() ? " and " : ", ") + also[k];
  text += ".";
  if (options_.persistCodes && !cfg_.DatFilePath.empty())
    text += "  They stay marked with the file, also after the program is closed.";
  return text;
}

void Uploader::tellStopped() {
  const std::string rest = whatChangesOnlySends();
  if (!stoppedByUser_) {
    // Why, in one line under the box's own words (the link's box told the details).
    const std::string why = failure_ ? "\r\n\r\n" + FailureReasonLine(*failure_) : std::string();
    ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Update Error",
                 std::string(kUpdateErrorText) + why + "\r\n\r\n" + rest});
    return;
  }
  const bool tones = !link_.SerialMode();
  const std::string sent =
      std::to_string(commandsSent_) + (commandsSent_ == 1 ? " command was " : " commands were ") +
      (tones ? "played whole before it." : "sent and taken before it.");
  ui_.message({Icon::Information, Buttons::Ok, std::nullopt, kUploadInterruptedTitle,
               joinLines({std::string("The upload was interrupted: the command under way was finished and nothing "
                                      "was sent after it") +
                              (tones ? "; the controller was locked again." : "."),
                          "", sent, "", rest})});
}

void SendReset(ControllerLink& link, const std::function<void(const std::string&, const std::string&)>& trace) {
  const Command reset = resetCommand();
  LinkSession session(link);
  session.trace = trace;
  if (!session.open()) return;
  session.unlock(1);
  // Over the cable the controller resets without answering.
  const bool sent = session.sendUnanswered(reset.serial + "\r") && session.send({}, reset.tones);
  // A controller that resets comes back locked; one whose reset was cut short is locked here.
  if (sent) session.forgetUnlock();
}

void Uploader::sendReset() {
  if (options_.trace) options_.trace("group", "Reset");
  SendReset(link_, options_.trace);
}

namespace {
// Nothing the checks refuse goes to the controller: a record holding such a value (a file
// edited by hand while open elsewhere, a caller's own record) is not sent at all.
bool recordSendable(const Configuration& cfg, Ui& ui) {
  const std::vector<std::string> faults = recordFaults(cfg);
  if (faults.empty()) return true;
  std::string text = "These settings hold values that cannot be sent to the controller:\r\n";
  for (size_t k = 0; k < faults.size() && k < 10; ++k) text += "\r\n  " + faults[k];
  if (faults.size() > 10) text += "\r\n  ... and " + std::to_string(faults.size() - 10) + " more";
  text += "\r\n\r\nNothing was sent.  Correct them and upload again.";
  ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Upload Refused", text});
  return false;
}
}  // namespace

bool Uploader::CompleteUpload(bool askFirst, bool resetAfter) {
  try {
    if (!recordSendable(cfg_, ui_)) return false;
    stopped_ = false;
    // Counted from the walk itself, so that the bar ends with the last item.
    countProgress(CompleteUploadSteps(cfg_));
    if (askFirst) {
      MessageBoxSpec q{Icon::Question, Buttons::YesNo, std::nullopt, "Send Complete Configuration",
                       "Are you sure you want to update your complete configuration? It could take some time",
                       QuestionId::UploadConfirmComplete};
      if (ui_.message(q) != Answer::Yes) return false;
    }
    ProgressReport begin;
    begin.stage = ProgressReport::Stage::Begin;
    begin.maximum = totalSteps_;
    begin.window = ProgressSpec{"Send To Quell", "Upload Progress", 0, totalSteps_, true, "&Interrupt Upload"};
    begin.label = percentText();
    tell(options_.progress, begin);
    bool ok = fSendUpdate(true);
    tell(options_.progress, {ProgressReport::Stage::End});
    if (!ok) {
      tellStopped();
      return false;
    }
    ui_.message({Icon::Information, Buttons::Ok, std::nullopt, "Complete Upload",
                 "Complete Upload Is Done. The Quell will now reset.\r\n\r\nPLEASE WAIT UNTIL THE RESET IS COMPLETE"});
    progressValue_ = 0;
    if (resetAfter) sendReset();
    return true;
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "Complete_Click", "", "", e);
    return false;
  }
}

bool Uploader::SelectiveUpdate() {
  try {
    if (!recordSendable(cfg_, ui_)) return false;
    stopped_ = false;
    countProgress(0);
    bool ok = fSendUpdate(false);
    if (!ok) {
      tellStopped();
      return false;
    }
    ui_.message({Icon::Information, Buttons::Ok, std::nullopt, "Selective Update", "Update Complete"});
    return true;
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "Update_Click", "", "", e);
    return false;
  }
}

void TakeDvrChoice(Configuration& cfg) {
  if (cfg.Menus.dvrWrite) cfg.DVRWrite = true;
  if (cfg.Menus.dvrNoWrite) cfg.DVRWrite = false;
}

bool UploadPreconditions(const Configuration& cfg, Ui& ui) {
  if (!cfg.ConfigurationLoaded) {
    ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Controller Update Error",
                "You do not have a DAT file open to be loaded to the controller"});
    return false;
  }
  const std::string family = FirmwareFamily();
  if (cfg.FirmwareVersion.empty()) {
    MessageBoxSpec box{Icon::Question, Buttons::YesNo, Answer::No, "VERSION DIFFERENCE",
                       "The Firmware version is not defined\r\nThis Korvo is for Firmware version: " + family +
                           "xx\r\n\r\nUploading a DAT file for one version of the firmware with Korvo for a different "
                           "version can create errors in your data\r\n\r\nDo you wish to proceed anyway?\r\nYES to "
                           "proceed\r\nNO to cancel upload",
                       QuestionId::UploadNoFirmware};
    return ui.message(box) == Answer::Yes;
  }
  if (cfg.FirmwareVersion.rfind(family, 0) == 0) return true;
  MessageBoxSpec box{Icon::Critical, Buttons::YesNo, Answer::No, "VERSION DIFFERENCE",
                     "This version of Korvo is for use with Firmware version " + family +
                         "xx\r\nThis DAT file is for Firmware version " + cfg.FirmwareVersion +
                         "\r\n\r\nThis version of the Korvo is NOT consistent with the Firmware version of the DAT "
                         "file\r\nUploading the DAT file with this version of the Korvo could create errors in your "
                         "controller\r\n\r\nDo you wish to proceed anyway?\r\nYES to proceed\r\nNO to cancel upload",
                     QuestionId::UploadOtherFirmware};
  return ui.message(box) == Answer::Yes;
}

}  // namespace korvo
