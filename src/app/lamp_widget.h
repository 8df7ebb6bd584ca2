#pragma once
// A watcher's status lamp: a small filled rectangle whose Tag is the state
// code its watcher reported last (0 starting, 1 watching, 2 stopped, 3
// failed) and whose fill shows it. White until the first report.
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

  // Tag and fill from a reported state; a code outside 0..3 keeps the fill.
  void ShowState(int state);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int tag_ = 0;
  QColor fill_ = Qt::white;
};

}  // namespace tovane::app
