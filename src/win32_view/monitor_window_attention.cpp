// The main window's part of attention: the notification area's icon and its
// balloons (the controller decides what and when).
#include "win32_view/monitor_window.h"
#include "win32_view/tray_icon.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

void MonitorWindow::ShowAttention(const AttentionSummary& summary) {
  if (!tray_) tray_ = CreateTrayIcon(hwnd_, kIdTray);
  ShowTrayIcon(tray_, summary);
  // The forecast where the operator reads the length: the label's own tooltip.
  designed_->SetHint("lbCurrentRemainLenght", Wide(summary.paper));
}

void MonitorWindow::NotifyAlert(const Alert& alert) {
  if (!tray_) tray_ = CreateTrayIcon(hwnd_, kIdTray);
  ShowTrayBalloon(tray_, alert);
}

}  // namespace tovane::win32
