#include "win32_view/string_grid.h"

#include <windowsx.h>

#include <algorithm>

#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

// The grid lines: the colour a classic flat string grid draws them in.
COLORREF GridLineColour() { return GetSysColor(COLOR_BTNFACE); }

}  // namespace

template <class F>
void StringGrid::Guarded(F&& f) {
  try {
    f();
  } catch (...) {
    try {
      if (callbacks_.on_error) callbacks_.on_error();
    } catch (...) {
    }
  }
}

void StringGrid::RegisterClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &StringGrid::WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kGridClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

HWND StringGrid::Create(HWND parent, int id, int columns, HFONT body_font, HFONT body_bold_font,
                        HFONT header_font, Callbacks callbacks) {
  RegisterClass();
  HWND hwnd = CreateWindowExW(0, kGridClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL,
                              0, 0, 1, 1, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  StringGrid* grid = From(hwnd);
  if (!grid) return hwnd;
  grid->callbacks_ = std::move(callbacks);
  grid->body_font_ = body_font;
  grid->body_bold_font_ = body_bold_font;
  grid->header_font_ = header_font;
  grid->widths_.assign(static_cast<size_t>(columns), 64);
  grid->rows_.assign(2, std::vector<std::string>(static_cast<size_t>(columns)));
  grid->dpi_.dpi = DpiOf(hwnd);
  grid->UpdateScrollBars();
  return hwnd;
}

StringGrid* StringGrid::From(HWND hwnd) {
  return reinterpret_cast<StringGrid*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void StringGrid::SetRows(std::vector<std::vector<std::string>> rows) {
  const size_t columns = widths_.size();
  for (auto& row : rows) row.resize(columns);
  if (rows.empty()) rows.emplace_back(columns);
  rows_ = std::move(rows);
  const int last = std::max(1, RowCount() - 1);
  anchor_ = std::clamp(anchor_, 1, last);
  current_ = std::clamp(current_, 1, last);
  top_row_ = std::clamp(top_row_, 1, MaxTopRow());
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::SetColumnWidth(int col, int design_width) {
  if (col < 0 || col >= static_cast<int>(widths_.size())) return;
  widths_[static_cast<size_t>(col)] = std::max(1, design_width);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

int StringGrid::ColumnWidth(int col) const {
  if (col < 0 || col >= static_cast<int>(widths_.size())) return 0;
  return widths_[static_cast<size_t>(col)];
}

void StringGrid::SetDpi(int dpi) {
  dpi_.dpi = dpi;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::SetFonts(HFONT body_font, HFONT body_bold_font, HFONT header_font) {
  body_font_ = body_font;
  body_bold_font_ = body_bold_font;
  header_font_ = header_font;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::SetCurrentRow(int row) {
  const int last = std::max(1, RowCount() - 1);
  anchor_ = current_ = std::clamp(row, 1, last);
  EnsureVisible(current_);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::HideSelectionUntilPicked() {
  selection_shown_ = false;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::ScrollToRow(int top_row) { SetTopRow(top_row); }

int StringGrid::VisibleRows() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  return std::max(0, (static_cast<int>(r.bottom) - HeaderHeight()) / RowHeight());
}

int StringGrid::MaxTopRow() const { return std::max(1, RowCount() - std::max(1, VisibleRows())); }

int StringGrid::ColumnLeft(int col) const {
  int x = -x_offset_;
  for (int c = 0; c < col && c < static_cast<int>(widths_.size()); ++c)
    x += dpi_(widths_[static_cast<size_t>(c)]);
  return x;
}

int StringGrid::TotalWidth() const { return ColumnLeft(static_cast<int>(widths_.size())) + x_offset_; }

RECT StringGrid::CellRect(int col, int row) const {
  const int left = ColumnLeft(col);
  const int width =
      col >= 0 && col < static_cast<int>(widths_.size()) ? dpi_(widths_[static_cast<size_t>(col)]) : 0;
  const int top = row == 0 ? 0 : HeaderHeight() + (row - top_row_) * RowHeight();
  const int height = row == 0 ? HeaderHeight() : RowHeight();
  // The grid line takes the last pixel column and row of each cell's pitch.
  return RECT{left, top, left + width - 1, top + height - 1};
}

int StringGrid::RowAt(int y) const {
  const int row = y < HeaderHeight() ? top_row_ - 1 : top_row_ + (y - HeaderHeight()) / RowHeight();
  return std::clamp(row, 1, std::max(1, RowCount() - 1));
}

int StringGrid::SeparatorAt(int x) const {
  const int slop = std::max(2, dpi_(3));
  for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
    const int right = ColumnLeft(c + 1);
    if (x >= right - slop && x <= right + slop) return c;
  }
  return -1;
}

void StringGrid::UpdateScrollBars() {
  if (updating_bars_) return;
  updating_bars_ = true;
  // Showing one bar narrows the room for the other: two passes settle it.
  for (int pass = 0; pass < 2; ++pass) {
    RECT r;
    GetClientRect(hwnd_, &r);
    const int total = TotalWidth();
    const bool need_h = total > r.right;
    x_offset_ = need_h ? std::clamp(x_offset_, 0, total - static_cast<int>(r.right)) : 0;
    SCROLLINFO h{};
    h.cbSize = sizeof(h);
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    h.nMax = need_h ? total - 1 : 0;
    h.nPage = need_h ? static_cast<UINT>(r.right) : 0;
    h.nPos = x_offset_;
    ShowScrollBar(hwnd_, SB_HORZ, need_h);
    if (need_h) SetScrollInfo(hwnd_, SB_HORZ, &h, TRUE);

    top_row_ = std::clamp(top_row_, 1, MaxTopRow());
    SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    v.nMin = 1;
    v.nMax = std::max(1, RowCount() - 1);
    v.nPage = static_cast<UINT>(std::max(1, VisibleRows()));
    v.nPos = top_row_;
    // The bar is there only when not all rows fit.
    const bool need_v = RowCount() - 1 > VisibleRows();
    ShowScrollBar(hwnd_, SB_VERT, need_v);
    if (need_v) SetScrollInfo(hwnd_, SB_VERT, &v, TRUE);
  }
  updating_bars_ = false;
}

void StringGrid::SetTopRow(int top) {
  top = std::clamp(top, 1, MaxTopRow());
  if (top == top_row_) return;
  top_row_ = top;
  SetScrollPos(hwnd_, SB_VERT, top_row_, TRUE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StringGrid::EnsureVisible(int row) {
  const int visible = std::max(1, VisibleRows());
  if (row < top_row_) {
    SetTopRow(row);
  } else if (row >= top_row_ + visible) {
    SetTopRow(row - visible + 1);
  }
}

void StringGrid::MoveCurrent(int row, bool extend) {
  const int last = std::max(1, RowCount() - 1);
  row = std::clamp(row, 1, last);
  const int old_anchor = anchor_;
  const int old_current = current_;
  const bool was_shown = selection_shown_;
  current_ = row;
  if (!extend) anchor_ = row;
  selection_shown_ = true;  // picked by the operator
  EnsureVisible(current_);
  if (old_anchor != anchor_ || old_current != current_ || !was_shown) Changed();
}

void StringGrid::Changed() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  if (callbacks_.selection_changed) Guarded([&] { callbacks_.selection_changed(); });
}

void StringGrid::RepaintNow() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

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
  const int columns = static_cast<int>(widths_.size());
  SetBkMode(dc, TRANSPARENT);

  // Header row: the grid draws it (a raised face with the bold header font,
  // the text centred).
  SelectObject(dc, header_font_);
  for (int c = 0; c < columns; ++c) {
    RECT cell = CellRect(c, 0);
    if (cell.right < 0 || cell.left > client.right) continue;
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
    if (callbacks_.paint_cell) {
      CellContext ctx{
          dc,         cell,           c, 0, false, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT),
          body_font_, body_bold_font_};
      const int saved = SaveDC(dc);
      Guarded([&] { callbacks_.paint_cell(ctx); });
      RestoreDC(dc, saved);
    }
  }

  // Body rows with their grid lines.
  const bool focused = GetFocus() == hwnd_;
  (void)focused;  // the focused row is drawn as selected either way
  for (int row = top_row_; row < RowCount(); ++row) {
    const RECT first = CellRect(0, row);
    if (first.top >= client.bottom) break;
    const bool selected = selection_shown_ && row >= SelectionTop() && row <= SelectionBottom();
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF text_colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    for (int c = 0; c < columns; ++c) {
      const RECT cell = CellRect(c, row);
      if (cell.right < 0 || cell.left > client.right) {
        if (!callbacks_.paint_cell) continue;
      }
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
        ExtTextOutW(dc, cell.left + dpi_(2), cell.top + (cell.bottom - cell.top - size.cy) / 2, ETO_CLIPPED,
                    &cell, text.c_str(), static_cast<UINT>(text.size()), nullptr);
      }
    }
  }
}

LRESULT CALLBACK StringGrid::WndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new StringGrid(hwnd)));
  }
  StringGrid* grid = From(hwnd);
  if (msg == WM_NCDESTROY) {
    delete grid;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  if (!grid) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return grid->Handle(msg, wparam, lparam);
}

LRESULT StringGrid::Handle(UINT msg, WPARAM wparam, LPARAM lparam) {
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
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_VERT, &si);
      int top = top_row_;
      const int page = std::max(1, VisibleRows());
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
          top = 1;
          break;
        case SB_BOTTOM:
          top = MaxTopRow();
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
      int x = x_offset_;
      switch (LOWORD(wparam)) {
        case SB_LINELEFT:
          x -= dpi_(16);
          break;
        case SB_LINERIGHT:
          x += dpi_(16);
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
      RECT r;
      GetClientRect(hwnd_, &r);
      x_offset_ = std::clamp(x, 0, std::max(0, TotalWidth() - static_cast<int>(r.right)));
      SetScrollPos(hwnd_, SB_HORZ, x_offset_, TRUE);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
      SetTopRow(top_row_ - 3 * notches);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd_, &p);
        if (resizing_col_ >= 0 || (p.y < HeaderHeight() && SeparatorAt(p.x) >= 0)) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      const int x = GET_X_LPARAM(lparam);
      const int y = GET_Y_LPARAM(lparam);
      if (y < HeaderHeight()) {
        resizing_col_ = SeparatorAt(x);
        if (resizing_col_ >= 0) {
          resize_start_x_ = x;
          resize_start_width_ = dpi_(widths_[static_cast<size_t>(resizing_col_)]);
          SetCapture(hwnd_);
        }
        return 0;
      }
      selecting_ = true;
      SetCapture(hwnd_);
      MoveCurrent(RowAt(y), (wparam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lparam);
      const int y = GET_Y_LPARAM(lparam);
      if (resizing_col_ >= 0) {
        // The separator follows the mouse by as much as it moved.
        const int width = std::max(1, resize_start_width_ + x - resize_start_x_);
        widths_[static_cast<size_t>(resizing_col_)] = std::max(1, dpi_.Unscale(width));
        UpdateScrollBars();
        InvalidateRect(hwnd_, nullptr, FALSE);
      } else if (selecting_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        // Dragging past the top or bottom edge scrolls the range on.
        int row = RowAt(y);
        if (y >= r.bottom) row = std::min(RowCount() - 1, top_row_ + VisibleRows());
        MoveCurrent(row, true);
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (GetCapture() == hwnd_ && msg == WM_LBUTTONUP) ReleaseCapture();
      selecting_ = false;
      resizing_col_ = -1;
      return 0;
    case WM_LBUTTONDBLCLK: {
      const int y = GET_Y_LPARAM(lparam);
      if (y < HeaderHeight()) return 0;
      const int row = RowAt(y);
      MoveCurrent(row, false);
      if (callbacks_.double_click) Guarded([&] { callbacks_.double_click(row); });
      return 0;
    }
    case WM_KEYDOWN: {
      const bool extend = GetKeyState(VK_SHIFT) < 0;
      const int page = std::max(1, VisibleRows());
      switch (wparam) {
        case VK_UP:
          MoveCurrent(current_ - 1, extend);
          return 0;
        case VK_DOWN:
          MoveCurrent(current_ + 1, extend);
          return 0;
        case VK_PRIOR:
          MoveCurrent(current_ - page, extend);
          return 0;
        case VK_NEXT:
          MoveCurrent(current_ + page, extend);
          return 0;
        case VK_HOME:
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
    case WM_GETTEXT: {
      if (wparam == 0 || lparam == 0) return 0;
      const std::wstring text = AllText();
      const size_t n = std::min(text.size(), static_cast<size_t>(wparam) - 1);
      auto* out = reinterpret_cast<wchar_t*>(lparam);
      std::copy_n(text.data(), n, out);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case kGmRowCount:
      return RowCount();
    case kGmCurrentRow:
      return current_;
    case kGmSelection:
      return selection_shown_ ? MAKELRESULT(SelectionTop(), SelectionBottom()) : 0;
    case kGmRowTop: {
      const int row = static_cast<int>(wparam);
      if (row < top_row_ || row >= RowCount() || row - top_row_ >= VisibleRows()) return -1;
      return CellRect(0, row).top;
    }
    case kGmColumnWidth:
      return dpi_(ColumnWidth(static_cast<int>(wparam)));
    case kGmTopRow:
      return top_row_;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
