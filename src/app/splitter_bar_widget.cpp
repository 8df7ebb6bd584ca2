#include "app/splitter_bar_widget.h"

#include <QMouseEvent>

namespace tovane::app {

SplitterBar::SplitterBar(QWidget* below, QWidget* parent) : QWidget(parent), below_(below) {
  setCursor(Qt::SizeVerCursor);
  setFixedHeight(8);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  press_y_ = event->globalPosition().toPoint().y();
  press_height_ = below_->height();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const int dy = event->globalPosition().toPoint().y() - press_y_;
  // Room the column has for the panel: everything but the bar and the
  // smallest room left above it.
  int room = below_->height() + y();
  if (parentWidget()) room = parentWidget()->height() - height() - kMinSize;
  const int h = qBound(qMin(kMinSize, press_height_), press_height_ - dy, qMax(kMinSize, room));
  below_->setFixedHeight(h);
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace tovane::app
