#include "app/lamp_widget.h"

#include <QPainter>

#include "app/colors.h"

namespace tovane::app {

LampWidget::LampWidget(QWidget* parent) : QWidget(parent) {}

void LampWidget::SetFill(const QColor& fill) {
  fill_ = fill;
  update();
}

void LampWidget::ShowState(int state) {
  tag_ = state;
  switch (state) {
    case 0: SetFill(FromBgr(kClYellow)); break;
    case 1: SetFill(FromBgr(kClLime)); break;
    case 2: SetFill(FromBgr(kClGray)); break;
    case 3: SetFill(FromBgr(kClRed)); break;
    default: break;
  }
}

void LampWidget::paintEvent(QPaintEvent*) {
  // A shape's default pen: a one-pixel black outline around the fill.
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(fill_);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tovane::app
