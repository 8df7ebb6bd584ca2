#pragma once
// The arithmetic of a string grid, without a window: column widths, where
// each cell lies, which row or header separator is under a point, how far the
// grid may scroll, and the current row and selection as the keys and the
// mouse move them. The Win32 grid keeps one and asks it everything; the tests
// hold it to its cases on any platform.
//
// Rows are numbered as the grid shows them: row 0 is the fixed header, body
// rows start at 1. Widths are kept in design pixels (96 dpi, what Config.ini
// stores) and scaled to the screen's dots per inch on every question, each
// column on its own, rounded (so the columns line up exactly with the widths
// the grid reports).
#include <vector>

namespace tovane {

// A rectangle in the grid's client coordinates; right and bottom exclusive.
struct GridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const GridRect&) const = default;
};

class GridGeometry {
 public:
  // Design sizes at 96 dpi: a body row's pitch and the header's.
  static constexpr int kRowHeight = 16;
  static constexpr int kHeaderHeight = 17;
  // Every column starts this wide until the owner sets its width.
  static constexpr int kDefaultColumnWidth = 64;

  explicit GridGeometry(int columns = 0);

  int ColumnCount() const { return static_cast<int>(widths_.size()); }
  // Design pixels; a width below 1 becomes 1, a column out of range is ignored.
  void SetColumnWidth(int col, int design_width);
  int ColumnWidth(int col) const;  // design pixels, 0 out of range
  // The width a separator dragged to `pixels` (screen pixels) leaves the column.
  void ResizeColumnTo(int col, int pixels);

  void SetDpi(int dpi) { dpi_ = dpi; }
  int Dpi() const { return dpi_; }
  int Scale(int design) const;    // design pixels to screen pixels, rounded
  int Unscale(int pixels) const;  // and back

  // The rows, header included (never fewer than 1). The current row, the
  // selection's anchor and the top row are clamped to what is left.
  void SetRowCount(int rows);
  int RowCount() const { return rows_; }
  int LastRow() const;  // the last body row; 1 when there is none

  // The client area the grid has (scroll bars excluded). Setting it clamps
  // nothing: the owner decides when the scroll position follows.
  void SetClientSize(int width, int height);
  int ClientWidth() const { return client_width_; }

  int RowHeight() const { return Scale(kRowHeight); }
  int HeaderHeight() const { return Scale(kHeaderHeight); }
  // Whole body rows that fit below the header.
  int VisibleRows() const;
  // What one page key or scroll page moves: at least one row.
  int PageRows() const;
  // The highest top row that still fills the grid (1 when all rows fit).
  int MaxTopRow() const;
  bool NeedsVerticalBar() const { return rows_ - 1 > VisibleRows(); }
  bool NeedsHorizontalBar() const { return TotalWidth() > client_width_; }

  int TopRow() const { return top_row_; }
  // Clamps to 1..MaxTopRow(); true when the top row changed.
  bool SetTopRow(int top);
  int XOffset() const { return x_offset_; }
  // Clamps so that the columns never scroll further than their total width.
  void SetXOffset(int x);

  int ColumnLeft(int col) const;  // client x of a column's left edge, scroll included
  int TotalWidth() const;         // all columns, in screen pixels
  // A cell's rectangle without its grid lines (the last pixel column and row
  // of each cell's pitch belong to the line).
  GridRect CellRect(int col, int row) const;
  // The body row under client y, clamped to the rows (above the header's
  // bottom: the row above the top one, so dragging up scrolls).
  int RowAt(int y) const;
  // The body row a selection dragged below the grid's bottom edge reaches.
  int RowBelowBottom() const;
  // The column whose right edge (a header separator) is within a few pixels
  // of client x, or -1.
  int SeparatorAt(int x) const;
  // The top row of a visible body row, or -1 when the row is not shown.
  int RowTop(int row) const;

  int CurrentRow() const { return current_; }
  int Anchor() const { return anchor_; }
  int SelectionTop() const;
  int SelectionBottom() const;
  // Makes `row` (clamped) current and the whole selection, scrolled into view.
  void SetCurrentRow(int row);
  // Moves the current row to `row` (clamped), extending the selection from
  // its anchor when `extend`, else making it the whole selection; scrolls it
  // into view. True when the current row or the selection changed.
  bool MoveCurrent(int row, bool extend);
  // Scrolls the least that shows `row`; true when the top row changed.
  bool EnsureVisible(int row);

 private:
  std::vector<int> widths_;  // design pixels
  int dpi_ = 96;
  int rows_ = 2;
  int client_width_ = 0;
  int client_height_ = 0;
  int anchor_ = 1;
  int current_ = 1;
  int top_row_ = 1;
  int x_offset_ = 0;
};

}  // namespace tovane
