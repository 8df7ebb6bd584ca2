#pragma once
// The one shape of the main window's secondary windows on Windows (the
// history, the alerts, the settings and any window like them): one of a
// kind at a time, owned by the main window and brought forward when asked
// for again, built by the loader from its design, laid out on every resize
// (a sizable one), closed by Escape as a dialog is, and on the list the main
// window closes before its controller shuts down (ChildWindows). An error
// that escapes one of its callbacks goes to the hook it was given (the main
// controller's AEException).
//
// A window class T derives from ChildWindow<T> (declaring BaseWindow<T> and
// ChildWindow<T> its friends) and gives:
//   static WindowClass Class();   // its class: ClassNamed(L"Tovane...")
//   void OnDestroy();             // its window is going: let go of what
//                                 // follows the main window's controller
// It opens with
//   if (BringForward()) return;
//   T* self = Create(new T(on_error), owner, design, placement);
// and then binds its controls and starts its behaviour; a window that
// answers Escape otherwise (a Cancel) binds its own OnEscape. A T with
// messages of its own gives HandleMessage and passes on what it leaves to
// ChildWindow<T>::HandleMessage.
#include <windows.h>

#include <functional>
#include <memory>
#include <utility>

#include "design/window_design.h"
#include "design/window_placement.h"
#include "win32_view/base_window.h"
#include "win32_view/child_windows.h"
#include "win32_view/designed_window.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

template <class T>
class ChildWindow : public BaseWindow<T> {
 public:
  // The open window of this kind, or null.
  static HWND Current() { return open_ ? open_->hwnd_ : nullptr; }
  // Closes the open window of this kind.
  static void CloseAll() {
    if (const HWND open = Current()) DestroyWindow(open);
  }

 protected:
  enum class Placement {
    kBySystem,          // where the system puts a new window
    kBesideOwner,       // beside the main window, on its screen, as a storage window opens
    kCentredOverOwner,  // centred over the main window, on its screen, as a dialog opens
  };
  enum class Frame {
    // Sized by the user: the loader lays the controls out on every resize.
    kSizable,
    // A dialog's fixed frame: the user does not size it, the window does,
    // and places its controls itself (DesignedWindow::Place) as its content
    // asks, so a resize is no cue to lay them out from the design again.
    kDialog,
  };

  explicit ChildWindow(std::function<void()> on_error) : on_error_(std::move(on_error)) {}
  ~ChildWindow() = default;

  // A class of this look: the program's icon, the system's default else.
  static WindowClass ClassNamed(const wchar_t* name) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    return WindowClass{name, 0, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION)};
  }

  // Brings the open window of this kind forward; false when none is open.
  static bool BringForward() {
    const HWND open = Current();
    if (!open) return false;
    ShowWindow(open, IsIconic(open) ? SW_RESTORE : SW_SHOWNORMAL);
    SetForegroundWindow(open);
    return true;
  }

  // Creates `self`'s window over `owner` at the design's size and DPI, where
  // `placement` says, in `frame`, with every control of `design` (which must
  // outlive it), laid out. Not shown yet. Null, and `self` deleted, when the
  // system refuses the window.
  static T* Create(T* self, HWND owner, const WindowDesign& design, Placement placement,
                   Frame frame = Frame::kSizable) {
    self->frame_ = frame;
    const Dpi dpi{DpiOf(owner)};
    const SIZE outer = self->OuterSize({dpi(design.client.width), dpi(design.client.height)});
    PlacementRect at{CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy};
    if (placement == Placement::kBesideOwner) {
      at = PlaceBesideOwner(OuterRectOf(owner), at.width, at.height, dpi(design.min_size.width),
                            dpi(design.min_size.height), WorkAreaOf(owner));
    } else if (placement == Placement::kCentredOverOwner) {
      const POINT centred = CentredOver(owner, at.width, at.height);
      at.left = centred.x;
      at.top = centred.y;
    }
    if (!BaseWindow<T>::CreateFor(self, ExStyleOf(frame), Wide(design.title).c_str(), StyleOf(frame), at.left,
                                  at.top, at.width, at.height, owner, nullptr)) {
      delete self;
      return nullptr;
    }
    open_ = self;
    ChildWindows::Add(self->hwnd_);
    self->designed_ = std::make_unique<DesignedWindow>(
        self->hwnd_, design, [self] { self->OnError(); }, true);
    self->designed_->OnEscape([self] { DestroyWindow(self->hwnd_); });
    self->designed_->LayOut();
    return self;
  }

  // The loader's messages first (its controls' callbacks, the dialog keys,
  // painting), then the window's size and its end.
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
    if (LRESULT result = 0; designed_ && designed_->Handle(msg, wparam, lparam, result)) return result;
    if (msg == WM_SIZE) {
      if (designed_ && frame_ == Frame::kSizable) designed_->LayOut();
      return 0;
    }
    if (msg == WM_DESTROY) {
      ChildWindows::Remove(this->hwnd_);
      // Before the controls go.
      static_cast<T*>(this)->OnDestroy();
      return 0;
    }
    return DefWindowProcW(this->hwnd_, msg, wparam, lparam);
  }

  // The window's outer size around a client area of `client` (pixels), in
  // its frame.
  SIZE OuterSize(LayoutSize client) const {
    RECT r{0, 0, client.width, client.height};
    AdjustWindowRectEx(&r, StyleOf(frame_), FALSE, ExStyleOf(frame_));
    return SIZE{r.right - r.left, r.bottom - r.top};
  }

  void OnError() {
    if (on_error_) on_error_();
  }

  void OnNcDestroy() {
    if (open_ == this) open_ = nullptr;
    delete static_cast<T*>(this);
  }

  std::unique_ptr<DesignedWindow> designed_;
  // The open window of this kind; a window that ran a modal loop (a system
  // dialog) compares it with itself to know it is still open.
  static inline T* open_ = nullptr;

 private:
  friend class BaseWindow<T>;
  static constexpr DWORD StyleOf(Frame frame) {
    return frame == Frame::kDialog ? WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN
                                   : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                         WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  }
  static constexpr DWORD ExStyleOf(Frame frame) {
    return frame == Frame::kDialog ? WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT : WS_EX_CONTROLPARENT;
  }

  std::function<void()> on_error_;
  Frame frame_ = Frame::kSizable;
};

}  // namespace tovane::win32
