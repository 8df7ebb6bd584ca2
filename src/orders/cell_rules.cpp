#include "orders/cell_rules.h"

#include "common/numbers.h"

namespace tovane {

uint32_t BackgroundOf(CellColours colours) {
  switch (colours) {
    case CellColours::kGreenWhite: return kColourGreen;
    case CellColours::kMaroonWhite: return kColourMaroon;
    case CellColours::kOliveWhite: return kColourOlive;
    case CellColours::kGrid: break;
  }
  return 0;
}

uint32_t TextColourOf(CellColours colours) {
  return colours == CellColours::kGrid ? 0 : kColourWhite;
}

CellPaint OrdersCellRule(const OrdersTable& table, int col, int row) {
  CellPaint paint;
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

  if (IsSplitterRow(table, row)) {
    switch (col) {
      case 0:
      case 1:
        paint.paint = false;
        paint.run_selection_check = false;
        return paint;
      case 2:
        paint.text = table.Cell(0, row).substr(1);
        paint.colours = CellColours::kGreenWhite;
        paint.bold = true;
        paint.align = CellAlign::kCentre;
        paint.widen_to_column0 = true;
        return paint;
      default: {
        paint.bold = true;
        paint.align = CellAlign::kRight;
        // No group below (the next row is a splitter or there is none): the
        // cell keeps its own blank text in the grid's colours.
        if (row + 1 >= table.RowCount() || IsSplitterRow(table, row + 1)) return paint;
        int64_t sum = 0;
        for (int r = row + 1; r < table.RowCount() && !IsSplitterRow(table, r); ++r) {
          sum += DecimalIntOr(table.Cell(col, r), 0);
        }
        paint.text = std::to_string(sum);
        paint.colours = CellColours::kGreenWhite;
        return paint;
      }
    }
  }

  switch (col) {
    case 0:
    case 1:
      paint.bold = true;
      paint.align = CellAlign::kCentre;
      break;
    case 2:
      paint.align = CellAlign::kLeft;
      break;
    case 3:
      paint.bold = true;
      paint.align = CellAlign::kRight;
      if (paint.text == "0") {
        paint.colours = CellColours::kMaroonWhite;
      } else if (DecimalIntOr(table.Cell(4, row), 0) > DecimalIntOr(paint.text, 0)) {
        paint.colours = CellColours::kOliveWhite;
      }
      break;
    default:
      paint.align = CellAlign::kRight;
      break;
  }
  return paint;
}

TextOffset CellTextOffset(int cell_width, int cell_height, int text_width, int text_height, CellAlign align) {
  TextOffset offset;
  switch (align) {
    case CellAlign::kLeft: offset.x = 1; break;
    case CellAlign::kRight: offset.x = cell_width - text_width - 1; break;
    case CellAlign::kCentre: offset.x = (cell_width - text_width) / 2; break;
  }
  offset.y = (cell_height - text_height) / 2;
  return offset;
}

}  // namespace tovane
