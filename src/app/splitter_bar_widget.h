#pragma once
// The bar above the splitter-group panel: dragging it changes that panel's
// height (DraggedPanelHeight), the value kept as "Splitter" in Config.ini. The panel's height is
// set exactly (a fixed height in its column layout), so a stored value comes
// back unchanged; the grid above takes the rest.
#include <QWidget>

namespace tovane::app {

class SplitterBar : public QWidget {
  Q_OBJECT

 public:
  // `below` is the panel whose height the bar controls.
  SplitterBar(QWidget* below, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* below_;
  int press_y_ = 0;
  int press_height_ = 0;
  bool dragging_ = false;
};

}  // namespace tovane::app
