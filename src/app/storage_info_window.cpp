#include "app/storage_info_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <stdexcept>

#include "app/anchors.h"
#include "app/colors.h"
#include "app/flow_panel_widget.h"
#include "app/main_window.h"
#include "app/thumbnail_tile_widget.h"
#include "common/code_page.h"
#include "common/paths.h"
#include "storage_viewer/date_time.h"
#include "storage_viewer/dir_date_time.h"
#include "storage_viewer/storage_tile.h"

namespace tovane::app {

namespace {

QLabel* WhiteLabel(QWidget* parent, const QString& text, bool bold, QPoint at) {
  auto* l = new QLabel(text, parent);
  QFont f = parent->font();
  f.setBold(bold);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(pal);
  l->move(at);
  l->adjustSize();
  return l;
}

}  // namespace

QString FormatDirDateTime(double date_time) {
  CalendarDateTime c;
  try {
    c = DateTimeToCalendar(date_time);
  } catch (const std::out_of_range&) {
    c = DateTimeToCalendar(-1);
  }
  const QLocale locale = QLocale::system();
  QString text = locale.toString(QDate(c.year, c.month, c.day), QLocale::ShortFormat);
  if (!c.IsMidnight()) {
    text += ' ' + locale.toString(QTime(c.hour, c.minute, c.second, c.millisecond), QLocale::LongFormat);
  }
  return text;
}

TStorageInfoForm::TStorageInfoForm(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle("Storage Info");
  QFont f("Tahoma");
  f.setPixelSize(11);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FromBgr(0x884F56));
  setPalette(pal);
  setAutoFillBackground(true);
  resize(239, 622);
  setMinimumSize(160 - kFrameWidth, 160 - kFrameHeight);

  WhiteLabel(this, "Sort", false, {8, 8});
  lbSort = WhiteLabel(this, "0", true, {74, 8});
  lbSort->setObjectName("lbSort");
  WhiteLabel(this, "Created", false, {8, 26});
  lbTime = WhiteLabel(this, "00:00", true, {74, 26});
  lbTime->setObjectName("lbTime");

  SB = new QScrollArea(this);
  SB->setObjectName("SB");
  SB->setFrameShape(QFrame::NoFrame);
  SB->setWidgetResizable(false);
  SB->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette silver = SB->palette();
  silver.setColor(QPalette::Window, FromBgr(kClSilver));
  SB->setPalette(silver);
  SB->setAutoFillBackground(true);
  Anchors::Of(this)->Place(SB, {8, 56, 223, 558}, kAll);
  FP = new FlowPanelWidget;
  FP->setObjectName("FP");
  FP->setPalette(silver);
  FP->setAutoFillBackground(true);
  FP->resize(219, 551);
  SB->setWidget(FP);
  SB->viewport()->installEventFilter(this);
}

TStorageInfoForm::~TStorageInfoForm() = default;

void TStorageInfoForm::SetSort(int sort, const OrdersContext& ctx) {
  FSort = sort;
  lbSort->setText(QString::number(sort));
  lbSort->adjustSize();
  FDir = OrderStorageFolder(ctx, static_cast<uint16_t>(sort));
  lbTime->setText(FormatDirDateTime(GetDirDateTime(FDir)));
  lbTime->adjustSize();
}

void TStorageInfoForm::AfterCreate() {
  FOrder = std::make_unique<TOrder>(FDir);
  List();
}

void TStorageInfoForm::List() {
  listing_ = true;
  const size_t n = FOrder->FileImageList.size();
  try {
    for (size_t i = 0; i < n && !stop_listing_; ++i) {
      const TFileImage& image = FOrder->FileImageList[i];
      const QString top = QString::fromStdString(TileTitleTop(image.Copies, AnsiToUtf8(image.PaperCollectionName)));
      const QString bottom = QString::fromStdString(AnsiToUtf8(image.RealFileName));
      CreateTHM(AnsiToUtf8(image.ThumbFileName), top, bottom);
      QCoreApplication::processEvents();
      // The program is ending: the main window is gone or going.
      if (!MF() || MF()->Closing()) stop_listing_ = true;
    }
  } catch (...) {
    // A thumbnail that cannot be shown ends the listing at that tile; the
    // tiles before it stay. The error goes where every handler's error goes.
    if (MF()) MF()->AEException();
  }
  listing_ = false;
  if (destroy_after_listing_) deleteLater();
}

void TStorageInfoForm::CreateTHM(const std::string& FN, const QString& TitleTop, const QString& TitleBottom) {
  auto tile = std::make_unique<TTMB>();
  tile->LabelTop->setText(TitleTop);
  tile->LabelBottom->setText(TitleBottom);

  // Only a regular file holding a bitmap will do; anything else (another
  // format, a named pipe that would block a reader) ends the listing.
  const Bgr24Image thumb = LoadThumbnail(FN);
  QImage picture(thumb.width(), thumb.height(), QImage::Format_BGR888);
  for (int y = 0; y < thumb.height(); ++y) {
    std::copy_n(thumb.Row(y), static_cast<size_t>(thumb.width()) * kBytesPerPixel, picture.scanLine(y));
  }
  tile->Image->SetPicture(std::move(picture));

  TTMB* added = tile.release();
  FP->AddChild(added);
  // One tile height of room below the last tile, so the scroll range grows
  // ahead of the listing; a resize trims it to the last tile.
  FP->resize(SB->viewport()->width(), added->y() + 2 * added->height());
}

void TStorageInfoForm::FitPanel() {
  int h = FP->height();
  if (QWidget* last = FP->LastChild()) h = last->y() + last->height();
  FP->resize(SB->viewport()->width(), h);
  if (QWidget* last = FP->LastChild()) FP->resize(FP->width(), last->y() + last->height());
}

bool TStorageInfoForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SB->viewport() && event->type() == QEvent::Resize) FitPanel();
  return QWidget::eventFilter(watched, event);
}

void TStorageInfoForm::closeEvent(QCloseEvent* event) {
  event->accept();
  if (listing_) {
    stop_listing_ = true;
    destroy_after_listing_ = true;
  } else {
    deleteLater();
  }
}

}  // namespace tovane::app
