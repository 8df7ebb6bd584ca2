// The string grid's arithmetic: where cells lie, what is under the mouse, how
// far the grid scrolls and where the keys move the current row and the
// selection. The Win32 grid asks this class everything; the Wine test checks
// the window paints and answers by it.
#include "design/grid_geometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tovane {

// Lets googletest print the four edges when a comparison fails; it must be in GridRect's namespace
// to be found.
std::ostream& operator<<(std::ostream& out, const GridRect& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Three columns 40, 100 and 64 design pixels wide (204 in all), 20 rows with
// the header, and room for the header and five body rows at 96 dpi.
GridGeometry ThreeColumns(int dpi = 96, int rows = 20, int client_width = 300,
                          int client_height = 17 + 5 * 16) {
  // Column 2 is left at its default width, so the total of 204 depends on kDefaultColumnWidth
  // being 64. Widths are given in design pixels whatever the dpi, while the client size is in real
  // pixels.
  GridGeometry g(3);
  g.SetColumnWidth(0, 40);
  g.SetColumnWidth(1, 100);
  g.SetDpi(dpi);
  g.SetRowCount(rows);
  g.SetClientSize(client_width, client_height);
  return g;
}

// Right and bottom are one less than the next cell's left and top: column 1 starts at 40, is 100
// wide and ends at 139. At 144 dpi the header's 17 becomes 26 (25.5 rounded) and a row's 16
// becomes 24, so row 2 starts at 26 + 24 = 50. A column past the last starts at 204 with width 0,
// hence a right edge of 203.
TEST(GridGeometry, CellRectanglesLeaveTheLastPixelToTheGridLines) {
  struct Case {
    const char* name;
    int dpi;
    int client_width;
    int top_row;
    int x_offset;
    int col;
    int row;
    GridRect expected;
  } cases[] = {
      {"header of the first column", 96, 300, 1, 0, 0, 0, {0, 0, 39, 16}},
      {"header of the second column", 96, 300, 1, 0, 1, 0, {40, 0, 139, 16}},
      {"first body row below the header", 96, 300, 1, 0, 2, 1, {140, 17, 203, 32}},
      {"third body row", 96, 300, 1, 0, 1, 3, {40, 49, 139, 64}},
      {"scrolled down: the top row sits below the header", 96, 300, 3, 0, 0, 3, {0, 17, 39, 32}},
      {"scrolled down: a row above the top one is above the header", 96, 300, 3, 0, 0, 2, {0, 1, 39, 16}},
      {"the header stays when scrolled down", 96, 300, 3, 0, 0, 0, {0, 0, 39, 16}},
      {"scrolled right by as much as the columns overflow", 96, 200, 1, 10, 0, 0, {-4, 0, 35, 16}},
      {"at 144 dpi every column and row scales on its own", 144, 400, 1, 0, 1, 2, {60, 50, 209, 73}},
      {"a column out of range has no width", 96, 300, 1, 0, 3, 1, {204, 17, 203, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridGeometry g = ThreeColumns(c.dpi, 20, c.client_width);
    g.SetTopRow(c.top_row);
    // The offset is clamped against the client width: 204 pixels of columns in 200 leave 4, so the
    // case asking for 10 gets 4 and its first cell starts at -4.
    g.SetXOffset(c.x_offset);
    EXPECT_EQ(g.CellRect(c.col, c.row), c.expected);
  }
}

// Below the header the row is the top row plus the whole rows down to y: (33 - 17) / 16 = 1 gives
// row 4 when row 3 is on top. Anything higher gives the row just above the top one, however far
// up, and the result stays at least 1 even when no body row exists.
TEST(GridGeometry, RowUnderTheMouseIsClampedToTheBodyRows) {
  struct Case {
    const char* name;
    int rows;
    int top_row;
    int y;
    int expected;
  } cases[] = {
      {"first pixel below the header", 20, 3, 17, 3},
      {"last pixel of the top row", 20, 3, 32, 3},
      {"first pixel of the next row", 20, 3, 33, 4},
      {"over the header: the row above the top one", 20, 3, 0, 2},
      {"over the header at the top: row 1", 20, 1, 5, 1},
      {"far below the rows: the last row", 20, 3, 1000, 19},
      {"above the client area", 20, 3, -50, 2},
      {"no body rows: row 1 all the same", 1, 1, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridGeometry g = ThreeColumns(96, c.rows);
    g.SetTopRow(c.top_row);
    // Makes sure the scroll position was not clamped, or the expected row would be measured from
    // another top row.
    ASSERT_EQ(g.TopRow(), c.top_row);
    EXPECT_EQ(g.RowAt(c.y), c.expected);
  }
}

// The answer is the column whose right edge is near, or -1. The reach is 3 design pixels either
// way, scaled with the dpi: 6 at 192, where the first edge lies at 80.
TEST(GridGeometry, SeparatorsAreFoundWithinAFewPixelsOfAColumnsRightEdge) {
  struct Case {
    const char* name;
    int dpi;
    int client_width;
    int x_offset;
    int x;
    int expected;
  } cases[] = {
      {"on the first edge", 96, 300, 0, 40, 0},
      {"three pixels left of it", 96, 300, 0, 37, 0},
      {"three pixels right of it", 96, 300, 0, 43, 0},
      {"four pixels left is the cell", 96, 300, 0, 36, -1},
      {"four pixels right is the next cell", 96, 300, 0, 44, -1},
      {"middle of a column", 96, 300, 0, 90, -1},
      {"second edge", 96, 300, 0, 140, 1},
      {"last edge", 96, 300, 0, 204, 2},
      {"scrolled right: the edge moves left", 96, 200, 4, 36, 0},
      {"scrolled right: the old place is empty", 96, 200, 4, 40, -1},
      {"at 192 dpi the reach doubles", 192, 500, 0, 80 + 6, 0},
      {"at 192 dpi seven pixels off is outside", 192, 500, 0, 80 + 7, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridGeometry g = ThreeColumns(c.dpi, 20, c.client_width);
    g.SetXOffset(c.x_offset);
    EXPECT_EQ(g.SeparatorAt(c.x), c.expected);
  }
}

// Only whole rows count as visible: (112 - 17) / 16 gives 5. The last top row is the row count
// less the visible rows, 20 - 5 = 15, which shows rows 15 to 19. It is at least 1, and with no
// visible row a page still counts as one, giving 20 - 1 = 19.
TEST(GridGeometry, ScrollingStopsWhenTheLastRowsFillTheGrid) {
  struct Case {
    const char* name;
    int rows;
    int client_height;
    int visible;
    int max_top_row;
    bool needs_bar;
  } cases[] = {
      {"many rows", 20, 97, 5, 15, true},
      {"exactly as many rows as fit", 6, 97, 5, 1, false},
      {"one row more than fits", 7, 97, 5, 2, true},
      {"only the header", 1, 97, 5, 1, false},
      {"a part row does not count", 20, 97 + 15, 5, 15, true},
      {"not even the header fits: one row per page", 20, 10, 0, 19, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridGeometry g = ThreeColumns(96, c.rows, 300, c.client_height);
    EXPECT_EQ(g.VisibleRows(), c.visible);
    EXPECT_EQ(g.MaxTopRow(), c.max_top_row);
    EXPECT_EQ(g.NeedsVerticalBar(), c.needs_bar);
    g.SetTopRow(1000);
    EXPECT_EQ(g.TopRow(), c.max_top_row);
  }
}

TEST(GridGeometry, ColumnsScrollNoFurtherThanTheyOverflow) {
  GridGeometry g = ThreeColumns(96, 20, 200);
  EXPECT_TRUE(g.NeedsHorizontalBar());
  g.SetXOffset(50);
  EXPECT_EQ(g.XOffset(), 4);
  g.SetXOffset(-3);
  EXPECT_EQ(g.XOffset(), 0);
  GridGeometry wide = ThreeColumns(96, 20, 204);
  EXPECT_FALSE(wide.NeedsHorizontalBar());
  wide.SetXOffset(10);
  EXPECT_EQ(wide.XOffset(), 0);
}

// One walk of the keys and the mouse through 19 body rows with five shown:
// each step starts where the last one left the grid.
TEST(GridGeometry, MovingTheCurrentRowExtendsOrReplacesTheSelectionAndScrollsToIt) {
  struct Step {
    const char* name;
    int row;
    bool extend;
    int current;
    int selection_top;
    int selection_bottom;
    int top_row;
    bool changed;
  } steps[] = {
      {"to the row already current", 1, false, 1, 1, 1, 1, false},
      {"a click on row 4", 4, false, 4, 4, 4, 1, true},
      {"shift down past the last shown row scrolls it in", 7, true, 7, 4, 7, 3, true},
      {"shift above the first row stops at row 1, the anchor stays", 0, true, 1, 1, 4, 1, true},
      {"end key beyond the last row", 100, false, 19, 19, 19, 15, true},
      {"the same row again changes nothing", 19, false, 19, 19, 19, 15, false},
      {"page up from the bottom", 14, false, 14, 14, 14, 14, true},
      {"home key", -5, false, 1, 1, 1, 1, true},
  };
  // Shared by all steps, so their order matters: the anchor set by the click on row 4 is what both
  // shift steps extend from. Scrolling moves as little as needed: row 7 with five shown puts row 7
  // - 5 + 1 = 3 on top, and row 14 above top row 15 becomes the top row itself.
  GridGeometry g = ThreeColumns();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(g.MoveCurrent(s.row, s.extend), s.changed);
    EXPECT_EQ(g.CurrentRow(), s.current);
    EXPECT_EQ(g.SelectionTop(), s.selection_top);
    EXPECT_EQ(g.SelectionBottom(), s.selection_bottom);
    EXPECT_EQ(g.TopRow(), s.top_row);
  }
}

TEST(GridGeometry, FewerRowsPullTheCurrentRowTheAnchorAndTheTopRowBack) {
  GridGeometry g = ThreeColumns();
  g.MoveCurrent(12, false);
  g.MoveCurrent(15, true);
  g.SetTopRow(11);
  ASSERT_EQ(g.SelectionTop(), 12);
  ASSERT_EQ(g.TopRow(), 11);
  // Ten rows leave body rows 1 to 9. The current row 15 and the anchor 12 both fall back to 9, so
  // the selection shrinks to one row, and the top row drops to 10 - 5 = 5.
  g.SetRowCount(10);
  EXPECT_EQ(g.CurrentRow(), 9);
  EXPECT_EQ(g.SelectionTop(), 9);
  EXPECT_EQ(g.SelectionBottom(), 9);
  EXPECT_EQ(g.TopRow(), 5);
  g.SetRowCount(0);  // never fewer than the header
  EXPECT_EQ(g.RowCount(), 1);
  // The current row stays at 1 although only the header is left, so it may name a row that does
  // not exist.
  EXPECT_EQ(g.CurrentRow(), 1);
}

TEST(GridGeometry, ShownRowsReportTheirTopAndHiddenOnesDoNot) {
  GridGeometry g = ThreeColumns();
  g.SetTopRow(3);
  EXPECT_EQ(g.RowTop(3), 17);
  EXPECT_EQ(g.RowTop(7), 17 + 4 * 16);
  // Row 8 would start at 17 + 5 * 16 = 97, the client height itself, so it is the first hidden
  // row.
  EXPECT_EQ(g.RowTop(8), -1);
  EXPECT_EQ(g.RowTop(2), -1);
  EXPECT_EQ(g.RowTop(20), -1);
  EXPECT_EQ(g.RowBelowBottom(), 8);
}

TEST(GridGeometry, ADraggedSeparatorLeavesTheWidthInDesignPixels) {
  GridGeometry g = ThreeColumns(144);
  // The second argument is the new width in real pixels, not the mouse position: 90 at 144 dpi is
  // stored as 90 * 96 / 144 = 60. Smaller values stop at 1, which keeps the column from vanishing.
  g.ResizeColumnTo(1, 90);
  EXPECT_EQ(g.ColumnWidth(1), 60);
  g.ResizeColumnTo(1, -20);
  EXPECT_EQ(g.ColumnWidth(1), 1);
  g.ResizeColumnTo(7, 90);  // no such column: nothing happens
  EXPECT_EQ(g.ColumnWidth(7), 0);
  EXPECT_EQ(g.ColumnWidth(2), GridGeometry::kDefaultColumnWidth);
}

}  // namespace
}  // namespace tovane
