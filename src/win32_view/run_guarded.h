#pragma once
// The one error guard of the Win32 view. Every callback the system or a
// control makes into our code (a window's message, a control's click, a
// timer, a posted task, a cell painter) runs under it: an exception must
// never unwind through a window procedure, which the system's C code cannot
// pass on, and the window never shows an error to the operator. What escapes
// goes to the owner's error hook (the controller's AEException); what escapes
// the hook too is dropped, since there is nobody left to tell.
#include <utility>

namespace tovane::win32 {

template <class F, class OnError>
void RunGuarded(F&& f, OnError&& on_error) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    try {
      std::forward<OnError>(on_error)();
    } catch (...) {
    }
  }
}

}  // namespace tovane::win32
