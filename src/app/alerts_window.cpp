#include "app/alerts_window.h"

#include <QKeySequence>
#include <QShortcut>

#include "app/main_window.h"
#include "app/main_window_menu.h"
#include "app/text_label.h"
#include "design/window_design.h"

namespace tovane::app {

namespace {

// One window over the main window, brought forward when asked for again.
[[maybe_unused]] const bool kRegistered = MenuCommands::Register(MainMenuCommand::kAlerts, [](TMF& main) {
  main.Windows().Open<AlertsWindow>([&main] { return new AlertsWindow(&main, main.Controller()); });
});

}  // namespace

AlertsWindow::AlertsWindow(QWidget* main, TMonitorController& monitor)
    : QWidget(main), form_(this, AlertsWindowDesign()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // Escape closes it, as it closes the Windows one (a dialog's key).
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  controller_ = std::make_unique<TAlertsController>(*this, monitor);
  controller_->Open();
}

AlertsWindow::~AlertsWindow() {
  // No alert is followed once the widgets it would fill begin to go.
  controller_.reset();
}

void AlertsWindow::ShowAlerts(const std::vector<std::vector<std::string>>& rows) {
  table_->setUpdatesEnabled(false);
  if (!rows.empty()) {
    QStringList headers;
    for (const std::string& h : rows[0]) headers << QString::fromStdString(h);
    table_->setHorizontalHeaderLabels(headers);
  }
  table_->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
  for (size_t r = 1; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size() && c < static_cast<size_t>(table_->columnCount()); ++c) {
      table_->setItem(static_cast<int>(r) - 1, static_cast<int>(c),
                      new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    }
  }
  table_->setUpdatesEnabled(true);
}

void AlertsWindow::ShowCount(const std::string& text) {
  form_.Get<TextLabel>("lbAlertsCount")->SetText(QString::fromStdString(text));
}

}  // namespace tovane::app
