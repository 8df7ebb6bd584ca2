#include "printer_state/remaining_length.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/numbers.h"

namespace tovane {

// The rounding below is only right with a 64-bit mantissa (x87 extended, as
// GCC and MinGW give on x86). A compiler without it needs an exact emulation,
// never a silent fallback to double.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the remaining-length rounding needs 80-bit extended long double");

double RoundRemainingLength(long double v) {
  // Each step is stored to a volatile so that the compiler neither merges
  // x * 100 with the division into v / 10 nor keeps a value in another
  // precision between steps; every step is rounded once, to extended.
  const int saved_mode = std::fegetround();
  if (saved_mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  volatile long double x = v / 1000.0L;
  volatile long double y = x * 100.0L;
  volatile long double n = std::nearbyint(static_cast<long double>(y));
  volatile long double r = n * 0.01L;  // 0.01L: the nearest 64-bit-mantissa value
  if (saved_mode != FE_TONEAREST) std::fesetround(saved_mode);
  return static_cast<double>(r);
}

double RemainingLengthFromField(std::string_view field, char decimal_separator) {
  const std::optional<long double> v = ParseLocaleDecimal(field, decimal_separator);
  return RoundRemainingLength(v ? *v : -1.0L);
}

std::string RemainingLengthText(double r, char decimal_separator) {
  if (r == 0) return "0";  // negative zero too
  if (std::isnan(r)) return "NAN";
  if (std::isinf(r)) return r < 0 ? "-INF" : "INF";

  // std::to_chars never looks at the C locale, so a window that has set
  // LC_NUMERIC cannot change what we write.
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::general, 15);
  std::string text(buf, result.ptr);

  // to_chars writes "1.5e+15"; the panel's form is "1.5E15" / "1.5E-5".
  std::string exponent;
  if (const size_t e = text.find('e'); e != std::string::npos) {
    size_t p = e + 1;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    while (p + 1 < text.size() && text[p] == '0') ++p;
    exponent = std::string("E") + (negative ? "-" : "") + text.substr(p);
    text.erase(e);
  }
  if (const size_t dot = text.find('.'); dot != std::string::npos) text[dot] = decimal_separator;
  return text + exponent;
}

uint32_t RemainingLengthColour(double r) {
  if (r <= 5) return kLengthLowColour;
  if (r <= 10) return kLengthMediumColour;
  return kLengthHighColour;
}

}  // namespace tovane
