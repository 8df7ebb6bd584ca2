/*
 * Keeps a label's colours in its palette and, with auto-sizing on, fits the label to each text
 * that comes through SetText, whereas QLabel's own setText changes the text without fitting or
 * callback.
 */
#include "app/text_label.h"

namespace tovane::app {

TextLabel::TextLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setContentsMargins(0, 0, 0, 0);
  setMargin(0);
}

void TextLabel::SetBackground(const QColor& colour) {
  background_ = colour;
  QPalette pal = palette();
  if (colour.isValid()) {
    pal.setColor(QPalette::Window, colour);
    setAutoFillBackground(true);
  } else {
    setAutoFillBackground(false);
  }
  setPalette(pal);
  update();
}

void TextLabel::SetForeground(const QColor& colour) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, colour);
  setPalette(pal);
}

void TextLabel::SetText(const QString& text) {
  setText(text);
  if (auto_size_) FitToText();
}

QSize TextLabel::FittedSize(const QString& text) const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text), fm.height()};
}

void TextLabel::FitToText() {
  const QSize fitted = FittedSize(text());
  const int w = fitted.width();
  const int h = fitted.height();
  QRect g = geometry();
  if (alignment() & Qt::AlignRight) {
    // The right edge is taken before the left one moves: x 100, width 50 and a new width of 30
    // give right 150 and left 120.
    const int right = g.x() + g.width();
    g.setLeft(right - w);
    g.setWidth(w);
  } else {
    g.setWidth(w);
  }
  g.setHeight(h);
  setGeometry(g);
  if (fitted_) fitted_();
}

}  // namespace tovane::app
