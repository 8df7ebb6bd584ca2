#pragma once
// The history window on Linux: a month of the shop's printed and ordered
// copies as a bar chart and a per-format table, with the months before and
// after, a day/week/month switch and "Save as CSV…". A view only: what is
// read, when, and what is shown is THistoryController's. It follows the
// main window's rebuilt days while it is open, and deletes itself when it
// closes.
#include <QTableWidget>
#include <QWidget>
#include <memory>

#include "app/chart_widget.h"
#include "app/design_form.h"
#include "app/ui_services_qt.h"
#include "controller/history_controller.h"
#include "controller/monitor_controller.h"
#include "design/window_design.h"

class QPushButton;
class QRadioButton;

namespace tovane::app {

class TextLabel;

class HistoryWindow : public QWidget, public IHistoryView {
  Q_OBJECT

 public:
  // A window of `main` (closed with it) on the month of `day`, reading the
  // days where `monitor` reads them, built from `design` (the history
  // window's, or a copy with more in it).
  HistoryWindow(QWidget* main, IUiServices& ui, TMonitorController& monitor, const CalendarDate& day,
                const WindowDesign& design = HistoryWindowDesign());
  ~HistoryWindow() override;

  THistoryController& Controller() { return *controller_; }
  // Moves the window beside `owner` (its main window), on its screen, as a
  // storage window opens (PlaceBesideOwner).
  void PlaceBeside(const QWidget* owner);
  // The dialog's answer, as the operator gave it: asks for a file and saves.
  void SaveCsvClick();

  // Controls, by their design names (tests).
  QWidget* Control(const char* name) const { return form_.Control(name); }
  DesignForm& Form() { return form_; }
  ChartWidget* Chart() const { return chart_; }
  QTableWidget* Formats() const { return formats_; }

  // IHistoryView.
  TOVANE_HISTORY_VIEW_OVERRIDES

 private:
  DesignForm form_;
  ChartWidget* const chart_ = form_.Get<ChartWidget>("pbChart");
  QTableWidget* const formats_ = form_.Get<QTableWidget>("sgHistoryFormats");
  std::unique_ptr<THistoryController> controller_;
};

}  // namespace tovane::app
