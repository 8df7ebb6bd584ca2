#include "app/anchors.h"

#include <QResizeEvent>

namespace tovane::app {

Anchors::Anchors(QWidget* parent) : QObject(parent), parent_(parent), laid_out_(parent->size()) {
  setObjectName("anchors");
  parent->installEventFilter(this);
}

Anchors* Anchors::Of(QWidget* parent) {
  if (auto* a = parent->findChild<Anchors*>("anchors", Qt::FindDirectChildrenOnly)) return a;
  return new Anchors(parent);
}

void Anchors::Place(QWidget* child, const QRect& rect, int anchors) {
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

void Anchors::Settle(Entry& e) {
  if (!e.child || !e.clear_of) return;
  QRect g = e.child->geometry();
  g.moveLeft(qMin(laid_out_.width() - e.left_from_right, e.clear_of->x() - g.width()));
  e.child->setGeometry(g);
  e.right_margin = laid_out_.width() - (g.x() + g.width());
}

void Anchors::Apply(Entry& e) {
  if (!e.child) return;
  QRect g = e.child->geometry();
  const int pw = laid_out_.width();
  const int ph = laid_out_.height();
  if ((e.anchors & kRight) && (e.anchors & kLeft)) {
    g.setWidth(qMax(0, pw - e.right_margin - g.x()));
  } else if (e.anchors & kRight) {
    g.moveLeft(pw - e.right_margin - g.width());
  }
  if ((e.anchors & kBottom) && (e.anchors & kTop)) {
    g.setHeight(qMax(0, ph - e.bottom_margin - g.y()));
  } else if (e.anchors & kBottom) {
    g.moveTop(ph - e.bottom_margin - g.height());
  }
  e.child->setGeometry(g);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) {
    // The margins stay those measured at the old size; the children move to
    // the new one, neighbours before the children kept clear of them.
    laid_out_ = static_cast<QResizeEvent*>(event)->size();
    for (Entry& e : entries_) {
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
