#pragma once
// Every controller setting of the DAT file, declared once:
//   X(section, key, storage type, default, slot rule)
// The record's fields, the settings table, the writer and the load all come from this list.
// Storage types: Str (one value), Arr<N> (indexes 1..N), CourtesyArr ([port 1..3][tone 1..10]),
// and the lists an option board holds, sized in model/option_boards.h (RemoteMemoryArr,
// MessageMacroArr, DtmfMemoryArr, AutoDialArr, TollRestrictArr).
// Slot rule: how many indexes are in use (Fixed: all; the others follow HasRTC).

#define KORVO_SETTINGS(X)                                                     \
  /* Timers */                                                               \
  X(Timers, HangTime, PortArr, "50", Fixed)                                  \
  X(Timers, TimeOut, PortArr, "180", Fixed)                                  \
  X(Timers, TOTReset, PortArr, "0", Fixed)                                   \
  X(Timers, IIDTime, PortArr, "10", Fixed)                                   \
  X(Timers, PIDTime, PortArr, "10", Fixed)                                   \
  X(Timers, InActiveTime, PortArr, "20", Fixed)                              \
  X(Timers, InActivityMacro, PortArr, "90", Fixed)                           \
  X(Timers, DTMFTime, PortArr, "7", Fixed)                                   \
  X(Timers, CTCSSTime, PortArr, "50", Fixed)                                 \
  X(Timers, KerchunkTime, PortArr, "1000", Fixed)                            \
  X(Timers, IDSpeakTime, PortArr, DefaultRule::IdSpeakFromPid, Fixed)        \
  X(Timers, AnnounceTime, PortArr, "0", Fixed)                               \
  X(Timers, AuxTime, Arr<3>, "50", Fixed)                                    \
  X(Timers, FanTime, Str, "1", Fixed)                                        \
  X(Timers, FanSelect, Str, "0", Fixed)                                      \
  X(Timers, XmtDelay, Str, "1000", Fixed)                                    \
  X(Timers, TimeoutLink, Str, "0", Fixed)                                    \
  /* PortSwitches */                                                         \
  X(PortSwitches, TailMessageNum, PortArr, "0", Fixed)                       \
  X(PortSwitches, TailCounter, PortArr, "0", Fixed)                          \
  X(PortSwitches, P1MessageNum, Arr<3>, "90", Fixed)                         \
  X(PortSwitches, P2MessageNum, Arr<3>, "90", Fixed)                         \
  X(PortSwitches, P3MessageNum, Arr<3>, "90", Fixed)                         \
  X(PortSwitches, Alarm, Arr<5>, "1", Fixed)                                 \
  X(PortSwitches, TxEnable, PortArr, "1", Fixed)                             \
  X(PortSwitches, RxEnable, PortArr, "1", Fixed)                             \
  X(PortSwitches, FDup, PortArr, "1", Fixed)                                 \
  X(PortSwitches, SpeechOverride, PortArr, "1", Fixed)                       \
  X(PortSwitches, SpeechIDOverride, PortArr, "1", Fixed)                     \
  X(PortSwitches, PLAccess, PortArr, "1", Fixed)                             \
  X(PortSwitches, DTMFEnable, PortArr, "1", Fixed)                           \
  X(PortSwitches, DTMFNeedPL, PortArr, "1", Fixed)                           \
  X(PortSwitches, DTMFMute, PortArr, "1", Fixed)                             \
  X(PortSwitches, DTMFCovertone, PortArr, "1", Fixed)                        \
  X(PortSwitches, MonMix, PortArr, "1", Fixed)                               \
  X(PortSwitches, Kerchunk, PortArr, "1", Fixed)                             \
  X(PortSwitches, CTCSSID, PortArr, "0", Fixed)                              \
  X(PortSwitches, CTCSSCT, PortArr, "1", Fixed)                              \
  X(PortSwitches, PLEncodePolarity, PortArr, "0", Fixed)                     \
  X(PortSwitches, COSClose, PortArr, "0", Fixed)                             \
  X(PortSwitches, AllowTerminatorSpeech, Str, "0", Fixed)                    \
  X(PortSwitches, IDStartSelect, Str, "0", Fixed)                            \
  /* Alarms */                                                               \
  X(Alarms, GeneralTimer, Arr<3>, "0", Fixed)                                \
  X(Alarms, GeneralTimerMacro, Arr<3>, "90", Fixed)                          \
  X(Alarms, AlarmLowMacroNum, Arr<5>, "90", Fixed)                           \
  X(Alarms, AlarmHighMacroNum, Arr<5>, "90", Fixed)                          \
  /* Scheduler */                                                            \
  X(Scheduler, DOW, Arr<20>, "0", Fixed)                                     \
  X(Scheduler, Monthly, Arr<20>, "0", Fixed)                                 \
  X(Scheduler, Week, Arr<20>, "1", Fixed)                                    \
  X(Scheduler, Hours, Arr<20>, "25", Fixed)                                  \
  X(Scheduler, Minutes, Arr<20>, "00", Fixed)                                \
  X(Scheduler, MacroToRun, Arr<20>, "90", Fixed)                             \
  X(Scheduler, TwentyFour, Str, "0", Fixed)                                  \
  X(Scheduler, SayHour, Str, "1", Fixed)                                     \
  X(Scheduler, SayYear, Str, "1", Fixed)                                     \
  X(Scheduler, ClockCorrection, Str, "0", Fixed)                             \
  /* Analog */                                                               \
  X(Analog, Meter, Arr<8>, "0", Fixed)                                       \
  X(Analog, RealLow, Arr<8>, "0", Fixed)                                     \
  X(Analog, MeterLow, Arr<8>, "0", Fixed)                                    \
  X(Analog, RealHigh, Arr<8>, "0", Fixed)                                    \
  X(Analog, MeterHigh, Arr<8>, "0", Fixed)                                   \
  X(Analog, Vref, Str, "500", Fixed)                                         \
  X(Analog, MeterAlarmType, Arr<8>, "0", Fixed)                              \
  X(Analog, MeterNum, Arr<8>, "1", Fixed)                                    \
  X(Analog, MeterSetPoint, Arr<8>, "0", Fixed)                               \
  X(Analog, MeterMacro, Arr<8>, "90", Fixed)                                 \
  /* Remote */                                                               \
  X(Remote, RadioType, Str, "2", Fixed)                                      \
  X(Remote, YaesuType, Str, "1", Fixed)                                      \
  X(Remote, RemoteBasePrefix, Str, "B4", Fixed)                              \
  X(Remote, FreqString, RemoteMemoryArr, "1465202", RemoteMemories)          \
  X(Remote, CTCSS, RemoteMemoryArr, "10", RemoteMemories)                    \
  X(Remote, CTCSSMode, RemoteMemoryArr, "0", RemoteMemories)                 \
  X(Remote, RadioMode, RemoteMemoryArr, "4", RemoteMemories)                 \
  /* ID */                                                                   \
  X(ID, VoiceID1, PortArr, "Q U E L L", Fixed)                               \
  X(ID, VoiceID2, PortArr, "Q U E L L", Fixed)                               \
  X(ID, VoiceID3, PortArr, "Q U E L L", Fixed)                               \
  X(ID, CWID1, PortArr, "Q U E L L", Fixed)                                  \
  X(ID, CWID2, PortArr, "Q U E L L", Fixed)                                  \
  X(ID, CWSpeed, PortArr, "20", Fixed)                                       \
  X(ID, CWTone1, PortArr, "500", Fixed)                                      \
  X(ID, CWTone2, PortArr, "500", Fixed)                                      \
  X(ID, SpeechEnable, PortArr, "1", Fixed)                                   \
  X(IDExtras, ID1Extras, PortArr, "0", Fixed)                                \
  X(IDExtras, ID2Extras, PortArr, "0", Fixed)                                \
  X(IDExtras, ID3Extras, PortArr, "0", Fixed)                                \
  /* Unlock */                                                               \
  X(Unlock, CurrentPortUnlock, PortArr, DefaultRule::PortUnlock, Fixed)      \
  X(Unlock, NewPortUnlock, PortArr, "", Fixed)                               \
  X(Unlock, Lock, Str, DefaultRule::FactoryLock, Fixed)                      \
  X(Unlock, NewLock, Str, "", Fixed)                                         \
  X(Unlock, Terminator, Str, "D", Fixed)                                     \
  X(Unlock, NewTerminator, Str, "", Fixed)                                   \
  X(Unlock, DTMFRegenPrefix, Str, "40962", Fixed)                            \
  X(Unlock, DTMFPort, Str, "1", Fixed)                                       \
  X(Unlock, DTMFSpeech, Str, "00", Fixed)                                    \
  /* Autopatch and the special codes */                                     \
  X(Autopatch, APPrefix, Str, "D9", Fixed)                                   \
  X(Autopatch, AnswerCode, Str, "5871", Fixed)                               \
  X(Autopatch, AutoDial, AutoDialArr, "", Fixed)                             \
  X(Autopatch, TollRestrict, TollRestrictArr, "", Fixed)                     \
  X(Autopatch, RingNumber, Str, "2", Fixed)                                  \
  X(Autopatch, APTimeOut, Str, "120", Fixed)                                 \
  X(Autopatch, EnablePatch, Str, "1", Fixed)                                 \
  X(Autopatch, PatchMute, Str, "1", Fixed)                                   \
  X(PadTest, DTMFTestPrefix, Str, "74", Fixed)                               \
  X(PreAccess, PreAccessPrefix, Str, "0", Fixed)                             \
  X(PreProgram, PreProgramPrefix, Str, "0", Fixed)                           \
  X(MacroSubset, MacroSubset, Str, "0190", Fixed)                            \
  X(MacroSubset, MacroSubsetEnable, Str, "0", Fixed)                         \
  X(DTMFMuteDigitSelect, DTMFMuteDigitSelect, Str, "1", Fixed)               \
  /* Macros */                                                               \
  X(Macros, Macro, Arr<40>, "NONE STORED", Fixed)                            \
  X(Macros, MacroCode, Arr<40>, DefaultRule::MacroCode, Fixed)               \
  X(Macros, ShortMacro, Arr<50>, "NONE STORED", Fixed)                       \
  X(Macros, ShortMacroCode, Arr<50>, DefaultRule::ShortMacroCode, Fixed)     \
  X(Macros, PortToAllow, Arr<90>, "123", Fixed)                              \
  X(Macros, RcvMacroActive, PortArr, "90", Fixed)                            \
  X(Macros, RcvMacroInactive, PortArr, "90", Fixed)                          \
  X(MessageMacros, MessageMacro, MessageMacroArr, "NONE STORED", MessageMacros) \
  /* Courtesy tones: [port][tone], spelled P<port><key>(<tone>) */          \
  X(Courtesy, Delay1, CourtesyArr, "250", Fixed)                             \
  X(Courtesy, Delay2, CourtesyArr, "250", Fixed)                             \
  X(Courtesy, Delay3, CourtesyArr, "250", Fixed)                             \
  X(Courtesy, Delay4, CourtesyArr, "250", Fixed)                             \
  X(Courtesy, Dur1, CourtesyArr, "250", Fixed)                               \
  X(Courtesy, Dur2, CourtesyArr, "250", Fixed)                               \
  X(Courtesy, Dur3, CourtesyArr, "250", Fixed)                               \
  X(Courtesy, Dur4, CourtesyArr, "250", Fixed)                               \
  X(Courtesy, Tone1, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone2, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone3, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone4, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone5, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone6, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone7, CourtesyArr, "0", Fixed)                                \
  X(Courtesy, Tone8, CourtesyArr, "0", Fixed)                                \
  /* DTMF memories */                                                        \
  X(DTMF, DTMF, DtmfMemoryArr, "NONE STORED", DTMFMemories)                  \
  X(DTMF, DTMFDur, Str, "100", Fixed)                                        \
  X(DTMF, DTMFDelay, Str, "100", Fixed)                                      \
  /* Voice recorder track tables */                                          \
  X(DVR, DVRSeconds, Arr<64>, "0", Fixed)                                    \
  X(DVR, DVRTracks, Arr<20>, "0", Fixed)                                     \
  X(DVR, DVRRowsUsed, Arr<20>, "0", Fixed)
