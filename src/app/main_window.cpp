#include "app/main_window.h"
#include "app/history_window.h"
#include "app/desktop_notifier.h"
#include "app/main_window_menu.h"
#include "app/tray_icon.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QTableView>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "app/anchors.h"
#include "app/colors.h"
#include "app/date_picker.h"
#include "app/date_picker_format.h"
#include "app/lamp_widget.h"
#include "app/orders_delegate.h"
#include "app/settings_window.h"
#include "app/splitter_bar_widget.h"
#include "app/storage_info_window.h"
#include "app/text_label.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "controller/window_design.h"
#include "controller/window_placement.h"
#include "orders/cell_rules.h"

namespace tovane::app {

namespace {

TMF* g_main_window = nullptr;

// The member a control of the design is kept in, found by its name.
template <class T>
void Bind(T*& member, const QHash<QString, QWidget*>& made, const char* name) {
  member = qobject_cast<T*>(made.value(QString::fromLatin1(name)));
  Q_ASSERT(member);
}

std::string Utf8(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The locale's decimal separator as the core's number reading takes it.
char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 128) return static_cast<char>(point.at(0).unicode());
  return '.';
}

constexpr int kRowHeight = kGridRowHeight;

}  // namespace

TMF* MF() { return g_main_window; }

TMF::TMF(QWidget* parent) : QWidget(parent) {
  g_main_window = this;
  setObjectName("MF");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The window stands beside the printer's own software, which has the
  // focus while the operator works: a lamp's tooltip (what is wrong with its
  // folder) must come without clicking into the monitor first.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  BuildControls();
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
  // History windows hear of the controller's tables: they go before it.
  for (HistoryWindow* history : findChildren<HistoryWindow*>()) delete history;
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

// --- Controls ---------------------------------------------------------------

void TMF::BuildGrid(QTableView* grid, int header_height) {
  grid->horizontalHeader()->setFont(PixelFont(kGridHeaderFont));
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setFixedHeight(header_height);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->horizontalHeader()->setSectionsClickable(false);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the grid for the next control (the name box, SPLIT, DEL),
  // as in a dialog; the arrows move within it.
  grid->setTabKeyNavigation(false);
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The designed column widths are wider than the grid; a first start would
  // otherwise hide the last columns with no way to reach them.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideNone);
  grid->setShowGrid(true);
  grid->setCornerButtonEnabled(false);
  grid->setFrameShape(QFrame::Box);
}

QWidget* TMF::MakeControl(const ControlDesign& d, QWidget* parent, QWidget* docked_below) {
  switch (d.kind) {
    case ControlKind::kPanel:
    case ControlKind::kRaisedPanel:
      return MakePanel(parent, d.kind == ControlKind::kRaisedPanel, static_cast<uint32_t>(d.background));
    case ControlKind::kLabel:
      return MakeLabel(parent, d);
    case ControlKind::kLink: {
      TextLabel* link = MakeLabel(parent, d);
      link->setCursor(Qt::PointingHandCursor);
      return link;
    }
    case ControlKind::kLamp:
      return new LampWidget(parent);
    case ControlKind::kDatePicker: {
      auto* picker = new DatePicker(parent);
      picker->setCalendarPopup(true);
      picker->setDisplayFormat(PickerDateFormat(QLocale::system()));
      // The widest four-digit-year date in the designed font needs one pixel
      // more than the text area the style leaves inside 81 pixels; the line
      // edit's own blank margins give it.
      if (auto* text = picker->findChild<QLineEdit*>()) text->setTextMargins(-1, 0, -1, 0);
      return picker;
    }
    case ControlKind::kButton:
      return new QPushButton(QString::fromLatin1(d.caption), parent);
    case ControlKind::kEdit:
      return new QLineEdit(QString::fromLatin1(d.caption), parent);
    case ControlKind::kOrdersGrid: {
      auto* grid = new QTableView(parent);
      orders_model_ = new OrdersModel(this);
      grid->setModel(orders_model_);
      return grid;
    }
    case ControlKind::kTotalsGrid: {
      auto* grid = new QTableView(parent);
      totals_model_ = new TotalsModel(this);
      grid->setModel(totals_model_);
      return grid;
    }
    case ControlKind::kSplitterBar: {
      auto* bar = new SplitterBar(docked_below, parent);
      QPalette pal = bar->palette();
      pal.setColor(QPalette::Window, FromBgr(static_cast<uint32_t>(d.background)));
      bar->setPalette(pal);
      bar->setAutoFillBackground(true);
      return bar;
    }
    case ControlKind::kTileBox:  // the storage info window's alone
    case ControlKind::kRadio:    // the history window's alone
    case ControlKind::kChart:
    case ControlKind::kTable:
      break;
  }
  return nullptr;
}

void TMF::BuildControls() {
  const WindowDesign& design = MainWindowDesign();
  ApplyWindowDesign(this, design);

  // Every control of the design, parents first. Anchored ones are placed at
  // once; docked ones are stacked in their parent's column afterwards.
  QHash<QString, QWidget*> made;
  made.insert(QString(), this);
  struct Docked {
    QWidget* widget;
    Dock dock;
  };
  QHash<QWidget*, QList<Docked>> docked;
  QList<QWidget*> dock_parents;
  QHash<QWidget*, bool> raised;
  for (const ControlDesign& d : design.controls) {
    QWidget* parent = made.value(QString::fromLatin1(d.parent));
    QWidget* below = nullptr;
    for (const Docked& sibling : docked.value(parent)) {
      if (sibling.dock == Dock::kBottom) below = sibling.widget;
    }
    QWidget* w = MakeControl(d, parent, below);
    w->setObjectName(QString::fromLatin1(d.name));
    made.insert(w->objectName(), w);
    raised.insert(w, d.kind == ControlKind::kRaisedPanel);
    if (!SameFont(d.font, design.font) && d.kind != ControlKind::kLamp &&
        d.kind != ControlKind::kSplitterBar && d.kind != ControlKind::kPanel &&
        d.kind != ControlKind::kRaisedPanel) {
      w->setFont(PixelFont(d.font));
    }
    if (*d.hint) w->setToolTip(QString::fromLatin1(d.hint));
    if (!d.enabled) w->setEnabled(false);
    auto* label = qobject_cast<TextLabel*>(w);
    const QString caption = QString::fromLatin1(d.caption);
    if (d.dock != Dock::kNone) {
      if (d.dock != Dock::kFill) {
        w->setFixedHeight(d.rect.height);
        w->resize(d.rect.width, d.rect.height);
      }
      if (!docked.contains(parent)) dock_parents.append(parent);
      docked[parent].append(Docked{w, d.dock});
      if (label) label->SetText(caption);
    } else if (label && d.auto_size) {
      // Sized to its text: placed where its caption puts it, a right-aligned
      // one by its right edge, then given the caption.
      const QSize size = d.align == TextAlign::kRightCentre ? label->FittedSize(caption) : QSize(1, 1);
      Anchors::Of(parent)->Place(w, QRect(QPoint(d.rect.x, d.rect.y), size), d.anchors);
      label->SetText(caption);
    } else {
      if (label) label->SetText(caption);
      Anchors::Of(parent)->Place(w, RectOf(d.rect), d.anchors);
    }
  }
  for (QWidget* parent : dock_parents) {
    auto* column = new QVBoxLayout(parent);
    const int bevel = raised.value(parent) ? 1 : 0;
    column->setContentsMargins(bevel, bevel, bevel, bevel);
    column->setSpacing(0);
    const QList<Docked>& children = docked.value(parent);
    for (const Docked& c : children) {
      if (c.dock == Dock::kTop) column->addWidget(c.widget);
    }
    for (const Docked& c : children) {
      if (c.dock == Dock::kFill) column->addWidget(c.widget, 1);
    }
    for (auto c = children.crbegin(); c != children.crend(); ++c) {
      if (c->dock == Dock::kBottom) column->addWidget(c->widget);
    }
  }

  Bind(Panel3, made, "Panel3");
  Bind(lbCurrentWidthRoll, made, "lbCurrentWidthRoll");
  Bind(lbCurrentSurface, made, "lbCurrentSurface");
  Bind(shpOrderMonitor, made, "shpOrderMonitor");
  Bind(shpStorageMonitor, made, "shpStorageMonitor");
  Bind(shpStateMonitor, made, "shpStateMonitor");
  Bind(Label1, made, "Label1");
  Bind(lbCurrentPaperChannel, made, "lbCurrentPaperChannel");
  Bind(Label2, made, "Label2");
  Bind(lbCurrentEmulseNumber, made, "lbCurrentEmulseNumber");
  Bind(Label3, made, "Label3");
  Bind(lbCurrentRemainLenght, made, "lbCurrentRemainLenght");
  Bind(Label4, made, "Label4");
  Bind(lbMasterChanellEST, made, "lbMasterChanellEST");
  Bind(Label7, made, "Label7");
  Bind(lbCurrentChanellEST, made, "lbCurrentChanellEST");
  Bind(Panel1, made, "Panel1");
  Bind(Panel4, made, "Panel4");
  Bind(dtOrders, made, "dtOrders");
  Bind(btRefresh, made, "btRefresh");
  Bind(sgOrders, made, "sgOrders");
  Bind(Splitter, made, "Splitter");
  Bind(Panel2, made, "Panel2");
  Bind(Panel6, made, "Panel6");
  Bind(lbSelectedSplitter, made, "lbSelectedSplitter");
  Bind(sgTotals, made, "sgTotals");
  Bind(Panel5, made, "Panel5");
  Bind(edBreakName, made, "edBreakName");
  Bind(btCreateBreak, made, "btCreateBreak");
  Bind(btDeleteBreak, made, "btDeleteBreak");
  Bind(lbTotalCount, made, "lbTotalCount");
  Bind(URL, made, "URL");
  Bind(lbSelectedSort, made, "lbSelectedSort");
  Bind(lbSelectedCount, made, "lbSelectedCount");

  BuildGrid(sgOrders, kRowHeight + 1);
  orders_delegate_ = new OrdersDelegate([this]() -> const OrdersTable& { return Table(); },
                                        [this] {
                                          if (controller_) controller_->TestAndSelected();
                                        },
                                        [this] { AEException(); }, sgOrders);
  orders_delegate_->Attach(sgOrders);
  for (int col = 0; col < kOrdersColumns; ++col) {
    sgOrders->horizontalHeader()->resizeSection(col, kOrdersColumnDesigns[static_cast<size_t>(col)].width);
  }
  BuildGrid(sgTotals, kRowHeight + 1);
  for (int col = 0; col < kTotalsColumns; ++col) {
    sgTotals->horizontalHeader()->resizeSection(col, kTotalsColumnDesigns[static_cast<size_t>(col)].width);
  }
  Anchors::Of(this)->KeepLeftOf(made.value(kKeepsClear), made.value(kKeptClearOf));
}

void TMF::ConnectEvents() {
  // Each event goes to the controller while there is one, guarded.
  auto forward = [this](void (TMonitorController::*handler)()) {
    return [this, handler] {
      if (controller_) Guarded([this, handler] { ((*controller_).*handler)(); });
    };
  };
  connect(btRefresh, &QPushButton::clicked, this, forward(&TMonitorController::btRefreshClick));
  // Typing, arrows and the wheel change the picker's day step by step; the
  // controller counts a day once it is picked (a pause, Enter, focus out, a
  // day chosen in the calendar).
  connect(dtOrders, &QDateEdit::dateChanged, this, forward(&TMonitorController::dtOrdersEdited));
  connect(dtOrders, &QDateEdit::editingFinished, this, forward(&TMonitorController::dtOrdersCommitted));
  // A day chosen in the calendar counts at once. These connections come after
  // the popup's own, so the picker holds the chosen day when they run.
  connect(dtOrders->calendarWidget(), &QCalendarWidget::clicked, this,
          forward(&TMonitorController::dtOrdersCommitted));
  connect(dtOrders->calendarWidget(), &QCalendarWidget::activated, this,
          forward(&TMonitorController::dtOrdersCommitted));
  // The wheel steps the day only in a picker that has the keyboard focus; a
  // notch over it on the way elsewhere picks nothing.
  dtOrders->setFocusPolicy(Qt::StrongFocus);
  dtOrders->installEventFilter(this);
  connect(btCreateBreak, &QPushButton::clicked, this, forward(&TMonitorController::btCreateBreakClick));
  connect(btDeleteBreak, &QPushButton::clicked, this, forward(&TMonitorController::btDeleteBreakClick));
  connect(sgOrders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          forward(&TMonitorController::TestAndSelected));
  connect(sgOrders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          forward(&TMonitorController::TestAndSelected));
  // A desktop logout asks the application to save its data first; the report
  // and Config.ini are written then, in case the session's end gives the
  // window no normal close.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
    if (controller_) Guarded([this] { controller_->SaveSession(); });
  });
  edBreakName->installEventFilter(this);
  URL->installEventFilter(this);
  sgOrders->viewport()->installEventFilter(this);
}

bool TMF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edBreakName && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    char ch = 0;
    if (key == Qt::Key_Escape) ch = TMonitorController::kKeyEscape;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ch = TMonitorController::kKeyEnter;
    if (ch != 0 && controller_) Guarded([this, ch] { controller_->edBreakNameKeyPress(ch); });
  } else if (watched == dtOrders && event->type() == QEvent::Wheel && !dtOrders->hasFocus()) {
    return true;
  } else if (watched == URL && event->type() == QEvent::MouseButtonRelease) {
    // A click: the left button pressed on the link (the label then holds the
    // mouse) and released over it; dragging off it cancels, as with a button.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && URL->rect().contains(mouse->position().toPoint())) {
      Guarded([this] { URLClick(); });
    }
  } else if (watched == sgOrders->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // The row under the mouse now, at the click: the listing that follows
    // runs off the UI thread, and nothing later moves the current row.
    const int view_row = sgOrders->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
    if (view_row >= 0 && controller_)
      Guarded([this, view_row] { controller_->sgOrdersDblClick(view_row + 1); });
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
  LampWidget* lamp = monitor == MonitorKind::kOrders    ? shpOrderMonitor
                     : monitor == MonitorKind::kStorage ? shpStorageMonitor
                                                        : shpStateMonitor;
  lamp->ShowState(state);
  lamp->repaint();
}

void TMF::ShowLampHint(MonitorKind monitor, const std::string& hint) {
  (monitor == MonitorKind::kOrders ? shpOrderMonitor : monitor == MonitorKind::kStorage ? shpStorageMonitor
                                                                                         : shpStateMonitor)
      ->setToolTip(QString::fromStdString(hint));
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

int TMF::VisibleRows() const { return qMax(0, sgOrders->viewport()->height() / kRowHeight); }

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
  // The design names every label; the controller's tests check the names it uses.
  if (auto* l = findChild<TextLabel*>(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())))) {
    l->SetText(Q(text));
  }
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
  s.splitter = Panel2->height();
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
  Panel2->setFixedHeight(qMax(0, s.splitter));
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
