#pragma once
// A panel that lays its children out left to right in rows, wrapping to a new
// row when its width is used up, rows from the top, with no gaps: the storage
// info window's tile area. Children are placed at once when added and again
// whenever the panel's width changes, so their positions are known right away.
#include <QWidget>

namespace tovane::app {

class FlowPanelWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FlowPanelWidget(QWidget* parent = nullptr);

  // Adds `child` as the last child and places it.
  void AddChild(QWidget* child);
  int ChildCount() const { return Tiles().size(); }
  QWidget* LastChild() const;

  // Places every child for the current width.
  void Relayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The child widgets in the order added (the object tree keeps that order).
  QList<QWidget*> Tiles() const;
};

}  // namespace tovane::app
