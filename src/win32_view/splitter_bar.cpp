/*
 * Turns a left-button drag into a vertical distance for the owner. The press notes the mouse's
 * screen y and captures the mouse, moves report how far it is from that press, and the release or
 * a lost capture ends the drag. Each distance counts from the press, not from the last move, so
 * the owner has to apply it to the size it had at drag_started.
 */
#include "win32_view/splitter_bar.h"

#include <windowsx.h>

#include "win32_view/win32_util.h"

namespace tovane::win32 {

namespace {

constexpr const wchar_t* kSplitterBarClass = L"TovaneSplitterBar";

// The mouse's screen y for a mouse message's point: the bar moves under the
// mouse while it is dragged, so its own coordinates would not stay put.
int ScreenY(HWND hwnd, LPARAM lparam) {
  // The signed macros matter: with the mouse captured, a point above the bar has a negative y.
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ClientToScreen(hwnd, &p);
  return p.y;
}

}  // namespace

WindowClass SplitterBar::Class() {
  return WindowClass{kSplitterBarClass, 0, nullptr, LoadCursorW(nullptr, IDC_SIZENS)};
}

HWND SplitterBar::Create(HWND parent, int id, COLORREF colour, Callbacks callbacks) {
  return CreateFor(new SplitterBar(colour, std::move(callbacks)), 0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void SplitterBar::OnError() {
  if (callbacks_.on_error) callbacks_.on_error();
}

LRESULT SplitterBar::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT r;
      GetClientRect(hwnd_, &r);
      FillSolid(dc, r, colour_);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      dragging_ = true;
      start_y_ = ScreenY(hwnd_, lparam);
      SetCapture(hwnd_);
      if (callbacks_.drag_started) callbacks_.drag_started();
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_ && callbacks_.dragged) callbacks_.dragged(ScreenY(hwnd_, lparam) - start_y_);
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // ReleaseCapture sends WM_CAPTURECHANGED back into this handler, which clears dragging_
      // without releasing again.
      if (dragging_ && msg == WM_LBUTTONUP) ReleaseCapture();
      dragging_ = false;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
