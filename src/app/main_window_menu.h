#pragma once
// What the main window offers beyond its designed controls: the context menu
// (right click on the printer panel, the status line or the grids' empty
// area), the settings window, the lamps that open it when red, and About.
// An event filter on the window's widgets, so the window's layout and its
// own handlers stay as designed.
#include <QObject>
#include <QPoint>

class QWidget;

namespace tovane::app {

class TMF;
class SettingsWindow;

class MainWindowMenu : public QObject {
  Q_OBJECT

 public:
  // Watches `window`'s widgets; a child of it.
  explicit MainWindowMenu(TMF& window);

  // Opens the settings window over the main window, or raises the open one.
  SettingsWindow* OpenSettings();
  // The About text as shown.
  QString AboutText() const;
  // Pops the context menu at `global` (tests call it with the real event's
  // position too).
  void ShowMenu(const QPoint& global);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);

  TMF& window_;
};

}  // namespace tovane::app
