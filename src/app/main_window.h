#pragma once
// The main window TMF: the printer state panel with the three watcher lamps,
// the orders table and the splitter-group totals, and the status line. It owns
// its controls, its two timers and the application state for the whole run,
// forwards events to the core and shows what the core computed.
//
// Scheduling: nothing that reads files runs where a change is noticed. Watcher
// reports, start-up and the splitter buttons only raise pending flags; the
// 3000 ms timer tmUpdate carries out what is pending, in a fixed order, each
// step guarded, with the timer stopped for the length of the tick. Picking a
// day and REFRESH rebuild the orders table at once.
#include <QDate>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>

#include "app/string_grid_model.h"
#include "monitoring/mon_dir_thread.h"
#include "orders/orders_context.h"
#include "orders/daily_report.h"
#include "orders/orders_table.h"
#include "orders/selection.h"
#include "printer_state/printer_state_panel.h"

class QDateEdit;
class QPushButton;
class QLineEdit;
class QTableView;
class QTimer;
class QFrame;

namespace tovane::app {

class LampWidget;
class TextLabel;
class OrdersDelegate;
class SplitterBar;
class UiDispatcherQt;

// The totals grid as the core's group totals give it, header row first.
struct TotalsTable {
  std::vector<TotalsRow> rows;
};

using OrdersModel = StringGridModel<OrdersTable, 5>;
using TotalsModel = StringGridModel<TotalsTable, 3>;

// Outer size of a sizeable window around the client area, as the stored
// placement counts it. Kept constant rather than asked of the window manager
// so that a size saved at exit comes back unchanged at the next start on any
// platform (the offscreen platform has no frame at all).
inline constexpr int kFrameWidth = 16;
inline constexpr int kFrameHeight = 39;

class TMF : public QWidget {
  Q_OBJECT

 public:
  // Runs the start-up sequence (FormCreate).
  explicit TMF(QWidget* parent = nullptr);
  // Runs the shut-down sequence (FormDestroy).
  ~TMF() override;

  // Every error that escapes an event handler ends here: it is dropped, with
  // no message, and the window paints whatever is waiting to be painted.
  void AEException();
  int DroppedErrors() const { return dropped_errors_; }

  // The scheduler and the actions a user starts.
  void tmUpdateTimer();
  void Timer1Timer();
  void CreateUpdateOrders();
  bool TestOnline() const;
  void btRefreshClick();
  void dtOrdersChange();
  void DateTextUpdate();
  void btCreateBreakClick();
  void btDeleteBreakClick();
  // Esc empties the name box, Enter acts as SPLIT.
  void edBreakNameKeyPress(int key);
  void sgOrdersDblClick();
  void URLClick();

  // The monitors.
  void TryOrderMonitorCreate() { OrderMonitorRestartPending = true; }
  void TryStorageMonitorCreate() { StorageMonitorRestartPending = true; }
  void TryStateMonitorCreate() { StateMonitorRestartPending = true; }
  void OrderMonitorCreate();
  void StorageMonitorCreate();
  void StateMonitorCreate();
  void cnOrderMonitorChange() { CreateUpdateOrders(); }
  void cnStorageMonitorChange() { CreateUpdateOrders(); }
  void cnStateMonitorChange() { StateUpdatePending = true; }
  void cnOrderMonitorState(uint8_t state);
  void cnStorageMonitorState(uint8_t state);
  void cnStateMonitorState(uint8_t state);

  // The printer state panel, the orders table, selection and report.
  void CreateUpdateState();
  void StorageUpdate();
  void UpdateSelectedCount();
  void CalcTotalInSelectedSplitter();
  void TestAndSelected();
  void CreateReportFile();
  int GetCurrentSortFromRow() const;
  void DoStorageInfo();

  // Read access for the storage info windows and tests.
  const OrdersContext& Context() const { return ctx_; }
  const OrdersTable& Table() const;
  int CurrentRow() const;           // the grid row (1..) of the focused row
  GridSelection Selection() const;  // grid rows Top..Bottom, columns 0..4
  QString AppDir() const { return app_dir_; }
  QDate SelectedDate() const;
  int StorageUpdateRuns() const { return storage_update_runs_; }
  // The main window is closing: storage info listings stop.
  bool Closing() const { return closing_; }
  // The watcher now in a monitor's slot, or null (tests, diagnostics).
  const TMonDirThread* OrderMonitor() const { return cnOrderMonitor.get(); }
  const TMonDirThread* StorageMonitor() const { return cnStorageMonitor.get(); }
  const TMonDirThread* StateMonitor() const { return cnStateMonitor.get(); }

  // The application state's pending flags.
  bool OrdersUpdatePending = false;
  bool StateUpdatePending = false;
  bool OrderMonitorRestartPending = false;
  bool StorageMonitorRestartPending = false;
  bool StateMonitorRestartPending = false;

  // Controls, named as the window was designed.
  QFrame* Panel3 = nullptr;
  TextLabel* lbCurrentWidthRoll = nullptr;
  TextLabel* lbCurrentSurface = nullptr;
  LampWidget* shpOrderMonitor = nullptr;
  LampWidget* shpStorageMonitor = nullptr;
  LampWidget* shpStateMonitor = nullptr;
  TextLabel* Label1 = nullptr;
  TextLabel* lbCurrentPaperChannel = nullptr;
  TextLabel* Label2 = nullptr;
  TextLabel* lbCurrentEmulseNumber = nullptr;
  TextLabel* Label3 = nullptr;
  TextLabel* lbCurrentRemainLenght = nullptr;
  TextLabel* Label4 = nullptr;
  TextLabel* lbMasterChanellEST = nullptr;
  TextLabel* Label7 = nullptr;
  TextLabel* lbCurrentChanellEST = nullptr;
  QFrame* Panel1 = nullptr;
  QFrame* Panel4 = nullptr;
  QDateEdit* dtOrders = nullptr;
  QPushButton* btRefresh = nullptr;
  QTableView* sgOrders = nullptr;
  SplitterBar* Splitter = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel6 = nullptr;
  TextLabel* lbSelectedSplitter = nullptr;
  QTableView* sgTotals = nullptr;
  QFrame* Panel5 = nullptr;
  QLineEdit* edBreakName = nullptr;
  QPushButton* btCreateBreak = nullptr;
  QPushButton* btDeleteBreak = nullptr;
  TextLabel* lbTotalCount = nullptr;
  TextLabel* URL = nullptr;
  TextLabel* lbSelectedSort = nullptr;
  TextLabel* lbSelectedCount = nullptr;
  QTimer* tmUpdate = nullptr;
  QTimer* Timer1 = nullptr;

  OrdersModel* OrdersGrid() const { return orders_model_; }
  TotalsModel* TotalsGrid() const { return totals_model_; }

  static inline const char* kTitle = "Danrik Tovane Monitor v1.3";
  static inline const char* kPublisherUrl = "https://www.danrik.example/";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs `f`; an error that escapes it goes to AEException. The window's own
  // event handlers are wrapped in this so that no exception ever travels
  // through the toolkit's frames.
  template <class F>
  void Guarded(F&& f) {
    try {
      f();
    } catch (...) {
      AEException();
    }
  }

  void BuildControls();
  void BuildGrid(QTableView* grid, int header_height);
  void ClearLabels();
  void ShowPanel(const PrinterStatePanel& panel);
  void LoadCFG();
  void SaveCFG();
  void ApplyTable(OrdersTable table);
  void ApplyCurrentRow(int row);
  int VisibleRows() const;
  void ReplaceMonitor(std::shared_ptr<TMonDirThread>& slot, const std::string& folder,
                      void (TMF::*on_change)(), void (TMF::*on_state)(uint8_t));
  void StopMonitor(std::shared_ptr<TMonDirThread>& slot);
  void Shutdown();

  OrdersModel* orders_model_ = nullptr;
  TotalsModel* totals_model_ = nullptr;
  OrdersDelegate* orders_delegate_ = nullptr;
  std::shared_ptr<UiDispatcherQt> dispatcher_;

  // The application state.
  std::string MachineNetworkName;
  std::string network_root_;  // kept as loaded and saved back
  QString app_dir_;
  OrdersContext ctx_;  // StoragePath, StorageDirPrefix, DateText, OrderPath
  SelectionTracker selection_tracker_;  // LastSelection
  ReportTimer report_timer_;  // LastTotalText
  std::shared_ptr<TMonDirThread> cnOrderMonitor;
  std::shared_ptr<TMonDirThread> cnStorageMonitor;
  std::shared_ptr<TMonDirThread> cnStateMonitor;

  int dropped_errors_ = 0;
  int storage_update_runs_ = 0;
  bool shut_down_ = false;
  bool closing_ = false;
};

// The one main window of the run, for the storage info windows.
TMF* MF();

}  // namespace tovane::app
