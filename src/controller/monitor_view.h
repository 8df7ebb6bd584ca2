#pragma once
// The main window as the controller sees it: a view that shows what it is told
// and reads back what only the widgets know (the selection, the picked day,
// the geometry). Each platform's window implements it; the controller's tests
// implement it with plain values. Every call comes on the UI thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "attention/alert.h"
#include "common/config.h"
#include "controller/settings_view.h"
#include "controller/ui_services.h"
#include "orders/orders_context.h"
#include "orders/orders_table.h"
#include "orders/selection.h"
#include "printer_state/printer_state_panel.h"

namespace tovane {

// The three monitors, in the order TestOnline tests their lamps.
enum class MonitorKind { kOrders = 0, kStorage = 1, kState = 2 };

class IMonitorView {
 public:
  virtual ~IMonitorView() = default;

  // --- The printer state panel ---------------------------------------------
  virtual void ShowPrinterState(const PrinterStatePanel& panel) = 0;
  // The lamp of `monitor` shows the state its watcher reported last, in the
  // design's fill for it (kLampFills). Lamps are white until their first
  // report.
  virtual void ShowLamp(MonitorKind monitor, uint8_t state) = 0;
  // The lamp's tooltip: its folder and, while it is red, what is wrong there
  // and what to do.
  virtual void ShowLampHint(MonitorKind monitor, const std::string& hint) = 0;

  // --- The orders grid -----------------------------------------------------
  // Replaces the grid's rows by `table` (header row included). The view may
  // lose its current row and selection with the old rows (a Qt model reset
  // does): the controller reads them before and sets them right after.
  virtual void ShowOrdersTable(const OrdersTable& table) = 0;
  // Makes `row` (1..RowCount-1) current and the selection that row alone.
  virtual void SetCurrentRow(int row) = 0;
  // Scrolls so that `top_row` is the first row shown below the header.
  virtual void ScrollToRow(int top_row) = 0;
  // Paints the grid now, not at the next event (the emptied table of a change
  // of day is seen before the rebuild).
  virtual void RepaintOrdersNow() = 0;
  // How many rows below the header the grid shows in full.
  virtual int VisibleRows() const = 0;
  // The first row shown below the header (1..).
  virtual int TopRow() const = 0;
  // The focused row (1..) and the selected rows.
  virtual int CurrentRow() const = 0;
  virtual GridSelection Selection() const = 0;

  // --- Labels, buttons, the group totals ----------------------------------
  // Sets the text of the label named `label` in the window's design (for
  // instance "lbTotalCount"): a label the behaviour fills needs no method of
  // its own, only its line in the design and the call.
  virtual void ShowLabelText(std::string_view label, const std::string& text) = 0;
  virtual void ShowSelectedCount(const SelectedCount& count) = 0;    // lbSelectedSort, SPLIT, DEL, lbSelectedCount
  virtual void ShowSplitterTotals(const SplitterTotals& totals) = 0; // lbSelectedSplitter, sgTotals

  // --- The name box --------------------------------------------------------
  virtual std::string BreakName() const = 0;  // UTF-8
  virtual void SetBreakName(const std::string& name) = 0;

  // --- The date picker -----------------------------------------------------
  virtual CalendarDate PickedDate() const = 0;
  // Sets the picker's day without it counting as a pick.
  virtual void SetPickedDate(const CalendarDate& date) = 0;
  virtual void SetDatePickerEnabled(bool enabled) = 0;

  // --- Placement, panel height and column widths (Config.ini) -------------
  // Fills the Window section's values (outer geometry, the group panel's
  // height) and both grids' column widths as they are now.
  virtual void ReadLayout(Settings& settings) const = 0;
  // Applies what LoadSettings read: the view fits the placement to its
  // screens (FitWindowPlacement), sets the group panel's height and the
  // column widths (widths are already filtered: each is > 0).
  virtual void ApplyLayout(const Settings& settings) = 0;

  // --- Windows of its own ---------------------------------------------------
  // Opens a storage info window on order `sort` of the day the controller
  // shows (folder and day from `ctx`).
  virtual void OpenStorageInfo(int sort, const OrdersContext& ctx) = 0;
  // Opens the settings window over the main window (raises it when open),
  // with the keyboard focus in `field`.
  virtual void OpenSettings(SettingsField field) = 0;
  // Shows `folder` in the system's file manager; false when nothing could
  // be started for it.
  virtual bool OpenFolder(const std::string& folder) = 0;
  // A short word to the operator that goes by itself: no dialog, nothing to
  // click away (the window never stops him with a message box).
  virtual void ShowNotice(const std::string& text) = 0;
  // Opens the history window on the month of `day` (raises it when open).
  virtual void OpenHistory(const CalendarDate& day) = 0;
  // Paints whatever waits to be painted (after an error was dropped).
  virtual void RepaintAll() = 0;

  // --- Attention: the tray and the desktop's notifications --------------------
  // The tray icon takes its colour from summary.worst and its tooltip from
  // summary.text; the remaining length label's tooltip is summary.paper.
  // Called when the summary changed.
  virtual void ShowAttention(const AttentionSummary& summary) = 0;
  // An alert started: one desktop notification (its title and text).
  virtual void NotifyAlert(const Alert& alert) = 0;
};

// What a view declares to implement every method above: one list, so that a
// method added to the interface is declared in both views at once and the
// compiler names what each must still define.
#define TOVANE_MONITOR_VIEW_OVERRIDES                                \
  void ShowPrinterState(const PrinterStatePanel& panel) override;    \
  void ShowLamp(MonitorKind monitor, uint8_t state) override;        \
  void ShowOrdersTable(const OrdersTable& table) override;           \
  void SetCurrentRow(int row) override;                              \
  void ScrollToRow(int top_row) override;                            \
  void RepaintOrdersNow() override;                                  \
  int VisibleRows() const override;                                  \
  int TopRow() const override;                                       \
  int CurrentRow() const override;                                   \
  GridSelection Selection() const override;                          \
  void ShowLabelText(std::string_view label, const std::string& text) override; \
  void ShowSelectedCount(const SelectedCount& count) override;       \
  void ShowSplitterTotals(const SplitterTotals& totals) override;    \
  std::string BreakName() const override;                            \
  void SetBreakName(const std::string& name) override;               \
  CalendarDate PickedDate() const override;                          \
  void SetPickedDate(const CalendarDate& date) override;             \
  void SetDatePickerEnabled(bool enabled) override;                  \
  void ReadLayout(Settings& settings) const override;                \
  void ApplyLayout(const Settings& settings) override;               \
  void OpenStorageInfo(int sort, const OrdersContext& ctx) override; \
  void RepaintAll() override;                                        \
  void ShowLampHint(MonitorKind monitor, const std::string& hint) override; \
  void OpenSettings(SettingsField field) override;                   \
  bool OpenFolder(const std::string& folder) override;               \
  void ShowNotice(const std::string& text) override;                 \
  void OpenHistory(const CalendarDate& day) override;                \
  void ShowAttention(const AttentionSummary& summary) override;      \
  void NotifyAlert(const Alert& alert) override;

}  // namespace tovane
