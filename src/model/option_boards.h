#pragma once
// The option boards' sizes, declared once. The clock (RTC) board completes three lists that
// the main memory holds only in part; the autopatch (Ovix) board holds the autodial numbers
// and the toll restriction entries. The record's storage, the slots in use, the option
// decoders and encoders, the captures, the verify and the pages read these; the simulated
// controller keeps a reading of its own, which the tests hold against them.

namespace korvo {

// A list that the main memory holds in part and the clock board completes: elements
// 1..inMainMemory live in the main memory, inMainMemory + 1..withClockBoard on the board.
// The board's records number its elements from 1: element = record number + inMainMemory.
struct ClockBoardList {
  int inMainMemory;
  int withClockBoard;
};

struct ClockBoardSizes {
  ClockBoardList remoteMemories;  // FreqString, CTCSS, CTCSSMode, RadioMode: "T1" records
  ClockBoardList messageMacros;   // MessageMacro: "T2" records
  ClockBoardList dtmfMemories;    // DTMF: "T3" records
  int captureBar;                 // the capture's progress bar runs 0..captureBar
};
inline constexpr ClockBoardSizes kClockBoard{{10, 40}, {40, 70}, {20, 50}, 50};

struct AutopatchBoardSizes {
  int autoDialSlots;  // AutoDial 1..autoDialSlots: "RA" records
  int tollEntries;    // TollRestrict 1..tollEntries: "RT" records
  // A record numbers its element with two digits: higher slots and entries never travel.
  int highestRecordNumber;
  int captureBar;  // the capture's progress bar runs 0..captureBar
};
inline constexpr AutopatchBoardSizes kAutopatchBoard{200, 100, 99, 10};

}  // namespace korvo
