#include "storage_viewer/resample_bilinear.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
[[maybe_unused]] inline uint32_t SplitWeight(uint32_t fraction, uint32_t weight) { return (fraction * weight + 32768u) >> 16; }

// One destination column's source columns (as byte offsets into a row) and
// its column fraction: the same for every row, so worked out once per call.
struct ColumnTap {
  ptrdiff_t offset0;
  ptrdiff_t offset1;
  uint32_t fraction;
};

#if defined(__SSE2__)

// The vectorised path. It treats the destination row as a run of 3 * width
// channel values, each with its pixel's column fraction, and works eight
// values at a time in 16-bit lanes.
//
// The sum S00*w00 + S01*w10 + S10*w01 + S11*w11 is rewritten with the
// differences dA = S10 - S00, dB = S01 - S00, dC = S11 - S10 (each within
// -255..255) as
//   65536*S00 + S10 + dA*fy + dB*w10 + dC*w11,
// where fy, w10 and w11 all lie in 0..65535. Taking 32768 off each weight
// makes it a signed 16-bit number for pmaddwd, and what that takes away,
// 32768*(dA + dB + dC), folds with 65536*S00 into 32768*(S01 + S11):
//   S10 + 16384*(2*(S01 + S11)) + dA*(fy - 32768) + dB*(w10 - 32768)
//       + dC*(w11 - 32768).
// Every term is an exact integer, so this is the same sum to the bit, and it
// takes two pmaddwd per four values.
//
// The weights come from fx * fy split into its high and low 16 bits:
//   w10 = (fx*(65536 - fy) + 32768) >> 16 = fx - hi - (lo > 32768)
//   w11 = (fx*(fy + 1) + 32768) >> 16 = hi + ((lo + fx + 32768) >> 16).
void ResampleVector(ImageView Src, MutableImageView Dst, const std::vector<ColumnTap>& taps, uint64_t y_step) {
  const size_t values = static_cast<size_t>(Dst.width) * kBytesPerPixel;
  const size_t padded = (values + 7) / 8 * 8;
  // Each destination value's column fraction, and, for two source rows at a
  // time, the values at its left (c0) and right (c1) source columns. The
  // padding past `values` stays zero and only feeds values never stored.
  std::vector<uint16_t> fractions(padded, 0);
  for (size_t x = 0; x < taps.size(); ++x)
    for (int c = 0; c < kBytesPerPixel; ++c) fractions[x * kBytesPerPixel + c] = static_cast<uint16_t>(taps[x].fraction);
  // One extra byte: the gather stores four bytes per pixel.
  std::vector<uint8_t> gathered(4 * (padded + 1), 0);
  uint8_t* left[2] = {gathered.data(), gathered.data() + 2 * (padded + 1)};
  uint8_t* right[2] = {left[0] + (padded + 1), left[1] + (padded + 1)};
  uint64_t held[2] = {UINT64_MAX, UINT64_MAX};  // the source row in each slot

  // Reading four bytes for a three-byte pixel is safe while it stays inside
  // the row; the columns only move right, so that holds for a prefix of them.
  const ptrdiff_t src_row_bytes = static_cast<ptrdiff_t>(Src.width) * kBytesPerPixel;
  size_t wide_columns = 0;
  while (wide_columns < taps.size() && taps[wide_columns].offset1 + 4 <= src_row_bytes) ++wide_columns;

  const auto gather = [&](int slot, uint64_t row_index) {
    const uint8_t* row = Src.Row(static_cast<int>(row_index));
    uint8_t* l = left[slot];
    uint8_t* r = right[slot];
    size_t x = 0;
    for (; x < wide_columns; ++x, l += kBytesPerPixel, r += kBytesPerPixel) {
      uint32_t a;
      uint32_t b;
      std::memcpy(&a, row + taps[x].offset0, 4);
      std::memcpy(&b, row + taps[x].offset1, 4);
      std::memcpy(l, &a, 4);
      std::memcpy(r, &b, 4);
    }
    for (; x < taps.size(); ++x, l += kBytesPerPixel, r += kBytesPerPixel) {
      std::memcpy(l, row + taps[x].offset0, kBytesPerPixel);
      std::memcpy(r, row + taps[x].offset1, kBytesPerPixel);
    }
    // The fourth byte of the last wide store may have landed in the padding;
    // padding values are never stored, so it does no harm.
    held[slot] = row_index;
  };
  const auto slot_of = [&](uint64_t row_index) { return held[0] == row_index ? 0 : held[1] == row_index ? 1 : -1; };

  const __m128i zero = _mm_setzero_si128();
  const __m128i top_bit = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i quarter = _mm_set1_epi16(16384);
  const uint64_t last_row = static_cast<uint64_t>(Src.height - 1);
  uint8_t tail[8];
  uint64_t sy = 0;
  for (int y = 0; y < Dst.height; ++y, sy += y_step) {
    const uint64_t r0 = std::min(sy >> 16, last_row);
    const uint64_t r1 = r0 < last_row ? r0 + 1 : r0;
    int s0 = slot_of(r0);
    if (s0 < 0) {
      s0 = slot_of(r1) == 0 ? 1 : 0;
      gather(s0, r0);
    }
    int s1 = slot_of(r1);
    if (s1 < 0) {
      s1 = 1 - s0;
      gather(s1, r1);
    }
    const uint8_t* a0p = left[s0];
    const uint8_t* b0p = right[s0];
    const uint8_t* a1p = left[s1];
    const uint8_t* b1p = right[s1];
    const uint32_t fy = static_cast<uint32_t>(sy & 0xFFFF);
    const __m128i fyv = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i fy_signed = _mm_xor_si128(fyv, top_bit);
    uint8_t* out = Dst.Row(y);
    for (size_t i = 0; i < padded; i += 8) {
      const __m128i a0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0p + i)), zero);
      const __m128i b0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b0p + i)), zero);
      const __m128i a1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a1p + i)), zero);
      const __m128i b1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b1p + i)), zero);
      const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions.data() + i));

      const __m128i hi = _mm_mulhi_epu16(fx, fyv);
      const __m128i lo = _mm_mullo_epi16(fx, fyv);
      const __m128i lo_signed = _mm_xor_si128(lo, top_bit);
      // lo > 32768 as a mask of -1.
      const __m128i round_down = _mm_cmpgt_epi16(lo_signed, zero);
      const __m128i w10 = _mm_add_epi16(_mm_sub_epi16(fx, hi), round_down);
      // The carry of lo + fx + 32768 out of 16 bits, 0 to 2: one from lo + fx
      // wrapping, one from adding 32768 to a sum with its top bit set.
      const __m128i sum = _mm_add_epi16(lo, fx);
      const __m128i wrapped = _mm_cmpgt_epi16(lo_signed, _mm_xor_si128(sum, top_bit));  // sum < lo: -1
      const __m128i w11 = _mm_sub_epi16(_mm_add_epi16(hi, _mm_srli_epi16(sum, 15)), wrapped);

      const __m128i da = _mm_sub_epi16(a1, a0);
      const __m128i db = _mm_sub_epi16(b0, a0);
      const __m128i dc = _mm_sub_epi16(b1, a1);
      const __m128i right_sum = _mm_slli_epi16(_mm_add_epi16(b0, b1), 1);
      const __m128i w10_signed = _mm_xor_si128(w10, top_bit);
      const __m128i w11_signed = _mm_xor_si128(w11, top_bit);

      const __m128i ab_w_lo = _mm_unpacklo_epi16(fy_signed, w10_signed);
      const __m128i ab_w_hi = _mm_unpackhi_epi16(fy_signed, w10_signed);
      const __m128i cx_w_lo = _mm_unpacklo_epi16(w11_signed, quarter);
      const __m128i cx_w_hi = _mm_unpackhi_epi16(w11_signed, quarter);
      __m128i total_lo = _mm_madd_epi16(_mm_unpacklo_epi16(da, db), ab_w_lo);
      __m128i total_hi = _mm_madd_epi16(_mm_unpackhi_epi16(da, db), ab_w_hi);
      total_lo = _mm_add_epi32(total_lo, _mm_madd_epi16(_mm_unpacklo_epi16(dc, right_sum), cx_w_lo));
      total_hi = _mm_add_epi32(total_hi, _mm_madd_epi16(_mm_unpackhi_epi16(dc, right_sum), cx_w_hi));
      total_lo = _mm_add_epi32(total_lo, _mm_unpacklo_epi16(a1, zero));
      total_hi = _mm_add_epi32(total_hi, _mm_unpackhi_epi16(a1, zero));
      // The totals lie in 0..255*65537, so the shifted values fit a byte.
      const __m128i words = _mm_packs_epi32(_mm_srli_epi32(total_lo, 16), _mm_srli_epi32(total_hi, 16));
      const __m128i bytes = _mm_packus_epi16(words, words);
      if (i + 8 <= values) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), bytes);
      } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(tail), bytes);
        std::memcpy(out + i, tail, values - i);
      }
    }
  }
}

#endif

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

  const uint64_t y_step = FixedStep(Src.height, Dst.height);
#if defined(__SSE2__)
  ResampleVector(Src, Dst, taps, y_step);
#else
  const uint64_t last_row = static_cast<uint64_t>(Src.height - 1);
  const ColumnTap* const taps_end = taps.data() + taps.size();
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
#endif
}

}  // namespace tovane
