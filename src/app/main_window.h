#pragma once
// The main window TMF on Linux: the printer state panel with the three watcher
// lamps, the orders table and the splitter-group totals, and the status line.
// A view only: it owns the widgets and paints through the core's cell rules;
// every behaviour (scheduler, monitors, rebuilds, report, Config.ini,
// selection, splitters) is the controller's, to which it forwards events.
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <string>

#include "app/child_windows.h"
#include "app/design_form.h"
#include "app/design_widgets.h"
#include "app/grid_models.h"
#include "app/lamp_widget.h"
#include "app/run_guarded.h"
#include "app/splitter_bar_widget.h"
#include "app/text_label.h"
#include "app/ui_services_qt.h"
#include "controller/monitor_controller.h"
#include "controller/monitor_view.h"
#include "design/window_design.h"

namespace tovane::app {

class OrdersDelegate;
class MainWindowMenu;
class TrayIcon;
class DesktopNotifier;

class TMF : public QWidget, public IMonitorView {
  Q_OBJECT

  // Declared first: the controls below are the form's, and every guarded
  // callback's error comes here while the window lives.
  DesignForm form_{this, MainWindowDesign()};
  ErrorSink errors_{[this] { AEException(); }};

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

  // Controls, named as the window was designed; the form built them.
  QFrame* Panel3 = form_.Get<QFrame>("Panel3");
  TextLabel* lbCurrentWidthRoll = form_.Get<TextLabel>("lbCurrentWidthRoll");
  TextLabel* lbCurrentSurface = form_.Get<TextLabel>("lbCurrentSurface");
  LampWidget* shpOrderMonitor = form_.Get<LampWidget>("shpOrderMonitor");
  LampWidget* shpStorageMonitor = form_.Get<LampWidget>("shpStorageMonitor");
  LampWidget* shpStateMonitor = form_.Get<LampWidget>("shpStateMonitor");
  TextLabel* Label1 = form_.Get<TextLabel>("Label1");
  TextLabel* lbCurrentPaperChannel = form_.Get<TextLabel>("lbCurrentPaperChannel");
  TextLabel* Label2 = form_.Get<TextLabel>("Label2");
  TextLabel* lbCurrentEmulseNumber = form_.Get<TextLabel>("lbCurrentEmulseNumber");
  TextLabel* Label3 = form_.Get<TextLabel>("Label3");
  TextLabel* lbCurrentRemainLenght = form_.Get<TextLabel>("lbCurrentRemainLenght");
  TextLabel* Label4 = form_.Get<TextLabel>("Label4");
  TextLabel* lbMasterChanellEST = form_.Get<TextLabel>("lbMasterChanellEST");
  TextLabel* Label7 = form_.Get<TextLabel>("Label7");
  TextLabel* lbCurrentChanellEST = form_.Get<TextLabel>("lbCurrentChanellEST");
  QFrame* Panel1 = form_.Get<QFrame>("Panel1");
  QFrame* Panel4 = form_.Get<QFrame>("Panel4");
  QDateEdit* dtOrders = form_.Get<QDateEdit>("dtOrders");
  QPushButton* btRefresh = form_.Get<QPushButton>("btRefresh");
  QTableView* sgOrders = form_.Get<QTableView>("sgOrders");
  SplitterBar* Splitter = form_.Get<SplitterBar>("Splitter");
  QFrame* Panel2 = form_.Get<QFrame>("Panel2");
  QFrame* Panel6 = form_.Get<QFrame>("Panel6");
  TextLabel* lbSelectedSplitter = form_.Get<TextLabel>("lbSelectedSplitter");
  QTableView* sgTotals = form_.Get<QTableView>("sgTotals");
  QFrame* Panel5 = form_.Get<QFrame>("Panel5");
  QLineEdit* edBreakName = form_.Get<QLineEdit>("edBreakName");
  QPushButton* btCreateBreak = form_.Get<QPushButton>("btCreateBreak");
  QPushButton* btDeleteBreak = form_.Get<QPushButton>("btDeleteBreak");
  TextLabel* lbTotalCount = form_.Get<TextLabel>("lbTotalCount");
  TextLabel* URL = form_.Get<TextLabel>("URL");
  TextLabel* lbSelectedSort = form_.Get<TextLabel>("lbSelectedSort");
  TextLabel* lbSelectedCount = form_.Get<TextLabel>("lbSelectedCount");

  OrdersModel* OrdersGrid() const { return orders_model_; }
  MainWindowMenu* Menu() const { return menu_; }
  // The secondary windows open over this one (settings, history, alerts...).
  ChildWindows& Windows() { return windows_; }
  TotalsModel* TotalsGrid() const { return totals_model_; }
  DesignForm& Form() { return form_; }
  TrayIcon* Tray() const { return tray_.get(); }
  DesktopNotifier* Notifier() const { return notifier_.get(); }

  static inline const char* kTitle = kMainTitle;
  static inline const char* kPublisherUrl = tovane::kPublisherUrl;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectEvents();

  // The models the form gave the grids.
  OrdersModel* const orders_model_ = static_cast<OrdersModel*>(sgOrders->model());
  TotalsModel* const totals_model_ = static_cast<TotalsModel*>(sgTotals->model());
  OrdersDelegate* orders_delegate_ = nullptr;
  MainWindowMenu* menu_ = nullptr;
  ChildWindows windows_;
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
