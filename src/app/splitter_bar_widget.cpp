#include "app/splitter_bar_widget.h"

#include <QMouseEvent>

#include "controller/window_design.h"

namespace tovane::app {

SplitterBar::SplitterBar(QWidget* below, QWidget* parent) : QWidget(parent), below_(below) {
  setCursor(Qt::SizeVerCursor);
  setFixedHeight(DesignOf(MainWindowDesign(), "Splitter").rect.height);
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
  const int column = parentWidget() ? parentWidget()->height() : below_->height() + y() + height();
  below_->setFixedHeight(DraggedPanelHeight(press_height_, dy, column, height()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace tovane::app
