/*
 * Shows one order's print pictures as a wrapping, scrolling flow of tiles in a window that owns
 * itself. Open makes an InfoWindow, whose constructor places and creates the HWND, wires the panel
 * and the tooltips, and makes the loader last. The loader's callbacks then fill the header and
 * append tiles. A new tile, a resize or a scroll ends in UpdateScroll, which settles scroll_y_
 * before the tiles' rectangles are read for tooltips and painting. The loader has to go before the
 * object does, since its callbacks hold a bare pointer to it.
 */
#include "win32_view/storage_info_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/storage_info_loader.h"
#include "design/window_design.h"
#include "design/window_placement.h"
#include "storage_viewer/date_time.h"
#include "win32_view/base_window.h"
#include "win32_view/designed_window.h"
#include "win32_view/label_control.h"
#include "win32_view/tile_panel.h"
#include "win32_view/view_messages.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

namespace {

const WindowDesign& kDesign = StorageInfoWindowDesign();
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;

// The folder's creation time in the system's short date and long time
// formats; the time is left out at exactly midnight, and a time that cannot
// be read (-1) shows as 29 December 1899.
std::wstring FormatDirDateTime(double date_time) {
  CalendarDateTime c;
  try {
    c = DateTimeToCalendar(date_time);
  } catch (const std::out_of_range&) {
    c = DateTimeToCalendar(-1);
  }
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(c.year);
  st.wMonth = static_cast<WORD>(c.month);
  st.wDay = static_cast<WORD>(c.day);
  st.wHour = static_cast<WORD>(c.hour);
  st.wMinute = static_cast<WORD>(c.minute);
  st.wSecond = static_cast<WORD>(c.second);
  st.wMilliseconds = static_cast<WORD>(c.millisecond);
  wchar_t buffer[128] = {};
  std::wstring text;
  if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128) > 0) text = buffer;
  // GetTimeFormatW overwrites the buffer, so the date must already be copied into text. A format
  // call that fails adds nothing.
  if (!c.IsMidnight() && GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 128) > 0) {
    text += L" ";
    text += buffer;
  }
  return text;
}

// One tile ready to paint: its two labels and its picture at full size, 24 bits a pixel. The
// picture is scaled at each paint, not here.
struct Tile {
  std::wstring top;
  std::wstring bottom;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dib;  // bottom-up rows not needed: a top-down DIB, rows padded to 4 bytes
};

// Made with new and deleted in OnNcDestroy, so nothing may touch the object once DestroyWindow has
// returned.
class InfoWindow : public BaseWindow<InfoWindow> {
 public:
  InfoWindow(IUiPoster& ui, std::function<void()> on_error, HWND over, int sort, const OrdersContext& ctx);
  void Destroyed();

  // The open windows, entered by the constructor and taken out by Destroyed. Placement and
  // CloseAll read the set, and there is no lock, so it belongs to the UI thread.
  static std::set<InfoWindow*>& All() {
    static std::set<InfoWindow*> windows;
    return windows;
  }
  HWND hwnd() const { return hwnd_; }

 private:
  friend class BaseWindow<InfoWindow>;
  static WindowClass Class() { return WindowClass{kStorageInfoClass}; }
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  // The window is gone: the object goes with it.
  void OnNcDestroy() {
    Destroyed();
    delete this;
  }
  // Returns true when the message is answered, with the answer in result; false leaves it to the
  // caller.
  bool HandlePanel(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);
  void PaintPanel(HDC dc, const RECT& client);
  RECT TileRect(size_t index) const;  // panel client coordinates, scroll included
  int TilesPerRow() const;
  int LastTileTop() const;  // content coordinates
  void FitPanel(bool after_new_tile);
  void UpdateScroll();
  void UpdateTooltips();
  void SetScroll(int y);
  void AddTile(StorageInfoTile&& tile);
  std::wstring TileTexts() const;

  std::unique_ptr<DesignedWindow> designed_;
  HWND panel_ = nullptr;
  HWND tooltips_ = nullptr;  // each tile's full file name, which the tile may cut short
  size_t tools_ = 0;         // tiles that have their tooltip
  Dpi dpi_;
  GdiObject<HFONT> tile_font_;
  std::function<void()> on_error_;
  std::unique_ptr<StorageInfoLoader> loader_;
  std::vector<Tile> tiles_;
  // Height of the scroll range in pixels, set by FitPanel; it stays 0 until the first tile.
  int content_height_ = 0;
  // The content y shown at the panel's top. UpdateScroll keeps it between 0 and content_height_
  // less the panel's height.
  int scroll_y_ = 0;
  // True until the loader's OnDone; tells an empty folder from one still being read.
  bool listing_ = true;
};

void InfoWindow::OnError() {
  if (on_error_) on_error_();
}

InfoWindow::InfoWindow(IUiPoster& ui, std::function<void()> on_error, HWND over, int sort,
                       const OrdersContext& ctx)
    : on_error_(std::move(on_error)) {
  // The window does not exist yet, so its size is worked out at the DPI of the window it opens
  // beside. Its own DPI replaces this once it is created.
  dpi_.dpi = DpiOf(over);
  RECT r{0, 0, dpi_(kDesign.client.width), dpi_(kDesign.client.height)};
  // The design gives the client area; this grows it to the outer size that placement works with.
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  // Beside the main window, wholly on its screen, stepped past the storage
  // windows open there; with no owner: it is a window of its own.
  std::vector<PlacementRect> open;
  // This window is not in the set yet, so it does not step past itself.
  for (const InfoWindow* w : All()) {
    RECT g{};
    if (IsWindowVisible(w->hwnd_) && GetWindowRect(w->hwnd_, &g)) {
      open.push_back({g.left, g.top, g.right - g.left, g.bottom - g.top});
    }
  }
  const PlacementRect at =
      PlaceStorageWindow(OuterRectOf(over), r.right - r.left, r.bottom - r.top, dpi_(kDesign.min_size.width),
                         dpi_(kDesign.min_size.height), open, WorkAreaOf(over));
  CreateFor(this, 0, Wide(kDesign.title).c_str(), kStyle, at.left, at.top, at.width, at.height, nullptr,
            nullptr);
  dpi_.dpi = DpiOf(hwnd_);
  // The tiles' texts in their points, whatever the screen.
  tile_font_.Reset(
      MakeFont(Wide(kDesign.font.family).c_str(), MulDiv(kStorageTile.font_points, dpi_.dpi, 72)));
  designed_ = std::make_unique<DesignedWindow>(
      hwnd_, kDesign, [this] { OnError(); }, false);
  // Set before the handler, because HandlePanel and what it calls measure and scroll panel_.
  panel_ = designed_->Control("SB");
  designed_->Tiles("SB").SetHandler(
      [this](UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
        return HandlePanel(msg, wparam, lparam, result);
      },
      [this] { OnError(); });
  // Owned by the window, so the system destroys it along with the window. TTS_NOPREFIX keeps an
  // ampersand in a file name as it is, and TTS_ALWAYSTIP shows the tip while the window is
  // inactive too.
  tooltips_ = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  designed_->LayOut();
  All().insert(this);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  // Paints the still empty window now, before the loader is made.
  UpdateWindow(hwnd_);

  StorageInfoCallbacks callbacks;
  callbacks.OnHeader = [this](const StorageInfoHeader& header) {
    SetLabelText(designed_->Control("lbSort"), std::to_wstring(header.sort));
    SetLabelText(designed_->Control("lbTime"), FormatDirDateTime(header.created));
    designed_->LayOut();
  };
  callbacks.OnTile = [this](StorageInfoTile&& tile) {
    designed_->Guarded([&] { AddTile(std::move(tile)); });
  };
  callbacks.OnDone = [this](bool ended_early) {
    listing_ = false;
    // A thumbnail that could not be shown ended the listing: that error goes
    // where every handler's error goes, with no message.
    if (ended_early && on_error_) on_error_();
  };
  // Made last, when the labels, the panel and the tooltips its callbacks use are in place.
  loader_ = std::make_unique<StorageInfoLoader>(ui, ctx, sort, std::move(callbacks));
}

// Runs at the window's end however it came about. After WM_CLOSE the loader is already gone and
// the reset does nothing; CloseAll destroys the window without WM_CLOSE, and then this is what
// cancels the listing.
void InfoWindow::Destroyed() {
  // No callback of the loader runs after this.
  loader_.reset();
  // Left in the set, the pointer would be read by the next window's placement or by CloseAll after
  // the delete.
  All().erase(this);
}

// At least 1, even in a panel narrower than a tile, because TileRect divides by it. With 96-pixel
// tiles a panel 500 wide holds 5.
int InfoWindow::TilesPerRow() const {
  RECT c;
  GetClientRect(panel_, &c);
  return std::max(1, static_cast<int>(c.right) / dpi_(kStorageTile.size));
}

// Tiles run left to right, then down. With 5 a row, 96-pixel tiles and scroll_y_ 50, index 7 is
// column 2 of row 1: x = 192, y = 96 - 50 = 46.
RECT InfoWindow::TileRect(size_t index) const {
  const int per_row = TilesPerRow();
  const int size = dpi_(kStorageTile.size);
  const int x = static_cast<int>(index % static_cast<size_t>(per_row)) * size;
  const int y = static_cast<int>(index / static_cast<size_t>(per_row)) * size - scroll_y_;
  return RECT{x, y, x + size, y + size};
}

int InfoWindow::LastTileTop() const {
  if (tiles_.empty()) return 0;
  // Adding scroll_y_ back cancels its subtraction in TileRect, so the result does not depend on
  // the scroll position.
  return TileRect(tiles_.size() - 1).top + scroll_y_;
}

void InfoWindow::FitPanel(bool after_new_tile) {
  // While tiles arrive the scroll range reaches one tile further than the
  // last; a resize trims it to the last tile's bottom.
  if (!tiles_.empty()) content_height_ = LastTileTop() + (after_new_tile ? 2 : 1) * dpi_(kStorageTile.size);
  UpdateScroll();
}

// Brings the scroll bar, the picture and the tooltips into step with the content height, the
// panel's size and scroll_y_. Call it after a change to any of them.
void InfoWindow::UpdateScroll() {
  RECT c;
  GetClientRect(panel_, &c);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  // SIF_DISABLENOSCROLL greys the bar instead of hiding it. A bar that came and went would change
  // the panel's width and with it the tiles per row.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // The range includes its end, hence the 1 taken off.
  si.nMax = std::max(0, content_height_ - 1);
  si.nPage = static_cast<UINT>(std::max(0L, c.bottom));
  // Content 288 high in a panel of 200 scrolls to 88 at most; content that fits gives 0. This has
  // to come before UpdateTooltips, whose rectangles use scroll_y_.
  scroll_y_ = std::clamp(scroll_y_, 0, std::max(0, content_height_ - static_cast<int>(c.bottom)));
  si.nPos = scroll_y_;
  SetScrollInfo(panel_, SB_VERT, &si, TRUE);
  InvalidateRect(panel_, nullptr, FALSE);
  UpdateTooltips();
}

void InfoWindow::UpdateTooltips() {
  if (!tooltips_) return;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    // The tooltip control watches the panel's mouse messages itself, so none have to be relayed to
    // it.
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = panel_;
    ti.uId = i + 1;
    ti.rect = TileRect(i);
    // Tiles below tools_ already have a tooltip and only need its rectangle moved; the rest are
    // added with their text. This relies on tiles being appended and never reordered, so that the
    // id i + 1 stays with its tile.
    if (i >= tools_) {
      ti.lpszText = const_cast<wchar_t*>(tiles_[i].bottom.c_str());
      SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    } else {
      SendMessageW(tooltips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  tools_ = tiles_.size();
}

// Takes a y outside the range too: UpdateScroll clamps it, so the scroll handlers need no limits
// of their own.
void InfoWindow::SetScroll(int y) {
  scroll_y_ = y;
  UpdateScroll();
}

void InfoWindow::AddTile(StorageInfoTile&& tile) {
  Tile t;
  t.top = Wide(tile.title_top);
  t.bottom = Wide(tile.title_bottom);
  t.width = tile.picture.width();
  t.height = tile.picture.height();
  // A DIB's rows start on four-byte boundaries.
  const size_t row_bytes = static_cast<size_t>(t.width) * 3;
  // Rounds up to a multiple of 4: a picture 5 wide has 15 bytes a row and a stride of (15 + 3) &
  // ~3 = 16, while 96 wide gives 288 and needs no padding.
  const size_t stride = (row_bytes + 3) & ~static_cast<size_t>(3);
  t.dib.assign(stride * static_cast<size_t>(t.height), 0);
  for (int y = 0; y < t.height; ++y) {
    // The bytes go over unchanged, so the picture's rows must already be in a DIB's blue, green,
    // red order. The padding keeps the zeros from assign.
    std::copy_n(tile.picture.Row(y), row_bytes, t.dib.data() + stride * static_cast<size_t>(y));
  }
  tiles_.push_back(std::move(t));
  FitPanel(true);
}

// The panel's answer to WM_GETTEXT: a line per tile, its two labels parted by a tab.
std::wstring InfoWindow::TileTexts() const {
  std::wstring text;
  for (const Tile& t : tiles_) text += t.top + L"\t" + t.bottom + L"\n";
  return text;
}

void InfoWindow::PaintPanel(HDC dc, const RECT& client) {
  // Covers the whole area, since WM_ERASEBKGND is answered without erasing.
  FillSolid(dc, client, BackgroundOf(kDesign, DesignOf(kDesign, "SB")));
  HGDIOBJ old_font = SelectObject(dc, tile_font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetStretchBltMode(dc, HALFTONE);
  // GDI asks for the brush origin to be set again after HALFTONE is chosen, or the brushes can be
  // misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int label_height = tm.tmHeight;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const RECT r = TileRect(i);
    // Tiles scrolled out of sight are not drawn.
    if (r.bottom < 0 || r.top > client.bottom) continue;
    const Tile& t = tiles_[i];
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    DrawRaisedBevel(dc, r);
    RECT inner = r;
    InflateRect(&inner, -kStorageTile.margin, -kStorageTile.margin);
    RECT top{inner.left, inner.top, inner.right, inner.top + label_height};
    RECT bottom{inner.left, inner.bottom - label_height, inner.right, inner.bottom};
    DrawTextW(dc, t.top.c_str(), static_cast<int>(t.top.size()), &top,
              DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    DrawTextW(dc, t.bottom.c_str(), static_cast<int>(t.bottom.size()), &bottom,
              DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The picture fills the room between the labels, scaled proportionally
    // and centred.
    const int aw = inner.right - inner.left;
    const int ah = bottom.top - top.bottom;
    // An empty picture, or a tile too small to leave room between the labels, shows its labels
    // alone. This also keeps the divisions below from a zero size.
    if (t.width <= 0 || t.height <= 0 || aw <= 0 || ah <= 0) continue;
    // The smaller ratio makes both sides fit: 400x200 in a room of 80x60 takes min(0.2, 0.3) =
    // 0.2, is drawn 80x40 and sits (60 - 40) / 2 = 10 pixels down. A small picture is enlarged the
    // same way.
    const double scale = std::min(static_cast<double>(aw) / t.width, static_cast<double>(ah) / t.height);
    // Adding 0.5 rounds to the nearest pixel, and the minimum of 1 keeps a very long, thin picture
    // visible.
    const int dw = std::max(1, static_cast<int>(t.width * scale + 0.5));
    const int dh = std::max(1, static_cast<int>(t.height * scale + 0.5));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = t.width;
    bi.bmiHeader.biHeight = -t.height;  // rows from the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, inner.left + (aw - dw) / 2, top.bottom + (ah - dh) / 2, dw, dh, 0, 0, t.width, t.height,
                  t.dib.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  }
  SelectObject(dc, old_font);
}

LRESULT InfoWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Messages sent while the window is being created arrive before designed_ exists and go on to
  // the switch.
  if (LRESULT result = 0; designed_ && designed_->Handle(msg, wparam, lparam, result)) return result;
  switch (msg) {
    case WM_SIZE:
      if (designed_) designed_->LayOut();
      return 0;
    case WM_KEYDOWN:
      // Escape closes it, as it closes the history window: the operator
      // opens one for a glance at an order and goes back to the grid.
      if (wparam == VK_ESCAPE) {
        // Posted, not sent: Escape may come from the panel through HandlePanel, and the window
        // should go only after that handler has returned.
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Destroyed at once, also during the listing: the loader is cancelled
      // first and no tile arrives after.
      loader_.reset();
      // This deletes the object through OnNcDestroy, so no member may be used after it.
      DestroyWindow(hwnd_);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

bool InfoWindow::HandlePanel(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (msg) {
    case WM_KEYDOWN:
      // The tiles with the focus: Escape is the window's.
      if (wparam == VK_ESCAPE) {
        result = HandleMessage(msg, wparam, lparam);
        return true;
      }
      break;
    case WM_ERASEBKGND:
      // PaintPanel fills the background itself; erasing first would flicker.
      result = 1;
      return true;
    case WM_PAINT:
      PaintDoubleBuffered(panel_, [this](HDC mem, const RECT& c) { PaintPanel(mem, c); });
      result = 0;
      return true;
    case WM_SIZE:
      // The new width can change the tiles per row, so the height is worked out again from the
      // last tile.
      FitPanel(false);
      result = 0;
      return true;
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_ALL;
      GetScrollInfo(panel_, SB_VERT, &si);
      int y = scroll_y_;
      switch (LOWORD(wparam)) {
        case SB_LINEUP:
          y -= dpi_(16);
          break;
        case SB_LINEDOWN:
          y += dpi_(16);
          break;
        case SB_PAGEUP:
          y -= static_cast<int>(si.nPage);
          break;
        case SB_PAGEDOWN:
          y += static_cast<int>(si.nPage);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // nTrackPos has the full 32 bits, where the message itself carries only 16, too few for
          // a list taller than 65535 pixels.
          y = si.nTrackPos;
          break;
        case SB_TOP:
          y = 0;
          break;
        case SB_BOTTOM:
          // Past the last valid position on purpose; UpdateScroll brings it back.
          y = content_height_;
          break;
        default:
          break;
      }
      SetScroll(y);
      result = 0;
      return true;
    }
    case WM_MOUSEWHEEL:
      // Half a tile a notch: one notch away from the operator takes 96 / 2 = 48 pixels off
      // scroll_y_ with 96-pixel tiles.
      SetScroll(scroll_y_ - GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA * dpi_(kStorageTile.size) / 2);
      result = 0;
      return true;
    case WM_GETTEXTLENGTH:
      result = static_cast<LRESULT>(TileTexts().size());
      return true;
    case WM_GETTEXT:
      result = AnswerGetText(TileTexts(), wparam, lparam);
      return true;
    case kTmTileCount:
      result = static_cast<LRESULT>(tiles_.size());
      return true;
    case kTmListing:
      result = listing_ ? 1 : 0;
      return true;
    case kTmTileSize: {
      const size_t i = static_cast<size_t>(wparam);
      // False here: an index past the last tile leaves the message unanswered.
      if (i >= tiles_.size()) return 0;
      result = MAKELRESULT(tiles_[i].width, tiles_[i].height);
      return true;
    }
    default:
      break;
  }
  return false;
}

}  // namespace

void StorageInfoWindow::Open(IUiPoster& ui, std::function<void()> on_error, HWND over, int sort,
                             const OrdersContext& ctx) {
  // The window owns itself from here on: it is deleted with its HWND.
  new InfoWindow(ui, std::move(on_error), over, sort, ctx);
}

void StorageInfoWindow::CloseAll() {
  // A copy, because each DestroyWindow erases its window from All() and would invalidate the
  // loop's iterator.
  const std::set<InfoWindow*> windows = InfoWindow::All();
  for (InfoWindow* w : windows) DestroyWindow(w->hwnd());
}

}  // namespace tovane::win32
