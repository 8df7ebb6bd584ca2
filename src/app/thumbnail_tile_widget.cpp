#include "app/thumbnail_tile_widget.h"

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
  QFont f = font();
  f.setPointSize(6);
  setFont(f);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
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
    l->setAlignment(Qt::AlignCenter);
  }
  column->addWidget(LabelTop);
  column->addWidget(Image, 1);
  column->addWidget(LabelBottom);
}

void TTMB::SetTexts(const QString& top, const QString& bottom) {
  const int room = contentsRect().width() - 2;  // the layout's margins
  const auto fit = [room](QLabel* label, const QString& text) {
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    return shown != text;
  };
  fit(LabelBottom, bottom);
  LabelBottom->setToolTip(bottom);
  LabelTop->setToolTip(fit(LabelTop, top) ? top : QString());
}

}  // namespace tovane::app
