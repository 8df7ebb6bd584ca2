#pragma once
// The alerts window on Linux: today's alerts with their start and end times
// and a line that counts them. A view only: what is listed, and when, is
// TAlertsController's; it follows the monitor's alerts while it is open,
// and deletes itself when it closes. The menu's "Alerts..." opens it (its
// command is registered in alerts_window.cpp).
#include <QTableWidget>
#include <QWidget>
#include <memory>

#include "app/design_form.h"
#include "controller/alerts_controller.h"
#include "controller/monitor_controller.h"

namespace tovane::app {

class AlertsWindow : public QWidget, public IAlertsView {
  Q_OBJECT

 public:
  // A window of `main` (closed with it) listing `monitor`'s alerts.
  AlertsWindow(QWidget* main, TMonitorController& monitor);
  ~AlertsWindow() override;

  DesignForm& Form() { return form_; }
  QTableWidget* Table() const { return table_; }

  // IAlertsView.
  void ShowAlerts(const std::vector<std::vector<std::string>>& rows) override;
  void ShowCount(const std::string& text) override;

 private:
  DesignForm form_;
  QTableWidget* const table_ = form_.Get<QTableWidget>("sgAlerts");
  std::unique_ptr<TAlertsController> controller_;
};

}  // namespace tovane::app
