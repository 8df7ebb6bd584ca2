/*
 * Checks how a remaining length in millimetres becomes a text and a colour. RoundRemainingLength
 * divides by 1000 and rounds to two decimals, and RemainingLengthText and RemainingLengthColour
 * both work from that rounded value. RemainingLengthFromField turns a text field into the same
 * kind of value, with 0 for a field that does not parse.
 */
#include "printer_state/remaining_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tovane {
namespace {

struct LengthCase {
  long double millimetres;
  const char* text;
  uint32_t colour;
};

// The extended-precision rounding decides the thousandths digit 5 by the base-2
// value of v / 1000; these rows are the cases where double or decimal
// arithmetic would show something else.
TEST(RemainingLengthTest, RoundsInExtendedPrecision) {
  const LengthCase cases[] = {
      {2005, "2.01", kLengthLowColour},   {295, "0.29", kLengthLowColour},
      {125, "0.12", kLengthLowColour},    {375, "0.38", kLengthLowColour},
      {5005, "5", kLengthLowColour},      {10005, "10", kLengthMediumColour},
      {5000, "5", kLengthLowColour},      {5006, "5.01", kLengthMediumColour},
      {10000, "10", kLengthMediumColour}, {10006, "10.01", kLengthHighColour},
      {-1, "0", kLengthLowColour},        {0, "0", kLengthLowColour},
      {-4, "0", kLengthLowColour},  // rounds to negative zero, still "0"
      {-2500, "-2.5", kLengthLowColour},  {123456, "123.46", kLengthHighColour},
      {120000, "120", kLengthHighColour}, {1e18L, "1E15", kLengthHighColour},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.millimetres));
    const double r = RoundRemainingLength(c.millimetres);
    // Text and colour both come from the rounded r, so they agree at the limits: 5005 becomes 5,
    // which prints "5" and takes the low colour, although the unrounded 5.005 lies above 5.
    EXPECT_EQ(RemainingLengthText(r, '.'), c.text);
    EXPECT_EQ(RemainingLengthColour(r), c.colour);
  }
}

TEST(RemainingLengthTest, ExactMidpointsGoToTheEvenNeighbour) {
  // 0.125 is exact in binary and lies midway between 0.12 and 0.13, so the tie goes to the even
  // digit 2; 0.375 goes up to 0.38 by the same rule.
  EXPECT_EQ(RoundRemainingLength(125), RoundRemainingLength(120));
  EXPECT_EQ(RoundRemainingLength(375), RoundRemainingLength(380));
  EXPECT_EQ(RoundRemainingLength(5005), 5.0);  // exactly 5: the colour test is r <= 5
}

TEST(RemainingLengthTest, TextUsesTheGivenSeparatorAndDropsTrailingZeros) {
  EXPECT_EQ(RemainingLengthText(5.01, ','), "5,01");
  EXPECT_EQ(RemainingLengthText(-2.5, ','), "-2,5");
  EXPECT_EQ(RemainingLengthText(0.1, '.'), "0.1");
  EXPECT_EQ(RemainingLengthText(7.0, ','), "7");
  EXPECT_EQ(RemainingLengthText(-0.0, '.'), "0");
  EXPECT_EQ(RemainingLengthText(123456789012.34, '.'), "123456789012.34");
  EXPECT_EQ(RemainingLengthText(std::numeric_limits<double>::infinity(), '.'), "INF");
}

// The whole field must parse: "5006.4" with ',' gives 0, not the 5,01 that its leading 5006 alone
// would give. A leading space also makes it 0.
TEST(RemainingLengthTest, FieldIsParsedWithTheLocaleSeparator) {
  struct FieldCase {
    const char* field;
    char separator;
    const char* text;
  } cases[] = {
      {"5006", '.', "5.01"}, {"5006", ',', "5,01"},      {"5006,4", ',', "5,01"},
      {"5006.4", ',', "0"},  {"5006,4", '.', "0"},       {"", '.', "0"},
      {"abc", '.', "0"},     {"1.0065e4", '.', "10.06"}, {" 5006", '.', "0"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " sep " + c.separator);
    EXPECT_EQ(RemainingLengthText(RemainingLengthFromField(c.field, c.separator), c.separator), c.text);
  }
}

}  // namespace
}  // namespace tovane
