#pragma once
// What the main window offers beyond its designed controls: the context menu
// (right click on the printer panel, the status line or the grids' empty
// area; the tray icon's menu is the same), the settings and history windows,
// the total counter that opens the history on a double click, and About.
// An event filter on the window's widgets, so the window's layout and its
// own handlers stay as designed.
//
// Each of the menu's commands runs the action its file registered in
// MenuCommands: the commands above here, a window's command in the window's
// own file.
#include <QObject>
#include <QPoint>
#include <QRect>

#include "common/calendar_date.h"
#include "design/menu_command_registry.h"

class QMenu;
class QWidget;

namespace tovane::app {

class TMF;
class SettingsWindow;
class HistoryWindow;

// The Qt view's menu commands: each action gets the main window.
using MenuCommands = MenuCommandRegistry<void (*)(TMF& main)>;

class MainWindowMenu : public QObject {
  Q_OBJECT

 public:
  // Watches `window`'s widgets; a child of it.
  explicit MainWindowMenu(TMF& window);

  // Opens the settings window over the main window, or raises the open one.
  SettingsWindow* OpenSettings();
  // Opens the history window on the month of `day`, or raises the open one.
  HistoryWindow* OpenHistory(const CalendarDate& day);
  // A menu of the commands (the context menu's and the tray icon's), a child
  // of the main window.
  QMenu* BuildMenu();
  // The About text as shown, and the box that shows it.
  QString AboutText() const;
  void ShowAbout();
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
