#pragma once
// The one base of every window class of the Win32 view: it registers the
// class once per process, attaches the C++ object to its window at
// WM_NCCREATE (the object is the creation parameter), and runs every message
// through the error guard, so no exception ever leaves a window procedure.
//
// A window class T derives from BaseWindow<T> and gives:
//   static WindowClass Class();                      // its name and look
//   LRESULT HandleMessage(UINT, WPARAM, LPARAM);     // every message
//   void OnError();                                  // an error escaped a message
// and may give void OnNcDestroy(), called after the window is gone (a control
// that lives as long as its window deletes itself there).
//
// Lifetime: hwnd_ is set from WM_NCCREATE to WM_NCDESTROY. An owner that
// destroys its window early calls Detach() first; the window's last messages
// then get the system's default handling.
#include <windows.h>

#include "win32_view/run_guarded.h"

namespace tovane::win32 {

// What a window class looks like; everything else is the system's default.
struct WindowClass {
  const wchar_t* name = nullptr;
  UINT style = 0;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;  // null: the arrow
};

template <class T>
class BaseWindow {
 public:
  HWND Hwnd() const { return hwnd_; }
  // The object of a window of this class, or null (not ours, or detached).
  static T* From(HWND hwnd) {
    return hwnd ? reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
  }

 protected:
  BaseWindow() = default;
  ~BaseWindow() = default;
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // Registers T's class, once per process.
  static void Register() {
    static const bool registered = [] {
      const WindowClass c = T::Class();
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.style = c.style;
      wc.lpfnWndProc = &BaseWindow::WindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hIcon = c.icon;
      wc.hCursor = c.cursor ? c.cursor : LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = c.name;
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
  }

  // Registers the class if need be and creates a window of it for `self`.
  static HWND CreateFor(T* self, DWORD ex_style, const wchar_t* title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu) {
    Register();
    return CreateWindowExW(ex_style, T::Class().name, title, style, x, y, width, height, parent, menu,
                           GetModuleHandleW(nullptr), self);
  }

  // Cuts the object off its window: no message reaches it from now on.
  void Detach() {
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
  }

  void OnNcDestroy() {}

  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    T* self = nullptr;
    if (msg == WM_NCCREATE) {
      self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      if (self) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
      }
    } else {
      self = From(hwnd);
    }
    if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
    const LRESULT result = Guarded(self, hwnd, msg, wparam, lparam);
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      self->OnNcDestroy();  // may delete self
    }
    return result;
  }

  // The error guard: a message whose handler threw gets the system's default
  // handling, and the owner hears of the error (its hook may throw too).
  static LRESULT Guarded(T* self, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    bool handled = false;
    RunGuarded(
        [&] {
          result = self->HandleMessage(msg, wparam, lparam);
          handled = true;
        },
        [self] { self->OnError(); });
    return handled ? result : DefWindowProcW(hwnd, msg, wparam, lparam);
  }
};

}  // namespace tovane::win32
