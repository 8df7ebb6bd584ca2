/*
 * Keeps a parent's placed children at their margins while it resizes. Placing a child measures its
 * margins against laid_out_; the filter on the parent's resize events then replaces that size and
 * moves the children by those margins. A child kept clear of a neighbour is settled again when
 * either is remembered.
 */
#include "app/anchors.h"

#include <QResizeEvent>

namespace tovane::app {

Anchors::Anchors(QWidget* parent) : QObject(parent), parent_(parent), laid_out_(parent->size()) {
  setObjectName("anchors");
  parent->installEventFilter(this);
}

// Finds the instance by the object name set in the constructor, so callers share one entry list
// per parent.
Anchors* Anchors::Of(QWidget* parent) {
  if (auto* a = parent->findChild<Anchors*>("anchors", Qt::FindDirectChildrenOnly)) return a;
  return new Anchors(parent);
}

void Anchors::Place(QWidget* child, const QRect& rect, unsigned anchors) {
  child->setGeometry(rect);
  Entry e;
  e.child = child;
  e.anchors = anchors;
  entries_.append(e);
  Remember(child);
}

void Anchors::Remember(QWidget* child) {
  for (Entry& e : entries_) {
    if (e.child != child) continue;
    const QRect g = child->geometry();
    e.right_margin = laid_out_.width() - (g.x() + g.width());
    e.bottom_margin = laid_out_.height() - (g.y() + g.height());
  }
  for (Entry& e : entries_) {
    if (e.child == child || e.clear_of == child) Settle(e);
  }
}

void Anchors::KeepLeftOf(QWidget* child, QWidget* neighbour) {
  for (Entry& e : entries_) {
    if (e.child != child) continue;
    e.clear_of = neighbour;
    e.left_from_right = laid_out_.width() - child->x();
    Settle(e);
  }
}

// Works from left_from_right, not the present position, so the child returns rightwards when the
// neighbour gives way. At width 400 with left_from_right 150 the left edge belongs at 250; a child
// 100 wide would end at 350, so a neighbour at 320 pushes it left.
void Anchors::Settle(Entry& e) {
  if (!e.child || !e.clear_of) return;
  QRect g = e.child->geometry();
  g.moveLeft(KeepClearLeft(e.left_from_right, laid_out_.width(), g.width(), e.clear_of->x()));
  e.child->setGeometry(g);
  // The next Apply rebuilds the old width from this margin, so it must follow the move.
  e.right_margin = laid_out_.width() - (g.x() + g.width());
}

void Anchors::Apply(Entry& e) {
  if (!e.child) return;
  const QRect g = e.child->geometry();
  // The margins were measured at the previous laid-out size: the size that
  // gives them around the child's present rectangle.
  const LayoutSize was{g.x() + g.width() + e.right_margin, g.y() + g.height() + e.bottom_margin};
  const LayoutRect r = Anchored({g.x(), g.y(), g.width(), g.height()}, e.anchors, was,
                                {laid_out_.width(), laid_out_.height()});
  e.child->setGeometry(r.x, r.y, r.width, r.height);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) {
    // The margins stay those measured at the old size; the children move to
    // the new one, neighbours before the children kept clear of them.
    laid_out_ = static_cast<QResizeEvent*>(event)->size();
    for (Entry& e : entries_) {
      // A deleted neighbour leaves clear_of null, and its child is then anchored here like the
      // rest.
      if (!e.clear_of) Apply(e);
    }
    for (Entry& e : entries_) {
      if (e.clear_of) {
        Apply(e);
        Settle(e);
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tovane::app
