/*
 * Checks the helpers that read and write the program's own settings against IniDocument values
 * that are built in memory or parsed from text. The tests cover the version texts, the two ways of
 * reading a number, the link settings and their tone-delay defaults, window geometry, the
 * recent-file list and the mapping of port numbers to device paths. Each test builds its own
 * document, so no state passes from one test to the next. Several tests write values and read them
 * back, so one test checks both directions. The recent-files test uses a TempDir because whether
 * each file exists decides which entries are kept.
 */
#include "datfile/app_settings.h"

#include <gtest/gtest.h>

#include "model/version.h"
#include "platform/errors.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::TempDir;
using test::writeFile;

// All four texts are checked against one set of numbers. The short form keeps a point after the
// first digit, the family is its first two digits, the long form puts a point between every digit,
// and the firmware form drops the point.
TEST(Version, TextsFromTheVersionNumbers) {
  EXPECT_EQ(KorvoVersion(), "5.52");
  EXPECT_EQ(FirmwareFamily(), "55");
  EXPECT_EQ(LongVersion(), "Version 5.5.2");
  EXPECT_EQ(CurrentFirmwareVersion(), "552");
}

// LenientNumber takes the leading integer and falls back to 0, so "12abc" gives 12 and "1.5" gives
// 1. StrictNumber gives a value only when the whole text, apart from surrounding spaces, is an
// integer: " 12 " gives 12 and "12abc" gives nullopt.
TEST(AppSettings, LenientAndStrictNumbers) {
  struct C {
    const char* text;
    long lenient;
    // nullopt marks text that StrictNumber refuses, as with "", "abc", "12abc" and "1.5".
    std::optional<long> strict;
  } cases[] = {
      {"", 0, std::nullopt},   {"12", 12, 12},          {" 12 ", 12, 12},
      {"12abc", 12, std::nullopt}, {"abc", 0, std::nullopt}, {"-3", -3, -3},
      {"1.5", 1, std::nullopt},    {"99999999999999999999", LenientNumber("99999999999999999999"), std::nullopt},
  };
  // The twenty-digit row compares LenientNumber with itself, so in the loop that row only checks
  // that StrictNumber refuses the text. Its lenient value is bounded after the loop.
  for (const auto& c : cases) {
    EXPECT_EQ(LenientNumber(c.text), c.lenient) << c.text;
    EXPECT_EQ(StrictNumber(c.text), c.strict) << c.text;
  }
  // Whatever value LenientNumber settles on for twenty digits, a result that wrapped to a negative
  // number would fail this check.
  EXPECT_GT(LenientNumber("99999999999999999999"), 0);  // large, but no overflow
}

// A folder without the tone delays gets ones a controller can hear; whatever the user
// wrote, 0 and an empty value included, stays in force.
TEST(AppSettings, MissingToneDelaysTakeWorkingDefaultsAndSetOnesStay) {
  // Each case gives the ini text and the two delays expected after ReadLinkSettings.
  struct Case {
    const char* ini;
    int dtmfDelay, txTemp;
  } cases[] = {
      {"", kDefaultDTMFDelayMs, kDefaultTxTempMs},
      {"[Main]\nComPort=0\n", kDefaultDTMFDelayMs, kDefaultTxTempMs},
      {"[Main]\nDTMFDelay=0\nTxTemp=0\n", 0, 0},
      {"[Main]\nDTMFDelay=\nTxTemp=\n", 0, 0},
      {"[Main]\nDTMFDelay=25\n", 25, kDefaultTxTempMs},
      {"[Main]\nTxTemp=500\n", kDefaultDTMFDelayMs, 500},
      {"[Other]\nDTMFDelay=0\n", kDefaultDTMFDelayMs, kDefaultTxTempMs},
  };
  // Only a [Main] key that is absent takes its default. A key that is present but empty reads as
  // 0, as the fourth case shows. A key under another section does not count, so [Other]
  // DTMFDelay=0 still gives the default.
  for (const auto& c : cases) {
    LinkSettings l = ReadLinkSettings(IniDocument::parse(c.ini));
    EXPECT_EQ(l.DTMFDelay, c.dtmfDelay) << c.ini;
    EXPECT_EQ(l.TxTemp, c.txTemp) << c.ini;
    // None of the texts sets ComPort to anything but 0. A value here other than 0 would mean the
    // tone-delay defaults leaked into another key.
    EXPECT_EQ(l.ComPort, 0) << "every other key still reads as 0: " << c.ini;
  }
  // The default DTMF delay must be at least the shortest delay the program treats as safe.
  EXPECT_GE(kDefaultDTMFDelayMs, kShortestSafeDTMFDelayMs);
}

// WriteMissingLinkDefaults fills in only the keys that are absent, taking their values from the
// LinkSettings it is given. A fresh document receives both keys, while a document that already
// holds them, even empty or 0, keeps what it had.
TEST(AppSettings, MissingToneDelaysAreWrittenOnlyWhenMissing) {
  LinkSettings l;
  l.DTMFDelay = 60;
  l.TxTemp = 300;
  IniDocument fresh;
  WriteMissingLinkDefaults(fresh, l);
  EXPECT_EQ(fresh.ReadSetting("Main", "DTMFDelay"), "60");
  EXPECT_EQ(fresh.ReadSetting("Main", "TxTemp"), "300");
  IniDocument set = IniDocument::parse("[Main]\nDTMFDelay=\nTxTemp=0\n");
  WriteMissingLinkDefaults(set, l);
  // Compared as whole text: both keys keep their empty and 0 values, and the document written from
  // LF input comes back with CR LF line ends.
  EXPECT_EQ(set.text(), "[Main]\r\nDTMFDelay=\r\nTxTemp=0\r\n");
}

// Missing keys read as 0. Junk reads as 0 ("DTMFComPort=junk"), and a trailing letter is dropped
// ("300x" gives 300), the same rule as LenientNumber.
TEST(AppSettings, LinkKeysMissingReadAsZeroAndRoundTrip) {
  IniDocument ini;
  LinkSettings fresh = ReadLinkSettings(ini);
  EXPECT_EQ((std::array{fresh.ComPort, fresh.DTMFComPort, fresh.WhichSend, fresh.SerialDelay}),
            (std::array{0, 0, 0, 0}));
  ini = IniDocument::parse("[Main]\nComPort=2\nDTMFComPort=junk\nWhichSend=2\nDTMFDelay=80\nTxTemp=300x\n");
  LinkSettings l = ReadLinkSettings(ini);
  EXPECT_EQ(l.ComPort, 2);
  EXPECT_EQ(l.DTMFComPort, 0);
  EXPECT_EQ(l.WhichSend, 2);
  EXPECT_EQ(l.DTMFDelay, 80);
  EXPECT_EQ(l.TxTemp, 300);
  EXPECT_EQ(l.SerialDelay, 0);
  // SerialDelay is changed before writing, so the round trip carries at least one value that was
  // not read from the parsed text.
  l.SerialDelay = 1;
  WriteLinkSettings(ini, l);
  // Comparing whole LinkSettings values shows that every field survives a write followed by a
  // read.
  EXPECT_EQ(ReadLinkSettings(ini), l);
}

// Reading geometry from a section with no keys gives a default-constructed WindowGeometry and no
// error. A value that is not a number throws KorvoError instead of falling back to a default.
TEST(AppSettings, WindowGeometryFirstRunDefaultsAndStrictFailure) {
  IniDocument ini;
  WindowGeometry defaults;
  EXPECT_EQ(ReadWindowGeometry(ini, "Main"), defaults);  // first run: no failure
  // The braces follow the order of WindowGeometry's fields.
  WindowGeometry g{800, 600, 10, 20, 2};
  WriteWindowGeometry(ini, "Update", g);
  // Written under "Update" and read under "update", so section names match without regard to case.
  // The untouched "Main" section still reads as defaults.
  EXPECT_EQ(ReadWindowGeometry(ini, "update"), g);
  EXPECT_EQ(ReadWindowGeometry(ini, "Main"), defaults);
  ini.WriteSetting("Main", "Window Width", "wide");
  // A non-numeric width makes the whole read fail, unlike the link keys, which read junk as 0.
  EXPECT_THROW(ReadWindowGeometry(ini, "Main"), KorvoError);
}

// b.dat is never created. ReadRecentFiles drops it and moves the later files up, keeping their
// order, so four names written give three back and an empty fourth slot.
TEST(AppSettings, RecentFilesSkipMissingOnesAndKeepOrder) {
  TempDir dir;
  for (auto n : {"a.dat", "c.dat", "d.dat"}) writeFile(dir / n, "");
  IniDocument ini;
  WriteRecentFiles(ini, {(dir / "a.dat").string(), (dir / "b.dat").string(), (dir / "c.dat").string(),
                         (dir / "d.dat").string()});
  auto files = ReadRecentFiles(ini);
  EXPECT_EQ(files[0], (dir / "a.dat").string());
  EXPECT_EQ(files[1], (dir / "c.dat").string());
  EXPECT_EQ(files[2], (dir / "d.dat").string());
  // Four names were written and one is missing, so three are left and the fourth slot reads as "".
  EXPECT_EQ(files[3], "");
  WriteRecentFiles(ini, files);
  // Writing the shorter list back keeps the LastRCFile(4) key with an empty value instead of
  // removing it.
  EXPECT_EQ(ini.find("Main", "LastRCFile(4)"), "");
}

// A ComN entry under [Ports] overrides the built-in name, as Com2 shows. Without an entry, 1 to 4
// map to ttyUSB(n-1), so 4 gives ttyUSB3, and 5 to 8 map to ttyS(n-5), so 8 gives ttyS3. 0 and 9
// are outside the range and give "".
TEST(AppSettings, PortNumbersNameDevices) {
  IniDocument ini = IniDocument::parse("[Ports]\nCom2=/dev/ttyACM0\n");
  EXPECT_EQ(PortDevice(ini, 1), "/dev/ttyUSB0");
  EXPECT_EQ(PortDevice(ini, 2), "/dev/ttyACM0");
  EXPECT_EQ(PortDevice(ini, 4), "/dev/ttyUSB3");
  EXPECT_EQ(PortDevice(ini, 5), "/dev/ttyS0");
  EXPECT_EQ(PortDevice(ini, 8), "/dev/ttyS3");
  EXPECT_EQ(PortDevice(ini, 0), "");
  EXPECT_EQ(PortDevice(ini, 9), "");
}

}  // namespace
}  // namespace korvo
