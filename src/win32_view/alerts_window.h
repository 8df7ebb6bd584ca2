#pragma once
// The alerts window on Windows: today's alerts with their start and end
// times and a line that counts them. A view only: what is listed, and when,
// is TAlertsController's. One at a time, owned by the main window; it
// follows the monitor's alerts while it is open, and goes before the main
// window's controller does.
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
#include "win32_view/base_window.h"
#include "win32_view/designed_window.h"

namespace tovane::win32 {

class AlertsWindow final : public IAlertsView, public BaseWindow<AlertsWindow> {
 public:
  // Brings the open window forward, or opens one over `owner` listing
  // `controller`'s alerts.
  static void OpenFor(HWND owner, TMonitorController& controller);
  // The open window, or null.
  static HWND Current();
  // Closes the open window (the main window is closing).
  static void CloseAll();

  // IAlertsView.
  void ShowAlerts(const std::vector<std::vector<std::string>>& rows) override;
  void ShowCount(const std::string& text) override;

 private:
  friend class BaseWindow<AlertsWindow>;
  explicit AlertsWindow(std::function<void()> on_error) : on_error_(std::move(on_error)) {}
  ~AlertsWindow() override = default;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void OnNcDestroy();

  std::function<void()> on_error_;
  std::unique_ptr<DesignedWindow> designed_;
  std::unique_ptr<TAlertsController> controller_;
};

}  // namespace tovane::win32
