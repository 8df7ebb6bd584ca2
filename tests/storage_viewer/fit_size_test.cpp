/*
 * Checks two integer helpers against tables of hand-worked rows: MulDiv, which gives a * b / c
 * rounded, and FitSize, which scales a source size to a box in proportion, either covering the box
 * or fitting inside it. MulDiv reports a zero divisor or an overflow by returning -1, while
 * FitSize throws on a zero height. Rows run under a trace of their inputs, and the expectations
 * are non-fatal, so one bad row does not hide those after it.
 */
#include "storage_viewer/fit_size.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "storage_viewer/mul_div.h"

namespace tovane {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A result of -1 is ambiguous: it stands for failure, but -1 * 1 / 2 is -0.5 and also rounds to
// -1. Only the quotient has to fit in 32 bits, so kMax * 2 / 2 gives kMax while kMax * 2 / 1 gives
// -1.
TEST(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, expected;
  } const cases[] = {
      {10, 10, 3, 33},           // 33.33
      {20, 10, 3, 67},           // 66.67
      {1, 1, 2, 1},              // 0.5 up
      {3, 1, 2, 2},              // 1.5 up
      {-1, 1, 2, -1},            // -0.5 away from zero
      {1, -3, 2, -2},            // -1.5
      {-3, -1, 2, 2},            // 1.5
      {3, 1, -2, -2},            // -1.5
      {-3, 1, -2, 2},            // 1.5
      {5, 1, 4, 1},              // 1.25
      {-5, 1, 4, -1},            // -1.25
      {0, 12345, 7, 0},          //
      {101, 50, 100, 51},        // 50.5: the FitSize case
      {1, 65536, 3, 21845},      // a resampling step
      {kMax, kMax, kMax, kMax},  // the 64-bit product is needed
      {kMax, 2, 2, kMax},        //
      {kMin, 1, 1, kMin},        //
      {kMin, kMin, kMin, kMin},  // product 2^62
      {kMin, -1, 1, -1},         // 2^31 does not fit
      {kMax, 2, 1, -1},          // overflow
      {kMax, kMax, 1, -1},       // overflow
      {1, 1, 0, -1},             // division by zero
      {0, 0, 0, -1},             //
      {65535, 65536, 65536, 65535},
      {32768, 1, 65536, 1},  // exactly half
      {32767, 1, 65536, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << "MulDiv(" << t.a << ", " << t.b << ", " << t.c << ")");
    EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.expected);
  }
}

// One side takes the box's length and the other follows by ratio. For 400x300 into 100x100, cover
// pins the height and gives 400 * 100 / 300 = 133 wide; fit pins the width and gives 300 * 100 /
// 400 = 75 high.
TEST(FitSizeTest, WorkedExamples) {
  struct Case {
    int32_t src_w, src_h, box_w, box_h;
    bool cover;
    int32_t new_w, new_h;
  } const cases[] = {
      {400, 300, 100, 100, true, 133, 100},
      {400, 300, 100, 100, false, 100, 75},
      {300, 400, 100, 100, true, 100, 133},
      {300, 400, 100, 100, false, 75, 100},
      {101, 100, 50, 50, true, 51, 50},  // 50.5 rounds up
      {200, 100, 100, 50, true, 100, 50},
      {200, 100, 100, 50, false, 100, 50},
      {400, 300, 105, 105, true, 140, 105},  // the storage window's tiles
      {300, 400, 105, 105, true, 105, 140},
      {64, 64, 105, 105, true, 105, 105},
      {1, 1, 105, 105, true, 105, 105},
      {1000, 1, 105, 105, true, 105000, 105},
      {1000, 1, 105, 105, false, 105, 0},  // 0.105 rounds to nothing
      // Products beyond 32 bits still compare exactly.
      {100000, 99999, 100000, 99998, true, 100000, 99999},
      {100000, 99999, 100000, 99998, false, 99999, 99998},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.src_w << "x" << t.src_h << " into " << t.box_w << "x" << t.box_h
                                    << (t.cover ? " cover" : " fit"));
    // No row expects a negative size, so an output that FitSize leaves unwritten fails the
    // comparison.
    int32_t w = -7, h = -7;
    FitSize(t.src_w, t.src_h, t.box_w, t.box_h, w, h, t.cover);
    EXPECT_EQ(w, t.new_w);
    EXPECT_EQ(h, t.new_h);
  }
}

TEST(FitSizeTest, ZeroHeightIsADivisionByZeroAndSetsNothing) {
  struct Case {
    int32_t src_w, src_h, box_w, box_h;
  } const cases[] = {{400, 0, 100, 100}, {400, 300, 100, 0}, {0, 0, 0, 0}};
  for (const Case& t : cases) {
    for (bool cover : {true, false}) {
      SCOPED_TRACE(testing::Message() << t.src_w << "x" << t.src_h << " into " << t.box_w << "x" << t.box_h);
      // Values unlike any size in the rows, so finding them unchanged afterwards shows that the
      // throw came before either output was written.
      int32_t w = 11, h = 22;
      try {
        FitSize(t.src_w, t.src_h, t.box_w, t.box_h, w, h, cover);
        // Reached only when FitSize returns normally; without it a missing exception could go
        // unnoticed.
        ADD_FAILURE() << "no error";
      } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "division by zero");
      }
      EXPECT_EQ(w, 11);
      EXPECT_EQ(h, 22);
    }
  }
}

}  // namespace
}  // namespace tovane
