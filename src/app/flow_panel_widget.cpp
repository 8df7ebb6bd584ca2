#include "app/flow_panel_widget.h"

#include <QResizeEvent>

namespace tovane::app {

FlowPanelWidget::FlowPanelWidget(QWidget* parent) : QWidget(parent) {}

void FlowPanelWidget::AddChild(QWidget* child) {
  child->setParent(this);
  Relayout();
  child->show();
}

QList<QWidget*> FlowPanelWidget::Tiles() const {
  return findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* FlowPanelWidget::LastChild() const {
  const QList<QWidget*> tiles = Tiles();
  return tiles.isEmpty() ? nullptr : tiles.last();
}

void FlowPanelWidget::Relayout() {
  int x = 0;
  int y = 0;
  int row_height = 0;
  for (QWidget* c : Tiles()) {
    const QSize s = c->size();
    // A child that does not fit goes to the next row, unless it is the first
    // of its row (it then overhangs, as nothing narrower can be made of it).
    if (x > 0 && x + s.width() > width()) {
      x = 0;
      y += row_height;
      row_height = 0;
    }
    c->move(x, y);
    x += s.width();
    row_height = qMax(row_height, s.height());
  }
}

void FlowPanelWidget::resizeEvent(QResizeEvent* event) {
  if (event->size().width() != event->oldSize().width()) Relayout();
  QWidget::resizeEvent(event);
}

}  // namespace tovane::app
