#include "app/anchors.h"

#include <QEvent>

namespace tovane::app {

Anchors::Anchors(QWidget* parent) : QObject(parent), parent_(parent) {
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
    e.right_margin = parent_->width() - (g.x() + g.width());
    e.bottom_margin = parent_->height() - (g.y() + g.height());
  }
}

void Anchors::Apply(Entry& e) {
  if (!e.child) return;
  QRect g = e.child->geometry();
  const int pw = parent_->width();
  const int ph = parent_->height();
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
    for (Entry& e : entries_) Apply(e);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tovane::app
