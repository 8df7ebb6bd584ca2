#pragma once
// The bar above the splitter-group panel: dragging it changes that panel's
// height (DraggedPanelHeight), the value kept as "Splitter" in Config.ini.
// The bar only reports the drag; its form keeps the panel's height and lays
// the column out again, so a stored value comes back unchanged and the grid
// above takes the rest.
#include <QWidget>
#include <functional>

namespace tovane::app {

class SplitterBar : public QWidget {
  Q_OBJECT

 public:
  explicit SplitterBar(QWidget* parent = nullptr);

  // `pressed` gives the panel's height when the drag starts; `moved` gets
  // it with the distance dragged since (down positive).
  void OnDrag(std::function<int()> pressed, std::function<void(int start, int dy)> moved) {
    pressed_ = std::move(pressed);
    moved_ = std::move(moved);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<int()> pressed_;
  std::function<void(int, int)> moved_;
  int press_y_ = 0;
  int press_height_ = 0;
  bool dragging_ = false;
};

}  // namespace tovane::app
