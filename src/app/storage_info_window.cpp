#include "app/storage_info_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <vector>

#include "app/design_widgets.h"
#include "app/main_window.h"
#include "app/thumbnail_tile_widget.h"
#include "design/window_placement.h"
#include "storage_viewer/date_time.h"

namespace tovane::app {

// The loader's way onto the UI thread: a queued call into a receiver that
// lives on it.
class QtPoster final : public IUiPoster {
 public:
  QtPoster() : receiver_(std::make_unique<QObject>()) {}

  // From the loader's thread. The loader stops posting before the window
  // (and with it this receiver) goes away, so the receiver is alive here.
  void Post(std::function<void()> task) override {
    QMetaObject::invokeMethod(receiver_.get(), std::move(task), Qt::QueuedConnection);
  }

 private:
  // Destroyed with the window: calls still queued for it are dropped.
  std::unique_ptr<QObject> receiver_;
};

namespace {

// The locale's long time format without its time-zone field: the window shows
// local time, and a zone name there is at best noise and at worst wrong (the
// present zone's abbreviation for a folder made in the other half of the
// year). Quoted literal text is kept as it is.
QString LongTimeFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 't') continue;
    out += c;
  }
  return out.simplified();
}

}  // namespace

QString FormatDirDateTime(double date_time, const QLocale& locale) {
  CalendarDateTime c;
  try {
    c = DateTimeToCalendar(date_time);
  } catch (const std::out_of_range&) {
    c = DateTimeToCalendar(-1);
  }
  QString text = locale.toString(QDate(c.year, c.month, c.day), QLocale::ShortFormat);
  if (!c.IsMidnight()) {
    text += ' ' + locale.toString(QTime(c.hour, c.minute, c.second, c.millisecond),
                                  LongTimeFormatWithoutZone(locale));
  }
  return text;
}

QString FormatDirDateTime(double date_time) { return FormatDirDateTime(date_time, QLocale::system()); }

TStorageInfoForm::TStorageInfoForm(const OrdersContext& ctx, int sort, QWidget* parent)
    : QWidget(parent), FSort(sort), FDir(OrderStorageFolder(ctx, static_cast<uint16_t>(sort))) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Escape closes it, as it closes the history window: the operator opens
  // one for a glance at an order and goes back to the grid.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  lbSort->SetText(QString::number(sort));
  FP->setObjectName("FP");
  FP->resize(SB->viewport()->size());
  SB->viewport()->installEventFilter(this);

  // A program that quits stops every listing; no post reaches a window of a
  // program that is going.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    if (loader_) loader_->Cancel();
  });
  poster_ = std::make_unique<QtPoster>();
  StorageInfoCallbacks callbacks;
  callbacks.OnHeader = [this](const StorageInfoHeader& header) { ShowHeader(header); };
  callbacks.OnTile = [this](StorageInfoTile&& tile) { AddTile(std::move(tile)); };
  callbacks.OnDone = [this](bool ended_early) { emit ListingEnded(ended_early); };
  loader_ = std::make_unique<StorageInfoLoader>(*poster_, ctx, sort, std::move(callbacks));
}

TStorageInfoForm::~TStorageInfoForm() { loader_.reset(); }

// A window closed before its listing ended lists no more: its loader was
// cancelled and will never say it is done.
bool TStorageInfoForm::Listing() const { return loader_ && !loader_->Done() && !loader_->Cancelled(); }

void TStorageInfoForm::PlaceBeside(const QWidget* owner) {
  const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // Outer sizes: the frame is not known before the window is shown, so the
  // same allowance serves as for the stored placement.
  const QRect o = owner->frameGeometry();
  const PlacementRect work_area{area.x(), area.y(), area.width(), area.height()};
  // Every storage window of the same owner gets the same place: a new one
  // steps past those open there, so none hides another.
  std::vector<PlacementRect> open;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w->isVisible() && qobject_cast<const TStorageInfoForm*>(w)) {
      const QRect g = w->frameGeometry();
      open.push_back({g.x(), g.y(), g.width(), g.height()});
    }
  }
  const PlacementRect placed = PlaceStorageWindow(
      {o.x(), o.y(), o.width(), o.height()}, width() + kFrameWidth, height() + kFrameHeight,
      minimumWidth() + kFrameWidth, minimumHeight() + kFrameHeight, open, work_area);
  resize(placed.width - kFrameWidth, placed.height - kFrameHeight);
  move(placed.left, placed.top);
}

void TStorageInfoForm::ShowHeader(const StorageInfoHeader& header) {
  lbTime->SetText(FormatDirDateTime(header.created));
}

void TStorageInfoForm::AddTile(StorageInfoTile&& tile) {
  auto* added = new TTMB;
  added->SetTexts(QString::fromStdString(tile.title_top), QString::fromStdString(tile.title_bottom));
  const Bgr24Image& thumb = tile.picture;
  QImage picture(thumb.width(), thumb.height(), QImage::Format_BGR888);
  for (int y = 0; y < thumb.height(); ++y) {
    std::copy_n(thumb.Row(y), static_cast<size_t>(thumb.width()) * kBytesPerPixel, picture.scanLine(y));
  }
  added->Image->SetPicture(std::move(picture));
  FP->AddChild(added);
  // One tile height of room below the last tile, so the scroll range grows
  // ahead of the listing; a resize trims it to the last tile.
  FP->resize(SB->viewport()->width(), added->y() + 2 * added->height());
}

void TStorageInfoForm::FitPanel() {
  FP->resize(SB->viewport()->width(), FP->height());
  if (QWidget* last = FP->LastChild()) FP->resize(FP->width(), last->y() + last->height());
}

bool TStorageInfoForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SB->viewport() && event->type() == QEvent::Resize) FitPanel();
  return QWidget::eventFilter(watched, event);
}

void TStorageInfoForm::closeEvent(QCloseEvent* event) {
  if (loader_) loader_->Cancel();
  event->accept();  // WA_DeleteOnClose destroys the window
}

}  // namespace tovane::app
