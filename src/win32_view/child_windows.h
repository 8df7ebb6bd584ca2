#pragma once
// Every secondary window open over the main window (the history, the alerts
// and any window like them), whatever its kind: the main window closes them
// all, the newest first, before its controller shuts down, since they follow
// its tables and alerts. A window is on the list from its creation to its
// WM_DESTROY (ChildWindow<T> keeps it there). UI thread only.
#include <windows.h>

namespace tovane::win32 {

class ChildWindows {
 public:
  static void Add(HWND window);
  static void Remove(HWND window);
  // Destroys every window on the list, the newest first.
  static void CloseAll();
  // How many are open (tests).
  static size_t Count();
};

}  // namespace tovane::win32
