#pragma once
// Edge anchoring for widgets placed at fixed positions, the way the window was
// designed: a child anchored to an edge keeps its distance to that edge when
// the parent is resized; anchored to both opposite edges it stretches.
//
// Margins are remembered from the child's geometry at the parent's size of
// that moment, so a child that changes its own size (a label sized to its
// text) calls Remember again afterwards.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tovane::app {

enum Anchor { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAll = 15 };

class Anchors : public QObject {
  Q_OBJECT

 public:
  // Watches `parent`'s resizes. Lives as long as the parent (a child object).
  explicit Anchors(QWidget* parent);

  // Places `child` at `rect` (parent coordinates at the parent's current size)
  // and anchors it.
  void Place(QWidget* child, const QRect& rect, int anchors);
  // Re-reads the child's distances to the parent's edges from its geometry.
  void Remember(QWidget* child);

  static Anchors* Of(QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> child;
    int anchors = kLeft | kTop;
    int right_margin = 0;   // parent width - child's right edge
    int bottom_margin = 0;  // parent height - child's bottom edge
  };
  void Apply(Entry& e);
  QWidget* parent_;
  QList<Entry> entries_;
};

}  // namespace tovane::app
