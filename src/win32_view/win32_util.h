#pragma once
// Small pieces the Win32 window's controls and windows share: text conversion, the design's
// pixels scaled to the screen's dots per inch, fonts, and an owned GDI object.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "design/window_placement.h"

namespace tovane::win32 {

// The core's texts are UTF-8; the window's are UTF-16.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The window was designed at 96 dots per inch; at other settings every
// position, size and font height is scaled by dpi / 96, rounded.
struct Dpi {
  int dpi = 96;
  int operator()(int design) const { return MulDiv(design, dpi, 96); }
  // Pixels back to the design's (what Config.ini keeps for sizes inside the
  // window, so that they mean the same at any setting).
  int Unscale(int pixels) const { return MulDiv(pixels, 96, dpi); }
};

// The dots per inch of the screen a window is on (96 when the system cannot
// tell, as before Windows 10).
int DpiOf(HWND hwnd);

// Declares the process per-monitor DPI aware where the system allows it
// (the manifest says so too; this covers a run without it).
void DeclareDpiAware();

// A font of `pixels` character height (the em, not the cell).
HFONT MakeFont(const wchar_t* family, int pixels, bool bold = false, bool underline = false);

// Owns one GDI object; deletes it when replaced or destroyed.
template <class T>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(T handle) : handle_(handle) {}
  ~GdiObject() { Reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  void Reset(T handle = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = handle;
  }
  T get() const { return handle_; }
  operator T() const { return handle_; }

 private:
  T handle_ = nullptr;
};

// Text extent of `text` in `font`.
SIZE MeasureText(HFONT font, std::wstring_view text);

// WM_PAINT for a window drawn whole: `paint` draws the client area (given as
// its rectangle) into an off-screen bitmap, which is then copied in one go,
// so the window never flickers. Nothing is drawn while the client is empty.
void PaintDoubleBuffered(HWND hwnd, const std::function<void(HDC, const RECT&)>& paint);

// Fills `r` with a solid colour.
void FillSolid(HDC dc, const RECT& r, COLORREF colour);

// A one-pixel raised bevel around `r` (a panel's look): light top and left,
// dark bottom and right.
void DrawRaisedBevel(HDC dc, const RECT& r);

// The text of a window.
std::wstring WindowText(HWND hwnd);

// WM_GETTEXT's answer for a control whose text is `text`: as much of it as
// fits the buffer of `size` characters (wParam, lParam), ended by a null;
// the characters copied.
LRESULT AnswerGetText(const std::wstring& text, WPARAM size, LPARAM buffer);

// A tooltip control for `owner`'s children, and a child's tooltip in it.
HWND CreateTooltips(HWND owner);
void AddTooltip(HWND tooltips, HWND owner, HWND control, const std::wstring& hint);
// Replaces the tooltip of `control` (added with AddTooltip) by `text`,
// broken into lines at a readable width rather than cut at the screen's edge.
void SetTooltipText(HWND tooltips, HWND owner, HWND control, const std::wstring& text);

// Where a window of outer size `width` x `height` goes over `owner`: centred
// on it, kept wholly on its screen's work area where it fits.
POINT CentredOver(HWND owner, int width, int height);

// `window`'s outer rectangle on the desktop, and the work area of the screen
// it is most on: what the placement rules (window_placement.h) place by.
PlacementRect OuterRectOf(HWND window);
PlacementRect WorkAreaOf(HWND window);

}  // namespace tovane::win32
