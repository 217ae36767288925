#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/NumberFormat.h"

namespace kp {

// Default number-to-text conversion, as the game's stored strings and
// displays expect it:
// - integers in plain decimal: 12, -7;
// - floating point in the shortest text that reads back to the same value,
//   whole values without decimals: 2.0f -> "2", 1.5f -> "1.5", 0.1f -> "0.1";
// - scientific form "1E+20", "1.5E-05" once the value has more than 15
//   integer digits (7 for float) or is below 0.0001 in magnitude;
// - "NaN", "Infinity", "-Infinity"; negative zero reads "0".
std::string ToText(int value);
std::string ToText(int64_t value);
std::string ToText(float value, NumberFormat format = {});
std::string ToText(double value, NumberFormat format = {});

// Reads a whole number written in format: optional sign, digits with at most
// one decimal separator (at least one digit overall), optional exponent
// (e or E, optional sign, digits), or one of the words ToText writes for
// NaN and infinities. No spaces, no digit grouping, nothing trailing.
// False, value untouched, otherwise (and when the value overflows double).
bool TryParseDouble(std::string_view text, NumberFormat format, double& value);
bool TryParseFloat(std::string_view text, NumberFormat format, float& value);

// Optional sign and decimal digits within the 32-bit range; nothing else.
// False, value untouched, otherwise.
bool TryParseInt32(std::string_view text, int& value);

}  // namespace kp
