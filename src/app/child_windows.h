#pragma once
// The main window's secondary windows (settings, history, alerts and any
// window like them): one of a kind at a time, brought forward when asked for
// again, and closed newest first before the main window's controller shuts
// down, since they follow its tables and alerts. A window deletes itself
// when it closes (Qt::WA_DeleteOnClose); the list forgets it then.
#include <QPointer>
#include <QWidget>
#include <vector>

namespace tovane::app {

class ChildWindows {
 public:
  // The open window of kind W, or null.
  template <class W>
  W* Find() const {
    for (const QPointer<QWidget>& open : open_) {
      if (auto* found = dynamic_cast<W*>(open.data())) return found;
    }
    return nullptr;
  }

  // Brings the open window of kind W forward, or shows the one `make`
  // returns (made, and placed if it is to be, but not shown yet).
  template <class W, class Make>
  W* Open(Make&& make) {
    if (W* open = Find<W>()) {
      BringForward(open);
      return open;
    }
    W* made = make();
    Keep(made);
    made->show();
    return made;
  }

  // Closes every open window, the newest first.
  void CloseAll();

 private:
  static void BringForward(QWidget* window);
  void Keep(QWidget* window);

  std::vector<QPointer<QWidget>> open_;  // oldest first; null once deleted
};

}  // namespace tovane::app
