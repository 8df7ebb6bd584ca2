#pragma once
// A string grid as the window was designed with: one fixed header row, rows
// of 16 pixels (at 96 dpi) with grid lines between all cells, whole-row
// selection with a range by mouse drag or Shift, arrows and page keys, columns
// resized by dragging the header's separators, a vertical scroll bar that
// tracks the thumb, and a horizontal one when the columns are wider than the
// grid. It paints double-buffered with the GDI; a painter given by the owner
// may draw body cells itself (the orders table's cell rules).
//
// The grid holds its rows as UTF-8 texts; row 0 is the header. WM_GETTEXT
// gives all rows (see view_messages.h), the private kGm* messages the
// selection and geometry, so a test can read what the grid shows.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "design/grid_geometry.h"
#include "win32_view/base_window.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class StringGrid : public BaseWindow<StringGrid> {
 public:
  // What the grid prepared for a cell before the painter runs: its rectangle
  // (without the grid lines), the colours it filled it with, and the font set.
  struct CellContext {
    HDC dc;
    RECT rect;
    int col;
    int row;
    bool selected;
    COLORREF background;
    COLORREF text;
    HFONT font;       // the grid's body font (regular)
    HFONT bold_font;  // the same in bold
  };
  struct Callbacks {
    // Paints a body cell (row >= 1) over what the grid prepared, or is called
    // for the header cell after the grid drew it. Without a painter the grid
    // draws the cell's text left-aligned.
    std::function<void(const CellContext&)> paint_cell;
    // The current row or the selection moved by the user.
    std::function<void()> selection_changed;
    // A double click on body row `row`, already made current.
    std::function<void(int row)> double_click;
    // An error escaped a callback (the window's error hook).
    std::function<void()> on_error;
  };

  // The grid is created with its window and deleted with it.
  static HWND Create(HWND parent, int id, int columns, HFONT body_font, HFONT body_bold_font,
                     HFONT header_font, Callbacks callbacks);
  // Replaces the callbacks given at creation (the window binds them later).
  void SetCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

  // Replaces all rows (row 0 the header). The current row and the selection
  // stay where they still fit.
  void SetRows(std::vector<std::vector<std::string>> rows);
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Column widths in design pixels (96 dpi).
  void SetColumnWidth(int col, int design_width);
  int ColumnWidth(int col) const;  // design pixels
  void SetDpi(int dpi);
  void SetFonts(HFONT body_font, HFONT body_bold_font, HFONT header_font);

  // The grid shows no selection until the operator picks a row (by mouse or
  // key); a grid of totals, where a selected row would mean nothing.
  void HideSelectionUntilPicked();

  int CurrentRow() const { return geometry_.CurrentRow(); }
  int SelectionTop() const { return geometry_.SelectionTop(); }
  int SelectionBottom() const { return geometry_.SelectionBottom(); }
  void SetCurrentRow(int row);
  void ScrollToRow(int top_row);
  int TopRow() const { return geometry_.TopRow(); }
  int VisibleRows() const { return Geometry().VisibleRows(); }
  // The rectangle of a cell in client coordinates (grid lines excluded).
  RECT CellRect(int col, int row) const;
  void RepaintNow();
  bool Painting() const { return painting_; }

 private:
  friend class BaseWindow<StringGrid>;
  StringGrid() = default;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void OnNcDestroy() { delete this; }
  void Paint(HDC dc, const RECT& client);
  // The geometry with the client size the window has now (showing a scroll
  // bar changes it between two questions).
  const GridGeometry& Geometry() const;
  GridGeometry& Geometry();
  void UpdateScrollBars();
  void SetTopRow(int top);
  void MoveCurrent(int row, bool extend);
  void Changed();
  std::wstring AllText() const;
  template <class F>
  void Guarded(F&& f);

  Callbacks callbacks_;
  HFONT body_font_ = nullptr;
  HFONT body_bold_font_ = nullptr;
  HFONT header_font_ = nullptr;
  std::vector<std::vector<std::string>> rows_;
  // Widths, dpi, rows, scrolling and selection; its client size is refreshed from
  // the window before every question (see Geometry()).
  mutable GridGeometry geometry_;
  bool selecting_ = false;
  int resizing_col_ = -1;
  int resize_start_x_ = 0;      // where the drag of a separator began
  int resize_start_width_ = 0;  // the column's width then, in pixels
  bool painting_ = false;
  bool selection_shown_ = true;
  bool updating_bars_ = false;
};

}  // namespace tovane::win32
