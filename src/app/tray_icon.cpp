/*
 * Show takes each new summary, redrawing the lamp only when the level's colour changes but
 * refreshing tooltip and visibility every time, while a click on the icon goes to BringForward.
 */
#include "app/tray_icon.h"

#include <QPainter>
#include <QPixmap>

#include "app/colors.h"
#include "design/window_design.h"

namespace tovane::app {

namespace {

// A round lamp like the window's own, drawn at the sizes trays ask for.
QIcon LampIcon(const QColor& colour) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(FromBgr(kTrayRim), size / 16.0));
    p.setBrush(colour);
    // The pen straddles the outline, so the inset keeps the rim inside the pixmap: at 32 pixels
    // inset and pen are 2, the circle is 28 across and its rim ends 1 pixel from the edge.
    const double m = size / 16.0;
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QColor TrayIcon::ColourOf(AttentionLevel level) { return FromBgr(TrayColourOf(level)); }

TrayIcon::TrayIcon(QWidget* window) : window_(window) {
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) BringForward();
  });
}

void TrayIcon::Show(const AttentionSummary& summary) {
  const QColor colour = ColourOf(summary.worst);
  if (colour != colour_ || icon_.icon().isNull()) {
    colour_ = colour;
    icon_.setIcon(LampIcon(colour));
  }
  icon_.setToolTip(QString::fromStdString(summary.text));
  icon_.setVisible(summary.enabled);
}

void TrayIcon::BringForward() {
  if (!window_) return;
  // show() alone would leave a minimised window minimised.
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace tovane::app
