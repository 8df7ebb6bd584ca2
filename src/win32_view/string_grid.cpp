/*
 * Draws a table of strings with a fixed header row and lets the operator select rows, scroll, and
 * drag column widths. Row 0 of rows_ is the header and the body starts at row 1. Positions,
 * scrolling and the selection are held by geometry_; this code feeds it the client size, turns
 * messages into calls on it, and then updates the scroll bars and repaints. The operator's moves
 * go through MoveCurrent, which reports them to the owner, while SetCurrentRow moves the row
 * without a report. Callbacks run through Guarded, so one that throws does not stop the grid.
 */
#include "win32_view/string_grid.h"

#include <windowsx.h>

#include <algorithm>

#include "win32_view/run_guarded.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

// The grid lines: the colour a classic flat string grid draws them in.
COLORREF GridLineColour() { return GetSysColor(COLOR_BTNFACE); }

}  // namespace

// A painter's or an owner's callback that throws stops only itself: the
// rest of the cells still paint.
template <class F>
void StringGrid::Guarded(F&& f) {
  RunGuarded(std::forward<F>(f), [this] { OnError(); });
}

void StringGrid::OnError() {
  if (callbacks_.on_error) callbacks_.on_error();
}

// Without CS_DBLCLKS Windows would send a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
WindowClass StringGrid::Class() { return WindowClass{kGridClass, CS_DBLCLKS}; }

HWND StringGrid::Create(HWND parent, int id, int columns, HFONT body_font, HFONT body_bold_font,
                        HFONT header_font, Callbacks callbacks) {
  // Owned by its window from WM_NCCREATE on (deleted at WM_NCDESTROY).
  HWND hwnd = CreateFor(new StringGrid(), 0, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL,
                        0, 0, 1, 1, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  StringGrid* grid = From(hwnd);
  if (!grid) return hwnd;
  grid->callbacks_ = std::move(callbacks);
  grid->body_font_ = body_font;
  grid->body_bold_font_ = body_bold_font;
  grid->header_font_ = header_font;
  grid->geometry_ = GridGeometry(columns);
  // A blank header and one blank body row, so there is a row 1 to stand on before SetRows is
  // called.
  grid->rows_.assign(2, std::vector<std::string>(static_cast<size_t>(columns)));
  grid->geometry_.SetRowCount(grid->RowCount());
  grid->geometry_.SetDpi(DpiOf(hwnd));
  grid->UpdateScrollBars();
  return hwnd;
}

// Hands out the geometry with the window's present client size put in first. Go through this
// wherever the result depends on the size, such as page rows or scroll limits; geometry_ itself
// holds the size of the last such call.
const GridGeometry& StringGrid::Geometry() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  geometry_.SetClientSize(static_cast<int>(r.right), static_cast<int>(r.bottom));
  return geometry_;
}

GridGeometry& StringGrid::Geometry() {
  // The cast picks the const overload; a plain call would come back here without end.
  static_cast<const StringGrid*>(this)->Geometry();
  return geometry_;
}

// Takes the header as row 0 and the body after it. The vector may be empty: a blank header then
// stands in for it.
void StringGrid::SetRows(std::vector<std::vector<std::string>> rows) {
  const size_t columns = static_cast<size_t>(geometry_.ColumnCount());
  // Paint indexes each row by column without a check, so short rows are filled with empty strings
  // and long ones cut.
  for (auto& row : rows) row.resize(columns);
  if (rows.empty()) rows.emplace_back(columns);
  rows_ = std::move(rows);
  // After the move, since the count is taken from the new rows, and before the scroll bars, which
  // depend on it.
  Geometry().SetRowCount(RowCount());
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The width is in design units, which the geometry scales to the DPI. A column out of range is
// ignored.
void StringGrid::SetColumnWidth(int col, int design_width) {
  if (col < 0 || col >= geometry_.ColumnCount()) return;
  geometry_.SetColumnWidth(col, design_width);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

int StringGrid::ColumnWidth(int col) const { return geometry_.ColumnWidth(col); }

void StringGrid::SetDpi(int dpi) {
  geometry_.SetDpi(dpi);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The old handles are overwritten, not deleted. Whoever made them should free them only after this
// call, because a paint before it still uses them.
void StringGrid::SetFonts(HFONT body_font, HFONT body_bold_font, HFONT header_font) {
  body_font_ = body_font;
  body_bold_font_ = body_bold_font;
  header_font_ = header_font;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Moves the current row for the program: selection_changed is not called, and a hidden selection
// stays hidden.
void StringGrid::SetCurrentRow(int row) {
  // Noted first, because making a row current can scroll it into view; the bar is touched only if
  // the top row moved.
  const int top = geometry_.TopRow();
  Geometry().SetCurrentRow(row);
  if (geometry_.TopRow() != top) SetScrollPos(hwnd_, SB_VERT, geometry_.TopRow(), TRUE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Only the drawing and the kGmSelection answer change: the geometry keeps its current row. The
// next MoveCurrent shows the selection again.
void StringGrid::HideSelectionUntilPicked() {
  selection_shown_ = false;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::ScrollToRow(int top_row) { SetTopRow(top_row); }

RECT StringGrid::CellRect(int col, int row) const {
  const GridRect r = geometry_.CellRect(col, row);
  return RECT{r.left, r.top, r.right, r.bottom};
}

void StringGrid::UpdateScrollBars() {
  // ShowScrollBar can change the client size, which sends WM_SIZE and leads back here; the flag
  // stops that recursion.
  if (updating_bars_) return;
  updating_bars_ = true;
  // Showing one bar narrows the room for the other: two passes settle it.
  for (int pass = 0; pass < 2; ++pass) {
    GridGeometry& g = Geometry();
    const bool need_h = g.NeedsHorizontalBar();
    // Set again even when unchanged, so the geometry can fit the offset to the new widths; with no
    // bar it goes back to 0.
    g.SetXOffset(need_h ? g.XOffset() : 0);
    SCROLLINFO h{};
    h.cbSize = sizeof(h);
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    // The range includes its end: columns 500 wide in a client of 300 give 0 to 499 with a page of
    // 300, so the furthest position is 500 - 300 = 200.
    h.nMax = need_h ? g.TotalWidth() - 1 : 0;
    h.nPage = need_h ? static_cast<UINT>(g.ClientWidth()) : 0;
    h.nPos = g.XOffset();
    ShowScrollBar(hwnd_, SB_HORZ, need_h);
    if (need_h) SetScrollInfo(hwnd_, SB_HORZ, &h, TRUE);

    // Asked again because the horizontal bar may just have changed the client height, and with it
    // the page rows.
    GridGeometry& gv = Geometry();
    gv.SetTopRow(gv.TopRow());
    SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Positions are row numbers, and the header, row 0, does not scroll. With 20 body rows and a
    // page of 8 the last position is 20 - 8 + 1 = 13.
    v.nMin = 1;
    v.nMax = gv.LastRow();
    v.nPage = static_cast<UINT>(gv.PageRows());
    v.nPos = gv.TopRow();
    // The bar is there only when not all rows fit.
    const bool need_v = gv.NeedsVerticalBar();
    ShowScrollBar(hwnd_, SB_VERT, need_v);
    if (need_v) SetScrollInfo(hwnd_, SB_VERT, &v, TRUE);
  }
  updating_bars_ = false;
}

void StringGrid::SetTopRow(int top) {
  // No move reported by the geometry means no work for the bar or the painter.
  if (!Geometry().SetTopRow(top)) return;
  SetScrollPos(hwnd_, SB_VERT, geometry_.TopRow(), TRUE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Makes the operator's pick the current row, stretching the selection to it if extend is set.
// Callers pass rows beyond either end, such as current - page, and leave the limits to the
// geometry.
void StringGrid::MoveCurrent(int row, bool extend) {
  const int top = geometry_.TopRow();
  const bool was_shown = selection_shown_;
  selection_shown_ = true;  // picked by the operator
  // The move has to stand left of the ||, or it would be skipped while the selection was hidden.
  // Picking the row that is already current still counts as a change if it was hidden, so the
  // owner hears of the first click.
  const bool changed = Geometry().MoveCurrent(row, extend) || !was_shown;
  if (geometry_.TopRow() != top) {
    SetScrollPos(hwnd_, SB_VERT, geometry_.TopRow(), TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  if (changed) Changed();
}

void StringGrid::Changed() {
  // Asked for before the callback, so the grid repaints even if the callback throws.
  InvalidateRect(hwnd_, nullptr, FALSE);
  if (callbacks_.selection_changed) Guarded([&] { callbacks_.selection_changed(); });
}

// UpdateWindow sends WM_PAINT at once instead of leaving it until the message queue is empty.
void StringGrid::RepaintNow() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

// The whole table, header included, as the answer to WM_GETTEXT: cells parted by tabs, each row
// ended by a newline.
std::wstring StringGrid::AllText() const {
  std::string text;
  for (const auto& row : rows_) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += '\t';
      text += row[c];
    }
    text += '\n';
  }
  return Wide(text);
}

void StringGrid::Paint(HDC dc, const RECT& client) {
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  const int columns = geometry_.ColumnCount();
  SetBkMode(dc, TRANSPARENT);

  // Header row: the grid draws it (a raised face with the bold header font,
  // the text centred).
  SelectObject(dc, header_font_);
  for (int c = 0; c < columns; ++c) {
    RECT cell = CellRect(c, 0);
    if (cell.right < 0 || cell.left > client.right) continue;
    // One pixel wider and lower than the cell, to cover the strip where body cells have their grid
    // lines.
    RECT face{cell.left, cell.top, cell.right + 1, cell.bottom + 1};
    FillSolid(dc, face, GetSysColor(COLOR_BTNFACE));
    DrawRaisedBevel(dc, face);
    const std::wstring text = Wide(rows_.empty() ? std::string() : rows_[0][static_cast<size_t>(c)]);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Centred, as the Linux window's header sections are.
    ExtTextOutW(dc, cell.left + (cell.right - cell.left - size.cx) / 2,
                cell.top + (cell.bottom - cell.top - size.cy) / 2, ETO_CLIPPED, &cell, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
    // In the header the painter adds to what the grid has drawn; in the body it draws the cell's
    // content in the grid's place.
    if (callbacks_.paint_cell) {
      CellContext ctx{
          dc,         cell,           c, 0, false, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT),
          body_font_, body_bold_font_};
      // Saving the DC keeps the painter's fonts, colours and clipping out of the next cell, also
      // when it throws.
      const int saved = SaveDC(dc);
      Guarded([&] { callbacks_.paint_cell(ctx); });
      RestoreDC(dc, saved);
    }
  }

  // Body rows with their grid lines.
  const bool focused = GetFocus() == hwnd_;
  (void)focused;  // the focused row is drawn as selected either way
  for (int row = geometry_.TopRow(); row < RowCount(); ++row) {
    const RECT first = CellRect(0, row);
    // Rows go downwards, so the first one below the client area ends the loop; a row partly in
    // view is still painted.
    if (first.top >= client.bottom) break;
    const bool selected = selection_shown_ && row >= SelectionTop() && row <= SelectionBottom();
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF text_colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    for (int c = 0; c < columns; ++c) {
      const RECT cell = CellRect(c, row);
      if (cell.right < 0 || cell.left > client.right) {
        // With a painter set, cells out of sight sideways are handed to it too, so it gets every
        // column of a painted row.
        if (!callbacks_.paint_cell) continue;
      }
      // The lines lie just outside the cell's rectangle, on its right and bottom, so the
      // background fill below does not cover them.
      FillSolid(dc, {cell.right, cell.top, cell.right + 1, cell.bottom + 1}, GridLineColour());
      FillSolid(dc, {cell.left, cell.bottom, cell.right + 1, cell.bottom + 1}, GridLineColour());
      FillSolid(dc, cell, background);
      SelectObject(dc, body_font_);
      SetTextColor(dc, text_colour);
      if (callbacks_.paint_cell) {
        CellContext ctx{dc, cell, c, row, selected, background, text_colour, body_font_, body_bold_font_};
        const int saved = SaveDC(dc);
        Guarded([&] { callbacks_.paint_cell(ctx); });
        RestoreDC(dc, saved);
      } else {
        const std::wstring text = Wide(rows_[static_cast<size_t>(row)][static_cast<size_t>(c)]);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ExtTextOutW(dc, cell.left + geometry_.Scale(2), cell.top + (cell.bottom - cell.top - size.cy) / 2,
                    ETO_CLIPPED, &cell, text.c_str(), static_cast<UINT>(text.size()), nullptr);
      }
    }
  }
}

LRESULT StringGrid::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintDoubleBuffered(hwnd_, [this](HDC mem, const RECT& client) {
        HGDIOBJ old_font = SelectObject(mem, body_font_);
        painting_ = true;
        Paint(mem, client);
        painting_ = false;
        SelectObject(mem, old_font);
      });
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      // Keeps the arrow keys here when the window's message loop handles dialog keys; Tab still
      // moves the focus on.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      // SIF_ALL also brings nTrackPos, the thumb's place while it is dragged, in 32 bits.
      si.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_VERT, &si);
      int top = geometry_.TopRow();
      const int page = Geometry().PageRows();
      switch (LOWORD(wparam)) {
        case SB_LINEUP:
          top -= 1;
          break;
        case SB_LINEDOWN:
          top += 1;
          break;
        case SB_PAGEUP:
          top -= page;
          break;
        case SB_PAGEDOWN:
          top += page;
          break;
        case SB_THUMBTRACK:
          top = si.nTrackPos;
          break;
        case SB_THUMBPOSITION:
          top = HIWORD(wparam);
          break;
        case SB_TOP:
          // Row 1 is the first body row.
          top = 1;
          break;
        case SB_BOTTOM:
          top = Geometry().MaxTopRow();
          break;
        default:
          break;
      }
      SetTopRow(top);
      return 0;
    }
    case WM_HSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_HORZ, &si);
      int x = geometry_.XOffset();
      switch (LOWORD(wparam)) {
        case SB_LINELEFT:
          x -= geometry_.Scale(16);
          break;
        case SB_LINERIGHT:
          x += geometry_.Scale(16);
          break;
        case SB_PAGELEFT:
          x -= static_cast<int>(si.nPage);
          break;
        case SB_PAGERIGHT:
          x += static_cast<int>(si.nPage);
          break;
        case SB_THUMBTRACK:
          x = si.nTrackPos;
          break;
        case SB_THUMBPOSITION:
          x = HIWORD(wparam);
          break;
        default:
          break;
      }
      Geometry().SetXOffset(x);
      // Read back from the geometry, so the bar shows the offset it holds and not the one asked
      // for.
      SetScrollPos(hwnd_, SB_HORZ, geometry_.XOffset(), TRUE);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
      // Three rows a notch, and a notch away from the operator is positive: from top row 10 it
      // goes to 7.
      SetTopRow(geometry_.TopRow() - 3 * notches);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        // This message carries a hit test and no position, so the mouse is asked for its own.
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd_, &p);
        if (resizing_col_ >= 0 || (p.y < geometry_.HeaderHeight() && geometry_.SeparatorAt(p.x) >= 0)) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      const int x = GET_X_LPARAM(lparam);
      const int y = GET_Y_LPARAM(lparam);
      // A press on the header never selects a row; it starts a resize if it hits a separator and
      // otherwise does nothing more.
      if (y < geometry_.HeaderHeight()) {
        resizing_col_ = geometry_.SeparatorAt(x);
        if (resizing_col_ >= 0) {
          resize_start_x_ = x;
          // Kept in pixels, as the mouse moves in pixels. At 150% a design width of 80 is 120; a
          // drag from x 200 to 230 then asks for 120 + 230 - 200 = 150.
          resize_start_width_ = geometry_.Scale(geometry_.ColumnWidth(resizing_col_));
          SetCapture(hwnd_);
        }
        return 0;
      }
      selecting_ = true;
      // With the capture, moves beyond the grid's edges still arrive, which the scrolling while
      // dragging needs.
      SetCapture(hwnd_);
      MoveCurrent(geometry_.RowAt(y), (wparam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lparam);
      const int y = GET_Y_LPARAM(lparam);
      if (resizing_col_ >= 0) {
        // The separator follows the mouse by as much as it moved.
        geometry_.ResizeColumnTo(resizing_col_, resize_start_width_ + x - resize_start_x_);
        UpdateScrollBars();
        InvalidateRect(hwnd_, nullptr, FALSE);
      } else if (selecting_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        // Dragging past the top or bottom edge scrolls the range on.
        const GridGeometry& g = Geometry();
        // The row past the edge becomes current, and the geometry scrolls to it. There is no
        // timer: each step needs another mouse move.
        const int row = y >= r.bottom ? g.RowBelowBottom() : g.RowAt(y);
        MoveCurrent(row, true);
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // Releasing sends WM_CAPTURECHANGED back into this case, which clears the same two fields. A
      // capture lost to another window ends the drag the same way.
      if (GetCapture() == hwnd_ && msg == WM_LBUTTONUP) ReleaseCapture();
      selecting_ = false;
      resizing_col_ = -1;
      return 0;
    case WM_LBUTTONDBLCLK: {
      const int y = GET_Y_LPARAM(lparam);
      if (y < geometry_.HeaderHeight()) return 0;
      const int row = geometry_.RowAt(y);
      // Selected first, so the owner has had selection_changed for this row before double_click.
      MoveCurrent(row, false);
      if (callbacks_.double_click) Guarded([&] { callbacks_.double_click(row); });
      return 0;
    }
    case WM_KEYDOWN: {
      const bool extend = GetKeyState(VK_SHIFT) < 0;
      const int page = Geometry().PageRows();
      const int current = geometry_.CurrentRow();
      switch (wparam) {
        case VK_UP:
          MoveCurrent(current - 1, extend);
          return 0;
        case VK_DOWN:
          MoveCurrent(current + 1, extend);
          return 0;
        case VK_PRIOR:
          MoveCurrent(current - page, extend);
          return 0;
        case VK_NEXT:
          MoveCurrent(current + page, extend);
          return 0;
        case VK_HOME:
          // Home and End go to the first and last body row, not to the first and last column.
          MoveCurrent(1, extend);
          return 0;
        case VK_END:
          MoveCurrent(RowCount() - 1, extend);
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(AllText().size());
    case WM_GETTEXT:
      return AnswerGetText(AllText(), wparam, lparam);
    case kGmRowCount:
      return RowCount();
    case kGmCurrentRow:
      return geometry_.CurrentRow();
    case kGmSelection:
      // The top row is in the low word and the bottom row in the high word: rows 3 to 5 give
      // 0x00050003. A hidden selection answers 0.
      return selection_shown_ ? MAKELRESULT(SelectionTop(), SelectionBottom()) : 0;
    case kGmRowTop:
      return Geometry().RowTop(static_cast<int>(wparam));
    case kGmColumnWidth:
      // Answered in pixels at the present DPI, not in design units.
      return geometry_.Scale(ColumnWidth(static_cast<int>(wparam)));
    case kGmTopRow:
      return geometry_.TopRow();
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
