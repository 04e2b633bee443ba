/*
 * Tests the decoders that turn captured Autopatch "R" records and clock-board "T" records into a
 * Configuration, and the loaders that read such captures from disk. Each parameterized case feeds
 * one file string to DecodeApRecords or DecodeRtcRecords, then compares one field that a lambda
 * picks out. Later tests check that a bad record stops the decode with an error but keeps earlier
 * fields, that long files are read to the end, that encoder output decodes back, and that the
 * loaders report failures with their own names and accept LF-only line ends.
 */
#include "download/option_memories.h"

#include <gtest/gtest.h>

#include <iterator>

#include "model/settings.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// One decode case: what labels a failing case, file is the raw capture text, and get picks out the
// field that is compared with expected.
struct RecordCase {
  const char* what;
  std::string file;
  std::function<std::string(const Configuration&)> get;
  std::string expected;
};

// Both fixtures take RecordCase, so each decoder gets its own instantiated list under the same
// "Cases" prefix.
class ApRecords : public ::testing::TestWithParam<RecordCase> {};
class RtcRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ApRecords, Decode) {
  Configuration c;
  auto error = DecodeApRecords(GetParam().file, c);
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(GetParam().get(c), GetParam().expected) << GetParam().what;
}

TEST_P(RtcRecords, Decode) {
  Configuration c;
  // Memory 10 is preset to another frequency, so the "memory numbered 00" case passes only if the
  // decode overwrites the slot, not just fills an empty one.
  c.FreqString[10] = "1465202";  // as the main memory left it
  auto error = DecodeRtcRecords(GetParam().file, c);
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(GetParam().get(c), GetParam().expected) << GetParam().what;
}

// In "RA05,123" the two digits after RA pick the autodial slot, and the text from character 6 on
// is the entry. A repeated RS record leaves the last value. A file with only "Complete" sets
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApRecords,
    ::testing::Values(
        RecordCase{"autodial", "RA05,123\r\n", [](const Configuration& c) { return c.AutoDial[5]; }, "123"},
        RecordCase{"character 5 is not read", "RA05 123\r\n", [](const Configuration& c) { return c.AutoDial[5]; },
                   "123"},
        RecordCase{"entry kept as it stands", "RT99,1 900 *\r\n",
                   [](const Configuration& c) { return c.TollRestrict[99]; }, "1 900 *"},
        RecordCase{"the later answer code wins", "RS1234\r\nRA01,5\r\nRS5871\r\n",
                   [](const Configuration& c) { return c.AnswerCode; }, "5871"},
        RecordCase{"rings", "RR4\r\n", [](const Configuration& c) { return c.RingNumber; }, "4"},
        RecordCase{"LF after CR belongs to the line end", "RS1234\r\nRR3\r\n",
                   [](const Configuration& c) { return c.AnswerCode + "|" + c.RingNumber; }, "1234|3"},
        RecordCase{"only Complete: nothing changes", "Complete\r\n",
                   [](const Configuration& c) { return c.AnswerCode + c.AutoDial[1]; }, ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return "case" + std::to_string(info.index); });

// T1, T2 and T3 records carry a two-digit memory number that is offset by 10, 40 and 20: T2 01 is
// macro 41, and T3 01 is DTMF 21. The "code 0" file is built with an explicit length of 8 so its
// embedded NUL byte stays in the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtcRecords,
    ::testing::Values(
        RecordCase{"remote base memory 15", "T1051470003052431\r\n",
                   [](const Configuration& c) {
                     // "T1051470003052431" traced: memory 05 is slot 15, then 7 frequency digits
                     // "1470003", 2 CTCSS digits "05", 1 CTCSS mode "2" and 1 radio mode "4".
                     return c.FreqString[15] + "|" + c.CTCSS[15] + "|" + c.CTCSSMode[15] + "|" + c.RadioMode[15];
                   },
                   "1470003|05|2|4"},
        RecordCase{"short data give short fields", "T10214700\r\n",
                   [](const Configuration& c) { return c.FreqString[12] + "|" + c.CTCSS[12]; }, "14700|"},
        RecordCase{"memory numbered 00 is memory 10", "T1001460003101\r\n",
                   [](const Configuration& c) { return c.FreqString[10]; }, "1460003"},
        RecordCase{"DTMF memory 21", "T3" "01" "123#xy\r\n", [](const Configuration& c) { return c.DTMF[21]; },
                   "1 2 3 #"},
        RecordCase{"two data characters only", "T305ab\r\n", [](const Configuration& c) { return c.DTMF[25]; }, ""},
        RecordCase{"message macro words", std::string("T201\x01\x02\r\n"),
                   [](const Configuration& c) { return c.MessageMacro[41]; }, "ONE TWO"},
        RecordCase{"code 0 is ZERO", std::string("T230\x00\x1e\r\n", 8),
                   [](const Configuration& c) { return c.MessageMacro[70]; }, "ZERO A"},
        RecordCase{"no words leave the macro", "T202\r\n", [](const Configuration& c) { return c.MessageMacro[42]; },
                   ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return "case" + std::to_string(info.index); });

// Each case holds one bad slot or memory number, or a control character, and must make the decoder
// return an error instead of storing it.
TEST(OptionRecords, BadNumbersStopTheDecodeAndKeepWhatCameBefore) {
  struct Case {
    bool ap;
    std::string file;
  };
  const Case cases[] = {
      {true, "RS77\r\nRA00,123\r\n"},  // slot 0 (the answer code is read after RA: not reached)
      {true, "RA5,123\r\n"},           // no two-digit number
      {true, "RT\r\n"},
      {false, "T131146\r\n"},            // memory 41
      {false, "T1O1146\r\n"},            // a letter O
      {false, "T231\x01\r\n"},           // message 71
      {false, "T1011470003052431\r\nT3xx\r\n"},
      // A control character would go back to the controller inside a command.
      {true, "RS12\n34\r\n"},  // an LF alone does not end a line
      {true, "RA05,555\t1212\r\n"},
      {true, "RT07,1\x01" "900\r\n"},
      {true, "RR\x1b" "4\r\n"},
  };
  // The ap flag picks the decoder, and every case is decoded into a fresh Configuration.
  for (const Case& c : cases) {
    Configuration cfg;
    auto error = c.ap ? DecodeApRecords(c.file, cfg) : DecodeRtcRecords(c.file, cfg);
    EXPECT_TRUE(error) << c.file;
  }
  // The mixed T1/T3 file is decoded again to show that the good T1 record was already stored when
  // the bad T3 record stopped the decode.
  Configuration cfg;
  EXPECT_TRUE(DecodeRtcRecords("T1011470003052431\r\nT3xx\r\n", cfg));
  EXPECT_EQ(cfg.FreqString[11], "1470003");  // the T1 records were done before the T3 ones
}

TEST(OptionRecords, FilesOfAnyLengthAreReadToTheEnd) {
  // 300 autodial records and a blank line after each: far beyond an 8-bit line count.
  std::string file;
  // 4 rounds of 75 slots give 300 records and 300 blank lines. The value round*1000+slot makes the
  // last round win, so slot 1 ends as 3001 and slot 75 as 3075.
  for (int round = 0; round < 4; ++round)
    for (int slot = 1; slot <= 75; ++slot) {
      char rec[32];
      std::snprintf(rec, sizeof rec, "RA%02d,%d\r\n\r\n", slot, round * 1000 + slot);
      file += rec;
    }
  // The RS record after all 600 lines shows the decode went on to the final record.
  file += "RS999\r\n";
  Configuration c;
  ASSERT_FALSE(DecodeApRecords(file, c));
  EXPECT_EQ(c.AutoDial[1], "3001");
  EXPECT_EQ(c.AutoDial[75], "3075");
  EXPECT_EQ(c.AnswerCode, "999");
}

// Encodes a filled record with EncodeApRecords/EncodeRtcRecords, then decodes it back into an
// empty Configuration.
TEST(OptionRecords, TheRecordsAControllerSendsDecodeToItsRecord) {
  Configuration rec;
  rec.HasRTC = true;
  FillDefaults(rec);
  rec.AutoDial[7] = "5551234";
  rec.AutoDial[150] = "5559999";  // beyond two digits: not sent
  rec.TollRestrict[3] = "1900";
  rec.AnswerCode = "1234";
  rec.RingNumber = "5";
  rec.FreqString[33] = "1449001";
  rec.CTCSS[33] = "7";
  rec.CTCSSMode[33] = "1";
  rec.RadioMode[33] = "5";
  rec.MessageMacro[55] = "THIS IS ZERO DVR3";
  rec.DTMF[44] = "1 2 * #";
  std::string ap, rtc;
  // Each record is followed by CR LF CR LF, so the decoders must pass over the blank line between
  // records.
  for (const std::string& r : EncodeApRecords(rec)) ap += r + "\r\n\r\n";  // as the capture writes chunks
  for (const std::string& r : EncodeRtcRecords(rec)) rtc += r + "\r\n\r\n";
  Configuration back;
  ASSERT_FALSE(DecodeApRecords(ap, back));
  ASSERT_FALSE(DecodeRtcRecords(rtc, back));
  EXPECT_EQ(back.AutoDial[7], "5551234");
  EXPECT_EQ(back.AutoDial[150], "");
  EXPECT_EQ(back.TollRestrict[3], "1900");
  EXPECT_EQ(back.AnswerCode, "1234");
  EXPECT_EQ(back.RingNumber, "5");
  // Only memory 33 was set, so every other memory must come back empty. CTCSS "7" returns as "07",
  // padded to two digits.
  for (int m = 11; m <= 40; ++m)  // an empty memory ("NONE") is not sent
    EXPECT_EQ(back.FreqString[m] + back.CTCSS[m] + back.CTCSSMode[m] + back.RadioMode[m],
              m == 33 ? "1449001" "07" "1" "5" : "")
        << m;
  EXPECT_EQ(back.MessageMacro[55], "THIS IS ZERO DVR3");
  EXPECT_EQ(back.MessageMacro[41], "");  // "NONE STORED" is not sent
  EXPECT_EQ(back.DTMF[44], "1 2 * #");
  EXPECT_EQ(back.DTMF[21], "");
}

TEST(OptionRecords, LoadersShowTheirWindowAndReportWithTheirNames) {
  test::TempDir dir;
  test::writeFile(dir / "ap.mem", "RA00,1\r\n");
  test::writeFile(dir / "rtc.mem", "T1991\r\n");
  Configuration c;
  ScriptedUi ui;
  // Slot 00 and memory 99 (slot 109) are both out of range. A missing file must also give
  // kTransferFailed and its own message box.
  EXPECT_EQ(LoadAPEram(c, ui, dir / "ap.mem"), kTransferFailed);
  EXPECT_EQ(LoadRTCEram(c, ui, dir / "rtc.mem"), kTransferFailed);
  EXPECT_EQ(LoadRTCEram(c, ui, dir / "missing.mem"), kTransferFailed);
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].text.find("Location = LoadEram: LoadAPEram"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("Error in Autopatch download"), std::string::npos);
  EXPECT_NE(boxes[1].text.find("Location = LoadEram: LoadRTCEram"), std::string::npos);
  EXPECT_NE(boxes[1].text.find("Error in RTC download"), std::string::npos);
  EXPECT_NE(boxes[2].text.find("Error in RTC download"), std::string::npos);
  EXPECT_EQ(ui.events.front().title, "Decode AP");
  EXPECT_EQ(ui.events.front().text, "Decoding Autopatch Data");
  // Every progress window that was shown must be hidden again, on the failure paths too.
  EXPECT_EQ(ui.count(UiEvent::Kind::ProgressShown), ui.count(UiEvent::Kind::ProgressHidden));

  test::writeFile(dir / "good.mem", "RS5871\r\nComplete\r\n");
  ScriptedUi quiet;
  // A good file returns kTransferOk and shows no message box.
  EXPECT_EQ(LoadAPEram(c, quiet, dir / "good.mem"), kTransferOk);
  EXPECT_TRUE(quiet.messages().empty());
}

// Captures saved with LF line ends are loaded through RecordLineEnds::Lf, whether the AP file ends
// its lines with LF, CR LF or a doubled LF.
TEST(OptionRecords, ACaptureKeptUnderLinuxIsReadWhereItLies) {
  test::TempDir dir;
  ScriptedUi ui;
  Configuration rec;
  rec.HasRTC = true;
  FillDefaults(rec);
  rec.AutoDial[7] = "5551234";
  rec.TollRestrict[3] = "1900";
  rec.FreqString[33] = "1449001";
  rec.CTCSS[33] = "7";
  rec.CTCSSMode[33] = "1";
  rec.RadioMode[33] = "5";
  rec.MessageMacro[55] = "THIS IS ZERO DVR3";
  rec.DTMF[44] = "1 2 * #";
  // LF alone, CR LF, or both in one file: every record is read, and no copy is left.
  for (const std::string end : {"\n", "\r\n", "\n\n"}) {
    std::string ap, rtc;
    for (const std::string& r : EncodeApRecords(rec)) ap += r + end;
    // The RTC capture always uses LF, then a final "Complete" with CR LF, so one file mixes both
    // kinds of line end.
    for (const std::string& r : EncodeRtcRecords(rec)) rtc += r + "\n";
    test::writeFile(dir / "ap.mem", ap);
    test::writeFile(dir / "rtc.mem", rtc + "Complete\r\n");
    Configuration back;
    ASSERT_EQ(LoadAPEram(back, ui, dir / "ap.mem", RecordLineEnds::Lf), kTransferOk);
    ASSERT_EQ(LoadRTCEram(back, ui, dir / "rtc.mem", RecordLineEnds::Lf), kTransferOk);
    EXPECT_EQ(back.AutoDial[7], "5551234");
    EXPECT_EQ(back.TollRestrict[3], "1900");
    EXPECT_EQ(back.FreqString[33], "1449001");
    EXPECT_EQ(back.MessageMacro[55], "THIS IS ZERO DVR3");
    EXPECT_EQ(back.DTMF[44], "1 2 * #");
  }
  EXPECT_TRUE(ui.messages().empty());
  // The directory must hold only the two files written here, so the loaders left behind no
  // converted copy of either capture.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

}  // namespace
}  // namespace korvo
