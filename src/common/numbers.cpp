/*
 * Converts between text and numbers without exceptions for bad text: the parsers return nullopt,
 * and DecimalIntOr turns that into the caller's fallback. Each parser accepts the whole text or
 * nothing, so trailing characters make it fail. The functions share no state.
 */
#include "common/numbers.h"

#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstdlib>
#if !defined(_WIN32)
#include <locale.h>
#endif
#include <limits>

namespace tovane {

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can overflow only when both operands have the same sign, so the sign of `b` alone tells
  // which end was passed.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

std::optional<int32_t> ParseDecimalInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulate as a negative number so that INT32_MIN is reachable.
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Lets 2147483648 through, one more than the largest int32_t, because "-2147483648" needs it;
    // without the minus the range test below rejects it. Stopping here also keeps long digit
    // strings from overflowing `value`.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t DecimalIntOr(std::string_view text, int32_t fallback) {
  return ParseDecimalInt(text).value_or(fallback);
}

std::string IntToStrPadded(int64_t value, int width) {
  std::string s = std::to_string(value);
  // Testing for a positive width first keeps a negative one from turning into a huge size_t.
  if (width > 0 && s.size() < static_cast<size_t>(width)) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

std::optional<long double> ParseLocaleDecimal(std::string_view text, char decimal_separator) {
  // Validate the shape first, then hand a canonical "C" form to strtold so the
  // conversion is correctly rounded to the 64-bit mantissa.
  std::string canonical;
  canonical.reserve(text.size());
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical.push_back(text[i++]);
  bool digits = false;
  bool separator_seen = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      canonical.push_back(c);
    } else if (c == decimal_separator && !separator_seen) {
      separator_seen = true;
      // With ',' as separator, "1,5e3" becomes "1.5e3" and gives 1500. A second separator ends the
      // loop and is then refused as leftover text.
      canonical.push_back('.');
    } else {
      break;
    }
  }
  // Refuses a sign or separator standing alone, such as "-" or ",".
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    canonical.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical.push_back(text[i++]);
    bool exp_digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exp_digits = true;
      canonical.push_back(text[i]);
    }
    if (!exp_digits) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // strtold follows LC_NUMERIC; the canonical form uses '.', so parse it in a
  // way that cannot be confused by the process locale.
  errno = 0;
  char* end = nullptr;
  long double v = 0;
#if defined(_WIN32)
  v = std::strtold(canonical.c_str(), &end);
#else
  locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  v = strtold_l(canonical.c_str(), &end, c_locale);
  freelocale(c_locale);
#endif
  if (end == nullptr || *end != '\0') return std::nullopt;
  // A well-formed text can still be too large: strtold returns infinity for "1e99999", which
  // counts as no number here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace tovane
