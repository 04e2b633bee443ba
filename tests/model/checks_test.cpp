/*
 * Runs table-driven checks of the text validators, each of which returns kValid or kInvalid.
 * CheckWholeNumber and its Long form accept only plain digit strings inside an inclusive range.
 * CheckFlag accepts only 0 or 1, and CheckDtmfDigits accepts a keypad string of bounded length.
 * CheckPendingIdSpeech limits one value by another, while numericValue parses numbers far more
 * loosely.
 */
#include "model/checks.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

struct WholeCase {
  const char* text;
  int low, high;
  int expected;
};

TEST(CheckWholeNumber, Cases) {
  // Leading zeros are allowed, but a sign, blank, decimal point or exponent is not. A minus sign
  // is rejected even when the range includes negatives, as -1 in -5..5 shows.
  const WholeCase cases[] = {
      {"", 0, 255, kInvalid},       {"0", 0, 255, kValid},        {"255", 0, 255, kValid},
      {"256", 0, 255, kInvalid},    {"+5", 0, 255, kInvalid},     {"5.0", 0, 255, kInvalid},
      {"0005", 0, 10, kValid},      {"007", 0, 255, kValid},      {" 5", 0, 255, kInvalid},
      {"5 ", 0, 255, kInvalid},     {"1e2", 0, 255, kInvalid},    {"-1", -5, 5, kInvalid},
      {"0", 0, 0, kValid},          {"00", 0, 0, kValid},         {"1", 0, 0, kInvalid},
      {"32767", 0, 32767, kValid},  {"32768", 0, 32767, kInvalid}, {"40000", 0, 32767, kInvalid},
      {"9", 1, 8, kInvalid},        {"0", 1, 8, kInvalid},        {"abc", 0, 255, kInvalid},
      // Far beyond any integer: simply invalid, never an overflow.
      {"99999999999999999999", 0, 32767, kInvalid},
      {"00000000000000000000000000000000000000007", 0, 255, kValid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckWholeNumber(c.text, static_cast<int16_t>(c.low), static_cast<int16_t>(c.high)), c.expected)
        << "'" << c.text << "' in " << c.low << ".." << c.high;
}

// The Long form takes bounds up to 2147483647, and one past that is invalid.
TEST(CheckWholeNumberLong, BoundsBeyondSixteenBits) {
  EXPECT_EQ(CheckWholeNumberLong("35000", 0, 35000), kValid);
  EXPECT_EQ(CheckWholeNumberLong("35001", 0, 35000), kInvalid);
  EXPECT_EQ(CheckWholeNumberLong("2147483647", 0, 2147483647), kValid);
  EXPECT_EQ(CheckWholeNumberLong("2147483648", 0, 2147483647), kInvalid);
  EXPECT_EQ(CheckWholeNumberLong("123456789012345678901234", 0, 2147483647), kInvalid);
}

TEST(CheckFlag, OnlyExactZeroOrOne) {
  for (const char* ok : {"0", "1"}) EXPECT_EQ(CheckFlag(ok), kValid) << ok;
  for (const char* bad : {"2", "", " 1", "01", "true", "1 "}) EXPECT_EQ(CheckFlag(bad), kInvalid) << bad;
}

// The length must lie in lo..hi, and each character must be 0-9, *, # or upper-case A-D. An empty
// string fails even when lo is 0.
TEST(CheckDtmfDigits, Cases) {
  struct C {
    const char* text;
    int lo, hi, expected;
  } cases[] = {
      {"D", 1, 1, kValid},     {"DD", 1, 1, kInvalid},  {"12a", 1, 8, kInvalid}, {"*#AB", 1, 8, kValid},
      {"", 0, 8, kInvalid},    {"123456789", 1, 8, kInvalid}, {"12345678", 1, 8, kValid},
      {"1 2", 1, 8, kInvalid}, {"E", 1, 1, kInvalid},   {"0", 1, 1, kValid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckDtmfDigits(c.text, static_cast<int16_t>(c.lo), static_cast<int16_t>(c.hi)), c.expected)
        << c.text;
}

// A second value of 10 allows up to 600 and 9 allows up to 540, which is 60 per unit, while 0
// allows 15300. That second value may carry blanks but must be numeric.
TEST(CheckPendingIdSpeech, TiesSpeechToPendingId) {
  struct C {
    const char* speech;
    const char* pid;
    int expected;
  } cases[] = {
      {"600", "10", kValid},   {"601", "10", kInvalid}, {"540", "9", kValid},     {"600", "9", kInvalid},
      {"0", "", kInvalid},     {"15300", "0", kValid},  {"15301", "0", kInvalid}, {"100", "abc", kInvalid},
      {"abc", "10", kInvalid}, {"600", " 10 ", kValid}, {"", "10", kInvalid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckPendingIdSpeech(c.speech, c.pid), c.expected) << c.speech << " / '" << c.pid << "'";
}

// Unlike CheckWholeNumber, this accepts blanks, a sign, decimals and exponents. It returns nothing
// for an empty string, a lone point, a dangling exponent or trailing text.
TEST(NumericValue, GeneralNumberSense) {
  EXPECT_EQ(numericValue(" 12 "), 12.0);
  EXPECT_EQ(numericValue("-3.5"), -3.5);
  EXPECT_EQ(numericValue("1e3"), 1000.0);
  EXPECT_FALSE(numericValue(""));
  EXPECT_FALSE(numericValue("."));
  EXPECT_FALSE(numericValue("1e"));
  EXPECT_FALSE(numericValue("12abc"));
}

}  // namespace
}  // namespace korvo
