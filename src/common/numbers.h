#pragma once
// Text-to-number conversions that never fail: each caller names its fallback.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovane {

// A decimal integer with an optional leading '+' or '-' and at least one digit,
// nothing else (no blanks, no hex, no separators). Values outside signed 32 bits
// are not numbers. nullopt when the text is not such a number.
std::optional<int32_t> ParseDecimalInt(std::string_view text);

// ParseDecimalInt, or `fallback` when the text is not a number. The fixed
// fallbacks: 0 for copy counts and colour rules, -1 for sort numbers and channels.
int32_t DecimalIntOr(std::string_view text, int32_t fallback);

// a + b, held at the nearest end of 64 bits instead of wrapping: sums of the
// shop's figures over a long range (or of a report a hand edited) must never
// turn negative, and signed overflow is undefined besides.
int64_t SaturatingAdd(int64_t a, int64_t b);

// The decimal text of `value` with '0' put in front until it is `width` long;
// never cut. 7,4 -> "0007"; 12345,4 -> "12345"; -5,4 -> "00-5".
std::string IntToStrPadded(int64_t value, int width);

// A decimal number as the user's locale writes it: optional sign, digits with
// at most one `decimal_separator`, optional exponent (e/E, optional sign,
// digits); no thousands separators, no blanks. Parsed in 80-bit extended
// precision. nullopt when the text is not such a number.
std::optional<long double> ParseLocaleDecimal(std::string_view text, char decimal_separator);

}  // namespace tovane
