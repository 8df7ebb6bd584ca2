#include "app/main_window.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSessionManager>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/anchors.h"
#include "app/colors.h"
#include "app/date_picker.h"
#include "app/date_picker_format.h"
#include "app/lamp_widget.h"
#include "app/orders_delegate.h"
#include "app/splitter_bar_widget.h"
#include "app/storage_info_window.h"
#include "app/text_label.h"
#include "controller/window_placement.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "orders/cell_rules.h"

namespace tovane::app {

namespace {

TMF* g_main_window = nullptr;

QFont PixelFont(const char* family, int pixels, bool bold = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

QFrame* MakePanel(QWidget* parent, const char* name, bool raised, uint32_t colour) {
  auto* p = new QFrame(parent);
  p->setObjectName(name);
  if (raised) {
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setLineWidth(1);
  } else {
    p->setFrameShape(QFrame::NoFrame);
  }
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, FromBgr(colour));
  p->setPalette(pal);
  p->setAutoFillBackground(true);
  return p;
}

struct LabelLook {
  const char* family = "Arial";
  int pixels = 11;
  bool bold = false;
  uint32_t text = kClBlack;
  int64_t background = -1;  // -1: transparent
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool auto_size = false;
};

TextLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const LabelLook& look) {
  auto* l = new TextLabel(parent);
  l->setObjectName(name);
  l->setFont(PixelFont(look.family, look.pixels, look.bold));
  l->SetForeground(FromBgr(look.text));
  l->SetBackground(look.background < 0 ? QColor() : FromBgr(static_cast<uint32_t>(look.background)));
  l->setAlignment(look.align);
  l->SetAutoSize(look.auto_size);
  l->SetText(text);
  return l;
}

std::string Utf8(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The locale's decimal separator as the core's number reading takes it.
char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 128) return static_cast<char>(point.at(0).unicode());
  return '.';
}

constexpr int kRowHeight = 16;

}  // namespace

TMF* MF() { return g_main_window; }

TMF::TMF(QWidget* parent) : QWidget(parent) {
  g_main_window = this;
  setObjectName("MF");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  BuildControls();
  setWindowTitle(QString::fromLatin1(kTitle));
  app_dir_ = QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator();
  ControllerOptions options;
  options.app_dir = Utf8(app_dir_);
  options.decimal_separator = DecimalSeparator();
  controller_ = std::make_unique<TMonitorController>(*this, ui_services_, options);
  ConnectEvents();
  controller_->Start();
}

TMF::~TMF() {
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
  grid->setFont(PixelFont("Tahoma", 11));
  grid->horizontalHeader()->setFont(PixelFont("Tahoma", 8, true));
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

void TMF::BuildControls() {
  resize(204, 730);
  setMinimumSize(220 - kFrameWidth, 200 - kFrameHeight);
  setFont(PixelFont("Arial", 11));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FromBgr(0xA6918C));
  setPalette(pal);
  setAutoFillBackground(true);
  Anchors* form = Anchors::Of(this);

  // Printer state panel.
  Panel3 = MakePanel(this, "Panel3", true, kClSilver);
  form->Place(Panel3, {8, 8, 188, 113}, kLeft | kTop | kRight);
  Anchors* p3 = Anchors::Of(Panel3);
  const auto centred = Qt::AlignCenter;
  lbCurrentWidthRoll = MakeLabel(Panel3, "lbCurrentWidthRoll", "254",
                                 {"Arial", 35, true, kClLime, kClBlack, centred, false});
  p3->Place(lbCurrentWidthRoll, {7, 7, 90, 38}, kLeft | kTop);
  lbCurrentSurface = MakeLabel(Panel3, "lbCurrentSurface", "GLOSSY",
                               {"Arial", 16, true, 0x8080FF, kClBlack, centred, false});
  p3->Place(lbCurrentSurface, {7, 46, 90, 26}, kLeft | kTop);
  struct LampDef {
    LampWidget** lamp;
    const char* name;
    const char* hint;
    int top;
  };
  for (const LampDef& d : {LampDef{&shpOrderMonitor, "shpOrderMonitor", "Orders", 15},
                           LampDef{&shpStorageMonitor, "shpStorageMonitor", "Storage", 35},
                           LampDef{&shpStateMonitor, "shpStateMonitor", "State", 55}}) {
    *d.lamp = new LampWidget(Panel3);
    (*d.lamp)->setObjectName(d.name);
    (*d.lamp)->setToolTip(d.hint);
    p3->Place(*d.lamp, {101, d.top, 10, 9}, kLeft | kTop);
  }
  struct RightLabel {
    TextLabel** label;
    const char* name;
    const char* text;
    QRect rect;
    LabelLook look;
  };
  for (const RightLabel& d : {
           RightLabel{&Label1, "Label1", "P-CHANNEL", {125, 4, 57, 10}, {"Arial", 8, true, kClBlack, kClYellow, centred, false}},
           RightLabel{&lbCurrentPaperChannel, "lbCurrentPaperChannel", "99", {125, 14, 57, 21},
                      {"Arial", 16, true, kClYellow, kClBlack, centred, false}},
           RightLabel{&Label2, "Label2", "EMULSION", {125, 41, 57, 10}, {"Arial", 8, true, kClBlack, kClAqua, centred, false}},
           RightLabel{&lbCurrentEmulseNumber, "lbCurrentEmulseNumber", "6500", {125, 51, 57, 19},
                      {"Arial", 16, true, kClAqua, kClBlack, centred, false}},
           RightLabel{&Label3, "Label3", "LENGHT", {125, 76, 57, 10}, {"Arial", 8, true, kClBlack, kClWhite, centred, false}},
           RightLabel{&lbCurrentRemainLenght, "lbCurrentRemainLenght", "999,99", {125, 86, 57, 21},
                      {"Arial", 16, true, kClWhite, kClBlack, centred, false}},
       }) {
    *d.label = MakeLabel(Panel3, d.name, d.text, d.look);
    p3->Place(*d.label, d.rect, kTop | kRight);
  }
  struct SmallLabel {
    TextLabel** label;
    const char* name;
    const char* text;
    QPoint at;
    bool bold;
  };
  for (const SmallLabel& d : {SmallLabel{&Label4, "Label4", "EST-M", {7, 81}, false},
                              SmallLabel{&lbMasterChanellEST, "lbMasterChanellEST", "-9999:-9999:-9999", {47, 81}, true},
                              SmallLabel{&Label7, "Label7", "EST-CH", {7, 95}, false},
                              SmallLabel{&lbCurrentChanellEST, "lbCurrentChanellEST", "-9999:-9999:-9999", {47, 95}, true}}) {
    *d.label = MakeLabel(Panel3, d.name, "", {"Arial", 9, d.bold, kClBlack, -1, Qt::AlignLeft | Qt::AlignTop, true});
    p3->Place(*d.label, {d.at, QSize(1, 1)}, kLeft | kTop);
    (*d.label)->SetText(d.text);
  }

  // Orders area.
  Panel1 = MakePanel(this, "Panel1", false, 0xA6918C);
  form->Place(Panel1, {8, 126, 188, 582}, kAll);
  auto* column = new QVBoxLayout(Panel1);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  Panel4 = MakePanel(Panel1, "Panel4", true, kClSilver);
  Panel4->setFixedHeight(30);
  Panel4->resize(188, 30);
  Anchors* p4 = Anchors::Of(Panel4);
  dtOrders = new DatePicker(Panel4);
  dtOrders->setObjectName("dtOrders");
  dtOrders->setFont(PixelFont("Arial", 11, true));
  dtOrders->setToolTip("Date of day");
  dtOrders->setCalendarPopup(true);
  dtOrders->setDisplayFormat(PickerDateFormat(QLocale::system()));
  // The widest four-digit-year date in the designed font needs one pixel more
  // than the text area the style leaves inside 81 pixels; the line edit's own
  // blank margins give it.
  if (auto* text = dtOrders->findChild<QLineEdit*>()) text->setTextMargins(-1, 0, -1, 0);
  p4->Place(dtOrders, {3, 4, 81, 22}, kLeft | kTop);
  btRefresh = new QPushButton("REFRESH", Panel4);
  btRefresh->setObjectName("btRefresh");
  btRefresh->setFont(PixelFont("Arial", 9, true));
  btRefresh->setToolTip("Refresh list");
  p4->Place(btRefresh, {90, 4, 95, 22}, kLeft | kTop | kRight);
  column->addWidget(Panel4);

  sgOrders = new QTableView(Panel1);
  sgOrders->setObjectName("sgOrders");
  orders_model_ = new OrdersModel(this);
  sgOrders->setModel(orders_model_);
  BuildGrid(sgOrders, kRowHeight + 1);
  orders_delegate_ = new OrdersDelegate(
      [this]() -> const OrdersTable& { return Table(); },
      [this] {
        if (controller_) controller_->TestAndSelected();
      },
      [this] { AEException(); }, sgOrders);
  orders_delegate_->Attach(sgOrders);
  const int order_widths[] = {32, 76, 125, 39, 64};
  for (int i = 0; i < 5; ++i) sgOrders->horizontalHeader()->resizeSection(i, order_widths[i]);
  column->addWidget(sgOrders, 1);

  Panel2 = MakePanel(Panel1, "Panel2", false, kClSilver);
  Splitter = new SplitterBar(Panel2, Panel1);
  Splitter->setObjectName("Splitter");
  QPalette bar = Splitter->palette();
  bar.setColor(QPalette::Window, FromBgr(kClSilver));
  Splitter->setPalette(bar);
  Splitter->setAutoFillBackground(true);
  column->addWidget(Splitter);
  Panel2->setFixedHeight(142);
  column->addWidget(Panel2);

  auto* p2 = new QVBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  Panel6 = MakePanel(Panel2, "Panel6", true, kClSilver);
  p2->addWidget(Panel6);
  auto* p6 = new QVBoxLayout(Panel6);
  p6->setContentsMargins(1, 1, 1, 1);
  p6->setSpacing(0);
  lbSelectedSplitter = MakeLabel(Panel6, "lbSelectedSplitter", "",
                                 {"Arial", 11, true, kClWhite, 0x004000, Qt::AlignCenter, false});
  lbSelectedSplitter->setToolTip("Total printed");
  lbSelectedSplitter->setFixedHeight(18);
  p6->addWidget(lbSelectedSplitter);
  sgTotals = new QTableView(Panel6);
  sgTotals->setObjectName("sgTotals");
  totals_model_ = new TotalsModel(this);
  sgTotals->setModel(totals_model_);
  BuildGrid(sgTotals, kRowHeight + 1);
  const int total_widths[] = {100, 31, 33};
  for (int i = 0; i < 3; ++i) sgTotals->horizontalHeader()->resizeSection(i, total_widths[i]);
  p6->addWidget(sgTotals, 1);

  Panel5 = MakePanel(Panel6, "Panel5", true, kClSilver);
  Panel5->setFixedHeight(30);
  Panel5->resize(186, 30);
  Anchors* p5 = Anchors::Of(Panel5);
  edBreakName = new QLineEdit("Untitled", Panel5);
  edBreakName->setObjectName("edBreakName");
  edBreakName->setToolTip("Splitter name");
  p5->Place(edBreakName, {3, 5, 114, 20}, kLeft | kTop | kRight);
  btCreateBreak = new QPushButton("SPLIT", Panel5);
  btCreateBreak->setObjectName("btCreateBreak");
  btCreateBreak->setFont(PixelFont("Arial", 8, true));
  btCreateBreak->setToolTip("Create named splitter");
  btCreateBreak->setEnabled(false);
  p5->Place(btCreateBreak, {121, 5, 36, 20}, kTop | kRight);
  btDeleteBreak = new QPushButton("DEL", Panel5);
  btDeleteBreak->setObjectName("btDeleteBreak");
  btDeleteBreak->setFont(PixelFont("Arial", 8, true));
  btDeleteBreak->setToolTip("Delete splitter");
  btDeleteBreak->setEnabled(false);
  p5->Place(btDeleteBreak, {159, 5, 22, 20}, kTop | kRight);
  p6->addWidget(Panel5);

  // Status line.
  lbTotalCount = MakeLabel(this, "lbTotalCount", "",
                           {"Arial", 11, true, kClWhite, 0x804000, Qt::AlignLeft | Qt::AlignVCenter, true});
  lbTotalCount->setToolTip("Total printed");
  form->Place(lbTotalCount, {8, 711, 1, 1}, kLeft | kBottom);
  lbTotalCount->SetText(" 00000 ");
  URL = MakeLabel(this, "URL", "www.danrik.example", {"Arial", 11, false, kClWhite, -1, Qt::AlignLeft | Qt::AlignVCenter, false});
  QFont link = URL->font();
  link.setUnderline(true);
  URL->setFont(link);
  URL->setCursor(Qt::PointingHandCursor);
  URL->setToolTip("More programs");
  form->Place(URL, {48, 711, 75, 14}, kLeft | kRight | kBottom);
  lbSelectedSort = MakeLabel(this, "lbSelectedSort", "",
                             {"Arial", 11, true, kClWhite, kClOlive, Qt::AlignLeft | Qt::AlignVCenter, true});
  lbSelectedSort->setToolTip("Total printed");
  form->Place(lbSelectedSort, {127, 711, 1, 1}, kRight | kBottom);
  lbSelectedSort->SetText("s0000");
  lbSelectedCount = MakeLabel(this, "lbSelectedCount", "",
                              {"Arial", 11, true, kClWhite, kClMaroon, Qt::AlignRight | Qt::AlignVCenter, true});
  lbSelectedCount->setToolTip("Selected printed");
  // Designed at x=160 with its designed text, which puts its right edge next
  // to the panels' right edge; from there it grows leftwards with its text,
  // and the selected sort beside it gives way rather than be covered.
  form->Place(lbSelectedCount, {QPoint(160, 711), lbSelectedCount->FittedSize(" 00000 ")}, kRight | kBottom);
  lbSelectedCount->SetText(" 00000 ");
  form->KeepLeftOf(lbSelectedSort, lbSelectedCount);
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
  connect(dtOrders->calendarWidget(), &QCalendarWidget::clicked, this, forward(&TMonitorController::dtOrdersCommitted));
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
    if (view_row >= 0 && controller_) Guarded([this, view_row] { controller_->sgOrdersDblClick(view_row + 1); });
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
  sgOrders->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  sgOrders->horizontalScrollBar()->setValue(across);
}

void TMF::ScrollToRow(int top_row) { sgOrders->verticalScrollBar()->setValue(qMax(0, top_row - 1)); }

void TMF::RepaintOrdersNow() { sgOrders->repaint(); }

void TMF::ShowTotalText(const std::string& text) { lbTotalCount->SetText(Q(text)); }

void TMF::ShowSelectedCount(const SelectedCount& c) {
  lbSelectedSort->SetText(Q(c.sort_label));
  btCreateBreak->setEnabled(c.split_enabled);
  btDeleteBreak->setEnabled(c.delete_enabled);
  lbSelectedCount->SetText(Q(c.count_label));
}

void TMF::ShowSplitterTotals(const SplitterTotals& t) {
  lbSelectedSplitter->SetText(Q(t.group_name));
  std::vector<TotalsModel::Row> rows;
  rows.push_back({"FORMAT", "cPRN", "cSRT"});
  rows.insert(rows.end(), t.rows.begin(), t.rows.end());
  if (rows.size() < 2) rows.push_back({});
  totals_model_->SetRows(std::move(rows));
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
  for (int i = 0; i < 5; ++i) s.col_widths[static_cast<size_t>(i)] = sgOrders->columnWidth(i);
  for (int i = 0; i < 3; ++i) s.total_col_widths[static_cast<size_t>(i)] = sgTotals->columnWidth(i);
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
    placement = FitWindowPlacement(placement, minimumWidth() + kFrameWidth, minimumHeight() + kFrameHeight, areas);
  }
  move(placement.left, placement.top);
  resize(qMax(minimumWidth(), placement.width - kFrameWidth), qMax(minimumHeight(), placement.height - kFrameHeight));
  Panel2->setFixedHeight(qMax(0, s.splitter));
  for (int i = 0; i < 5; ++i) sgOrders->horizontalHeader()->resizeSection(i, s.col_widths[static_cast<size_t>(i)]);
  for (int i = 0; i < 3; ++i)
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
