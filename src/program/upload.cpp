#include "program/upload.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "datfile/error_log.h"
#include "datfile/ini_file.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "model/version.h"
#include "model/vocabulary.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/ui.h"
#include "program/commands.h"

namespace korvo {

namespace {

// One item of a group: when it is due, which commands it sends, which flags it clears.
struct Item {
  std::function<bool()> flagged;
  std::function<std::vector<Command>()> commands;
  std::function<void()> clear;
  int pauseAfterMs = 0;       // after the item was sent
  bool pauseSerialOnly = false;
  bool completeOnly = false;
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
  bool unlocked = false;

  Configuration& cfg() { return up.cfg_; }
  ControllerLink& link() { return up.link_; }

  void trace(const std::string& kind, const std::string& text) {
    if (up.options_.trace) up.options_.trace(kind, text);
  }

  bool interrupted() {
    if (up.ui_.progressCancelled()) up.interruptFlag = true;
    return up.interruptFlag;
  }

  void unlock(int port) {
    trace("unlock", std::to_string(port));
    link().SendUnlock(port);
    unlocked = true;
  }
  void lock() {
    trace("lock", "");
    link().SendLock();
    unlocked = false;
  }

  // Sends one command on the link in force; false when it failed.
  bool send(const Command& c) {
    ControllerLink& l = link();
    if (l.SerialMode()) {
      if (c.serial.empty()) return true;
      trace("line", c.serial);
      l.lastCommandText = c.serial;
      l.SendStr(c.serial + "\r");
      l.CheckInput(c.serial);
    } else {
      if (c.tones.empty()) return true;
      trace("tones", toneText(c.tones));
      for (const auto& code : c.tones) l.PlayDigit(code);
      l.PlayDigit(cfg().Terminator);
    }
    return !l.commandError;
  }

  // The item rule; false ends the walk.
  bool item(int port, const Item& it) {
    bool due = complete || (!it.completeOnly && it.flagged && it.flagged());
    if (due) {
      std::vector<Command> cmds = it.commands();
      bool anything = false;
      for (const auto& c : cmds) anything |= link().SerialMode() ? !c.serial.empty() : !c.tones.empty();
      if (anything) {
        if (!link().SerialMode() && !unlocked) unlock(port);
        for (const auto& c : cmds)
          if (!send(c)) return false;
        if (link().commandError) return false;
        if (it.pauseAfterMs && (!it.pauseSerialOnly || link().SerialMode()))
          link().Pause(it.pauseAfterMs);
        if (it.clear) it.clear();
        if (interrupted()) return false;
      } else if (it.clearWhenNothingSent && it.clear) {
        it.clear();
      }
    }
    up.AdvanceProgress();
    return true;
  }

  bool block(const Block& b) {
    trace("group", b.title);
    for (const auto& it : b.items)
      if (!item(b.port, it)) return false;
    if (b.lock == LockRule::AtEnd && unlocked && !link().SerialMode()) lock();
    if (b.lock == LockRule::NoLockEndsUnlocked) unlocked = false;
    return true;
  }

  // A code change with its own unlock and lock around it (DTMF mode); once the controller
  // took it, the waiting code comes into force and both keys go into the DAT file at once.
  bool changeCode(int port, const Command& c, bool& pendingFlag, std::string& current, std::string& waiting,
                  const std::string& currentKey, const std::string& waitingKey) {
    bool ok;
    if (link().SerialMode()) {
      ok = send(c);
    } else {
      unlock(port);
      ok = send(c);
      lock();
    }
    if (!ok || link().commandError) return false;
    pendingFlag = false;
    if (!waiting.empty()) {
      current = waiting;
      waiting.clear();
    }
    if (up.options_.persistCodes && !cfg().DatFilePath.empty()) {
      try {
        IniDocument doc = IniDocument::load(cfg().DatFilePath);
        doc.WriteSetting("Unlock", currentKey, current);
        doc.WriteSetting("Unlock", waitingKey, waiting);
        doc.save(cfg().DatFilePath);
      } catch (const std::exception& e) {
        ReportError(up.ui_, "Declarations", "WriteSetting", "", cfg().DatFilePath, e);
      }
    }
    return true;
  }
};

Uploader::Uploader(Configuration& cfg, ControllerLink& link, Ui& ui, UploadOptions options)
    : cfg_(cfg), link_(link), ui_(ui), options_(std::move(options)) {}

void Uploader::AdvanceProgress() {
  if (totalSteps == 0) return;
  if (progressValue < totalSteps + 1) ++progressValue;
  ui_.progressSetValue(progressValue);
  ui_.progressSetLabel(percentText());
}

std::string Uploader::percentText() const {
  if (totalSteps == 0) return "0% Complete";
  // Rounded to the nearest whole number, ties to even.
  double percent = std::nearbyint(static_cast<double>(progressValue) / (static_cast<double>(totalSteps) / 100.0));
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
  it.commands = std::move(commands);
  return it;
}

Item settingItem(Configuration& c, SettingId id, int index, Flag flag) {
  return flagItem({flag}, [&c, id, index] { return settingCommands(c, id, index); });
}

std::vector<Block> buildGroups(Configuration& c) {
  using S = SettingId;
  std::vector<Block> g;
  BlockTitler title{g};
  const int memories = RemoteMemoryCount(c), messages = MessageMacroCount(c), dtmf = DTMFMemoryCount(c);

  // 1: port timers.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    const std::pair<S, IndexedArray<bool, 3>*> timers[] = {
        {S::HangTime, &c.HangTimePending},       {S::TimeOut, &c.TimeOutPending},
        {S::TOTReset, &c.TOTResetPending},       {S::IIDTime, &c.IIDTimePending},
        {S::PIDTime, &c.PIDTimePending},         {S::InActiveTime, &c.InActiveTimePending},
        {S::InActivityMacro, &c.InActivityMacroPending}, {S::DTMFTime, &c.DTMFTimePending},
        {S::CTCSSTime, &c.CTCSSTimePending},     {S::IDSpeakTime, &c.IDSpeakTimePending},
        {S::AnnounceTime, &c.AnnounceTimePending}};
    for (auto [id, flags] : timers) b.items.push_back(settingItem(c, id, p, &(*flags)[p]));
    g.push_back(std::move(b));
  }
  title("Port timers", true);
  // 2: aux timers, locked after each.
  for (int i = 1; i <= 3; ++i) g.push_back({1, {settingItem(c, S::AuxTime, i, &c.AuxTimePending[i])}});
  title("Auxiliary timers");
  // 3: general timers, fan, delays.
  {
    Block b{1, {}};
    for (int i = 1; i <= 3; ++i)
      b.items.push_back(flagItem({&c.GeneralTimerPending[i]}, [&c, i] {
        auto a = settingCommands(c, S::GeneralTimer, i), m = settingCommands(c, S::GeneralTimerMacro, i);
        a.insert(a.end(), m.begin(), m.end());
        return a;
      }));
    b.items.push_back(settingItem(c, S::FanTime, 0, &c.FanTimePending));
    b.items.push_back(settingItem(c, S::FanSelect, 0, &c.FanSelectPending));
    b.items.push_back(settingItem(c, S::XmtDelay, 0, &c.XmtDelayPending));
    b.items.push_back(settingItem(c, S::TimeoutLink, 0, &c.TimeoutLinkPending));
    g.push_back(std::move(b));
  }
  title("General timers, fan and delays");
  // 4: courtesy tones, segment by segment, each followed by a short pause.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    for (int t = 1; t <= 10; ++t)
      for (int s = 1; s <= 4; ++s) {
        Item it = flagItem({&c.CourtesySegmentPending[s][p][t]},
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
    for (int i = 1; i <= 50; ++i) b.items.push_back(settingItem(c, S::ShortMacro, i, &c.ShortMacroPending[i]));
    g.push_back(std::move(b));
  }
  title("Short macros");
  // 6: voice IDs, CW speed and tones.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    b.items.push_back(settingItem(c, S::VoiceID1, p, &c.VoiceID1Pending[p]));
    b.items.push_back(settingItem(c, S::VoiceID2, p, &c.VoiceID2Pending[p]));
    b.items.push_back(settingItem(c, S::VoiceID3, p, &c.VoiceID3Pending[p]));
    b.items.push_back(settingItem(c, S::CWSpeed, p, &c.CWSpeedPending[p]));
    b.items.push_back(flagItem({&c.CWTone1Pending[p], &c.CWTone2Pending[p]},
                               [&c, p] { return std::vector<Command>{cwTonesCommand(c, p)}; }));
    g.push_back(std::move(b));
  }
  title("Voice IDs and CW", true);
  // 7: scheduler and clock options.
  {
    Block b{1, {}};
    for (int i = 1; i <= 20; ++i)
      b.items.push_back(
          flagItem({&c.SetpointPending[i]}, [&c, i] { return std::vector<Command>{setpointCommand(c, i)}; }));
    b.items.push_back(settingItem(c, S::SayYear, 0, &c.SayYearPending));
    b.items.push_back(settingItem(c, S::TwentyFour, 0, &c.TwentyFourPending));
    b.items.push_back(settingItem(c, S::SayHour, 0, &c.SayHourPending));
    b.items.push_back(settingItem(c, S::ClockCorrection, 0, &c.ClockCorrectionPending));
    g.push_back(std::move(b));
  }
  title("Scheduler setpoints and clock");
  // 8: meters and meter alarms; the alarm's flag is cleared by its enable, which follows.
  {
    Block b{1, {}};
    for (int i = 1; i <= 8; ++i)
      b.items.push_back(
          flagItem({&c.MeterPending[i]}, [&c, i] { return std::vector<Command>{meterChannelCommand(c, i)}; }));
    b.items.push_back(settingItem(c, S::Vref, 0, &c.VrefPending));
    for (int i = 1; i <= 8; ++i) {
      Item it = flagItem({&c.MeterAlarmPending[i]}, [&c, i] { return std::vector<Command>{meterAlarmCommand(c, i)}; });
      it.clear = nullptr;
      b.items.push_back(std::move(it));
    }
    for (int i = 1; i <= 8; ++i)
      b.items.push_back(flagItem({&c.MeterAlarmPending[i]},
                                 [&c, i] { return std::vector<Command>{meterAlarmEnableCommand(c, i)}; }));
    g.push_back(std::move(b));
  }
  title("Analog meters and alarms");
  // 9: remote base, macros, macro codes, port restrictions; ends without a lock.
  {
    Block b{1, {}, LockRule::NoLockEndsUnlocked};
    b.items.push_back(flagItem({&c.RadioTypePending}, [&c] {
      auto a = settingCommands(c, S::RadioType, 0), y = settingCommands(c, S::YaesuType, 0);
      a.insert(a.end(), y.begin(), y.end());
      return a;
    }));
    b.items.push_back(settingItem(c, S::RemoteBasePrefix, 0, &c.RemoteBasePrefixPending));
    for (int m = 1; m <= memories; ++m) {
      Item it;
      it.flagged = [&c] { return c.RemoteMemoryPending; };
      it.commands = [&c, m] { return remoteMemoryCommands(c, m); };
      // The one flag covers every memory: cleared after the last.
      if (m == memories) {
        it.clear = [&c] { c.RemoteMemoryPending = false; };
        it.clearWhenNothingSent = true;
      }
      b.items.push_back(std::move(it));
    }
    for (int i = 1; i <= 40; ++i) b.items.push_back(settingItem(c, S::Macro, i, &c.MacroPending[i]));
    for (int i = 1; i <= 40; ++i) b.items.push_back(settingItem(c, S::MacroCode, i, &c.MacroCodePending[i]));
    for (int i = 1; i <= 90; ++i) b.items.push_back(settingItem(c, S::PortToAllow, i, &c.PortToAllowPending[i]));
    g.push_back(std::move(b));
  }
  title("Remote base, macros and port restrictions");
  // 10: receiver macros.
  for (int p = 1; p <= 3; ++p) {
    g.push_back({p, {flagItem({&c.RcvMacroActivePending[p], &c.RcvMacroInactivePending[p]}, [&c, p] {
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
      b.items.push_back(settingItem(c, S::AlarmLowMacroNum, i, &c.AlarmLowMacroNumPending[i]));
      b.items.push_back(settingItem(c, S::AlarmHighMacroNum, i, &c.AlarmHighMacroNumPending[i]));
    }
    g.push_back(std::move(b));
  }
  title("Logic alarm macros");
  // 12: ID extras and speech enable.
  for (int p = 1; p <= 3; ++p) {
    g.push_back({p,
                 {settingItem(c, S::ID1Extras, p, &c.ID1ExtrasPending[p]),
                  settingItem(c, S::ID2Extras, p, &c.ID2ExtrasPending[p]),
                  settingItem(c, S::ID3Extras, p, &c.ID3ExtrasPending[p]),
                  settingItem(c, S::SpeechEnable, p, &c.SpeechEnablePending[p])}});
  }
  title("ID extras and speech", true);
  // 13: message macros; an empty one is sent with no data, which clears it.
  {
    Block b{1, {}};
    for (int i = 1; i <= messages; ++i) {
      Item it = settingItem(c, S::MessageMacro, i, &c.MessageMacroPending[i]);
      it.commands = [&c, i] {
        if (c.MessageMacro[i] == kNoneStored) c.MessageMacro[i] = "";
        return settingCommands(c, S::MessageMacro, i);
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
      b.items.push_back(settingItem(c, S::ShortMacroCode, i, &c.ShortMacroCodePending[i]));
    g.push_back(std::move(b));
  }
  title("Short macro codes");
  // 15: DTMF memories.
  {
    Block b{1, {}};
    for (int i = 1; i <= dtmf; ++i) b.items.push_back(settingItem(c, S::DTMF, i, &c.DTMFPending[i]));
    b.items.push_back(settingItem(c, S::DTMFDur, 0, &c.DTMFDurPending));
    b.items.push_back(settingItem(c, S::DTMFDelay, 0, &c.DTMFDelayPending));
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
    b.items.push_back(flagItem({&c.DTMFRegenPending}, [&c] {
      std::vector<Command> all;
      for (S id : {S::DTMFRegenPrefix, S::DTMFPort, S::DTMFSpeech}) {
        auto one = settingCommands(c, id, 0);
        all.insert(all.end(), one.begin(), one.end());
      }
      return all;
    }));
    b.items.push_back(settingItem(c, S::APPrefix, 0, &c.APPrefixPending));
    b.items.push_back(settingItem(c, S::AnswerCode, 0, &c.AnswerCodePending));
    for (int i = 1; i <= 200; ++i) b.items.push_back(settingItem(c, S::AutoDial, i, &c.AutoDialPending[i]));
    for (int i = 1; i <= 100; ++i) {
      Item it = settingItem(c, S::TollRestrict, i, &c.TollRestrictPending[i]);
      it.pauseAfterMs = 100;
      it.pauseSerialOnly = true;
      b.items.push_back(std::move(it));
    }
    const std::pair<S, bool*> rest[] = {
        {S::RingNumber, &c.RingNumberPending},         {S::APTimeOut, &c.APTimeOutPending},
        {S::EnablePatch, &c.EnablePatchPending},       {S::PatchMute, &c.PatchMutePending},
        {S::DTMFTestPrefix, &c.DTMFTestPrefixPending}, {S::PreAccessPrefix, &c.PreAccessPrefixPending},
        {S::PreProgramPrefix, &c.PreProgramPrefixPending}, {S::MacroSubset, &c.MacroSubsetPending},
        {S::MacroSubsetEnable, &c.MacroSubsetEnablePending}, {S::DTMFMuteDigitSelect, &c.DTMFMuteDigitSelectPending}};
    for (auto [id, flag] : rest) b.items.push_back(settingItem(c, id, 0, flag));
    g.push_back(std::move(b));
  }
  title("Special codes and autopatch");
  // 19: port switches.
  for (int p = 1; p <= 3; ++p) {
    Block b{p, {}};
    const std::pair<S, IndexedArray<bool, 3>*> switches[] = {
        {S::KerchunkTime, &c.KerchunkTimePending}, {S::TxEnable, &c.TxEnablePending},
        {S::RxEnable, &c.RxEnablePending},         {S::FDup, &c.FDupPending},
        {S::PLAccess, &c.PLAccessPending},         {S::DTMFEnable, &c.DTMFEnablePending},
        {S::DTMFNeedPL, &c.DTMFNeedPLPending},     {S::DTMFCovertone, &c.DTMFCovertonePending},
        {S::MonMix, &c.MonMixPending},             {S::Kerchunk, &c.KerchunkPending},
        {S::SpeechOverride, &c.SpeechOverridePending}, {S::SpeechIDOverride, &c.SpeechIDOverridePending},
        {S::CTCSSCT, &c.CTCSSCTPending},           {S::CTCSSID, &c.CTCSSIDPending},
        {S::DTMFMute, &c.DTMFMutePending},         {S::TailMessageNum, &c.TailMessageNumPending}};
    for (auto [id, flags] : switches) b.items.push_back(settingItem(c, id, p, &(*flags)[p]));
    b.items.push_back(
        flagItem({&c.MessageNumPending[p]}, [&c, p] { return tailMessageMacroCommands(c, p); }));
    b.items.push_back(settingItem(c, S::TailCounter, p, &c.TailCounterPending[p]));
    b.items.push_back(settingItem(c, S::PLEncodePolarity, p, &c.PLEncodePolarityPending[p]));
    b.items.push_back(settingItem(c, S::COSClose, p, &c.COSClosePending[p]));
    g.push_back(std::move(b));
  }
  title("Port switches", true);
  // 20: logic alarm enables and the two global switches; port 1 stays unlocked into 22.
  {
    Block b{1, {}, LockRule::KeepUnlocked};
    for (int i = 1; i <= 5; ++i) b.items.push_back(settingItem(c, S::Alarm, i, &c.AlarmPending[i]));
    b.items.push_back(settingItem(c, S::AllowTerminatorSpeech, 0, &c.AllowTerminatorSpeechPending));
    b.items.push_back(settingItem(c, S::IDStartSelect, 0, &c.IDStartSelectPending));
    g.push_back(std::move(b));
  }
  title("Logic alarms");
  // 21: the voice recorder tables: complete upload, serial link, when asked for.
  {
    Block b{1, {}, LockRule::KeepUnlocked};
    for (S id : {S::DVRSeconds, S::DVRTracks, S::DVRRowsUsed}) {
      Item it;
      it.completeOnly = true;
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
                 {settingItem(c, S::CWID1, p, &c.CWID1Pending[p]), settingItem(c, S::CWID2, p, &c.CWID2Pending[p])}});
  title("CW IDs", true);
  return g;
}

}  // namespace

bool Uploader::fSendUpdate(bool complete) {
  Walk w{*this, complete};
  bool result = false;
  link_.portOpenFailed = false;
  try {
    if (link_.SerialMode()) {
      if (!link_.port().isOpen()) link_.OpenSerialPort();
    } else {
      link_.KeyTransmitter(true);
      if (!link_.portOpenFailed) link_.Pause(link_.settings.TxTemp);
    }
    if (!link_.portOpenFailed) {
      result = [&] {
        if (complete) {
          // The terminator first: every later command ends with it.
          w.trace("group", "Terminator");
          if (!w.changeCode(1, terminatorCommand(cfg_), cfg_.TerminatorPending, cfg_.Terminator,
                            cfg_.NewTerminator, "Terminator", "NewTerminator"))
            return false;
        }
        AdvanceProgress();
        for (const Block& b : buildGroups(cfg_))
          if (!w.block(b)) return false;
        // 16: the port unlock codes, each under its own port's old code.
        for (int p = 1; p <= 3; ++p) {
          const std::string n = "(" + std::to_string(p) + ")";
          if (complete) w.trace("group", "Unlock code, port " + std::to_string(p));
          if (complete && !w.changeCode(p, portUnlockCommand(cfg_, p), cfg_.PortUnlockPending[p],
                                        cfg_.CurrentPortUnlock[p], cfg_.NewPortUnlock[p], "CurrentPortUnlock" + n,
                                        "NewPortUnlock" + n))
            return false;
          AdvanceProgress();
        }
        // 17: the lock code.
        if (complete) w.trace("group", "Lock code");
        if (complete &&
            !w.changeCode(1, lockCommand(cfg_), cfg_.LockPending, cfg_.Lock, cfg_.NewLock, "Lock", "NewLock"))
          return false;
        AdvanceProgress();
        for (const Block& b : laterGroups(cfg_))
          if (!w.block(b)) return false;
        return true;
      }();
    }
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "fSendUpdate", "", "", e);
    result = false;
  }
  // The end, whatever happened.
  try {
    if (link_.SerialMode()) {
      link_.ClosePort();
    } else {
      w.trace("group", "End of the upload");
      w.lock();
      link_.KeyTransmitter(false);
    }
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "fSendUpdate", "", "", e);
  }
  link_.commandError = false;
  interruptFlag = false;
  return result;
}

namespace {
const char* kUpdateErrorText =
    "An error occurred during the update.\r\n\r\nThe controller was not fully updated or was not updated at all."
    "\r\n\r\nPlease save your file, after which you might want to try another update or you might want to "
    "download from the controller (if possible) to determine which updates were received.";
}

void Uploader::sendReset() {
  const Command reset = resetCommand();
  if (options_.trace) options_.trace("group", "Reset");
  if (link_.SerialMode()) {
    if (!link_.port().isOpen()) link_.OpenSerialPort();
    if (options_.trace) options_.trace("line", reset.serial);
    link_.SendStr(reset.serial + "\r");  // the controller resets without answering
    link_.ClosePort();
  } else {
    link_.KeyTransmitter(true);
    link_.Pause(link_.settings.TxTemp);
    if (options_.trace) options_.trace("unlock", "1");
    link_.SendUnlock(1);
    if (options_.trace) options_.trace("tones", toneText(reset.tones));
    for (const auto& code : reset.tones) link_.PlayDigit(code);
    link_.PlayDigit(cfg_.Terminator);
    link_.KeyTransmitter(false);
  }
}

bool Uploader::CompleteUpload(bool askFirst, bool resetAfter) {
  try {
    interruptFlag = false;
    totalSteps = cfg_.HasRTC ? kTotalStepsRtc : kTotalStepsPlain;
    progressValue = 0;
    if (askFirst) {
      MessageBoxSpec q{Icon::Question, Buttons::YesNo, std::nullopt, "Send Complete Configuration",
                       "Are you sure you want to update your complete configuration? It could take some time"};
      if (ui_.message(q) != Answer::Yes) return false;
    }
    ProgressSpec spec{"Send To Quell", "Upload Progress", 0, totalSteps + 1, true, "&Interrupt Upload"};
    ui_.progressShow(spec);
    ui_.progressSetLabel(percentText());
    bool ok = fSendUpdate(true);
    ui_.progressHide();
    if (!ok) {
      ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Update Error", kUpdateErrorText});
      return false;
    }
    ui_.message({Icon::Information, Buttons::Ok, std::nullopt, "Complete Upload",
                 "Complete Upload Is Done. The Quell will now reset.\r\n\r\nPLEASE WAIT UNTIL THE RESET IS COMPLETE"});
    progressValue = 0;
    if (resetAfter) sendReset();
    return true;
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "Complete_Click", "", "", e);
    return false;
  }
}

bool Uploader::SelectiveUpdate() {
  try {
    interruptFlag = false;
    totalSteps = 0;
    progressValue = 0;
    bool ok = fSendUpdate(false);
    if (!ok) {
      ui_.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Update Error", kUpdateErrorText});
      return false;
    }
    ui_.message({Icon::Information, Buttons::Ok, std::nullopt, "Selective Update", "Update Complete"});
    return true;
  } catch (const std::exception& e) {
    ReportError(ui_, "Update", "Update_Click", "", "", e);
    return false;
  }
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
                           "proceed\r\nNO to cancel upload"};
    return ui.message(box) == Answer::Yes;
  }
  if (cfg.FirmwareVersion.rfind(family, 0) == 0) return true;
  MessageBoxSpec box{Icon::Critical, Buttons::YesNo, Answer::No, "VERSION DIFFERENCE",
                     "This version of Korvo is for use with Firmware version " + family +
                         "xx\r\nThis DAT file is for Firmware version " + cfg.FirmwareVersion +
                         "\r\n\r\nThis version of the Korvo is NOT consistent with the Firmware version of the DAT "
                         "file\r\nUploading the DAT file with this version of the Korvo could create errors in your "
                         "controller\r\n\r\nDo you wish to proceed anyway?\r\nYES to proceed\r\nNO to cancel upload"};
  return ui.message(box) == Answer::Yes;
}

}  // namespace korvo
