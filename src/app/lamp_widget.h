#pragma once
// A watcher's status lamp: a small filled rectangle whose Tag is the state
// code its watcher reported last and whose fill shows it, as the design's
// kLampFills give it (white until the first report).
#include <QColor>
#include <QWidget>

namespace tovane::app {

class LampWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_PROPERTY(QColor fill READ Fill)

 public:
  explicit LampWidget(QWidget* parent = nullptr);

  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  QColor Fill() const { return fill_; }
  void SetFill(const QColor& fill);

  // Tag and fill from a reported state; a code the design has no fill for
  // keeps the fill.
  void ShowState(int state);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int tag_ = 0;
  QColor fill_;
};

}  // namespace tovane::app
