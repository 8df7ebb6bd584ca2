#include "app/main_window.h"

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
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/anchors.h"
#include "app/colors.h"
#include "app/lamp_widget.h"
#include "app/orders_delegate.h"
#include "app/splitter_bar_widget.h"
#include "app/storage_info_window.h"
#include "app/text_label.h"
#include "app/ui_dispatcher_qt.h"
#include "common/config.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "orders/cell_rules.h"
#include "orders/daily_report.h"
#include "orders/splitters.h"
#include "orders/storage_update.h"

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
  dispatcher_ = std::make_shared<UiDispatcherQt>();
  BuildControls();

  tmUpdate = new QTimer(this);
  tmUpdate->setObjectName("tmUpdate");
  tmUpdate->setInterval(3000);
  connect(tmUpdate, &QTimer::timeout, this, [this] { Guarded([this] { tmUpdateTimer(); }); });
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(10000);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });

  // Start-up. An error ends it at the failing step; the window still opens
  // with whatever the earlier steps set up.
  Guarded([this] {
    ClearLabels();
    setWindowTitle(QString::fromLatin1(kTitle));
    app_dir_ = QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator();
    ctx_.StorageDirPrefix = "01";
    LoadCFG();
    orders_model_->SetRows(StartupOrdersTable().rows);
    totals_model_->SetRows({{"FORMAT", "cPRN", "cSRT"}, {}});
    ApplyCurrentRow(1);
    {
      const QSignalBlocker block(dtOrders);  // setting today is not a pick
      dtOrders->setDate(QDate::currentDate());
    }
    DateTextUpdate();
    TryStorageMonitorCreate();
    TryOrderMonitorCreate();
    TryStateMonitorCreate();
    StateUpdatePending = true;
  });

  tmUpdate->start();
  Timer1->start();
}

TMF::~TMF() {
  Shutdown();
  if (g_main_window == this) g_main_window = nullptr;
}

void TMF::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  tmUpdate->stop();
  Timer1->stop();
  // An error ends the sequence at its step; the watchers are detached and
  // asked to stop in any case.
  bool ok = true;
  try {
    CreateReportFile();
  } catch (...) {
    ok = false;
  }
  dispatcher_->Close();
  StopMonitor(cnStorageMonitor);
  StopMonitor(cnOrderMonitor);
  StopMonitor(cnStateMonitor);
  if (!ok) return;
  try {
    SaveCFG();
  } catch (...) {
    return;
  }
  // One watcher wait: the detached watchers end and release themselves
  // meanwhile. They no longer reach this window, so sleeping cannot block
  // them.
  QThread::msleep(1000);
}

void TMF::AEException() {
  ++dropped_errors_;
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
  dtOrders = new QDateEdit(Panel4);
  dtOrders->setObjectName("dtOrders");
  dtOrders->setFont(PixelFont("Arial", 11, true));
  dtOrders->setToolTip("Date of day");
  dtOrders->setCalendarPopup(true);
  dtOrders->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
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
      [this]() -> const OrdersTable& { return Table(); }, [this] { TestAndSelected(); },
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



  // Events.
  connect(btRefresh, &QPushButton::clicked, this, [this] { Guarded([this] { btRefreshClick(); }); });
  connect(dtOrders, &QDateEdit::dateChanged, this, [this] { Guarded([this] { dtOrdersChange(); }); });
  connect(btCreateBreak, &QPushButton::clicked, this, [this] { Guarded([this] { btCreateBreakClick(); }); });
  connect(btDeleteBreak, &QPushButton::clicked, this, [this] { Guarded([this] { btDeleteBreakClick(); }); });
  connect(sgOrders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Guarded([this] { TestAndSelected(); }); });
  connect(sgOrders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { Guarded([this] { TestAndSelected(); }); });
  edBreakName->installEventFilter(this);
  URL->installEventFilter(this);
  sgOrders->viewport()->installEventFilter(this);
}

bool TMF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edBreakName && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    Guarded([this, key] { edBreakNameKeyPress(key); });
  } else if (watched == URL && event->type() == QEvent::MouseButtonRelease) {
    // A click: the left button pressed on the link (the label then holds the
    // mouse) and released over it; dragging off it cancels, as with a button.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && URL->rect().contains(mouse->position().toPoint())) {
      Guarded([this] { URLClick(); });
    }
  } else if (watched == sgOrders->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // Let the grid move its current row first, as the first click did.
    Guarded([this] { sgOrdersDblClick(); });
  }
  return QWidget::eventFilter(watched, event);
}

void TMF::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, also while storage info
  // windows are open; their listings stop at the next tile.
  closing_ = true;
  event->accept();
  QCoreApplication::quit();
}

void TMF::URLClick() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kPublisherUrl))); }

// --- Printer state panel -----------------------------------------------------

void TMF::ClearLabels() { ShowPanel(PrinterStatePanel{}); }

void TMF::ShowPanel(const PrinterStatePanel& panel) {
  lbCurrentSurface->SetText(Q(panel.surface));
  lbCurrentChanellEST->SetText(Q(panel.channel_est));
  lbMasterChanellEST->SetText(Q(panel.master_est));
  lbCurrentEmulseNumber->SetText(Q(panel.emulse_number));
  lbCurrentWidthRoll->SetText(Q(panel.width_roll));
  lbCurrentRemainLenght->SetBackground(FromBgr(panel.remain_length_colour));
  lbCurrentRemainLenght->SetText(Q(panel.remain_length));
  lbCurrentPaperChannel->SetText(Q(panel.paper_channel));
}

void TMF::CreateUpdateState() {
  ClearLabels();
  // The core reads the four files and stops at the first unreadable one; the
  // panel then shows what was read before it, which is all the window owes
  // the operator (no message).
  const StateUpdate update = tovane::CreateUpdateState(MachineNetworkName, DecimalSeparator());
  ShowPanel(update.panel);
}

// --- Configuration -----------------------------------------------------------

void TMF::LoadCFG() {
  Settings s;
  s.left = x();
  s.top = y();
  s.width = width() + kFrameWidth;
  s.height = height() + kFrameHeight;
  s.splitter = 235;
  for (int i = 0; i < 5; ++i) s.col_widths[static_cast<size_t>(i)] = sgOrders->columnWidth(i);
  for (int i = 0; i < 3; ++i) s.total_col_widths[static_cast<size_t>(i)] = sgTotals->columnWidth(i);
  LoadSettings(Utf8(app_dir_ + "Config.ini"), s);

  move(s.left, s.top);
  resize(qMax(minimumWidth(), s.width - kFrameWidth), qMax(minimumHeight(), s.height - kFrameHeight));
  Panel2->setFixedHeight(qMax(0, s.splitter));
  ctx_.OrderPath = s.order_path;
  ctx_.StoragePath = s.storage_path;
  MachineNetworkName = s.machine_network_name;
  network_root_ = s.network_root;
  SetNetworkRoot(s.network_root);
  for (int i = 0; i < 5; ++i) sgOrders->horizontalHeader()->resizeSection(i, s.col_widths[static_cast<size_t>(i)]);
  for (int i = 0; i < 3; ++i)
    sgTotals->horizontalHeader()->resizeSection(i, s.total_col_widths[static_cast<size_t>(i)]);
}

void TMF::SaveCFG() {
  Settings s;
  s.left = x();
  s.top = y();
  s.width = width() + kFrameWidth;
  s.height = height() + kFrameHeight;
  s.splitter = Panel2->height();
  s.order_path = ctx_.OrderPath;
  s.storage_path = ctx_.StoragePath;
  s.machine_network_name = MachineNetworkName;
  s.network_root = network_root_;
  for (int i = 0; i < 5; ++i) s.col_widths[static_cast<size_t>(i)] = sgOrders->columnWidth(i);
  for (int i = 0; i < 3; ++i) s.total_col_widths[static_cast<size_t>(i)] = sgTotals->columnWidth(i);
  SaveSettings(Utf8(app_dir_ + "Config.ini"), s);
}

// --- Scheduler -----------------------------------------------------------------

namespace {

// One step of a tick: the flag is cleared before its work, so a request
// raised meanwhile is kept for the next tick and failed work is not retried
// until asked again; an error ends the step silently and the tick goes on.
template <typename Work>
void RunPending(bool& flag, Work work) {
  if (!flag) return;
  flag = false;
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

void TMF::tmUpdateTimer() {
  tmUpdate->stop();
  RunPending(OrderMonitorRestartPending, [this] { OrderMonitorCreate(); });
  RunPending(StorageMonitorRestartPending, [this] { StorageMonitorCreate(); });
  RunPending(StateMonitorRestartPending, [this] { StateMonitorCreate(); });
  RunPending(StateUpdatePending, [this] { CreateUpdateState(); });
  // The rebuild, the group totals and the report are one unit: an error in
  // one skips the ones after it.
  RunPending(OrdersUpdatePending, [this] {
    StorageUpdate();
    CalcTotalInSelectedSplitter();
    CreateReportFile();
  });
  tmUpdate->start();
}

void TMF::CreateUpdateOrders() { OrdersUpdatePending = TestOnline(); }

bool TMF::TestOnline() const {
  return shpOrderMonitor->Tag() == 1 && shpStorageMonitor->Tag() == 1 && shpStateMonitor->Tag() == 1;
}

void TMF::btRefreshClick() {
  if (!TestOnline()) return;
  StateUpdatePending = true;
  StorageUpdate();
  CalcTotalInSelectedSplitter();
}

void TMF::dtOrdersChange() {
  dtOrders->setEnabled(false);
  // Re-enabled on every way out; an error then goes on to AEException.
  struct Reenable {
    QDateEdit* picker;
    ~Reenable() { picker->setEnabled(true); }
  } reenable{dtOrders};
  OrdersTable emptied = Table();
  ClearGrid(emptied);
  ApplyTable(std::move(emptied));
  ApplyCurrentRow(1);
  sgOrders->repaint();
  DateTextUpdate();
  StorageUpdate();
  CalcTotalInSelectedSplitter();
}

void TMF::DateTextUpdate() {
  const QDate d = dtOrders->date();
  ctx_.DateText = std::to_string(d.year()) + IntToStrPadded(d.month(), 2) + IntToStrPadded(d.day(), 2);
}

QDate TMF::SelectedDate() const { return dtOrders->date(); }

void TMF::Timer1Timer() {
  const QDate d = dtOrders->date();
  report_timer_.Timer1Timer(Table(), Utf8(lbTotalCount->text()), d.year(), d.month(), d.day(), Utf8(app_dir_));
}

void TMF::CreateReportFile() {
  const QDate d = dtOrders->date();
  tovane::CreateReportFile(Table(), Utf8(lbTotalCount->text()), d.year(), d.month(), d.day(), Utf8(app_dir_));
}

// --- Orders table ----------------------------------------------------------------

const OrdersTable& TMF::Table() const { return orders_model_->GetTable(); }

int TMF::CurrentRow() const {
  const QModelIndex i = sgOrders->currentIndex();
  return i.isValid() ? i.row() + 1 : 1;
}

GridSelection TMF::Selection() const {
  GridSelection s;
  s.left = 0;
  s.right = kOrdersColumns - 1;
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

void TMF::ApplyTable(OrdersTable table) {
  orders_model_->SetTable(std::move(table));
  sgOrders->doItemsLayout();
}

void TMF::ApplyCurrentRow(int row) {
  // Making a row current reduces the selection to that row, as a changed row
  // count does in a string grid.
  const int view_row = qBound(0, row - 1, qMax(0, orders_model_->rowCount() - 1));
  const QModelIndex i = orders_model_->index(view_row, 0);
  if (!i.isValid()) return;
  sgOrders->selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMF::StorageUpdate() {
  ++storage_update_runs_;
  StorageUpdateResult r = tovane::StorageUpdate(ctx_, Table(), CurrentRow(), VisibleRows());
  if (r.outcome == StorageUpdateOutcome::kBadFolder) return;
  if (r.outcome == StorageUpdateOutcome::kSuccess) ApplyTable(std::move(r.table));
  if (r.total_text) lbTotalCount->SetText(Q(*r.total_text));
  if (r.current_row) ApplyCurrentRow(*r.current_row);
  if (r.top_row) sgOrders->verticalScrollBar()->setValue(qMax(0, *r.top_row - 1));
  if (r.refresh_selection) {
    UpdateSelectedCount();
    CalcTotalInSelectedSplitter();
  }
}

void TMF::UpdateSelectedCount() {
  const SelectedCount c = tovane::UpdateSelectedCount(Table(), CurrentRow(), Selection());
  lbSelectedSort->SetText(Q(c.sort_label));
  btCreateBreak->setEnabled(c.split_enabled);
  btDeleteBreak->setEnabled(c.delete_enabled);
  lbSelectedCount->SetText(Q(c.count_label));
}

void TMF::CalcTotalInSelectedSplitter() {
  const SplitterTotals t = tovane::CalcTotalInSelectedSplitter(Table(), CurrentRow());
  lbSelectedSplitter->SetText(Q(t.group_name));
  std::vector<TotalsModel::Row> rows;
  rows.push_back({"FORMAT", "cPRN", "cSRT"});
  rows.insert(rows.end(), t.rows.begin(), t.rows.end());
  if (rows.size() < 2) rows.push_back({});
  totals_model_->SetRows(std::move(rows));
}

void TMF::TestAndSelected() {
  if (selection_tracker_.TestAndSelected(Selection())) {
    UpdateSelectedCount();
    CalcTotalInSelectedSplitter();
  }
}

int TMF::GetCurrentSortFromRow() const { return tovane::GetCurrentSortFromRow(Table(), CurrentRow()); }

// --- Splitters -----------------------------------------------------------------

void TMF::btCreateBreakClick() {
  // A write that fails throws before the rebuild request, as the operator's
  // folder is then unchanged anyway.
  CreateBreak(ctx_, Table(), CurrentRow(), Utf8(edBreakName->text()));
  CreateUpdateOrders();
}

void TMF::btDeleteBreakClick() {
  DeleteBreak(ctx_, Table(), CurrentRow());
  CreateUpdateOrders();
}

void TMF::edBreakNameKeyPress(int key) {
  if (key == Qt::Key_Escape) {
    edBreakName->clear();
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    btCreateBreakClick();
  }
}

// --- Storage info --------------------------------------------------------------------

void TMF::sgOrdersDblClick() { DoStorageInfo(); }

void TMF::DoStorageInfo() {
  sgOrders->viewport()->update();
  const int s = GetCurrentSortFromRow();
  if (s <= 0) return;
  auto* w = new TStorageInfoForm(ctx_, s);
  // A thumbnail that ended the listing is an error like any handler's.
  connect(w, &TStorageInfoForm::ListingEnded, this, [this](bool ended_early) {
    if (ended_early) AEException();
  });
  w->PlaceBeside(this);
  w->show();
}

// --- Monitors ------------------------------------------------------------------------

void TMF::cnOrderMonitorState(uint8_t state) {
  shpOrderMonitor->ShowState(state);
  if (state == 3) TryOrderMonitorCreate();
  shpOrderMonitor->repaint();
  CreateUpdateOrders();
}

void TMF::cnStorageMonitorState(uint8_t state) {
  shpStorageMonitor->ShowState(state);
  if (state == 3) TryStorageMonitorCreate();
  shpStorageMonitor->repaint();
  CreateUpdateOrders();
}

void TMF::cnStateMonitorState(uint8_t state) {
  shpStateMonitor->ShowState(state);
  if (state == 3) TryStateMonitorCreate();
  shpStateMonitor->repaint();
  CreateUpdateOrders();
}

void TMF::StopMonitor(std::shared_ptr<TMonDirThread>& slot) {
  if (!slot) return;
  std::shared_ptr<TMonDirThread> old = std::move(slot);
  slot.reset();
  // Detached first, so none of its later reports reaches the window; it ends
  // and releases itself, the window never waits for it.
  try {
    old->Detach();
    old->Terminate();
  } catch (...) {
  }
}

void TMF::ReplaceMonitor(std::shared_ptr<TMonDirThread>& slot, const std::string& folder,
                         void (TMF::*on_change)(), void (TMF::*on_state)(uint8_t)) {
  StopMonitor(slot);
  slot = TMonDirThread::Create(
      folder, [this, on_change](TMonDirThread*) { Guarded([&] { (this->*on_change)(); }); },
      [this, on_state](TMonDirThread*, uint8_t state) { Guarded([&] { (this->*on_state)(state); }); },
      dispatcher_);
}

void TMF::OrderMonitorCreate() {
  ReplaceMonitor(cnOrderMonitor, ctx_.OrderPath, &TMF::cnOrderMonitorChange, &TMF::cnOrderMonitorState);
}

void TMF::StorageMonitorCreate() {
  ReplaceMonitor(cnStorageMonitor, ctx_.StoragePath, &TMF::cnStorageMonitorChange, &TMF::cnStorageMonitorState);
}

void TMF::StateMonitorCreate() {
  ReplaceMonitor(cnStateMonitor, "\\\\" + MachineNetworkName + "\\QDWatch\\", &TMF::cnStateMonitorChange,
                 &TMF::cnStateMonitorState);
}

}  // namespace tovane::app
