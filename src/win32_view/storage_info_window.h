#pragma once
// TStorageInfoForm on Windows: one order's storage folder at a glance, its
// sort number, the folder's creation time and one 96x96 tile per print image
// in a wrapping flow with a vertical scroll bar. The listing runs off the UI
// thread (StorageInfoLoader); the window shows each tile as it arrives and
// stays usable meanwhile. Each double click opens a new, independent window;
// a close during the listing cancels it (no tile arrives after) and the
// window is gone at once.
#include <windows.h>

#include <functional>

#include "controller/ui_poster.h"
#include "orders/orders_context.h"

namespace tovane::win32 {

class StorageInfoWindow {
 public:
  // Opens a window on order `sort` of the day `ctx` names, beside `over` and
  // stepped past the storage info windows open (PlaceStorageWindow). `on_error`: where a thumbnail that ended
  // the listing goes (the main window's error hook). The window owns itself and goes when closed.
  static void Open(IUiPoster& ui, std::function<void()> on_error, HWND over, int sort,
                   const OrdersContext& ctx);
  // Closes every storage info window (the program is ending).
  static void CloseAll();
};

}  // namespace tovane::win32
