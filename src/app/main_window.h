#pragma once
// The main window TMF on Linux: the printer state panel with the three watcher
// lamps, the orders table and the splitter-group totals, and the status line.
// A view only: it owns the widgets and paints through the core's cell rules;
// every behaviour (scheduler, monitors, rebuilds, report, Config.ini,
// selection, splitters) is the controller's, to which it forwards events.
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>

#include "app/design_widgets.h"
#include "app/string_grid_model.h"
#include "app/ui_services_qt.h"
#include "controller/monitor_controller.h"
#include "controller/monitor_view.h"
#include "controller/window_design.h"
#include "monitoring/mon_dir_thread.h"
#include "orders/orders_table.h"
#include "orders/selection.h"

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
class MainWindowMenu;
class TrayIcon;
class DesktopNotifier;

// The totals grid as the core's group totals give it, header row first.
struct TotalsTable {
  std::vector<TotalsRow> rows;
};

using OrdersModel = StringGridModel<OrdersTable, kOrdersColumns>;
using TotalsModel = StringGridModel<TotalsTable, kTotalsColumns>;

class TMF : public QWidget, public IMonitorView {
  Q_OBJECT

 public:
  // Builds the controls and runs the controller's start-up (FormCreate).
  explicit TMF(QWidget* parent = nullptr);
  // Runs the controller's shut-down (FormDestroy) while the widgets live.
  ~TMF() override;

  TMonitorController& Controller() { return *controller_; }
  const TMonitorController& Controller() const { return *controller_; }

  // Every error that escapes an event handler ends here: it is dropped, with
  // no message, and the window paints whatever is waiting to be painted.
  void AEException();
  int DroppedErrors() const { return controller_ ? controller_->DroppedErrors() : 0; }
  bool TestOnline() const { return controller_ && controller_->TestOnline(); }
  void URLClick();

  // Read access for the storage info windows and tests.
  const OrdersContext& Context() const { return controller_->Context(); }
  const OrdersTable& Table() const;
  QString AppDir() const { return app_dir_; }
  // The UI-thread services the controller uses (tests set their clock).
  UiServicesQt& Services() { return ui_services_; }

  // IMonitorView.
  TOVANE_MONITOR_VIEW_OVERRIDES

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

  OrdersModel* OrdersGrid() const { return orders_model_; }
  MainWindowMenu* Menu() const { return menu_; }
  TotalsModel* TotalsGrid() const { return totals_model_; }
  TrayIcon* Tray() const { return tray_.get(); }
  DesktopNotifier* Notifier() const { return notifier_.get(); }

  static inline const char* kTitle = kMainTitle;
  static inline const char* kPublisherUrl = tovane::kPublisherUrl;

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
  // One control of the design, of its kind, in `parent`; a splitter bar
  // controls `docked_below`.
  QWidget* MakeControl(const ControlDesign& d, QWidget* parent, QWidget* docked_below);
  void ConnectEvents();

  OrdersModel* orders_model_ = nullptr;
  TotalsModel* totals_model_ = nullptr;
  OrdersDelegate* orders_delegate_ = nullptr;
  MainWindowMenu* menu_ = nullptr;
  QString app_dir_;
  // The picker had the keyboard focus when a rebuild disabled it.
  bool picker_had_focus_ = false;
  // The tray and the notifications (main_window_attention.cpp); made when
  // the controller first shows attention.
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<DesktopNotifier> notifier_;
  // Declared last: the controller goes first, the services it uses after it.
  UiServicesQt ui_services_;
  std::unique_ptr<TMonitorController> controller_;
};

// The one main window of the run, for the storage info windows.
TMF* MF();

}  // namespace tovane::app
