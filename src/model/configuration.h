#pragma once
// The Configuration record: one controller's whole configuration, every setting held as
// the exact text the DAT file stores, plus the upload-pending flags and record-wide state.
#include <string>

#include "model/indexed_array.h"
#include "model/option_boards.h"
#include "model/settings_list.h"

namespace korvo {

namespace fields {
using Str = std::string;
template <int N>
using Arr = IndexedArray<std::string, N>;
using PortArr = Arr<3>;
using CourtesyArr = IndexedArray<IndexedArray<std::string, 10>, 3>;  // [port][tone]
// The lists an option board holds, at their size with the board.
using RemoteMemoryArr = Arr<kClockBoard.remoteMemories.withClockBoard>;
using MessageMacroArr = Arr<kClockBoard.messageMacros.withClockBoard>;
using DtmfMemoryArr = Arr<kClockBoard.dtmfMemories.withClockBoard>;
using AutoDialArr = Arr<kAutopatchBoard.autoDialSlots>;
using TollRestrictArr = Arr<kAutopatchBoard.tollEntries>;
}  // namespace fields

// Every setting, named by its DAT key.
struct Settings {
#define KORVO_DECLARE_FIELD(section, key, type, def, slots) fields::type key;
  KORVO_SETTINGS(KORVO_DECLARE_FIELD)
#undef KORVO_DECLARE_FIELD
  bool operator==(const Settings&) const = default;
};

template <int N>
using FlagArr = IndexedArray<bool, N>;

// One flag per setting or group of settings changed since the last upload.
struct PendingFlags {
  FlagArr<3> HangTimePending, TimeOutPending, TOTResetPending, IIDTimePending, PIDTimePending,
      InActiveTimePending, InActivityMacroPending, DTMFTimePending, CTCSSTimePending,
      KerchunkTimePending, IDSpeakTimePending, AnnounceTimePending;
  FlagArr<3> AuxTimePending;
  FlagArr<3> GeneralTimerPending;  // GeneralTimer and GeneralTimerMacro
  bool FanTimePending = false, FanSelectPending = false, XmtDelayPending = false,
       TimeoutLinkPending = false;
  FlagArr<3> TailMessageNumPending, TailCounterPending;
  FlagArr<3> MessageNumPending;  // the three tail message macros of a port
  FlagArr<3> TxEnablePending, RxEnablePending, FDupPending, SpeechOverridePending,
      SpeechIDOverridePending, PLAccessPending, DTMFEnablePending, DTMFNeedPLPending,
      DTMFMutePending, DTMFCovertonePending, MonMixPending, KerchunkPending, CTCSSIDPending,
      CTCSSCTPending, PLEncodePolarityPending, COSClosePending;
  bool AllowTerminatorSpeechPending = false, IDStartSelectPending = false;
  FlagArr<5> AlarmPending, AlarmLowMacroNumPending, AlarmHighMacroNumPending;
  FlagArr<20> SetpointPending;  // DOW, Monthly, Week, Hours, Minutes, MacroToRun
  bool TwentyFourPending = false, SayHourPending = false, SayYearPending = false,
       ClockCorrectionPending = false;
  FlagArr<8> MeterPending;  // Meter, RealLow, MeterLow, RealHigh, MeterHigh
  bool VrefPending = false;
  FlagArr<8> MeterAlarmPending;  // MeterAlarmType, MeterNum, MeterSetPoint, MeterMacro
  bool RadioTypePending = false;  // RadioType and YaesuType
  bool RemoteBasePrefixPending = false;
  bool RemoteMemoryPending = false;  // all remote base memories
  FlagArr<3> VoiceID1Pending, VoiceID2Pending, VoiceID3Pending, CWID1Pending, CWID2Pending,
      CWSpeedPending, CWTone1Pending, CWTone2Pending, SpeechEnablePending, ID1ExtrasPending,
      ID2ExtrasPending, ID3ExtrasPending;
  FlagArr<3> PortUnlockPending;
  bool LockPending = false, TerminatorPending = false;
  bool DTMFRegenPending = false;  // DTMFRegenPrefix, DTMFPort, DTMFSpeech
  bool APPrefixPending = false, AnswerCodePending = false, RingNumberPending = false,
       APTimeOutPending = false, EnablePatchPending = false, PatchMutePending = false,
       DTMFTestPrefixPending = false, PreAccessPrefixPending = false,
       PreProgramPrefixPending = false, MacroSubsetPending = false,
       MacroSubsetEnablePending = false, DTMFMuteDigitSelectPending = false;
  FlagArr<kAutopatchBoard.autoDialSlots> AutoDialPending;
  FlagArr<kAutopatchBoard.tollEntries> TollRestrictPending;
  FlagArr<40> MacroPending, MacroCodePending;
  FlagArr<50> ShortMacroPending, ShortMacroCodePending;
  FlagArr<90> PortToAllowPending;
  FlagArr<3> RcvMacroActivePending, RcvMacroInactivePending;
  FlagArr<kClockBoard.messageMacros.withClockBoard> MessageMacroPending;
  // [segment 1..4][port 1..3][tone 1..10]: Delay, Dur and the two tones of the segment.
  IndexedArray<IndexedArray<FlagArr<10>, 3>, 4> CourtesySegmentPending;
  FlagArr<kClockBoard.dtmfMemories.withClockBoard> DTMFPending;
  bool DTMFDurPending = false, DTMFDelayPending = false;

  // Lines of a complete upload that stopped before the controller took them, where no flag
  // above covers them: the code lines and the voice recorder's tables. The selective update
  // sends them as well, and clears each once taken.
  struct ResumeMarks {
    bool Terminator = false;
    FlagArr<3> PortUnlock;
    bool Lock = false;
    bool DVRSeconds = false, DVRTracks = false, DVRRowsUsed = false;
    bool operator==(const ResumeMarks&) const = default;
  } Resume;

  bool operator==(const PendingFlags&) const = default;
};

inline constexpr int kPageCount = 11;

struct Configuration : Settings, PendingFlags {
  // Header items (section Version). KorvoVersion is the program's, not the record's.
  std::string FirmwareVersion;
  bool HasRTC = false;
  bool DVRWrite = false;

  // Record-wide state.
  std::string DatFilePath;
  bool Saved = true;  // the record equals the DAT file on disk
  bool ConfigurationLoaded = false;
  bool LoadFromDownload = false;
  bool LockTerminatorClash = false;
  bool ReportHasErrors = false;
  bool ReportHasWarnings = false;
  // Set when the load defaulted an autopatch or special-code setting, or an autodial or
  // toll entry was applied; never cleared while the program runs.
  bool AutopatchChanged = false;
  // The RTC and DVR menus as the last load left them: which item is ticked, and whether
  // the menu is enabled. The desktop program shows them; the record does not depend on them.
  struct OptionMenus {
    bool rtcYes = false, rtcNo = false, rtcEnabled = false;
    bool dvrWrite = false, dvrNoWrite = false, dvrEnabled = false;
    bool operator==(const OptionMenus&) const = default;
  } Menus;
  // Per page: the field with unapplied edits, -1 when none.
  IndexedArray<int, kPageCount> UnappliedMarker{};

  Configuration() { clearMarkers(); }
  void clearMarkers() {
    for (auto& m : UnappliedMarker) m = -1;
  }
};

// Empties every setting, clears every flag and the load state; HasRTC and DVRWrite stay.
void ClearConfiguration(Configuration& cfg);

// Slots in use by the real-time-clock option.
int RemoteMemoryCount(const Configuration& cfg);
int MessageMacroCount(const Configuration& cfg);
int DTMFMemoryCount(const Configuration& cfg);
int RemoteMemoryCount(bool hasRtc);
int MessageMacroCount(bool hasRtc);
int DTMFMemoryCount(bool hasRtc);

}  // namespace korvo
