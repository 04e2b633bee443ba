/*
 * Checks WavRecorder, which joins played WAV images and millisecond pauses into one PCM WAV file
 * on disk, and ParseWavImage, which reads an image's format and frame count. Nothing is written
 * before the first sound, and the first image fixes the file's format that later images must
 * match; canPlay answers that question without playing anything. After each accepted piece the
 * file holds a complete header whose RIFF and data sizes match what it took, and segments lists
 * each pause and sound with its frames. A failed write or a piece past the size limit sets
 * failed(), after which every play and canPlay fails.
 */
#include "platform/wav_recorder.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "link/tones.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// Reads a little-endian 32-bit value from the four bytes of b that start at offset at; the
// header's size and rate fields are stored this way.
uint32_t u32(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// A DTMF tone image for one low and one high frequency; the parse test shows it is 8000 Hz, 16-bit
// stereo, 480 frames, so 1920 bytes after the 44-byte header.
std::vector<uint8_t> digitImage(int low, int high) { return TonePairImage(low, high, kDtmfToneSeconds).bytes; }

TEST(WavRecorder, KeepsSoundsAndPausesInOrderInOneValidFile) {
  test::TempDir dir;
  WavRecorder rec(dir / "seq.wav");
  EXPECT_FALSE(std::filesystem::exists(rec.file())) << "nothing is written before the first sound";
  auto five = digitImage(770, 1336), star = digitImage(941, 1209);
  // A pause before the first sound is kept: 50 ms at 8000 Hz is 400 frames of 4 bytes, 1600 zero
  // bytes.
  rec.silence(50);
  ASSERT_TRUE(rec.play(five));
  rec.silence(0);  // no pause, nothing recorded
  rec.silence(25);
  ASSERT_TRUE(rec.play(star));
  EXPECT_EQ(rec.lastError(), "");

  std::string f = test::readFile(rec.file());
  // Worked size: 1600 bytes of pause, a 1920-byte tone, 25 ms as 200 frames of 800 bytes, and a
  // second tone, 6240 data bytes in all.
  const size_t data = 400 * 4 + 1920 + 200 * 4 + 1920;
  ASSERT_EQ(f.size(), 44 + data);
  EXPECT_EQ(f.substr(0, 4), "RIFF");
  // Bytes 8 to 39 hold the WAVE tag, the fmt chunk and the data tag, so the recording carries the
  // tones' own format.
  EXPECT_EQ(f.substr(8, 32), std::string(five.begin() + 8, five.begin() + 40)) << "the format of the tones";
  // The RIFF size counts everything after its own eight bytes: the data plus 36 header bytes.
  EXPECT_EQ(u32(f, 4), data + 36);
  EXPECT_EQ(u32(f, 24), 8000u);
  EXPECT_EQ(u32(f, 40), data);
  EXPECT_EQ(f.substr(44, 1600), std::string(1600, '\0'));
  EXPECT_EQ(f.substr(44 + 1600, 1920), std::string(five.begin() + 44, five.end()));
  EXPECT_EQ(f.substr(44 + 1600 + 1920, 800), std::string(800, '\0'));
  EXPECT_EQ(f.substr(44 + 1600 + 1920 + 800), std::string(star.begin() + 44, star.end()));

  // silence(0) adds no segment, so four remain: pause, tone, pause, tone.
  ASSERT_EQ(rec.segments.size(), 4u);
  EXPECT_FALSE(rec.segments[0].sound);
  EXPECT_EQ(rec.segments[0].frames, 400u);
  EXPECT_TRUE(rec.segments[1].sound);
  EXPECT_EQ(rec.segments[1].frames, 480u);
  EXPECT_EQ(rec.segments[2].frames, 200u);
}

TEST(WavRecorder, RefusesWhatItCannotAddToTheFile) {
  test::TempDir dir;
  WavRecorder rec(dir / "mixed.wav");
  // This first accepted image fixes the file's format.
  ASSERT_TRUE(rec.play(digitImage(697, 1209)));
  SoundBuffer mono;
  BuildWaveHeader(mono, 8000, 16, 0, 0.5, 0.5);
  std::vector<ToneEntry> tone{{1000, 0.5, 0}};
  SynthesizeTones(mono, tone, 0.01);
  // The buffer built here has a format other than the tones', so it is refused with an error about
  // the format and the file is left as it was.
  EXPECT_FALSE(rec.play(mono.bytes));
  EXPECT_NE(rec.lastError().find("format"), std::string::npos) << rec.lastError();
  EXPECT_FALSE(rec.play({1, 2, 3}));
  EXPECT_NE(rec.lastError().find("not a PCM WAV"), std::string::npos) << rec.lastError();
  // 1964 is the 44-byte header plus the single 1920-byte tone.
  EXPECT_EQ(test::readFile(rec.file()).size(), 1964u) << "the file keeps only what was accepted";
}

TEST(WavRecorder, SaysAheadWhatItCannotAdd) {
  test::TempDir dir;
  WavRecorder rec(dir / "ahead.wav");
  SoundBuffer mono;
  BuildWaveHeader(mono, 22050, 8, 0, 0.5, 0.5);
  std::vector<ToneEntry> tone{{1000, 0.5, 0}};
  SynthesizeTones(mono, tone, 0.01);
  std::string why;
  EXPECT_TRUE(rec.canPlay(mono.bytes, why)) << "an empty recording takes any PCM format";
  EXPECT_FALSE(rec.canPlay({'n', 'o', 't', 'e', 's'}, why));
  EXPECT_NE(why.find("not a PCM WAV"), std::string::npos) << why;
  // From here on canPlay compares against the recording's 8000 Hz format.
  ASSERT_TRUE(rec.play(digitImage(697, 1209)));
  why.clear();
  EXPECT_FALSE(rec.canPlay(mono.bytes, why)) << "the recording holds another format now";
  EXPECT_NE(why.find("8000 Hz"), std::string::npos) << why;
  EXPECT_TRUE(rec.canPlay(digitImage(770, 1336), why));
  EXPECT_TRUE(rec.segments.size() == 1u) << "asking plays nothing";
}

TEST(WavRecorder, UnwritableFileIsAnErrorNotACrash) {
  test::TempDir dir;
  // The folder does not exist, so the first write fails; the error names the path and the pending
  // pause is not kept as a segment.
  WavRecorder rec(dir / "no-such-folder" / "x.wav");
  rec.silence(10);
  EXPECT_FALSE(rec.play(digitImage(697, 1209)));
  EXPECT_NE(rec.lastError().find("no-such-folder"), std::string::npos) << rec.lastError();
  EXPECT_TRUE(rec.segments.empty());
}

// Sound that could not be written is a failure, said in lastError, and every later sound
// fails too: a recording with a hole in it is not the transmission that was asked for.
TEST(WavRecorder, EveryFailedWriteFailsThisAndEveryLaterSound) {
  test::TempDir dir;
  // A pipe cannot seek: the header's sizes could never be brought up to date.
  const auto fifo = dir / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader has it open, so this thread opens the read
  // end and swallows everything until the writer is gone.
  std::thread drain([&] {
    std::ifstream in(fifo, std::ios::binary);
    std::string sink((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  });
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* told;
  } cases[] = {
      {"a full disk", "/dev/full", "No space left on device"},
      {"a pipe", fifo, "Cannot update the header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Each recorder lives in its own block, so it is destroyed before the next case and before
      // drain is joined.
      WavRecorder rec(c.file);
      rec.silence(10);
      // /dev/full refuses every write with ENOSPC; the FIFO takes the bytes but cannot seek back
      // to rewrite the header.
      EXPECT_FALSE(rec.play(digitImage(697, 1209)));
      EXPECT_TRUE(rec.failed());
      EXPECT_NE(rec.lastError().find(c.file.string()), std::string::npos) << rec.lastError();
      EXPECT_NE(rec.lastError().find(c.told), std::string::npos) << rec.lastError();
      EXPECT_FALSE(rec.play(digitImage(697, 1209))) << "nothing goes on after a failure";
      std::string why;
      EXPECT_FALSE(rec.canPlay(digitImage(697, 1209), why));
      // No segment is kept for anything written around the failure, not even the pause that came
      // first.
      EXPECT_TRUE(rec.segments.empty());
    }
  }
  // Returns once the reader has reached the end of the pipe.
  drain.join();
}

// The sizes of a WAV file are 32 bits: a recording refuses to grow past them (here a small
// limit stands in for the 4 GiB) and stays a whole, valid file of what it took.
TEST(WavRecorder, RefusesToGrowPastTheSizeAWavFileCanDescribe) {
  test::TempDir dir;
  // A tone is 1920 bytes; a 10 ms pause is 80 frames of 4 bytes, 320 bytes.
  const size_t tone = 1920, pause10 = 80 * 4;
  struct Case {
    const char* name;
    std::function<bool(WavRecorder&)> last;  // the piece that would cross the limit
  } cases[] = {
      {"a sound", [](WavRecorder& r) { return r.play(digitImage(697, 1209)); }},
      {"a pause", [](WavRecorder& r) { r.silence(20); return !r.failed(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is 1920 * 2 + 320 + 100 = 4260 data bytes: the first three pieces fill 4160, and a
    // third tone (1920) or a 20 ms pause (160 frames, 640 bytes) would pass it. Both cases use the
    // same file, and the size checks below show each pass starts it over.
    WavRecorder rec(dir / "limit.wav", 2 * tone + pause10 + 100);
    ASSERT_TRUE(rec.play(digitImage(697, 1209)));
    rec.silence(10);
    ASSERT_TRUE(rec.play(digitImage(770, 1336)));
    // silence returns nothing, so the pause case turns failed() into its result.
    EXPECT_FALSE(c.last(rec));
    EXPECT_TRUE(rec.failed());
    EXPECT_NE(rec.lastError().find("the most a WAV file can describe"), std::string::npos) << rec.lastError();
    const std::string f = test::readFile(rec.file());
    const size_t data = 2 * tone + pause10;
    ASSERT_EQ(f.size(), 44 + data) << "nothing of the refused piece";
    EXPECT_EQ(u32(f, 4), data + 36);
    EXPECT_EQ(u32(f, 40), data);
    // The refusal leaves the recorder failed, so even a piece that would fit is refused.
    EXPECT_FALSE(rec.play(digitImage(697, 1209)));
  }
}

TEST(ParseWavImage, ReadsFormatAndRefusesMalformedImages) {
  auto good = digitImage(697, 1209);
  auto img = ParseWavImage(good);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->sampleRate, 8000u);
  EXPECT_EQ(img->channels, 2);
  EXPECT_EQ(img->bitsPerSample, 16);
  EXPECT_EQ(img->frames(), 480u);

  auto cut = good;
  cut.resize(100);  // the data size says more than is there: only whole frames that are there
  ASSERT_TRUE(ParseWavImage(cut));
  // 100 bytes leave 56 after the 44-byte header, which is 14 whole frames of 4 bytes.
  EXPECT_EQ(ParseWavImage(cut)->frames(), 14u);

  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  };
  // Offsets of the field each case spoils: 0 the RIFF tag, 8 the WAVE tag, 20 the audio format
  // where PCM is 1, 22 the channel count, 34 the bits per sample, 36 the data tag.
  for (const Case& c : {Case{"not RIFF", 0, 'X'}, Case{"not WAVE", 8, 'X'}, Case{"not PCM", 20, 3},
                        Case{"three channels", 22, 3}, Case{"24 bits", 34, 24}, Case{"no data chunk", 36, 'X'}}) {
    auto bad = good;
    bad[c.at] = c.value;
    EXPECT_FALSE(ParseWavImage(bad)) << c.name;
  }
  // 30 bytes end inside the fmt chunk, before the header is whole.
  EXPECT_FALSE(ParseWavImage(std::vector<uint8_t>(good.begin(), good.begin() + 30))) << "short";
}

}  // namespace
}  // namespace korvo
