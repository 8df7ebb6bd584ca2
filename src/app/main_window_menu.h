#pragma once
// What the main window offers beyond its designed controls: the context menu
// (right click on the printer panel, the status line or the grids' empty
// area; the tray icon's menu is the same), the settings, history and alerts
// windows, the total counter that opens the history on a double click, and
// About.
// An event filter on the window's widgets, so the window's layout and its
// own handlers stay as designed.
#include <QObject>
#include <QPoint>
#include <QRect>

#include "common/calendar_date.h"

class QMenu;
class QWidget;

namespace tovane::app {

class TMF;
class SettingsWindow;
class HistoryWindow;
class AlertsWindow;

class MainWindowMenu : public QObject {
  Q_OBJECT

 public:
  // Watches `window`'s widgets; a child of it.
  explicit MainWindowMenu(TMF& window);

  // Opens the settings window over the main window, or raises the open one.
  SettingsWindow* OpenSettings();
  // Opens the history window on the month of `day`, or raises the open one.
  HistoryWindow* OpenHistory(const CalendarDate& day);
  // Opens the alerts window, or raises the open one.
  AlertsWindow* OpenAlerts();
  // A menu of the commands (the context menu's and the tray icon's), a child
  // of the main window.
  QMenu* BuildMenu();
  // The About text as shown.
  QString AboutText() const;
  // Pops the context menu at `global` (tests call it with the real event's
  // position too).
  void ShowMenu(const QPoint& global);
  // Where a double click opens the history: the total counter's designed
  // place, in the main window's coordinates.
  QRect TotalCounterTarget() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);

  TMF& window_;
};

}  // namespace tovane::app
