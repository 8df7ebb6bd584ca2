#pragma once
// TTMB: one tile of the storage info window (the design's kStorageTile), a
// square inside a raised edge: the copies and paper collection on top, the thumbnail in the middle
// (scaled down to fit, proportions kept, centred), the image's file name at
// the bottom, both texts cut to the room inside the edge.
#include <QFrame>
#include <QImage>

#include "design/window_design.h"

class QLabel;

namespace tovane::app {

// Shows a picture centred and scaled proportionally to fit its area.
class FittedImageWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FittedImageWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

class TTMB : public QFrame {
  Q_OBJECT

 public:
  explicit TTMB(QWidget* parent = nullptr);

  // The two texts, each elided in the middle to the tile's width (a long
  // name would otherwise run into its neighbours' names); the full file name
  // is the bottom label's tooltip, and the top one's when it was cut.
  void SetTexts(const QString& top, const QString& bottom);

  QLabel* LabelTop = nullptr;
  FittedImageWidget* Image = nullptr;
  QLabel* LabelBottom = nullptr;

  static constexpr int kSize = kStorageTile.size;
  static constexpr int kMargin = kStorageTile.margin;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sizes the labels to the font and cuts the texts to the tile's width.
  void FitTexts();

  QString top_;
  QString bottom_;
};

}  // namespace tovane::app
