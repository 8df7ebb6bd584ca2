#include "storage_viewer/resample_bilinear.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovane {
namespace {

void CheckView(const uint8_t* data, int width, int height, ptrdiff_t stride, const char* which) {
  if (width < 0 || height < 0) throw std::invalid_argument(std::string(which) + " image has a negative size");
  if (width == 0 || height == 0) return;
  if (data == nullptr) throw std::invalid_argument(std::string(which) + " image has no pixels");
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * kBytesPerPixel;
  if ((stride < 0 ? -stride : stride) < row_bytes && height > 1)
    throw std::invalid_argument(std::string(which) + " image rows overlap");
}

// MulDiv(size - 1, 65536, steps) for non-negative operands (halves round up),
// kept in 64 bits: a source more than 32768 times larger than the destination
// would overflow the 32-bit result, and a source wider than 65537 pixels would
// wrap a 32-bit position. For every smaller image the values are the 32-bit
// ones exactly.
uint64_t FixedStep(int source_size, int destination_size) {
  const uint64_t numerator = uint64_t(source_size - 1) << 16;
  const uint64_t d = static_cast<uint64_t>(destination_size);
  return (2 * numerator + d) / (2 * d);
}

// MulDiv(fraction, weight, 65536) for fraction <= 65535 and weight <= 65536:
// the product plus the half stays below 2^32, and for a positive divisor
// rounding to nearest with halves away from zero is adding half and
// truncating.
inline uint32_t SplitWeight(uint32_t fraction, uint32_t weight) { return (fraction * weight + 32768u) >> 16; }

// One destination column's source columns (as byte offsets into a row) and
// its column fraction: the same for every row, so worked out once per call.
struct ColumnTap {
  ptrdiff_t offset0;
  ptrdiff_t offset1;
  uint32_t fraction;
};

}  // namespace

void ResampleBilinear(ImageView Src, MutableImageView Dst) {
  CheckView(Src.data, Src.width, Src.height, Src.stride, "source");
  CheckView(Dst.data, Dst.width, Dst.height, Dst.stride, "destination");
  if (Dst.width == 0 || Dst.height == 0) return;
  const size_t dst_row_bytes = static_cast<size_t>(Dst.width) * kBytesPerPixel;
  if (Src.width == 0 || Src.height == 0) {
    for (int y = 0; y < Dst.height; ++y) std::memset(Dst.Row(y), 0, dst_row_bytes);
    return;
  }
  if (Src.width == Dst.width && Src.height == Dst.height) {
    for (int y = 0; y < Dst.height; ++y) std::memcpy(Dst.Row(y), Src.Row(y), dst_row_bytes);
    return;
  }

  const uint64_t last_column = static_cast<uint64_t>(Src.width - 1);
  const uint64_t last_row = static_cast<uint64_t>(Src.height - 1);

  std::vector<ColumnTap> taps(static_cast<size_t>(Dst.width));
  const uint64_t x_step = FixedStep(Src.width, Dst.width);
  uint64_t sx = 0;
  for (ColumnTap& tap : taps) {
    const uint64_t c0 = std::min(sx >> 16, last_column);
    const uint64_t c1 = c0 < last_column ? c0 + 1 : c0;
    tap.offset0 = static_cast<ptrdiff_t>(c0) * kBytesPerPixel;
    tap.offset1 = static_cast<ptrdiff_t>(c1) * kBytesPerPixel;
    tap.fraction = static_cast<uint32_t>(sx & 0xFFFF);
    sx += x_step;
  }

  const ColumnTap* const taps_end = taps.data() + taps.size();
  const uint64_t y_step = FixedStep(Src.height, Dst.height);
  uint64_t sy = 0;
  for (int y = 0; y < Dst.height; ++y, sy += y_step) {
    const uint64_t r0 = std::min(sy >> 16, last_row);
    const uint64_t r1 = r0 < last_row ? r0 + 1 : r0;
    const uint8_t* row0 = Src.Row(static_cast<int>(r0));
    const uint8_t* row1 = Src.Row(static_cast<int>(r1));
    const uint32_t fy = static_cast<uint32_t>(sy & 0xFFFF);
    const uint32_t wy0 = 65536u - fy;  // weight of row r0
    const uint32_t wy1 = fy + 1u;      // weight of row r1; the two add up to 65537
    uint8_t* out = Dst.Row(y);
    for (const ColumnTap* tap = taps.data(); tap != taps_end; ++tap, out += kBytesPerPixel) {
      // Everything is read into locals before the stores: a byte store may
      // alias anything, and would otherwise make the compiler reload the
      // column table and the row pointers after every channel.
      const uint32_t fx = tap->fraction;
      const uint8_t* p00 = row0 + tap->offset0;
      const uint8_t* p10 = row0 + tap->offset1;
      const uint8_t* p01 = row1 + tap->offset0;
      const uint8_t* p11 = row1 + tap->offset1;
      const uint32_t w10 = SplitWeight(fx, wy0);
      const uint32_t w00 = wy0 - w10;
      const uint32_t w11 = SplitWeight(fx, wy1);
      const uint32_t w01 = wy1 - w11;
      // At most 255 * 65537 < 2^32: the sums never overflow 32 bits and the
      // shifted results never exceed 255.
      const uint32_t c0 = (p00[0] * w00 + p10[0] * w10 + p01[0] * w01 + p11[0] * w11) >> 16;
      const uint32_t c1 = (p00[1] * w00 + p10[1] * w10 + p01[1] * w01 + p11[1] * w11) >> 16;
      const uint32_t c2 = (p00[2] * w00 + p10[2] * w10 + p01[2] * w01 + p11[2] * w11) >> 16;
      out[0] = static_cast<uint8_t>(c0);
      out[1] = static_cast<uint8_t>(c1);
      out[2] = static_cast<uint8_t>(c2);
    }
  }
}

}  // namespace tovane
