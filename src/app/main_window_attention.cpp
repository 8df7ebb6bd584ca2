// The main window's part of attention: the tray icon and the desktop
// notifications (the controller decides what and when).
#include <QMenu>

#include "app/desktop_notifier.h"
#include "app/main_window.h"
#include "app/main_window_menu.h"
#include "app/text_label.h"
#include "app/tray_icon.h"

namespace tovane::app {

void TMF::ShowAttention(const AttentionSummary& summary) {
  if (!tray_) {
    tray_ = std::make_unique<TrayIcon>(this);
    // The tray's menu offers what the window's context menu does.
    QMenu* menu = menu_->BuildMenu();
    menu->setObjectName("TrayMenu");
    tray_->Icon().setContextMenu(menu);
  }
  tray_->Show(summary);
  if (lbCurrentRemainLenght) lbCurrentRemainLenght->setToolTip(QString::fromStdString(summary.paper));
}

void TMF::NotifyAlert(const Alert& alert) {
  if (!notifier_) notifier_ = std::make_unique<DesktopNotifier>();
  notifier_->Notify(alert);
}

}  // namespace tovane::app
