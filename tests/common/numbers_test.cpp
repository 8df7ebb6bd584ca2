/*
 * Checks the conversions between text and numbers. The parsers take the whole text or answer
 * nullopt, so stray blanks, foreign notations and values out of range never yield a partial
 * number, and DecimalIntOr turns that nullopt into a fallback.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

namespace tovane {
namespace {

TEST(ParseDecimalInt, AcceptsOnlyPlainSignedDecimals) {
  // Both ends of the int32_t range parse, and 2147483648, one above the top, is refused instead of
  // wrapping.
  struct Case {
    const char* text;
    std::optional<int32_t> want;
  } cases[] = {
      {"0", 0},          {"42", 42},      {"+7", 7},        {"-12", -12},        {"0012", 12},
      {"2147483647", 2147483647},         {"-2147483648", INT32_MIN},           {"2147483648", std::nullopt},
      {"", std::nullopt}, {" ", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"-", std::nullopt},
      {"0x10", std::nullopt}, {"$10", std::nullopt}, {"1.5", std::nullopt}, {"abc", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text=\"") + c.text + "\"");
    EXPECT_EQ(ParseDecimalInt(c.text), c.want);
  }
  EXPECT_EQ(DecimalIntOr(" ", -1), -1);
  EXPECT_EQ(DecimalIntOr("", 0), 0);
}

TEST(IntToStrPadded, PadsWithZerosAndNeverCuts) {
  EXPECT_EQ(IntToStrPadded(7, 4), "0007");
  EXPECT_EQ(IntToStrPadded(12345, 4), "12345");
  // The text -5 is padded as a whole, so the two zeros that fill it to four characters stand
  // before the sign.
  EXPECT_EQ(IntToStrPadded(-5, 4), "00-5");
  EXPECT_EQ(IntToStrPadded(12, 0), "12");
  EXPECT_EQ(IntToStrPadded(2016, 4), "2016");
  EXPECT_EQ(IntToStrPadded(3, 2), "03");
}

TEST(ParseLocaleDecimal, FollowsTheGivenSeparator) {
  EXPECT_EQ(ParseLocaleDecimal("2005", '.'), 2005.0L);
  EXPECT_EQ(ParseLocaleDecimal("2.5", '.'), 2.5L);
  EXPECT_EQ(ParseLocaleDecimal("2,5", ','), 2.5L);
  EXPECT_EQ(ParseLocaleDecimal("-1e3", '.'), -1000.0L);
  EXPECT_EQ(ParseLocaleDecimal(".5", '.'), 0.5L);
  EXPECT_EQ(ParseLocaleDecimal("2,5", '.'), std::nullopt);  // the other locale's separator
  // Grouping commas are refused even where the comma is not the decimal separator.
  EXPECT_EQ(ParseLocaleDecimal("1,000.5", '.'), std::nullopt);
  EXPECT_EQ(ParseLocaleDecimal("", '.'), std::nullopt);
  EXPECT_EQ(ParseLocaleDecimal("1e", '.'), std::nullopt);
  EXPECT_EQ(ParseLocaleDecimal("1.2.3", '.'), std::nullopt);
  // The form is valid, but the value exceeds long double, and nullopt is expected rather than
  // infinity.
  EXPECT_EQ(ParseLocaleDecimal("1e99999", '.'), std::nullopt);
}

}  // namespace
}  // namespace tovane
