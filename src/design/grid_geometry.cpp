/*
 * Answers a string grid's questions about cells, scrolling and selection from a few stored
 * numbers. Widths stay in design pixels and are scaled on each query, so a new dpi needs no
 * conversion of what is stored. Scroll limits are applied when the row count, top row or offset is
 * set; after a new client size or dpi the owner must set the scroll position again to have it
 * clamped. The selection is the span between the anchor and the current row, whichever comes
 * first.
 */
#include "design/grid_geometry.h"

#include <algorithm>

#include "storage_viewer/mul_div.h"

namespace tovane {

GridGeometry::GridGeometry(int columns)
    : widths_(static_cast<size_t>(std::max(0, columns)), kDefaultColumnWidth) {}

void GridGeometry::SetColumnWidth(int col, int design_width) {
  if (col < 0 || col >= ColumnCount()) return;
  widths_[static_cast<size_t>(col)] = std::max(1, design_width);
}

int GridGeometry::ColumnWidth(int col) const {
  if (col < 0 || col >= ColumnCount()) return 0;
  return widths_[static_cast<size_t>(col)];
}

// The drop point is converted back to design pixels before it is stored, so 100 pixels at 120 dpi
// are kept as 80. SetColumnWidth() raises a result that rounds to 0 back to 1.
void GridGeometry::ResizeColumnTo(int col, int pixels) { SetColumnWidth(col, Unscale(std::max(1, pixels))); }

int GridGeometry::Scale(int design) const { return MulDiv(design, dpi_, 96); }

// Pixels pass through unchanged when there is no positive dpi to divide by.
int GridGeometry::Unscale(int pixels) const { return dpi_ > 0 ? MulDiv(pixels, 96, dpi_) : pixels; }

void GridGeometry::SetRowCount(int rows) {
  // Stored first, because LastRow() and MaxTopRow() below clamp against it.
  rows_ = std::max(1, rows);
  anchor_ = std::clamp(anchor_, 1, LastRow());
  current_ = std::clamp(current_, 1, LastRow());
  top_row_ = std::clamp(top_row_, 1, MaxTopRow());
}

int GridGeometry::LastRow() const { return std::max(1, rows_ - 1); }

void GridGeometry::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
}

int GridGeometry::VisibleRows() const {
  const int row_height = RowHeight();
  if (row_height <= 0) return 0;
  return std::max(0, (client_height_ - HeaderHeight()) / row_height);
}

int GridGeometry::PageRows() const { return std::max(1, VisibleRows()); }

// With 21 rows, header included, and 5 visible, the top row stops at 16, which shows rows 16 to
// 20.
int GridGeometry::MaxTopRow() const { return std::max(1, rows_ - PageRows()); }

bool GridGeometry::SetTopRow(int top) {
  top = std::clamp(top, 1, MaxTopRow());
  if (top == top_row_) return false;
  top_row_ = top;
  return true;
}

void GridGeometry::SetXOffset(int x) {
  x_offset_ = std::clamp(x, 0, std::max(0, TotalWidth() - client_width_));
}

int GridGeometry::ColumnLeft(int col) const {
  int x = -x_offset_;
  for (int c = 0; c < col && c < ColumnCount(); ++c) x += Scale(widths_[static_cast<size_t>(c)]);
  return x;
}

// ColumnLeft() starts from minus the scroll offset, so adding it back leaves the plain sum of the
// widths.
int GridGeometry::TotalWidth() const { return ColumnLeft(ColumnCount()) + x_offset_; }

GridRect GridGeometry::CellRect(int col, int row) const {
  const int left = ColumnLeft(col);
  const int width = Scale(ColumnWidth(col));
  const int top = row == 0 ? 0 : HeaderHeight() + (row - top_row_) * RowHeight();
  const int height = row == 0 ? HeaderHeight() : RowHeight();
  return GridRect{left, top, left + width - 1, top + height - 1};
}

int GridGeometry::RowAt(int y) const {
  const int row_height = std::max(1, RowHeight());
  const int row = y < HeaderHeight() ? top_row_ - 1 : top_row_ + (y - HeaderHeight()) / row_height;
  return std::clamp(row, 1, LastRow());
}

int GridGeometry::RowBelowBottom() const { return std::min(rows_ - 1, top_row_ + VisibleRows()); }

int GridGeometry::SeparatorAt(int x) const {
  const int slop = std::max(2, Scale(3));
  for (int c = 0; c < ColumnCount(); ++c) {
    const int right = ColumnLeft(c + 1);
    if (x >= right - slop && x <= right + slop) return c;
  }
  return -1;
}

int GridGeometry::RowTop(int row) const {
  if (row < top_row_ || row >= rows_ || row - top_row_ >= VisibleRows()) return -1;
  return CellRect(0, row).top;
}

int GridGeometry::SelectionTop() const { return std::min(anchor_, current_); }

int GridGeometry::SelectionBottom() const { return std::max(anchor_, current_); }

void GridGeometry::SetCurrentRow(int row) {
  anchor_ = current_ = std::clamp(row, 1, LastRow());
  EnsureVisible(current_);
}

bool GridGeometry::MoveCurrent(int row, bool extend) {
  row = std::clamp(row, 1, LastRow());
  const int old_anchor = anchor_;
  const int old_current = current_;
  current_ = row;
  if (!extend) anchor_ = row;
  EnsureVisible(current_);
  return old_anchor != anchor_ || old_current != current_;
}

bool GridGeometry::EnsureVisible(int row) {
  const int visible = PageRows();
  if (row < top_row_) return SetTopRow(row);
  // Makes the row the last one in view: row 9 with 5 visible gives top row 5.
  if (row >= top_row_ + visible) return SetTopRow(row - visible + 1);
  return false;
}

}  // namespace tovane
