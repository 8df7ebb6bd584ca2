#include "app/main_window.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QToolTip>
#include <QUrl>

#include "app/colors.h"
#include "app/desktop_notifier.h"
#include "app/main_window_menu.h"
#include "app/orders_delegate.h"
#include "app/settings_window.h"
#include "app/storage_info_window.h"
#include "app/tray_icon.h"
#include "design/window_placement.h"
#include "orders/cell_rules.h"

namespace tovane::app {

namespace {

TMF* g_main_window = nullptr;

std::string Utf8(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The locale's decimal separator as the core's number reading takes it.
char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 128) return static_cast<char>(point.at(0).unicode());
  return '.';
}

}  // namespace

TMF* MF() { return g_main_window; }

TMF::TMF(QWidget* parent) : QWidget(parent) {
  g_main_window = this;
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The window stands beside the printer's own software, which has the
  // focus while the operator works: a lamp's tooltip (what is wrong with its
  // folder) must come without clicking into the monitor first.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  // The grid's own painting: the core's cell rules, and after each cell the
  // selection check that keeps the labels and totals in step.
  orders_delegate_ = new OrdersDelegate([this]() -> const OrdersTable& { return Table(); },
                                        [this] {
                                          if (controller_) controller_->TestAndSelected();
                                        },
                                        sgOrders);
  orders_delegate_->Attach(sgOrders);
  app_dir_ = QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator();
  ControllerOptions options;
  options.app_dir = Utf8(app_dir_);
  options.decimal_separator = DecimalSeparator();
  controller_ = std::make_unique<TMonitorController>(*this, ui_services_, options);
  ConnectEvents();
  menu_ = new MainWindowMenu(*this);
  controller_->Start();
}

TMF::~TMF() {
  // The secondary windows hear of the controller's tables and alerts: they
  // go before it.
  windows_.CloseAll();
  controller_->Shutdown();
  // Destroying the widgets still raises signals (focus leaving the picker):
  // from here on they find no controller and do nothing.
  controller_.reset();
  if (g_main_window == this) g_main_window = nullptr;
}

void TMF::AEException() {
  if (controller_) {
    controller_->AEException();
  } else {
    RepaintAll();
  }
}

void TMF::RepaintAll() {
  // Paint what is waiting to be painted; from inside a paint only schedule it.
  if (sgOrders && sgOrders->viewport()->paintingActive()) {
    update();
  } else {
    repaint();
  }
}

// --- Events -----------------------------------------------------------------

void TMF::ConnectEvents() {
  // Each event goes to the controller while there is one, guarded.
  auto forward = [this](void (TMonitorController::*handler)()) {
    return [this, handler] {
      if (controller_) ((*controller_).*handler)();
    };
  };
  form_.OnClick("btRefresh", forward(&TMonitorController::btRefreshClick));
  form_.OnClick("btCreateBreak", forward(&TMonitorController::btCreateBreakClick));
  form_.OnClick("btDeleteBreak", forward(&TMonitorController::btDeleteBreakClick));
  form_.OnClick("URL", [this] { URLClick(); });
  for (const MonitorLampDesign& lamp : kMonitorLamps) {
    form_.OnClick(lamp.control, [this, monitor = lamp.monitor] {
      if (controller_) controller_->LampClicked(monitor);
    });
  }
  // Typing, arrows and the wheel change the picker's day step by step; the
  // controller counts a day once it is picked (a pause, Enter, focus out, a
  // day chosen in the calendar).
  connect(dtOrders, &QDateEdit::dateChanged, this, Guarded(forward(&TMonitorController::dtOrdersEdited)));
  form_.OnEditingFinished("dtOrders", forward(&TMonitorController::dtOrdersCommitted));
  // A day chosen in the calendar counts at once. These connections come after
  // the popup's own, so the picker holds the chosen day when they run.
  for (auto chosen : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
    connect(dtOrders->calendarWidget(), chosen, this,
            Guarded(forward(&TMonitorController::dtOrdersCommitted)));
  connect(sgOrders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          Guarded(forward(&TMonitorController::TestAndSelected)));
  connect(sgOrders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded(forward(&TMonitorController::TestAndSelected)));
  // A desktop logout asks the application to save its data first; the report
  // and Config.ini are written then, in case the session's end gives the
  // window no normal close.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          Guarded(forward(&TMonitorController::SaveSession)));
  edBreakName->installEventFilter(this);
  sgOrders->viewport()->installEventFilter(this);
}

bool TMF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edBreakName && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    char ch = 0;
    if (key == Qt::Key_Escape) ch = TMonitorController::kKeyEscape;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ch = TMonitorController::kKeyEnter;
    if (ch != 0 && controller_) RunGuarded([this, ch] { controller_->edBreakNameKeyPress(ch); });
  } else if (watched == sgOrders->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // The row under the mouse now, at the click: the listing that follows
    // runs off the UI thread, and nothing later moves the current row.
    const int view_row = sgOrders->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
    if (view_row >= 0 && controller_)
      RunGuarded([this, view_row] { controller_->sgOrdersDblClick(view_row + 1); });
  }
  return QWidget::eventFilter(watched, event);
}

void TMF::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, also while storage info
  // windows are open; their listings stop at the next tile.
  event->accept();
  QCoreApplication::quit();
}

void TMF::URLClick() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kPublisherUrl))); }

// --- The view ------------------------------------------------------------------

void TMF::ShowPrinterState(const PrinterStatePanel& panel) {
  lbCurrentSurface->SetText(Q(panel.surface));
  lbCurrentChanellEST->SetText(Q(panel.channel_est));
  lbMasterChanellEST->SetText(Q(panel.master_est));
  lbCurrentEmulseNumber->SetText(Q(panel.emulse_number));
  lbCurrentWidthRoll->SetText(Q(panel.width_roll));
  lbCurrentRemainLenght->SetBackground(FromBgr(panel.remain_length_colour));
  lbCurrentRemainLenght->SetText(Q(panel.remain_length));
  lbCurrentPaperChannel->SetText(Q(panel.paper_channel));
}

void TMF::ShowLamp(MonitorKind monitor, uint8_t state) {
  auto* lamp = form_.Get<LampWidget>(LampControl(monitor));
  lamp->ShowState(state);
  lamp->repaint();
}

void TMF::ShowLampHint(MonitorKind monitor, const std::string& hint) {
  form_.Control(LampControl(monitor))->setToolTip(Q(hint));
}

void TMF::OpenSettings(SettingsField field) {
  if (SettingsWindow* settings = menu_->OpenSettings()) {
    if (QLineEdit* edit = settings->Edit(field)) edit->setFocus(Qt::OtherFocusReason);
  }
}

bool TMF::OpenFolder(const std::string& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(folder)));
}

void TMF::ShowNotice(const std::string& text) {
  // A tooltip over the status line: it says its word and goes by itself
  // (after ten seconds, or at the next click), with nothing to dismiss.
  const QPoint at = lbTotalCount->mapToGlobal(QPoint(0, 0));
  QToolTip::showText(at, Q(text), this, QRect(), 10000);
}

void TMF::OpenHistory(const CalendarDate& day) { menu_->OpenHistory(day); }

const OrdersTable& TMF::Table() const { return orders_model_->GetTable(); }

void TMF::ShowOrdersTable(const OrdersTable& table) {
  orders_model_->SetTable(table);
  sgOrders->doItemsLayout();
}

int TMF::CurrentRow() const {
  const QModelIndex i = sgOrders->currentIndex();
  return i.isValid() ? i.row() + 1 : 1;
}

GridSelection TMF::Selection() const {
  GridSelection s;
  s.top = s.bottom = CurrentRow();
  bool first = true;
  for (const QItemSelectionRange& r : sgOrders->selectionModel()->selection()) {
    if (first) {
      s.top = r.top() + 1;
      s.bottom = r.bottom() + 1;
      first = false;
    } else {
      s.top = qMin(s.top, r.top() + 1);
      s.bottom = qMax(s.bottom, r.bottom() + 1);
    }
  }
  return s;
}

int TMF::VisibleRows() const { return qMax(0, sgOrders->viewport()->height() / kGridRowHeight); }

int TMF::TopRow() const { return sgOrders->verticalScrollBar()->value() + 1; }

void TMF::SetCurrentRow(int row) {
  // Making a row current reduces the selection to that row, as a changed row
  // count does in a string grid.
  const int view_row = qBound(0, row - 1, qMax(0, orders_model_->rowCount() - 1));
  const QModelIndex i = orders_model_->index(view_row, 0);
  if (!i.isValid()) return;
  // The view scrolls to a new current cell, back to the first column; only
  // the row is meant here, and the columns the operator scrolled to (the
  // printed and ordered counts) stay in view through every rebuild.
  const int across = sgOrders->horizontalScrollBar()->value();
  sgOrders->selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  sgOrders->horizontalScrollBar()->setValue(across);
}

void TMF::ScrollToRow(int top_row) { sgOrders->verticalScrollBar()->setValue(qMax(0, top_row - 1)); }

void TMF::RepaintOrdersNow() { sgOrders->repaint(); }

void TMF::ShowLabelText(std::string_view label, const std::string& text) {
  // The design names every label; one it does not name is an error.
  form_.Get<TextLabel>(label)->SetText(Q(text));
}

void TMF::ShowSelectedCount(const SelectedCount& c) {
  lbSelectedSort->SetText(Q(c.sort_label));
  btCreateBreak->setEnabled(c.split_enabled);
  btDeleteBreak->setEnabled(c.delete_enabled);
  lbSelectedCount->SetText(Q(c.count_label));
}

void TMF::ShowSplitterTotals(const SplitterTotals& t) {
  lbSelectedSplitter->SetText(Q(t.group_name));
  totals_model_->SetRows(TotalsGridRows(t));
}

std::string TMF::BreakName() const { return Utf8(edBreakName->text()); }

void TMF::SetBreakName(const std::string& name) { edBreakName->setText(Q(name)); }

CalendarDate TMF::PickedDate() const {
  const QDate d = dtOrders->date();
  return CalendarDate{d.year(), d.month(), d.day()};
}

void TMF::SetPickedDate(const CalendarDate& date) {
  const QSignalBlocker block(dtOrders);  // setting the day is not a pick
  dtOrders->setDate(QDate(date.year, date.month, date.day));
}

void TMF::SetDatePickerEnabled(bool enabled) {
  // Disabling a focused widget sends the focus elsewhere; the operator who
  // was stepping through days keeps his place in the picker once the day's
  // table has arrived.
  if (!enabled && dtOrders->isEnabled()) picker_had_focus_ = dtOrders->hasFocus();
  // The focus leaving a picker that is being disabled reports its day as
  // committed once more; the controller has taken that day already.
  dtOrders->setEnabled(enabled);
  if (enabled && picker_had_focus_) {
    picker_had_focus_ = false;
    dtOrders->setFocus(Qt::OtherFocusReason);
  }
}

void TMF::ReadLayout(Settings& s) const {
  s.left = x();
  s.top = y();
  s.width = width() + kFrameWidth;
  s.height = height() + kFrameHeight;
  // The height the operator gave the panel, also while a small window
  // squeezes it.
  s.splitter = form_.DockedHeight("Panel2");
  for (int i = 0; i < kOrdersColumns; ++i) s.col_widths[static_cast<size_t>(i)] = sgOrders->columnWidth(i);
  for (int i = 0; i < kTotalsColumns; ++i)
    s.total_col_widths[static_cast<size_t>(i)] = sgTotals->columnWidth(i);
}

void TMF::ApplyLayout(const Settings& s) {
  PlacementRect placement{s.left, s.top, s.width, s.height};
  // A placement other than the designed one comes from Config.ini: fitted to
  // the screens there are now, so a hostile or stale value cannot put the
  // window out of reach or make it larger than any screen.
  if (placement != PlacementRect{x(), y(), width() + kFrameWidth, height() + kFrameHeight}) {
    std::vector<PlacementRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
      const QRect a = screen->availableGeometry();
      PlacementRect r{a.x(), a.y(), a.width(), a.height()};
      if (screen == QGuiApplication::primaryScreen()) {
        areas.insert(areas.begin(), r);
      } else {
        areas.push_back(r);
      }
    }
    placement =
        FitWindowPlacement(placement, minimumWidth() + kFrameWidth, minimumHeight() + kFrameHeight, areas);
  }
  move(placement.left, placement.top);
  resize(qMax(minimumWidth(), placement.width - kFrameWidth),
         qMax(minimumHeight(), placement.height - kFrameHeight));
  form_.SetDockedHeight("Panel2", qMax(0, s.splitter));
  for (int i = 0; i < kOrdersColumns; ++i)
    sgOrders->horizontalHeader()->resizeSection(i, s.col_widths[static_cast<size_t>(i)]);
  for (int i = 0; i < kTotalsColumns; ++i)
    sgTotals->horizontalHeader()->resizeSection(i, s.total_col_widths[static_cast<size_t>(i)]);
}

void TMF::OpenStorageInfo(int sort, const OrdersContext& ctx) {
  sgOrders->viewport()->update();
  auto* w = new TStorageInfoForm(ctx, sort);
  // A thumbnail that ended the listing is an error like any handler's.
  connect(w, &TStorageInfoForm::ListingEnded, this, [this](bool ended_early) {
    if (ended_early) AEException();
  });
  w->PlaceBeside(this);
  w->show();
}

}  // namespace tovane::app
