#include "app/thumbnail_tile_widget.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tovane::app {

void FittedImageWidget::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void FittedImageWidget::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  // The largest size of the picture's proportions that fits the area.
  const double scale = qMin(double(width()) / picture_.width(), double(height()) / picture_.height());
  const QSize fitted(qRound(picture_.width() * scale), qRound(picture_.height() * scale));
  QRect target(QPoint(0, 0), fitted);
  target.moveCenter(rect().center());
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, picture_);
}

TTMB::TTMB(QWidget* parent) : QFrame(parent) {
  setFixedSize(kSize, kSize);
  // A raised one-pixel edge, as a panel has: tiles sit side by side with no
  // gaps, and the edge (with the margin inside it) is what keeps one tile's
  // file name from running into the next tile's copies.
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setLineWidth(1);
  QFont f = font();
  f.setPointSize(kStorageTile.font_points);
  setFont(f);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(0);
  // Created in this order and owned by the tile; Qt destroys them with it.
  LabelTop = new QLabel(this);
  LabelTop->setObjectName("LabelTop");
  Image = new FittedImageWidget(this);
  Image->setObjectName("Image");
  LabelBottom = new QLabel(this);
  LabelBottom->setObjectName("LabelBottom");
  for (QLabel* l : {LabelTop, LabelBottom}) {
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  }
  column->addWidget(LabelTop);
  column->addWidget(Image, 1);
  column->addWidget(LabelBottom);
  FitTexts();
}

void TTMB::SetTexts(const QString& top, const QString& bottom) {
  top_ = top;
  bottom_ = bottom;
  FitTexts();
}

void TTMB::changeEvent(QEvent* event) {
  // The tile takes its font family from the window it is added to: the texts
  // are measured again in the font they are shown in.
  if (event->type() == QEvent::FontChange && LabelTop) FitTexts();
  QFrame::changeEvent(event);
}

void TTMB::FitTexts() {
  const QFontMetrics metrics(font());
  // A label puts a line of the font's height in its contents; small sizes of
  // some fonts (Tahoma at 6 pt) paint brackets and descenders beyond the
  // font's ascent and descent, so the contents get room above and below for
  // the ink of the texts shown and of the usual brackets and descenders
  // (both labels alike: the tiles of a window share one layout).
  const QRect ink = metrics.boundingRect(QStringLiteral("[]_gjpqy0123456789") + top_ + bottom_);
  const int above = qMax(0, -ink.top() - metrics.ascent());
  const int below = qMax(0, ink.bottom() + 1 - metrics.descent());
  const int room = kSize - 2 * (lineWidth() + kMargin);
  const auto fit = [&](QLabel* label, const QString& text) {
    label->setContentsMargins(0, above, 0, below);
    label->setFixedHeight(metrics.height() + above + below);
    const QString shown = metrics.elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    return shown != text;
  };
  fit(LabelBottom, bottom_);
  LabelBottom->setToolTip(bottom_);
  LabelTop->setToolTip(fit(LabelTop, top_) ? top_ : QString());
}

}  // namespace tovane::app
