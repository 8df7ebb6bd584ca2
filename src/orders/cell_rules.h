#pragma once
// How each cell of the orders table is drawn, as a pure function of the table:
// bold sort and media columns, the printed column coloured by how far printing
// has come, splitter rows as green bands over the sort, service and format
// columns carrying the name, and the group's sums in the count columns. The painter only
// measures text and draws what this says; it keeps nothing between cells.
#include <cstdint>
#include <string>

#include "orders/orders_table.h"

namespace tovane {

// Colours as the toolkit stores them, $00BBGGRR.
inline constexpr uint32_t kColourGreen = 0x00008000;
inline constexpr uint32_t kColourOlive = 0x00008080;
inline constexpr uint32_t kColourMaroon = 0x00000080;
inline constexpr uint32_t kColourWhite = 0x00FFFFFF;

enum class CellColours {
  kGrid,         // as the grid prepared the cell (normal or selection colours)
  kGreenWhite,   // splitter band and group sums
  kMaroonWhite,  // printed cell reading exactly "0"
  kOliveWhite,   // printed cell below the ordered count
};
uint32_t BackgroundOf(CellColours colours);  // meaningful for all but kGrid
uint32_t TextColourOf(CellColours colours);  // meaningful for all but kGrid

enum class CellAlign { kLeft, kRight, kCentre };

// A column's designed alignment as the cell painting takes it.
CellAlign AlignOf(ColumnAlign align);

struct CellPaint {
  bool paint = true;                // false: draw nothing in this cell
  bool run_selection_check = true;  // TestAndSelected after the cell
  std::string text;
  CellColours colours = CellColours::kGrid;
  bool bold = false;  // bold added to the grid's font; else its font unchanged
  CellAlign align = CellAlign::kLeft;
  bool widen_to_column0 = false;  // the rect starts at column 0's left and top edge
};

// Header row: nothing painted (the grid draws it), the check still runs.
// Splitter row: the format column shows the name without '*', green/white,
// bold, centred, widened over the columns left of it, which draw nothing at
// all, not even the check. Count columns: the group's sum of that column
// (rows below down to the next splitter row or the end), green/white, bold,
// right; when the next row is a splitter row or there is none, the cell keeps
// its own text in the grid's colours. Other rows: each column's designed
// alignment and weight (see grid_columns.h); the printed column maroon when
// "0", olive when the ordered column reads higher (empty counting 0).
CellPaint OrdersCellRule(const OrdersTable& table, int col, int row);

struct TextOffset {
  int x = 0;
  int y = 0;
};
// Where the text goes within a cell of `cell_width` x `cell_height` (measured
// with the font already set): left x = 1, right x = w - tw - 1, centre
// x = (w - tw) / 2; y = (h - th) / 2; quotients truncated toward zero.
TextOffset CellTextOffset(int cell_width, int cell_height, int text_width, int text_height, CellAlign align);

}  // namespace tovane
