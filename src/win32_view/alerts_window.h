#pragma once
// The alerts window on Windows: today's alerts with their start and end
// times and a line that counts them. A view only: what is listed, and when,
// is TAlertsController's. One at a time, owned by the main window; it
// follows the monitor's alerts while it is open, and goes before the main
// window's controller does. The menu's "Alerts..." opens it (its command is
// registered in alerts_window.cpp).
//
// Built by the loader from its design; what is its own here is filling the
// table and the count line.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/alerts_controller.h"
#include "controller/monitor_controller.h"
#include "win32_view/child_window.h"

namespace tovane::win32 {

class AlertsWindow final : public IAlertsView, public ChildWindow<AlertsWindow> {
 public:
  // Brings the open window forward, or opens one over `owner` listing
  // `controller`'s alerts.
  static void OpenFor(HWND owner, TMonitorController& controller);

  // IAlertsView.
  void ShowAlerts(const std::vector<std::vector<std::string>>& rows) override;
  void ShowCount(const std::string& text) override;

 private:
  friend class BaseWindow<AlertsWindow>;
  friend class ChildWindow<AlertsWindow>;
  using ChildWindow::ChildWindow;
  ~AlertsWindow() override = default;
  static WindowClass Class();
  void OnDestroy();

  std::unique_ptr<TAlertsController> controller_;
};

}  // namespace tovane::win32
