#pragma once
// The storage info window's box of thumbnail tiles as a control of its own
// kind: a scrolling child window whose messages its window answers (the
// tiles, their scrolling and painting are the window's own). Before the
// window gives it a handler, and at its very end, it is a plain window.
//
// WM_GETTEXT and the kTm* messages (view_messages.h) are the handler's to
// answer, so that a test reads the tiles shown.
#include <windows.h>

#include <functional>

#include "win32_view/base_window.h"

namespace tovane::win32 {

class TilePanel : public BaseWindow<TilePanel> {
 public:
  // Answers a message, or returns false to leave it to the system.
  using Handler = std::function<bool(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result)>;

  // The panel is created with its window and deleted with it.
  static HWND Create(HWND parent, int id);
  // `on_error`: where an error that escaped the handler goes.
  void SetHandler(Handler handler, std::function<void()> on_error);

 private:
  friend class BaseWindow<TilePanel>;
  TilePanel() = default;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void OnNcDestroy() { delete this; }

  Handler handler_;
  std::function<void()> on_error_;
};

}  // namespace tovane::win32
