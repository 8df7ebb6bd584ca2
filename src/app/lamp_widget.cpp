#include "app/lamp_widget.h"

#include <QPainter>

#include "app/colors.h"
#include "design/window_design.h"

namespace tovane::app {

LampWidget::LampWidget(QWidget* parent) : QWidget(parent), fill_(FromBgr(kLampUnreported)) {}

void LampWidget::SetFill(const QColor& fill) {
  fill_ = fill;
  update();
}

void LampWidget::ShowState(int state) {
  tag_ = state;
  if (state < 0 || state > 255) return;
  if (const std::optional<uint32_t> fill = LampFillOf(static_cast<uint8_t>(state))) SetFill(FromBgr(*fill));
}

void LampWidget::paintEvent(QPaintEvent*) {
  // A shape's pen: a one-pixel outline around the fill, in the lamp's
  // designed text colour (its palette's window text).
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(fill_);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tovane::app
