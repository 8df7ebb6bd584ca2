#pragma once
// The history window on Linux: a month of the shop's printed and ordered
// copies as a bar chart and a per-format table, with the months before and
// after, a day/week/month switch and "Save as CSV…". A view only: what is
// read, when, and what is shown is THistoryController's. It follows the
// main window's rebuilt days while it is open, and deletes itself when it
// closes.
#include <QHash>
#include <QWidget>
#include <memory>

#include "app/ui_services_qt.h"
#include "controller/history_controller.h"
#include "controller/monitor_controller.h"

class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tovane::app {

class ChartWidget;
class TextLabel;

class HistoryWindow : public QWidget, public IHistoryView {
  Q_OBJECT

 public:
  // A window of `main` (closed with it) on the month of `day`, reading the
  // days where `monitor` reads them.
  HistoryWindow(QWidget* main, IUiServices& ui, TMonitorController& monitor, const CalendarDate& day);
  ~HistoryWindow() override;

  THistoryController& Controller() { return *controller_; }
  // Moves the window beside `owner` (its main window), on its screen, as a
  // storage window opens (PlaceBesideOwner).
  void PlaceBeside(const QWidget* owner);
  // The dialog's answer, as the operator gave it: asks for a file and saves.
  void SaveCsvClick();

  // Controls, by their design names (tests).
  QWidget* Control(const char* name) const { return controls_.value(QString::fromLatin1(name)); }
  ChartWidget* Chart() const { return chart_; }
  QTableWidget* Formats() const { return formats_; }

  // IHistoryView.
  TOVANE_HISTORY_VIEW_OVERRIDES

 private:
  void BuildControls();

  QHash<QString, QWidget*> controls_;
  ChartWidget* chart_ = nullptr;
  QTableWidget* formats_ = nullptr;
  std::unique_ptr<THistoryController> controller_;
};

}  // namespace tovane::app
