/*
 * Decides how one cell of the orders grid is drawn: whether to paint it, its text, colours, weight
 * and alignment, and where the text sits. OrdersCellRule sorts cells by position, and each later
 * case relies on the earlier ones having returned. BackgroundOf and TextColourOf translate the
 * colour pair it picks into colour values.
 */
#include "orders/cell_rules.h"

#include "common/numbers.h"

namespace tovane {

uint32_t BackgroundOf(CellColours colours) {
  switch (colours) {
    case CellColours::kGreenWhite:
      return kColourGreen;
    case CellColours::kMaroonWhite:
      return kColourMaroon;
    case CellColours::kOliveWhite:
      return kColourOlive;
    case CellColours::kGrid:
      break;
  }
  return 0;
}

CellAlign AlignOf(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::kLeft:
      return CellAlign::kLeft;
    case ColumnAlign::kRight:
      return CellAlign::kRight;
    case ColumnAlign::kCentre:
      break;
  }
  return CellAlign::kCentre;
}

uint32_t TextColourOf(CellColours colours) { return colours == CellColours::kGrid ? 0 : kColourWhite; }

CellPaint OrdersCellRule(const OrdersTable& table, int col, int row) {
  CellPaint paint;
  // Must come first: it keeps the column index below within kOrdersColumnDesigns.
  if (row < 0 || row >= table.RowCount() || col < 0 || col >= kOrdersColumns) {
    paint.paint = false;
    paint.run_selection_check = false;
    return paint;
  }
  if (row == 0) {
    paint.paint = false;
    return paint;
  }
  paint.text = table.Cell(col, row);
  const ColumnDesign& column = kOrdersColumnDesigns[static_cast<size_t>(col)];

  if (IsSplitterRow(table, row)) {
    if (col == kColFormat) {
      // The group's name, in a band that covers the columns left of it.
      paint.text = table.Cell(kColSort, row).substr(1);
      paint.colours = CellColours::kGreenWhite;
      paint.bold = true;
      paint.align = CellAlign::kCentre;
      paint.widen_to_column0 = true;
      return paint;
    }
    if (!IsCount(column.holds)) {
      // Under the name's band.
      paint.paint = false;
      paint.run_selection_check = false;
      return paint;
    }
    paint.bold = true;
    paint.align = CellAlign::kRight;
    // No group below (the next row is a splitter or there is none): the
    // cell keeps its own blank text in the grid's colours.
    if (row + 1 >= table.RowCount() || IsSplitterRow(table, row + 1)) return paint;
    // Totals the group under this splitter, stopping at the next one or the table's end;
    // unreadable text adds 0. Cells 3 and 4 give "7".
    int64_t sum = 0;
    for (int r = row + 1; r < table.RowCount() && !IsSplitterRow(table, r); ++r) {
      sum += DecimalIntOr(table.Cell(col, r), 0);
    }
    paint.text = std::to_string(sum);
    paint.colours = CellColours::kGreenWhite;
    return paint;
  }

  paint.bold = column.bold;
  paint.align = AlignOf(column.align);
  // The "0" test goes first, or an order with nothing printed would turn olive. With 10 ordered, 4
  // printed gives olive, while 10 or more keeps the grid's colours.
  if (col == kColPrinted) {
    if (paint.text == "0") {
      paint.colours = CellColours::kMaroonWhite;
    } else if (DecimalIntOr(table.Cell(kColOrdered, row), 0) > DecimalIntOr(paint.text, 0)) {
      paint.colours = CellColours::kOliveWhite;
    }
  }
  return paint;
}

TextOffset CellTextOffset(int cell_width, int cell_height, int text_width, int text_height, CellAlign align) {
  TextOffset offset;
  switch (align) {
    case CellAlign::kLeft:
      offset.x = 1;
      break;
    case CellAlign::kRight:
      // Leaves a margin of 1 at the right edge. Text wider than the cell gives a negative x: width
      // 50 and text 60 give -11, so its beginning lies outside the cell.
      offset.x = cell_width - text_width - 1;
      break;
    case CellAlign::kCentre:
      offset.x = (cell_width - text_width) / 2;
      break;
  }
  offset.y = (cell_height - text_height) / 2;
  return offset;
}

}  // namespace tovane
