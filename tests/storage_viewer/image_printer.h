#pragma once
// Failure messages that show an image's pixels instead of its object bytes.
#include <ostream>

#include "storage_viewer/bgr24_image.h"

namespace tovane {

inline void PrintTo(const Bgr24Image& image, std::ostream* os) {
  *os << image.width() << "x" << image.height();
  if (image.width() * image.height() > 64) return;
  for (int y = 0; y < image.height(); ++y) {
    *os << "\n ";
    for (int x = 0; x < image.width(); ++x)
      *os << " (" << int(image.At(x, y, 0)) << "," << int(image.At(x, y, 1)) << "," << int(image.At(x, y, 2))
          << ")";
  }
}

}  // namespace tovane
