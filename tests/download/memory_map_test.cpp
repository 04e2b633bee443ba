/*
 * Tests the memory map and the ERAM decoder. The map's fields must tile the decoded bytes in
 * address order, under the step names the decoder reports. Single bytes are patched into a
 * default-encoded image to check the text each setting decodes to. Captures with addresses,
 * without them, or with LF endings must decode alike, and FindAddressMismatch must find the first
 * misplaced label. Encoding then decoding must reach a fixed point. Broken captures must fail in
 * the expected step, keeping what earlier steps decoded, and LoadEram must report such failures
 * through its UI.
 */
#include "download/memory_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "download/option_memories.h"
#include "model/settings.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using S = SettingId;

// A controller's memory with every default in it: each case then changes a few bytes.
EramImage defaultImage() {
  // HasRTC is set before FillDefaults, so the clock board's ranges are also filled with their
  // defaults.
  Configuration c;
  c.HasRTC = true;
  FillDefaults(c);
  return EncodeEram(c);
}

Configuration decoded(const EramImage& image) {
  Configuration c;
  // The image goes through EramCaptureText, so decoding starts from the same text form a download
  // writes.
  auto failure = DecodeEram(EramCaptureText(image), c);
  // The streamed text is evaluated only when the check fails, that is when `failure` is set, so
  // dereferencing it there is sound. The record is returned either way.
  EXPECT_FALSE(failure) << failure->step << ": " << failure->text;
  return c;
}

// Returns the IEEE-754 bits of a float, most significant byte first. For example, 2.5f is
// 0x40200000, giving {64, 32, 0, 0}, the bytes used in the "set point 2.5" case.
std::vector<uint8_t> floatBytes(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits)};
}

TEST(MemoryMap, FieldsCoverTheDecodedMemoryOnceInAddressOrder) {
  // `next` is where the following field must start: fields may neither overlap nor leave gaps.
  int next = 0;
  for (const MemoryField& f : MemoryMap()) {
    ASSERT_EQ(f.address, next) << f.step;
    ASSERT_GT(f.width, 0);
    ASSERT_NE(std::string(f.step), "");
    next += f.width;
  }
  // The widths add up to exactly the number of bytes the decoder reads.
  EXPECT_EQ(next, kEramDecodedBytes);
}

TEST(MemoryMap, StepLabelsAreNamedAsTheDecoderReportsThem) {
  // Returns the step of the field holding the address, or an empty string when no field does.
  auto stepAt = [](int address) {
    for (const MemoryField& f : MemoryMap())
      if (address >= f.address && address < f.address + f.width) return std::string(f.step);
    return std::string();
  };
  EXPECT_EQ(stepAt(0), "PreAccess Prefix (0-3)");
  EXPECT_EQ(stepAt(119), "CW ID (102-120)");  // the CW ID lengths belong to the CW step
  EXPECT_EQ(stepAt(129), "Voice ID (112-128)");
  EXPECT_EQ(stepAt(1671), "Courtesy Tone(712 - 1671)");
  EXPECT_EQ(stepAt(2468), "ID Extras (2460 - 2468)");
  EXPECT_EQ(stepAt(4057), "TOT Reset(4075, 4075, 4076)");
}

// One case: the bytes are written starting at `address`, then setting `id` at indexes i and j must
// read back as `expected`.
struct ByteCase {
  const char* what;
  int address;
  std::vector<uint8_t> bytes;
  SettingId id;
  int i, j;
  std::string expected;
};

class DecodeBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(DecodeBytes, GivesTheSettingItsText) {
  const ByteCase& c = GetParam();
  EramImage image = defaultImage();
  // Only the patched bytes change; every other byte keeps its default value.
  for (size_t k = 0; k < c.bytes.size(); ++k) image[static_cast<size_t>(c.address) + k] = c.bytes[k];
  Configuration cfg = decoded(image);
  EXPECT_EQ(settingValue(cfg, c.id, c.i, c.j), c.expected) << c.what;
}

const uint8_t N = 0;  // readability: the byte that ends a text

// Cases are named by index because the descriptions contain spaces. Worked examples: 0xF4, 0x01
// read low byte first is 500; 255, 1 is 255 + 256 = 511; the set point 2.5 is kept times 100 as
// "250"; 0.125 and 0.375 give 12.5 and 37.5, which round half to even as 12 and 38.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBytes,
    ::testing::Values(
        ByteCase{"empty pre-access code", 0, {N, N, N, N}, S::PreAccessPrefix, 0, 0, "0"},
        ByteCase{"last byte of a text field never counts", 0, {'1', '2', '3', '4'}, S::PreAccessPrefix, 0, 0, "123"},
        ByteCase{"empty pad test prefix stays empty", 4, {N, N, N, N, N, N}, S::DTMFTestPrefix, 0, 0, ""},
        ByteCase{"unlock code without a 0 byte", 81, {'1', '2', '3', '4', '5', '6', '7', '8', '9'},
                 S::CurrentPortUnlock, 2, 0, "12345678"},
        ByteCase{"say hour other than 0 or 1", 14, {5}, S::SayHour, 0, 0, "0"},
        ByteCase{"say hour 1", 14, {1}, S::SayHour, 0, 0, "1"},
        ByteCase{"first CW tone 0", 102, {0, 0}, S::CWTone1, 1, 0, "0"},
        ByteCase{"second CW tone 0", 108, {0, 0}, S::CWTone2, 1, 0, "0000"},
        ByteCase{"word, low byte first", 110, {0xF4, 0x01}, S::CWTone2, 2, 0, "500"},
        ByteCase{"meter word not in the table", 182, {63, 0}, S::Meter, 1, 0, ""},
        ByteCase{"meter volts", 184, {224, 0}, S::Meter, 2, 0, "1"},
        ByteCase{"calibration 255, 0 is 255", 198, {255, 0}, S::RealLow, 1, 0, "255"},
        ByteCase{"calibration 255, 1 is 511", 214, {255, 1}, S::MeterLow, 1, 0, "511"},
        ByteCase{"calibration 255, 255 is unset", 230, {255, 255}, S::RealHigh, 1, 0, "0"},
        ByteCase{"meter alarm 255 is none", 262, {255}, S::MeterNum, 1, 0, "0"},
        ByteCase{"meter alarm type 21", 270, {21}, S::MeterAlarmType, 1, 0, "1"},
        ByteCase{"meter alarm type 7 unchanged", 271, {7}, S::MeterAlarmType, 2, 0, "7"},
        ByteCase{"unset set point", 278, {255, 255, 255, 255}, S::MeterSetPoint, 1, 0, "0"},
        ByteCase{"zero set point", 278, {0, 0, 0, 0}, S::MeterSetPoint, 1, 0, "0"},
        ByteCase{"set point 2.5", 282, {64, 32, 0, 0}, S::MeterSetPoint, 2, 0, "250"},
        ByteCase{"negative set point", 278, floatBytes(-1.2f), S::MeterSetPoint, 1, 0, "-120"},
        ByteCase{"half to the even neighbour, down", 278, floatBytes(0.125f), S::MeterSetPoint, 1, 0, "12"},
        ByteCase{"half to the even neighbour, up", 278, floatBytes(0.375f), S::MeterSetPoint, 1, 0, "38"},
        ByteCase{"set point beyond 16 bits", 278, floatBytes(330.0f), S::MeterSetPoint, 1, 0, "33000"},
        ByteCase{"receiver macro above 90", 318, {120}, S::RcvMacroActive, 1, 0, "90"},
        ByteCase{"monthly setpoint day", 612, {23}, S::DOW, 1, 0, "3"},
        ByteCase{"monthly setpoint week", 612, {23}, S::Week, 1, 0, "2"},
        ByteCase{"weekly setpoint leaves the week", 613, {5}, S::Week, 2, 0, ""},
        ByteCase{"every hour", 632, {254}, S::Hours, 1, 0, "0A"},
        ByteCase{"unset hour", 632, {255}, S::Hours, 1, 0, "0"},
        ByteCase{"one-digit hour", 633, {7}, S::Hours, 2, 0, "07"},
        ByteCase{"one-digit minute", 652, {5}, S::Minutes, 1, 0, "05"},
        ByteCase{"macro 0 is macro 1", 672, {0}, S::MacroToRun, 1, 0, "01"},
        ByteCase{"unset macro", 672, {255}, S::MacroToRun, 1, 0, "0"},
        ByteCase{"courtesy P2Dur3(7)", 712 + 60 * 14 + 20 + 12, {0x10, 0x27}, S::Dur3, 2, 7, "10000"},
        ByteCase{"DTMF memory starting with a blank", 1686, {32, '1', 255}, S::DTMF, 1, 0, "NONE STORED"},
        ByteCase{"DTMF memory", 1697, {49, 50, 35, 255}, S::DTMF, 2, 0, "1 2 #"},
        ByteCase{"DTMF memory ends at its first 0", 1697, {49, N, 50, 255}, S::DTMF, 2, 0, "1"},
        ByteCase{"empty message", 2060, {N}, S::MessageMacro, 1, 0, "NONE STORED"},
        ByteCase{"255 is ZERO", 2070, {255, 1, N}, S::MessageMacro, 2, 0, "ZERO ONE"},
        ByteCase{"ID extras 255 leaves it", 2460, {255, 2}, S::ID1Extras, 1, 0, ""},
        ByteCase{"next ID extra unaffected", 2460, {255, 2}, S::ID2Extras, 1, 0, "2"},
        ByteCase{"ID extras of port 2 follow port 1's three", 2463, {1, 2, 3}, S::ID3Extras, 2, 0, "3"},
        ByteCase{"empty macro", 2469, {N}, S::Macro, 1, 0, "NONE STORED"},
        ByteCase{"255 extends a function number", 2485, {12, 255, 45, N}, S::Macro, 2, 0, "012 300"},
        ByteCase{"three extensions", 2469, {255, 255, 255, 26, N}, S::Macro, 1, 0, "791"},
        ByteCase{"the field's end ends the list", 3309, {1, 2, 3, 4, 255}, S::ShortMacro, 1, 0, "001 002 003 004"},
        ByteCase{"empty macro code", 3109, {N, 33}, S::MacroCode, 1, 0, ""},
        ByteCase{"macro code nibbles, low first", 3114, {33, 179, N}, S::MacroCode, 2, 0, "123*"},
        ByteCase{"short macro code", 3559, {0xC1, 0xBA, 0x0D, N}, S::ShortMacroCode, 1, 0, "1#0*A"},
        ByteCase{"remote base prefix", 3909, {48, 55, N, N, N, N}, S::RemoteBasePrefix, 0, 0, "07"},
        ByteCase{"prefix marks left out", 3909, {252, 'B', 253, '4', N, N}, S::RemoteBasePrefix, 0, 0, "B4"},
        ByteCase{"a prefix mark makes no room for the sixth byte", 3909, {49, 252, 50, 51, 52, 53},
                 S::RemoteBasePrefix, 0, 0, "1234"},
        ByteCase{"two prefix marks, no 0 byte", 3909, {253, 49, 252, 50, 51, 52}, S::RemoteBasePrefix, 0, 0, "123"},
        ByteCase{"five digits without a 0 byte", 3909, {49, 50, 51, 52, 53, 54}, S::RemoteBasePrefix, 0, 0,
                 "12345"},
        ByteCase{"frequency: 255 left out", 3946, {'1', '4', '6', 255, '5', '2', '0', '2'}, S::FreqString, 1, 0,
                 "146520"},
        ByteCase{"empty frequency", 3954, {N, '1'}, S::FreqString, 2, 0, "NONE STORED"},
        ByteCase{"terminator", 3920, {'B', 'C'}, S::Terminator, 0, 0, "B"}),
    [](const ::testing::TestParamInfo<ByteCase>& info) { return "case" + std::to_string(info.index); });

TEST(DecodeEram, IdentificationsKeepAsManyItemsAsTheirLengthSays) {
  EramImage image = defaultImage();
  // Only three of the four bytes written at 324 are kept, as "Q U E".
  image[117] = 3;  // CW ID 1 of port 1: three characters
  const uint8_t cw[] = {71, 82, 32, 53};
  std::copy(std::begin(cw), std::end(cw), image.begin() + 324);
  image[118] = 40;  // port 2: a length beyond the field keeps every character
  image[339] = 99;  // port 2's field starts with a code that is no CW character
  image[124] = 2;   // voice ID 1 of port 2: two words
  const uint8_t voice[] = {1, 2, 3};
  // Two words are taken from the three bytes written for voice ID 1 of port 2.
  std::copy(std::begin(voice), std::end(voice), image.begin() + 414 + 22);
  image[130] = 0;  // voice ID 3 of port 2: no words
  Configuration c = decoded(image);
  EXPECT_EQ(c.CWID1[1], "Q U E");
  EXPECT_EQ(c.CWID1[2], "");
  EXPECT_EQ(c.VoiceID1[2], "ONE TWO");
  EXPECT_EQ(c.VoiceID3[2], "");
  // A CW ID that was not patched keeps its default.
  EXPECT_EQ(c.CWID2[3], "Q U E L L");
}

TEST(DecodeEram, AddressedAndBareAndLinuxLinesDecodeAlike) {
  const EramImage image = defaultImage();
  const std::string addressed = EramCaptureText(image);
  std::string bare, linux;
  for (size_t a = 0; a < image.size(); ++a) {
    // The same bytes written twice more: bare values with CRLF, and "address,value" with LF alone.
    bare += std::to_string(image[a]) + "\r\n";
    linux += std::to_string(a) + "," + std::to_string(image[a]) + "\n";
  }
  Configuration a, b, c;
  ASSERT_FALSE(DecodeEram(addressed, a));
  ASSERT_FALSE(DecodeEram(bare, b));
  ASSERT_FALSE(DecodeEram(linux, c));
  // The records are compared as their Settings base, so fields outside it play no part.
  EXPECT_TRUE(static_cast<Settings&>(a) == static_cast<Settings&>(b));
  EXPECT_TRUE(static_cast<Settings&>(a) == static_cast<Settings&>(c));
  EXPECT_EQ(a.HangTime[1], "50");
}

// A capture of the default memory, one line per address, as `lines` of "label,value".
std::vector<std::string> captureLines() {
  const EramImage image = defaultImage();
  std::vector<std::string> lines;
  for (size_t a = 0; a < image.size(); ++a) lines.push_back(std::to_string(a) + "," + std::to_string(image[a]));
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const char* end) {
  // Joins lines with the given ending after each one, the last included.
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

TEST(FindAddressMismatch, NamesTheFirstLineOutOfPlace) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    std::optional<long> address;  // where the first line out of place stands
    std::string label;
  };
  using L = std::vector<std::string>;
  const Case cases[] = {
      {"a whole capture", [](L&) {}, std::nullopt, ""},
      {"line 100 dropped", [](L& l) { l.erase(l.begin() + 100); }, 100, "101"},
      {"line 100 doubled", [](L& l) { l.insert(l.begin() + 100, l[100]); }, 101, "100"},
      {"the first line dropped", [](L& l) { l.erase(l.begin()); }, 0, "1"},
      {"only the last 38 lines, which the decoder does not read, shifted",
       [](L& l) { l.erase(l.begin() + kEramDecodedBytes); }, std::nullopt, ""},
      {"4058 lines", [](L& l) { l.resize(kEramDecodedBytes); }, std::nullopt, ""},
      {"no addresses", [](L& l) { for (auto& x : l) x = x.substr(x.find(',') + 1); }, std::nullopt, ""},
      {"labels that are no decimal numbers are not judged",
       [](L& l) {
         // Labels in hex, words, empty or negative are ignored rather than reported as mismatches.
         l[5] = "0x5,0";
         l[6] = "addr,0";
         l[7] = ",0";
         l[8] = "-8,0";
       },
       std::nullopt, ""},
      {"leading zeros and blanks name the same address", [](L& l) { l[9] = " 0009 ,0"; }, std::nullopt, ""},
      {"a label far too long", [](L& l) { l[3] = "100000000000000000003,0"; }, 3, "100000000000000000003"},
      {"a doubled line near the end of what is read",
       [](L& l) { l.insert(l.begin() + 4000, l[4000]); }, 4001, "4000"},
  };
  for (const Case& c : cases) {
    // Each case is checked with CRLF and with LF endings.
    for (const char* end : {"\r\n", "\n"}) {
      L lines = captureLines();
      c.change(lines);
      const auto got = FindAddressMismatch(joined(lines, end));
      ASSERT_EQ(got.has_value(), c.address.has_value()) << c.what;
      if (!got) continue;
      EXPECT_EQ(got->address, *c.address) << c.what;
      EXPECT_EQ(got->label, c.label) << c.what;
    }
  }
}

TEST(DecodeEram, EncodingThenDecodingIsAFixedPointOfTheImage) {
  // A record with a value of every kind, in the forms a loaded file holds.
  Configuration rec;
  rec.HasRTC = true;
  FillDefaults(rec);
  // The record's values are chosen to cover every kind of field, each written in the form a loaded
  // file holds.
  rec.PreAccessPrefix = "12";
  rec.HangTime[2] = "200";
  rec.TimeOut[3] = "32767";
  rec.Monthly[4] = "1";
  rec.Week[4] = "3";
  rec.DOW[4] = "5";
  rec.Hours[5] = "99";
  rec.Minutes[6] = "07";
  rec.MacroToRun[7] = "01";
  rec.MeterSetPoint[3] = "A1250";
  rec.RealLow[2] = "255";
  rec.Meter[3] = "6";
  rec.MeterAlarmType[4] = "2";
  rec.VoiceID2[3] = "ZERO THIS IS DVR19";
  rec.CWID1[2] = "K 9 X /";
  rec.MessageMacro[3] = "ZERO ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT";
  rec.Macro[5] = "001 300 600 791";
  rec.ShortMacro[6] = "255 001";
  rec.MacroCode[7] = "1234*#AB";
  rec.DTMF[8] = "1 2 3 A B C D * # 0";
  rec.FreqString[9] = "1470003";
  rec.RemoteBasePrefix = "B4";
  rec.ID2Extras[3] = "";
  rec.PLEncodePolarity[1] = "";
  rec.DTMFDur = "";
  const EramImage image = EncodeEram(rec);
  Configuration once;
  // The first decode must succeed; it yields `once`, the record that is encoded again.
  ASSERT_FALSE(DecodeEram(EramCaptureText(image), once));
  // The memory keeps no monthly flag: a setpoint that read back a week was a monthly one.
  once.Monthly[4] = "1";
  const EramImage again = EncodeEram(once);
  // The second encoding must match the first byte for byte; the streamed text names the first
  // address that differs.
  for (size_t a = 0; a < image.size(); ++a) EXPECT_EQ(again[a], image[a]) << "address " << a;
  EXPECT_EQ(once.VoiceID2[3], "ZERO THIS IS DVR19");
  EXPECT_EQ(once.CWID1[2], "K 9 X /");
  EXPECT_EQ(once.MessageMacro[3], "ZERO ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT");
  EXPECT_EQ(once.Macro[5], "001 300 600 791");
  // A stored 255 comes back as "255", so the text survives the round trip.
  EXPECT_EQ(once.ShortMacro[6], "255 001");  // 255 travels as 255, 0
  EXPECT_EQ(once.MacroCode[7], "1234*#AB");
  EXPECT_EQ(once.DTMF[8], "1 2 3 A B C D * # 0");
  EXPECT_EQ(once.MeterSetPoint[3], "-1250");
  EXPECT_EQ(once.Week[4], "3");
  EXPECT_EQ(once.DOW[4], "5");
  EXPECT_EQ(once.Hours[5], "0A");
  EXPECT_EQ(once.RealLow[2], "255");
  EXPECT_EQ(once.PLEncodePolarity[1], "");
  EXPECT_EQ(once.DTMFDur, "");
}

struct FailureCase {
  const char* what;
  // `file` builds the capture text when the case runs; `step` is where decoding must stop.
  std::function<std::string()> file;
  std::string step;
};

class DecodeFailures : public ::testing::TestWithParam<FailureCase> {};

// Returns the first `count` lines of the default image, each ending in CRLF. The line maker
// receives each address and its value; without one, each line is "address,value".
std::string imageLines(int count, const std::function<std::string(int, int)>& line = {}) {
  const EramImage image = defaultImage();
  std::string out;
  for (int a = 0; a < count; ++a)
    out += (line ? line(a, image[static_cast<size_t>(a)]) : std::to_string(a) + "," + std::to_string(image[static_cast<size_t>(a)])) +
           "\r\n";
  return out;
}

TEST_P(DecodeFailures, StopInTheStepAndNeverCrash) {
  Configuration c;
  // The decoder must return a failure rather than crash, and the failure must name a step and
  // carry some text.
  auto failure = DecodeEram(GetParam().file(), c);
  ASSERT_TRUE(failure) << GetParam().what;
  EXPECT_EQ(failure->step, GetParam().step) << GetParam().what;
  EXPECT_FALSE(failure->text.empty());
}

// An empty file fails at the first step and a file one line short at the last, while a bad value
// fails in the step reading that address.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeFailures,
    ::testing::Values(
        FailureCase{"empty file", [] { return std::string(); }, "PreAccess Prefix (0-3)"},
        FailureCase{"one line short", [] { return imageLines(4057); }, "TOT Reset(4075, 4075, 4076)"},
        FailureCase{"a value that is no number",
                    [] { return imageLines(4096, [](int a, int v) { return a == 300 ? std::string("3O0") : std::to_string(v); }); },
                    "Meter Alarm Setpoint (292-331)"},
        FailureCase{"a value above 255",
                    [] { return imageLines(4096, [](int a, int v) { return a == 16 ? std::string("256") : std::to_string(v); }); },
                    "Hang Time (15, 16, 17)"},
        FailureCase{"an empty line",
                    [] { return imageLines(4096, [](int a, int v) { return a == 2100 ? std::string() : std::to_string(v); }); },
                    "Message Macros (2060 - 2459)"},
        FailureCase{"a set point that is no number",
                    [] {
                      return imageLines(4096, [](int a, int v) {
                        // 0x7FC00000 read as a float is a quiet NaN; these four bytes replace
                        // addresses 290 to 293.
                        const int nan[] = {0x7F, 0xC0, 0, 0};
                        return std::to_string(a >= 290 && a < 294 ? nan[a - 290] : v);
                      });
                    },
                    "Meter Alarm Setpoint (292-331)"},
        FailureCase{"binary rubbish", [] { return std::string("\x01\xff\x00\x7f\x80\r\x1a", 7); },
                    "PreAccess Prefix (0-3)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "case" + std::to_string(info.index); });

TEST(DecodeEram, SettingsBeforeTheFailingStepStay) {
  Configuration c;
  // 4057 lines stop the decoder at its last step, TOT Reset.
  auto failure = DecodeEram(imageLines(4057), c);
  ASSERT_TRUE(failure);
  // Values decoded before the failure stay in the record, while the setting whose byte is missing
  // stays empty.
  EXPECT_EQ(c.TOTReset[1], "0");
  EXPECT_EQ(c.TOTReset[2], "0");
  EXPECT_EQ(c.TOTReset[3], "");
  EXPECT_EQ(c.IDStartSelect, "0");
  EXPECT_EQ(c.HangTime[3], "50");
}

TEST(LoadEram, ReportsTheStepAndHidesItsWindow) {
  test::TempDir dir;
  Configuration c;
  ScriptedUi ui;
  test::writeFile(dir / "short.mem", imageLines(4057));
  // The missing last line makes LoadEram return kTransferFailed and show one system error box.
  EXPECT_EQ(LoadEram(c, ui, dir / "short.mem"), kTransferFailed);
  ASSERT_EQ(ui.messages().size(), 1u);
  const MessageBoxSpec box = ui.messages()[0];
  EXPECT_EQ(box.title, "***** KORVO SYSTEM ERROR *****");
  EXPECT_NE(box.text.find("Location = LoadEram: LoadEram: TOT Reset(4075, 4075, 4076)"), std::string::npos);
  EXPECT_NE(box.text.find("Error in decoding download file"), std::string::npos);
  ASSERT_GE(ui.events.size(), 2u);
  // The progress window "Decoding ERAM" is shown first and hidden exactly once, even when decoding
  // fails.
  EXPECT_EQ(ui.events.front().kind, UiEvent::Kind::ProgressShown);
  EXPECT_EQ(ui.events.front().title, "Decoding ERAM");
  EXPECT_EQ(ui.events.front().text, "Decoding Controller Data");
  EXPECT_EQ(ui.count(UiEvent::Kind::ProgressHidden), 1);

  ScriptedUi ok;
  test::writeFile(dir / "good.mem", imageLines(4096));
  // A complete capture decodes with no message at all.
  EXPECT_EQ(LoadEram(c, ok, dir / "good.mem"), kTransferOk);
  EXPECT_TRUE(ok.messages().empty());

  ScriptedUi missing;
  // A file that does not exist also fails, with exactly one message.
  EXPECT_EQ(LoadEram(c, missing, dir / "none.mem"), kTransferFailed);
  EXPECT_EQ(missing.messages().size(), 1u);
}

}  // namespace
}  // namespace korvo
