#pragma once
// TrayIcon: the monitor in the desktop's notification area. Its colour is the
// worst condition attention has active (green nothing, amber a warning, red an
// alarm), its tooltip the summary (paper and time left, last print, copies
// waiting, lamps); a click brings the window forward. Switched off in
// Config.ini, it is hidden.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include "attention/alert.h"

namespace tovane::app {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(QWidget* window);

  void Show(const AttentionSummary& summary);
  QSystemTrayIcon& Icon() { return icon_; }
  QColor Colour() const { return colour_; }
  static QColor ColourOf(AttentionLevel level);

 private:
  void BringForward();

  QPointer<QWidget> window_;
  QSystemTrayIcon icon_;
  QColor colour_;
};

}  // namespace tovane::app
