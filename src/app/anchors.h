#pragma once
// Edge anchoring for widgets placed at fixed positions, the way the window was
// designed: a child anchored to an edge keeps its distance to that edge when
// the parent is resized; anchored to both opposite edges it stretches.
//
// Distances are measured against the size the children are laid out for: the
// designed size until the parent's first resize event, then the size of the
// last one. The parent's geometry may change before its resize event arrives
// (a stored window size applied to a window not yet shown, or a window
// manager answering later); a label that sizes itself to its text in between
// must not be measured against a size its siblings have not been moved to.
// A child that changes its own size calls Remember afterwards. The arithmetic
// is the core's (design/anchor_layout.h), shared with the Win32 view.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "design/anchor_layout.h"

namespace tovane::app {

class Anchors : public QObject {
  Q_OBJECT

 public:
  // Watches `parent`'s resizes; its present size is the designed one. Lives
  // as long as the parent (a child object).
  explicit Anchors(QWidget* parent);

  // Places `child` at `rect` (parent coordinates at the laid-out size) and
  // anchors it to the edges `anchors` names (tovane::Anchor bits).
  void Place(QWidget* child, const QRect& rect, unsigned anchors);
  // Re-reads the child's distances to the parent's edges from its geometry.
  void Remember(QWidget* child);
  // `child` keeps its left edge at its present distance from the parent's
  // right edge, except that it moves left as far as needed for its right edge
  // to stay clear of `neighbour`'s left edge (two labels side by side on the
  // status line, the right one growing leftwards with its text).
  void KeepLeftOf(QWidget* child, QWidget* neighbour);

  // The size the children are laid out for now.
  QSize LaidOutSize() const { return laid_out_; }

  static Anchors* Of(QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> child;
    unsigned anchors = kAnchorLeft | kAnchorTop;
    int right_margin = 0;        // laid-out width - child's right edge
    int bottom_margin = 0;       // laid-out height - child's bottom edge
    QPointer<QWidget> clear_of;  // KeepLeftOf's neighbour
    int left_from_right = 0;     // laid-out width - child's left edge, for KeepLeftOf
  };
  void Apply(Entry& e);
  void Settle(Entry& e);
  QWidget* parent_;
  QSize laid_out_;
  QList<Entry> entries_;
};

}  // namespace tovane::app
