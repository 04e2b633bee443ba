#pragma once
// The elementary value checks. Each answers 0 for a valid text and 8 for an invalid one,
// and never changes its argument.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvo {

inline constexpr int kValid = 0;
inline constexpr int kInvalid = 8;

// Digits only, within 16-bit bounds (a five-digit text above 32767 never passes).
int CheckWholeNumber(std::string_view text, int16_t low, int16_t high);
// The same with 32-bit bounds.
int CheckWholeNumberLong(std::string_view text, int32_t low, int32_t high);
// Exactly "0" or "1".
int CheckFlag(std::string_view text);
// Between minimum and maximum characters, each one of the sixteen DTMF characters.
int CheckDtmfDigits(std::string_view text, int16_t minLength, int16_t maxLength);
// Speech time 0..15300 and, unless the pending ID time is 0, at most 60 x that time.
int CheckPendingIdSpeech(std::string_view speechTime, std::string_view pendingIdTime);

// Whether a text reads as a number in the general sense (blanks around it, a sign, a
// decimal point, an exponent); its value, when it does.
std::optional<double> numericValue(std::string_view text);
bool isDtmfCharacter(char c);
bool allDigits(std::string_view text);

}  // namespace korvo
