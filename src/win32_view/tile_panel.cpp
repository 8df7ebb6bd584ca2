/*
 * Passes a scrolling child window's messages to a handler its owner sets after creation, and
 * leaves those the handler declines to the system's default handling.
 */
#include "win32_view/tile_panel.h"

#include "win32_view/view_messages.h"

namespace tovane::win32 {

WindowClass TilePanel::Class() { return WindowClass{kTilePanelClass}; }

HWND TilePanel::Create(HWND parent, int id) {
  return CreateFor(new TilePanel(), 0, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 1, 1, parent,
                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void TilePanel::SetHandler(Handler handler, std::function<void()> on_error) {
  handler_ = std::move(handler);
  on_error_ = std::move(on_error);
}

void TilePanel::OnError() {
  if (on_error_) on_error_();
}

LRESULT TilePanel::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // WM_NCDESTROY bypasses the handler. For other messages a true return ends the handling, and the
  // reply is 0 unless the handler set result.
  if (msg != WM_NCDESTROY && handler_ && handler_(msg, wparam, lparam, result)) return result;
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
