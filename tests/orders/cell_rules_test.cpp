/*
 * Checks the rules that decide how one cell of the orders table is drawn, without drawing
 * anything. A fixed table goes through OrdersCellRule one column and row at a time, and the
 * returned paint instructions are compared with a list of cases. A second, shorter table covers a
 * splitter that ends the rows. Colour values and the placing of text inside a cell are checked
 * without a table, since those functions take only numbers and enums.
 */
#include "orders/cell_rules.h"

#include <gtest/gtest.h>

#include "orders/table_rows.h"

namespace tovane {
namespace {

// Rows: 1 splitter Group, 2 order (3 of 5), 3 continuation (4 of 4), 4 order
// (printed "0"), 5 splitter with no group (the next row is a splitter), 6
// splitter without a name, 7 order without printed cells, 8 the closing row.
OrdersTable Sample() {
  OrdersTable t;
  // The cases address these rows by index, with the header as row 0. Order matters: a splitter's
  // group runs down to the next splitter, so a row added before "*Lonely" changes the sums
  // expected for row 1.
  t.rows = {
      kHeader,
      {"*Group", " ", " ", " ", " "},
      {"1", "F", "A4", "3", "5"},
      {" ", " ", "B5", "4", "4"},
      {"2", "M", "A4", "0", "1"},
      {"*Lonely", " ", " ", " ", " "},
      {"*", " ", " ", " ", " "},
      {"3", "F", "A4", " ", "5"},
      kBlank,
  };
  return t;
}

TEST(OrdersCellRule, Cells) {
  using C = CellColours;
  using A = CellAlign;
  struct Case {
    const char* name;
    int col;
    int row;
    bool paint;
    bool check;
    const char* text;
    C colours;
    bool bold;
    A align;
    bool widen;
  } cases[] = {
      {"header: nothing painted, the check runs", 2, 0, false, true, "", C::kGrid, false, A::kLeft, false},
      {"splitter col 0: nothing at all", 0, 1, false, false, "", C::kGrid, false, A::kLeft, false},
      {"splitter col 1: nothing at all", 1, 1, false, false, "", C::kGrid, false, A::kLeft, false},
      {"splitter band with the name", 2, 1, true, true, "Group", C::kGreenWhite, true, A::kCentre, true},
      {"group printed sum (3+4+0)", 3, 1, true, true, "7", C::kGreenWhite, true, A::kRight, false},
      {"group ordered sum (5+4+1)", 4, 1, true, true, "10", C::kGreenWhite, true, A::kRight, false},
      {"no group: own blank text, grid colours", 3, 5, true, true, " ", C::kGrid, true, A::kRight, false},
      {"empty-name band", 2, 6, true, true, "", C::kGreenWhite, true, A::kCentre, true},
      {"a group without printed cells sums to 0", 3, 6, true, true, "0", C::kGreenWhite, true, A::kRight, false},
      {"sort: bold centred", 0, 2, true, true, "1", C::kGrid, true, A::kCentre, false},
      {"media: bold centred", 1, 2, true, true, "F", C::kGrid, true, A::kCentre, false},
      {"format: plain left", 2, 2, true, true, "A4", C::kGrid, false, A::kLeft, false},
      {"printed below ordered: olive", 3, 2, true, true, "3", C::kOliveWhite, true, A::kRight, false},
      {"printed equal to ordered: grid", 3, 3, true, true, "4", C::kGrid, true, A::kRight, false},
      {"printed 0: maroon whatever was ordered", 3, 4, true, true, "0", C::kMaroonWhite, true, A::kRight, false},
      {"printed blank with 5 ordered: olive", 3, 7, true, true, " ", C::kOliveWhite, true, A::kRight, false},
      {"ordered: plain right", 4, 2, true, true, "5", C::kGrid, false, A::kRight, false},
      {"closing row printed: grid colours", 3, 8, true, true, " ", C::kGrid, true, A::kRight, false},
      {"closing row format", 2, 8, true, true, " ", C::kGrid, false, A::kLeft, false},
  };
  const OrdersTable t = Sample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CellPaint p = OrdersCellRule(t, c.col, c.row);
    EXPECT_EQ(p.paint, c.paint);
    EXPECT_EQ(p.run_selection_check, c.check);
    // The two flags are compared first because they vary separately: the header is not painted but
    // still runs the check. For an unpainted cell the remaining values in the case are fillers and
    // are not compared.
    if (!c.paint) continue;
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.colours, c.colours);
    EXPECT_EQ(p.bold, c.bold);
    EXPECT_EQ(p.align, c.align);
    EXPECT_EQ(p.widen_to_column0, c.widen);
  }
}

TEST(OrdersCellRule, SplitterAsTheLastRowHasNoGroup) {
  OrdersTable t;
  // A group is made of the rows below its splitter, so the order above "*End" does not count. The
  // cell falls back to its own blank text instead of a sum of 0.
  t.rows = {kHeader, {"1", "F", "A4", "2", "2"}, {"*End", " ", " ", " ", " "}};
  const CellPaint p = OrdersCellRule(t, 4, 2);
  EXPECT_EQ(p.colours, CellColours::kGrid);
  EXPECT_EQ(p.text, " ");
}

TEST(CellColours, StoredValues) {
  // Red sits in the lowest byte and green in the next, so maroon is 0x80 in red alone and olive is
  // 0x80 in both.
  EXPECT_EQ(BackgroundOf(CellColours::kGreenWhite), 0x00008000u);
  EXPECT_EQ(BackgroundOf(CellColours::kMaroonWhite), 0x00000080u);
  EXPECT_EQ(BackgroundOf(CellColours::kOliveWhite), 0x00008080u);
  EXPECT_EQ(TextColourOf(CellColours::kOliveWhite), 0x00FFFFFFu);
}

TEST(CellTextOffset, Arithmetic) {
  // Right alignment leaves one pixel free: 64 - 20 - 1 = 43. Centring halves the spare width, (64
  // - 21) / 2 = 21, and y halves the spare height for each alignment, (18 - 13) / 2 = 2.
  struct Case {
    int w, h, tw, th;
    CellAlign align;
    int x, y;
  } cases[] = {
      {64, 18, 20, 13, CellAlign::kLeft, 1, 2},
      {64, 18, 20, 13, CellAlign::kRight, 43, 2},
      {64, 18, 21, 13, CellAlign::kCentre, 21, 2},
      // Wider than the cell: negative offsets, truncated toward zero, so a
      // centred text shows its middle and a right-aligned one its end.
      {32, 18, 45, 13, CellAlign::kCentre, -6, 2},
      {32, 18, 45, 13, CellAlign::kRight, -14, 2},
      {32, 10, 5, 13, CellAlign::kLeft, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "/" + std::to_string(c.tw));
    const TextOffset o = CellTextOffset(c.w, c.h, c.tw, c.th, c.align);
    EXPECT_EQ(o.x, c.x);
    EXPECT_EQ(o.y, c.y);
  }
}

}  // namespace
}  // namespace tovane
