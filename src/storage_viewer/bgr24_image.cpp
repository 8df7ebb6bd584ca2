/*
 * Allocates zeroed, tightly packed pixel buffers and copies views into them row by row, dropping
 * any padding.
 */
#include "storage_viewer/bgr24_image.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tovane {

Bgr24Image::Bgr24Image(int width, int height) {
  if (width < 0 || height < 0) throw std::invalid_argument("image size is negative");
  // Even two sizes of 2147483647 give about 1.38e19 bytes, below the uint64_t limit of 1.84e19, so
  // the product cannot wrap before the check.
  const uint64_t bytes =
      uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * kBytesPerPixel;
  if (bytes > std::numeric_limits<size_t>::max() / 2) throw std::length_error("image too large");
  pixels_.assign(static_cast<size_t>(bytes), 0);
  width_ = width;
  height_ = height;
}

Bgr24Image CopyImage(ImageView view) {
  Bgr24Image copy(view.width, view.height);
  const size_t row_bytes = static_cast<size_t>(view.width) * kBytesPerPixel;
  if (row_bytes == 0) return copy;
  for (int y = 0; y < view.height; ++y) std::memcpy(copy.Row(y), view.Row(y), row_bytes);
  return copy;
}

}  // namespace tovane
