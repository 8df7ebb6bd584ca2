/*
 * Draws a stored list of chart shapes in order, so later shapes cover earlier ones. Setting a
 * chart only stores it and schedules a repaint; painting reads that copy and computes no layout
 * beyond aligning text. A resize calls the registered callback, if there is one, after the base
 * class has handled it.
 */
#include "app/chart_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>

namespace tovane::app {

namespace {

QColor ColourOf(const ChartColor& c) { return QColor(c.r, c.g, c.b); }

QPen PenOf(const ChartShape& shape) {
  QPen pen(ColourOf(shape.stroke));
  pen.setWidth(shape.stroke_width);
  // The SVG's dashes: 3 on, 2 off, in pen widths.
  if (shape.dashed) pen.setDashPattern({3.0, 2.0});
  // Qt's default square cap would lengthen each dash by half a pen width at both ends, turning 3
  // on, 2 off into 4 on, 1 off.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background before painting, so paintEvent has to fill the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartWidget::SetChart(HistoryChart chart) {
  chart_ = std::move(chart);
  update();
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (resized_) resized_();
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The chart's ground is its design's background (its palette's window).
  p.fillRect(rect(), palette().color(QPalette::Window));
  for (const ChartShape& shape : chart_.shapes) {
    switch (shape.kind) {
      case ChartShape::Kind::kRect: {
        const QRect r(shape.x, shape.y, shape.width, shape.height);
        if (shape.filled) p.fillRect(r, ColourOf(shape.fill));
        // Drawn after the fill, which would otherwise cover it. With x 10 and width 20 the fill
        // ends at pixel 29, while an unadjusted one-pixel outline would reach 30.
        if (shape.outlined) {
          p.setPen(PenOf(shape));
          p.setBrush(Qt::NoBrush);
          // An outline drawn inside the rectangle, as the fill covers it.
          p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        break;
      }
      case ChartShape::Kind::kLine:
        p.setPen(PenOf(shape));
        p.drawLine(shape.x, shape.y, shape.x2, shape.y2);
        break;
      case ChartShape::Kind::kText: {
        QFont font = this->font();
        font.setPixelSize(shape.font_size);
        font.setBold(shape.bold);
        p.setFont(font);
        p.setPen(ColourOf(shape.stroke));
        const QString text = QString::fromStdString(shape.text);
        const int width = QFontMetrics(font).horizontalAdvance(text);
        int x = shape.x;
        // Text is drawn from its left end, so other anchors shift x by the measured width: at x
        // 100 and width 40, middle starts at 80 and end at 60.
        if (shape.anchor == TextAnchor::kMiddle) x -= width / 2;
        if (shape.anchor == TextAnchor::kEnd) x -= width;
        p.drawText(QPoint(x, shape.y), text);  // y is the baseline
        break;
      }
    }
  }
}

}  // namespace tovane::app
