#pragma once
// The history window as its controller sees it: labels and buttons by their
// names in the window's design (HistoryWindowDesign), the switch, the chart
// area and the per-format table. Each platform's window implements it; the
// controller's tests implement it with plain values. Every call comes on the
// UI thread.
#include <string>
#include <string_view>
#include <vector>

#include "design/anchor_layout.h"
#include "chart/history_chart.h"
#include "orders/history_periods.h"

namespace tovane {

class IHistoryView {
 public:
  virtual ~IHistoryView() = default;

  // The text of the label called `label` ("lbMonth").
  virtual void ShowLabelText(std::string_view label, const std::string& text) = 0;
  // The status line ("lbHistoryStatus"): `alarm` in the design's error
  // colour (days that could not be read, a file not saved), otherwise in the
  // window's text colour. Text too long for it stays whole in its tooltip.
  virtual void ShowStatusLine(const std::string& text, bool alarm) = 0;
  // Enables or disables the button called `button`.
  virtual void SetButtonEnabled(std::string_view button, bool enabled) = 0;
  // Checks the switch's choice for `grouping` (the others go off).
  virtual void ShowGrouping(HistoryGrouping grouping) = 0;
  // Paints `chart` in the chart area, replacing what it showed, in one
  // repaint (no empty frame between two charts).
  virtual void ShowChart(const HistoryChart& chart) = 0;
  // The chart area's size in design pixels (96 dpi).
  virtual LayoutSize ChartSize() const = 0;
  // Replaces the per-format table's rows (row 0 the header, columns as
  // kHistoryColumnDesigns).
  virtual void ShowFormats(const std::vector<std::vector<std::string>>& rows) = 0;
};

// What a view declares to implement every method above, as
// TOVANE_MONITOR_VIEW_OVERRIDES does for the main window.
#define TOVANE_HISTORY_VIEW_OVERRIDES                                             \
  void ShowLabelText(std::string_view label, const std::string& text) override; \
  void ShowStatusLine(const std::string& text, bool alarm) override;            \
  void SetButtonEnabled(std::string_view button, bool enabled) override;        \
  void ShowGrouping(HistoryGrouping grouping) override;                          \
  void ShowChart(const HistoryChart& chart) override;                            \
  LayoutSize ChartSize() const override;                                         \
  void ShowFormats(const std::vector<std::vector<std::string>>& rows) override;

}  // namespace tovane
