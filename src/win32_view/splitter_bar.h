#pragma once
// The bar between the orders grid and the group totals panel: a child window
// that shows the up-down cursor and, while the left button holds it, tells
// its owner how far the mouse has moved since the press. The owner decides
// what the distance means (the panel below grows as the bar goes up) and
// lays the bar out again.
#include <windows.h>

#include <functional>

#include "win32_view/base_window.h"

namespace tovane::win32 {

class SplitterBar : public BaseWindow<SplitterBar> {
 public:
  struct Callbacks {
    std::function<void()> drag_started;
    // The mouse moved `dy` screen pixels down (negative: up) since the press.
    std::function<void(int dy)> dragged;
    std::function<void()> on_error;  // an error escaped a callback
  };

  // The bar is created with its window and deleted with it.
  static HWND Create(HWND parent, int id, COLORREF colour, Callbacks callbacks);
  // Replaces the callbacks given at creation (the window binds them later).
  void SetCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
  bool Dragging() const { return dragging_; }

 private:
  friend class BaseWindow<SplitterBar>;
  SplitterBar(COLORREF colour, Callbacks callbacks) : colour_(colour), callbacks_(std::move(callbacks)) {}
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void OnNcDestroy() { delete this; }

  COLORREF colour_;
  Callbacks callbacks_;
  bool dragging_ = false;
  int start_y_ = 0;  // screen y of the press
};

}  // namespace tovane::win32
