/*
 * Checks the tone generator against values worked out in the test itself: the 44-byte WAVE header,
 * the 16-bit and 8-bit sample formulas, the channel modes, the DTMF keypad table and
 * PlayTonePair's output through a WavRecorder. BuildWaveHeader leaves the size fields zero, and
 * SynthesizeTones then appends the frames and fills those sizes in. The small readers below decode
 * little-endian fields straight from the bytes.
 */
#include "link/tones.h"

#include <gtest/gtest.h>

#include <cmath>

#include "link/link_test_helpers.h"
#include "platform/wav_recorder.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// The top byte is cast first so that a value of 128 or more is shifted as unsigned, not into an
// int's sign bit. For example, bytes A4 07 00 00 give 164 + 7 * 256 = 1956.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
// Reinterprets the field as a signed PCM sample, so 0xC000 reads as -16384.
int16_t s16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(u16(b, at)); }
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// The sample of two mixed DTMF tones, worked out here from the tone formula itself.
int16_t expectedDtmfSample(int f1, int f2, int n) {
  const double pi = 4 * std::atan(1.0);
  // Each tone has amplitude 0.25 at an 8000 Hz rate, so the sum lies within -0.5..0.5.
  double s = 0.25 * std::sin(n * 2 * pi * f1 / 8000.0) + 0.25 * std::sin(n * 2 * pi * f2 / 8000.0);
  // The sum is scaled by the 0.5 level and 32767, then floored, so the peak is at most
  // floor(8191.75) = 8191.
  return static_cast<int16_t>(std::floor(0.5 * s * 32767));
}

// There are 480 stereo 16-bit frames of 4 bytes, which gives 1920 data bytes. Adding the 44-byte
// header gives 1964, and the RIFF size leaves out its own 8 bytes, giving 1956.
TEST(ToneImage, DigitFiveIsThe1964ByteStereoImage) {
  auto pair = DtmfTonePair("5");
  ASSERT_TRUE(pair);
  EXPECT_EQ(*pair, (std::pair{770, 1336}));
  auto b = TonePairImage(770, 1336, kDtmfToneSeconds).bytes;
  ASSERT_EQ(b.size(), 1964u);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(u32(b, 4), 1956u);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u16(b, 20), 1);      // PCM
  EXPECT_EQ(u16(b, 22), 2);      // channels
  EXPECT_EQ(u32(b, 24), 8000u);  // sample rate
  EXPECT_EQ(u32(b, 28), 32000u);  // byte rate
  EXPECT_EQ(u16(b, 32), 4);      // block align
  EXPECT_EQ(u16(b, 34), 16);     // bits
  EXPECT_EQ(tag(b, 36), "data");
  EXPECT_EQ(u32(b, 40), 1920u);
  for (size_t i = 44; i < 48; ++i) EXPECT_EQ(b[i], 0) << "frame 0 is silent";
  // Frame 1 worked out by hand: 0.125 * (sin(0.6048) + sin(1.0493)) * 32767 = 5880.7.
  EXPECT_EQ(s16(b, 48), 5880);
  int peak = 0;
  for (int n = 0; n < 480; ++n) {
    int16_t left = s16(b, 44 + 4 * n), right = s16(b, 46 + 4 * n);
    ASSERT_EQ(left, expectedDtmfSample(770, 1336, n)) << "frame " << n;
    ASSERT_EQ(right, left) << "frame " << n;
    peak = std::max(peak, std::abs(static_cast<int>(left)));
  }
  // The 8191 ceiling is reached only if both sines peak on the same frame, so the lower bound
  // leaves 600 of room.
  EXPECT_GT(peak, 32767 / 4 - 600);  // about a quarter of full scale
  EXPECT_LE(peak, 32767 / 4);
}

// With no frames the image is only the header: the RIFF size is 44 - 8 = 36 and the data size is
// zero.
TEST(ToneImage, DurationZeroIsHeaderOnly) {
  auto b = TonePairImage(770, 1336, 0).bytes;
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(u32(b, 4), 36u);
  EXPECT_EQ(u32(b, 40), 0u);
}

// Mode 0 gives mono and modes 1 and 3 give stereo. Block align is channels * bits / 8 and byte
// rate is 11025 times that, so 16-bit stereo has 4-byte frames and 44100 bytes per second.
TEST(ToneImage, HeaderFollowsFormatAndChannelMode) {
  struct Case {
    int bits, mode;
    uint16_t channels, blockAlign;
    uint32_t byteRate;
  };
  for (const Case& c : {Case{8, 0, 1, 1, 11025}, Case{8, 1, 2, 2, 22050}, Case{16, 0, 1, 2, 22050},
                        Case{16, 3, 2, 4, 44100}}) {
    SoundBuffer buf;
    BuildWaveHeader(buf, 11025, c.bits, c.mode, 0.5, 0.5);
    ASSERT_EQ(buf.bytes.size(), 44u);
    EXPECT_EQ(u16(buf.bytes, 22), c.channels) << c.bits << "/" << c.mode;
    EXPECT_EQ(u32(buf.bytes, 24), 11025u);
    EXPECT_EQ(u32(buf.bytes, 28), c.byteRate) << c.bits << "/" << c.mode;
    EXPECT_EQ(u16(buf.bytes, 32), c.blockAlign) << c.bits << "/" << c.mode;
    EXPECT_EQ(u16(buf.bytes, 34), c.bits);
    EXPECT_EQ(u32(buf.bytes, 4), 0u) << "sizes are left to the synthesiser";
  }
}

TEST(ToneImage, SingleChannelModesLeaveTheOtherSilent) {
  // One tone at a quarter of the sample rate: samples 0, 1, 0, -1 times the level.
  std::vector<ToneEntry> tone{{2000, 1.0, 0}};
  SoundBuffer left, right;
  // Mode 2 puts the tone at the first level (0.5) in the left channel only. Mode 3 puts it at the
  // second level (0.25) in the right channel only.
  BuildWaveHeader(left, 8000, 16, 2, 0.5, 0.25);
  SynthesizeTones(left, tone, 0.001);
  BuildWaveHeader(right, 8000, 16, 3, 0.5, 0.25);
  SynthesizeTones(right, tone, 0.001);
  ASSERT_EQ(left.bytes.size(), 44u + 8 * 4);
  EXPECT_EQ(s16(left.bytes, 44 + 4), 16383);  // floor(0.5 * 1 * 32767)
  EXPECT_EQ(s16(left.bytes, 44 + 6), 0);
  EXPECT_EQ(s16(right.bytes, 44 + 4), 0);
  EXPECT_EQ(s16(right.bytes, 44 + 6), 8191);  // floor(0.25 * 1 * 32767)
  EXPECT_EQ(s16(left.bytes, 44 + 12), -16384);  // floor of -16383.5
}

// At 8 bits a sample is floor(level * s * 127) + 127, and 0.0005 s at 8000 Hz is 4 one-byte
// frames. Frame 1 (sin = 1) gives 254.
TEST(ToneImage, EightBitSamplesAreOffsetBy127) {
  std::vector<ToneEntry> tone{{2000, 1.0, 0}};
  SoundBuffer buf;
  BuildWaveHeader(buf, 8000, 8, 0, 1.0, 1.0);
  SynthesizeTones(buf, tone, 0.0005);  // 4 frames
  ASSERT_EQ(buf.bytes.size(), 48u);
  EXPECT_EQ(u32(buf.bytes, 40), 4u);
  EXPECT_EQ(buf.bytes[44], 127);
  EXPECT_EQ(buf.bytes[45], 254);
  EXPECT_EQ(buf.bytes[47], 0);  // floor(-127) + 127
  // SynthesizeTones writes the per-frame phase increment, 2 * pi * 2000 / 8000 = pi / 2, back into
  // the caller's ToneEntry.
  EXPECT_EQ(tone[0].phaseStep, 2 * (4 * std::atan(1.0)) * 2000 / 8000);
}

TEST(ToneTable, KeypadMatrixAndItsCodes) {
  struct Case {
    const char* code;
    int low, high;
  };
  const Case table[] = {
      {"1", 697, 1209},  {"2", 697, 1336},  {"3", 697, 1477},  {"A", 697, 1633},  {"13", 697, 1633},
      {"4", 770, 1209},  {"5", 770, 1336},  {"6", 770, 1477},  {"B", 770, 1633},  {"14", 770, 1633},
      {"7", 852, 1209},  {"8", 852, 1336},  {"9", 852, 1477},  {"C", 852, 1633},  {"15", 852, 1633},
      {"*", 941, 1209},  {"11", 941, 1209}, {"0", 941, 1336},  {"#", 941, 1477},  {"12", 941, 1477},
      {"D", 941, 1633},  {"16", 941, 1633},
  };
  for (const auto& c : table) {
    auto pair = DtmfTonePair(c.code);
    ASSERT_TRUE(pair) << c.code;
    EXPECT_EQ(*pair, (std::pair{c.low, c.high})) << c.code;
  }
  // Only upper-case letters and the exact codes match, so 0 is accepted but 00 and 10 are not.
  for (const char* none : {"a", "d", "10", "17", "", " 1", "E", "**", "00"})
    EXPECT_FALSE(DtmfTonePair(none)) << '"' << none << '"';
}

// The sound is stopped once before one segment is played, and the file holds exactly the
// TonePairImage bytes.
TEST(PlayTonePair, StopsAnyEarlierSoundAndPlaysOneImage) {
  test::TempDir dir;
  WavRecorder rec(dir / "pair.wav");
  EXPECT_TRUE(PlayTonePair(rec, 941, 1336, kDtmfToneSeconds));
  EXPECT_EQ(rec.stops, 1);
  ASSERT_EQ(rec.segments.size(), 1u);
  EXPECT_TRUE(rec.segments[0].sound);
  EXPECT_EQ(rec.segments[0].frames, 480u);
  auto expected = TonePairImage(941, 1336, kDtmfToneSeconds).bytes;
  EXPECT_EQ(test::readFile(rec.file()), std::string(expected.begin(), expected.end()));
}

// A 0 Hz pair is written as two 1 Hz tones, still 480 frames long.
TEST(PlayTonePair, ZeroHertzPlaysOneHertzForTheFullLength) {
  test::TempDir dir;
  WavRecorder rec(dir / "zero.wav");
  EXPECT_TRUE(PlayTonePair(rec, 0, 0, kDtmfToneSeconds));
  ASSERT_EQ(rec.segments.size(), 1u);
  EXPECT_EQ(rec.segments[0].frames, 480u);
  auto expected = TonePairImage(1, 1, kDtmfToneSeconds).bytes;
  EXPECT_EQ(test::readFile(rec.file()), std::string(expected.begin(), expected.end()));
  // 1 Hz over 60 ms stays far below any audible level.
  auto b = std::vector<uint8_t>(expected.begin(), expected.end());
  // The last frame is floor(0.5 * 0.5 * sin(0.3762) * 32767) = 3009, which is under the 4095
  // limit.
  EXPECT_LT(std::abs(s16(b, 44 + 4 * 479)), 32767 / 4 / 2);
}

}  // namespace
}  // namespace korvo
