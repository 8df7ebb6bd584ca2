#pragma once
// The remaining roll length: the printer reports it in millimetres and the
// panel shows metres with two decimals at most, on a background that warns
// when the roll runs low.
//
// The rounding is defined in 80-bit extended arithmetic (64-bit mantissa, each
// step rounded to nearest, ties to even), and its results differ from double
// or decimal arithmetic at the thousandths digit 5: 2005 gives 2.01 but 295
// gives 0.29, because what decides is the base-2 value of v / 1000. An exact
// base-2 midpoint goes to the even neighbour (125 -> 0.12, 375 -> 0.38).
#include <cstdint>
#include <string>
#include <string_view>

namespace tovane {

// Background colours as stored ($00BBGGRR).
inline constexpr uint32_t kLengthLowColour = 0x000000FF;     // clRed: 5 m or less
inline constexpr uint32_t kLengthMediumColour = 0x00004040;  // more than 5, up to 10 m
inline constexpr uint32_t kLengthHighColour = 0x00004000;    // more than 10 m

// v (millimetres) -> metres: x := v / 1000; y := x * 100; n := y rounded to an
// integer, ties to even; r := n * 0.01 (0.01 as its nearest 64-bit-mantissa
// value), every step in 80-bit extended precision; r is returned as a double.
double RoundRemainingLength(long double v);

// The field's text parsed with the locale's decimal separator, -1 when it is
// not a number (the empty text of a missing record included), then rounded as
// above. A missing record therefore shows as 0.
double RemainingLengthFromField(std::string_view field, char decimal_separator);

// r with at most 15 significant digits, no trailing zeros, no separator when
// whole, no thousands separators, `decimal_separator` for the point and a
// leading '-' when negative; zero (negative zero too) is "0". Values of 1e15
// and more are written in exponent form ("1E15"), infinities as "INF"/"-INF".
std::string RemainingLengthText(double r, char decimal_separator);

// r <= 5 -> kLengthLowColour; r <= 10 -> kLengthMediumColour; otherwise
// kLengthHighColour.
uint32_t RemainingLengthColour(double r);

}  // namespace tovane
