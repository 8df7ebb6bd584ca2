#include "storage_viewer/storage_tile.h"

#include <stdexcept>

#include "storage_viewer/bmp_file.h"
#include "storage_viewer/fit_size.h"
#include "storage_viewer/resample_bilinear.h"

namespace tovane {

std::string TileTitleTop(int32_t copies, std::string_view paperCollectionName) {
  std::string text = "[" + std::to_string(copies) + "] ";
  text += paperCollectionName;
  return text;
}

Bgr24Image MakeThumbnail(ImageView source) {
  int32_t width = 0;
  int32_t height = 0;
  FitSize(source.width, source.height, kThumbnailBox, kThumbnailBox, width, height, /*Cover=*/true);
  // A source without columns makes MulDiv divide by zero and give -1.
  if (width <= 0 || height <= 0) throw std::invalid_argument("thumbnail source has no pixels");
  // Covering the box blows a sliver up: a 1 x 100000 picture would need a
  // 105 x 10500000 bitmap. Refuse what the bitmap reader would refuse.
  if (uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) > kMaxBmpPixels)
    throw std::length_error("thumbnail of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is too large");
  Bgr24Image thumbnail(width, height);
  ResampleBilinear(source, thumbnail.MutableView());
  return thumbnail;
}

Bgr24Image LoadThumbnail(const std::string& path) { return MakeThumbnail(LoadBmpFile(path).View()); }

}  // namespace tovane
