/*
 * Turns a left-button drag into the height at the press plus the vertical distance since.
 */
#include "app/splitter_bar_widget.h"

#include <QMouseEvent>

namespace tovane::app {

SplitterBar::SplitterBar(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeVerCursor); }

void SplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  dragging_ = true;
  press_y_ = event->globalPosition().toPoint().y();
  press_height_ = pressed_();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !moved_) return;
  // Screen coordinates, as the bar itself may move during the drag: from 500 to 480 gives -20.
  moved_(press_height_, event->globalPosition().toPoint().y() - press_y_);
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace tovane::app
