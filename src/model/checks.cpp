/*
 * Checks texts typed as setting values, answering kValid or kInvalid. numericValue reads a decimal
 * number with an optional exponent. The whole-number checks accept only digits and compare the
 * exact value with the bounds. CheckPendingIdSpeech joins both kinds of reading to compare one
 * field against another.
 */
#include "model/checks.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace korvo {

// Blanks and tabs around the number are ignored. At least one digit is required before or after
// the point, so ".5" and "5." are accepted but "+" and "." are not. D works as an exponent letter
// like E, so "1.5D2" reads as 150. A result that overflows to infinity, such as "1e999", is
// refused.
std::optional<double> numericValue(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::string_view t = text.substr(b, e - b);
  size_t p = 0;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  size_t digits = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p, ++digits;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E' || t[p] == 'd' || t[p] == 'D')) {
    size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    size_t expDigits = 0;
    while (q < t.size() && t[q] >= '0' && t[q] <= '9') ++q, ++expDigits;
    if (expDigits == 0) return std::nullopt;
    p = q;
  }
  if (p != t.size()) return std::nullopt;
  std::string s(t);
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  double v = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

bool allDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

// The value of a digits-only text, exact however many digits it has; false when it is
// beyond any bound a check can ask for.
bool digitsValue(std::string_view text, int64_t& value) {
  size_t p = 0;
  while (p + 1 < text.size() && text[p] == '0') ++p;
  std::string_view rest = text.substr(p);
  // 18 digits always fit in int64_t, so the loop below cannot overflow.
  if (rest.size() > 18) return false;
  value = 0;
  for (char c : rest) value = value * 10 + (c - '0');
  return true;
}

int checkWhole(std::string_view text, int64_t low, int64_t high) {
  // A sign is not a digit, so "-1" is refused even when low is negative.
  if (text.empty()) return kInvalid;
  // A text that does not read as a number cannot be compared; one that does is compared
  // by value. Only digits-only texts survive the final test, so their exact value decides.
  if (!allDigits(text)) return kInvalid;
  int64_t v = 0;
  if (!digitsValue(text, v)) return kInvalid;
  if (v < low || v > high) return kInvalid;
  return kValid;
}

}  // namespace

int CheckWholeNumber(std::string_view text, int16_t low, int16_t high) {
  return checkWhole(text, low, high);
}

int CheckWholeNumberLong(std::string_view text, int32_t low, int32_t high) {
  return checkWhole(text, low, high);
}

// Only the exact texts "0" and "1" are accepted; " 1" and "01" are not.
int CheckFlag(std::string_view text) { return (text == "0" || text == "1") ? kValid : kInvalid; }

bool isDtmfCharacter(char c) {
  // Only upper-case A-D count as letters.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#';
}

int CheckDtmfDigits(std::string_view text, int16_t minLength, int16_t maxLength) {
  if (text.empty()) return kInvalid;
  const auto n = static_cast<int64_t>(text.size());
  // Both length bounds are inclusive.
  if (n < minLength || n > maxLength) return kInvalid;
  for (char c : text)
    if (!isDtmfCharacter(c)) return kInvalid;
  return kValid;
}

int CheckPendingIdSpeech(std::string_view speechTime, std::string_view pendingIdTime) {
  if (CheckWholeNumber(speechTime, 0, 15300) != kValid) return kInvalid;
  auto pid = numericValue(pendingIdTime);
  if (!pid) return kInvalid;
  // A pending ID time of 0 accepts any valid speech time.
  if (*pid == 0) return kValid;
  int64_t speech = 0;
  // speechTime has already passed the digits-only check, so this reading cannot fail.
  digitsValue(speechTime, speech);
  // The speech time may be at most 60 times the pending ID time: 120 against 2 passes, 121 fails.
  return static_cast<double>(speech) <= 60.0 * *pid ? kValid : kInvalid;
}

}  // namespace korvo
