#pragma once
// A label as the window was designed with them: a font, text and background
// colour, and optionally sized to its text. A label sized to its text keeps
// its left edge when the text changes, or its right edge when right-aligned,
// and tells its form, which places its neighbours anew.
#include <QColor>
#include <QLabel>
#include <functional>

namespace tovane::app {

class TextLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TextLabel(QWidget* parent = nullptr);

  void SetAutoSize(bool on) { auto_size_ = on; }
  void SetBackground(const QColor& colour);  // invalid colour: transparent
  QColor Background() const { return background_; }
  void SetForeground(const QColor& colour);
  void SetText(const QString& text);
  // The size the label takes when sized to `text`.
  QSize FittedSize(const QString& text) const;
  // Called after a label sized to its text took a new text's size.
  void OnFitted(std::function<void()> fitted) { fitted_ = std::move(fitted); }

 private:
  void FitToText();
  bool auto_size_ = false;
  QColor background_;
  std::function<void()> fitted_;
};

}  // namespace tovane::app
