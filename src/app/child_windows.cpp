#include "app/child_windows.h"

namespace tovane::app {

void ChildWindows::CloseAll() {
  // Deleted, not closed: a window's close can be refused, and the
  // controller it follows is about to go.
  while (!open_.empty()) {
    QPointer<QWidget> newest = open_.back();
    open_.pop_back();
    delete newest.data();
  }
}

void ChildWindows::BringForward(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

void ChildWindows::Keep(QWidget* window) {
  std::erase_if(open_, [](const QPointer<QWidget>& open) { return open.isNull(); });
  open_.emplace_back(window);
}

}  // namespace tovane::app
