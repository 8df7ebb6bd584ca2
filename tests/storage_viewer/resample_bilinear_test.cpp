#include "storage_viewer/resample_bilinear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <vector>

#include "storage_viewer/image_printer.h"
#include "storage_viewer/mul_div.h"

namespace tovane {
namespace {

// A one-channel picture given as rows of values, placed in channel `channel`
// of a BGR image with the other two channels 0.
Bgr24Image FromChannel(const std::vector<std::vector<int>>& rows, int channel) {
  Bgr24Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.At(x, y, channel) = static_cast<uint8_t>(rows[y][x]);
  return image;
}

// The resampling rule written out literally, pixel by pixel, with 32-bit
// positions and a MulDiv call per weight, to hold the fast version to it.
Bgr24Image Reference(const Bgr24Image& src, int dst_w, int dst_h) {
  Bgr24Image dst(dst_w, dst_h);
  if (src.width() == dst_w && src.height() == dst_h) return src;
  const uint32_t x_step = static_cast<uint32_t>(MulDiv(src.width() - 1, 65536, dst_w));
  const uint32_t y_step = static_cast<uint32_t>(MulDiv(src.height() - 1, 65536, dst_h));
  uint32_t sy = 0;
  for (int y = 0; y < dst_h; ++y, sy += y_step) {
    uint32_t r0 = sy >> 16;
    if (r0 > uint32_t(src.height() - 1)) r0 = src.height() - 1;
    const uint32_t r1 = r0 < uint32_t(src.height() - 1) ? r0 + 1 : r0;
    const uint32_t fy = sy & 0xFFFF;
    const int32_t wy0 = 65536 - fy;
    const int32_t wy1 = fy + 1;
    uint32_t sx = 0;
    for (int x = 0; x < dst_w; ++x, sx += x_step) {
      uint32_t c0 = sx >> 16;
      if (c0 > uint32_t(src.width() - 1)) c0 = src.width() - 1;
      const uint32_t c1 = c0 < uint32_t(src.width() - 1) ? c0 + 1 : c0;
      const int32_t fx = sx & 0xFFFF;
      const uint32_t w10 = MulDiv(fx, wy0, 65536);
      const uint32_t w00 = wy0 - w10;
      const uint32_t w11 = MulDiv(fx, wy1, 65536);
      const uint32_t w01 = wy1 - w11;
      for (int c = 0; c < 3; ++c) {
        const uint32_t sum = src.At(c0, r0, c) * w00 + src.At(c1, r0, c) * w10 + src.At(c0, r1, c) * w01 +
                             src.At(c1, r1, c) * w11;
        dst.At(x, y, c) = static_cast<uint8_t>(sum >> 16);
      }
    }
  }
  return dst;
}

Bgr24Image RandomImage(std::mt19937& rng, int w, int h) {
  Bgr24Image image(w, h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) image.Row(y)[x] = static_cast<uint8_t>(byte(rng));
  return image;
}

TEST(ResampleBilinearTest, WorkedExamplesInEachChannel) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> src;
    std::vector<std::vector<int>> expected;
  } const cases[] = {
      {"4x1 to 2x1", {{0, 10, 20, 30}}, {{0, 15}}},
      {"2x1 to 4x1: the last value is never reached", {{0, 100}}, {{0, 25, 50, 75}}},
      {"1x2 to 1x4", {{0}, {100}}, {{0}, {25}, {50}, {75}}},
      {"2x2 to 3x3: the lower row's extra weight gives 169",
       {{0, 255}, {255, 0}},
       {{0, 85, 169}, {85, 113, 141}, {170, 141, 113}}},
      {"1x1 fills the destination", {{77}}, {{77, 77, 77}, {77, 77, 77}}},
      {"one colour stays exact at 255",
       {{255, 255, 255}, {255, 255, 255}},
       {{255, 255}, {255, 255}, {255, 255}, {255, 255}}},
      {"one pixel wide is its own right neighbour", {{0}, {200}}, {{0, 0, 0}, {100, 100, 100}}},
      {"one row is its own lower neighbour", {{0, 200}}, {{0, 50, 100, 150}}},
  };
  for (const Case& t : cases) {
    for (int channel = 0; channel < 3; ++channel) {
      SCOPED_TRACE(testing::Message() << t.name << ", channel " << channel);
      const Bgr24Image src = FromChannel(t.src, channel);
      Bgr24Image dst(static_cast<int>(t.expected[0].size()), static_cast<int>(t.expected.size()));
      ResampleBilinear(src.View(), dst.MutableView());
      EXPECT_EQ(dst, FromChannel(t.expected, channel));
    }
  }
}

TEST(ResampleBilinearTest, UniformSourcesKeepTheirColourAtAnySize) {
  struct Case {
    int src_w, src_h, dst_w, dst_h;
  } const cases[] = {{1, 1, 1, 1}, {1, 1, 17, 3}, {7, 5, 3, 11}, {13, 9, 40, 2}, {640, 480, 140, 105}};
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.src_w << "x" << t.src_h << " -> " << t.dst_w << "x" << t.dst_h);
    Bgr24Image src(t.src_w, t.src_h);
    for (int y = 0; y < t.src_h; ++y)
      for (int x = 0; x < t.src_w; ++x) {
        src.At(x, y, 0) = 255;
        src.At(x, y, 1) = 0;
        src.At(x, y, 2) = 91;
      }
    Bgr24Image dst(t.dst_w, t.dst_h);
    ResampleBilinear(src.View(), dst.MutableView());
    for (int y = 0; y < t.dst_h; ++y)
      for (int x = 0; x < t.dst_w; ++x) {
        ASSERT_EQ(dst.At(x, y, 0), 255) << x << "," << y;
        ASSERT_EQ(dst.At(x, y, 1), 0) << x << "," << y;
        ASSERT_EQ(dst.At(x, y, 2), 91) << x << "," << y;
      }
  }
}

TEST(ResampleBilinearTest, MatchesThePixelByPixelRuleOnRandomImages) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> side(1, 70);
  for (int round = 0; round < 300; ++round) {
    const int sw = side(rng), sh = side(rng), dw = side(rng), dh = side(rng);
    SCOPED_TRACE(testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh);
    const Bgr24Image src = RandomImage(rng, sw, sh);
    Bgr24Image dst = RandomImage(rng, dw, dh);  // earlier content must not survive
    ResampleBilinear(src.View(), dst.MutableView());
    ASSERT_EQ(dst, Reference(src, dw, dh));
  }
  // A typical thumbnail.
  const Bgr24Image photo = RandomImage(rng, 1024, 768);
  Bgr24Image thumb(140, 105);
  ResampleBilinear(photo.View(), thumb.MutableView());
  EXPECT_EQ(thumb, Reference(photo, 140, 105));
}

// Widths whose 3 * width channel values end at every place within the eight
// values the resampler works on at a time, one-pixel-wide and one-row sources
// and destinations, and the source read through padded and bottom-up rows,
// with the destination's row padding checked to stay untouched.
TEST(ResampleBilinearTest, MatchesTheRuleAtEdgeSizesAndAnyStride) {
  struct Case {
    int sw, sh, dw, dh;
  } const cases[] = {
      {1, 1, 9, 4},   {1, 7, 5, 3},    {7, 1, 3, 6},     {1, 9, 1, 4},     {9, 1, 4, 1},    {6, 5, 1, 1},
      {5, 6, 1, 7},   {5, 6, 7, 1},    {2, 2, 8, 8},     {3, 3, 2, 2},     {40, 30, 9, 10}, {40, 30, 11, 12},
      {40, 30, 13, 14}, {40, 30, 15, 16}, {17, 19, 31, 33}, {160, 120, 140, 105}, {100, 150, 105, 158},
      {90, 160, 105, 187}, {211, 3, 105, 2},  // a whole-number ratio: every fraction 0
  };
  std::mt19937 rng(99);
  enum class Layout { kPacked, kPadded, kBottomUp };
  for (const Case& t : cases) {
    const Bgr24Image src = RandomImage(rng, t.sw, t.sh);
    const Bgr24Image expected = Reference(src, t.dw, t.dh);
    for (Layout layout : {Layout::kPacked, Layout::kPadded, Layout::kBottomUp}) {
      SCOPED_TRACE(testing::Message() << t.sw << "x" << t.sh << " -> " << t.dw << "x" << t.dh << ", layout "
                                      << static_cast<int>(layout));
      const ptrdiff_t row_bytes = t.sw * 3;
      const ptrdiff_t gap = layout == Layout::kPadded ? 7 : 0;
      // Exactly the rows' bytes when packed, so a read past the last pixel
      // is a read past the buffer (and shows under a memory checker).
      std::vector<uint8_t> buffer(static_cast<size_t>((row_bytes + gap) * t.sh - gap), 0xEE);
      ImageView view{buffer.data(), t.sw, t.sh, row_bytes + gap};
      if (layout == Layout::kBottomUp) view = ImageView{buffer.data() + (t.sh - 1) * row_bytes, t.sw, t.sh, -row_bytes};
      for (int y = 0; y < t.sh; ++y) std::copy_n(src.Row(y), row_bytes, const_cast<uint8_t*>(view.Row(y)));
      const ptrdiff_t dst_stride = t.dw * 3 + 5;
      std::vector<uint8_t> dst_buffer(static_cast<size_t>(dst_stride * t.dh), 0xAB);
      ResampleBilinear(view, MutableImageView{dst_buffer.data(), t.dw, t.dh, dst_stride});
      for (int y = 0; y < t.dh; ++y) {
        const uint8_t* row = dst_buffer.data() + y * dst_stride;
        ASSERT_TRUE(std::equal(row, row + t.dw * 3, expected.Row(y))) << "row " << y;
        for (int i = t.dw * 3; i < dst_stride; ++i) ASSERT_EQ(row[i], 0xAB) << "padding of row " << y;
      }
    }
  }
}

TEST(ResampleBilinearTest, HonoursStridesAndLeavesRowPaddingAlone) {
  std::mt19937 rng(7);
  for (const auto& [sw, sh, dw, dh] :
       {std::array{5, 4, 9, 7}, std::array{6, 3, 6, 3}, std::array{9, 8, 2, 3}}) {
    SCOPED_TRACE(testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh);
    const Bgr24Image packed = RandomImage(rng, sw, sh);
    // The source in a buffer with 5 spare bytes per row.
    const ptrdiff_t src_stride = sw * 3 + 5;
    std::vector<uint8_t> src_buffer(static_cast<size_t>(src_stride * sh), 0xEE);
    for (int y = 0; y < sh; ++y) std::copy_n(packed.Row(y), sw * 3, src_buffer.data() + y * src_stride);
    // The destination with 3 spare bytes per row, which must stay as they are.
    const ptrdiff_t dst_stride = dw * 3 + 3;
    std::vector<uint8_t> dst_buffer(static_cast<size_t>(dst_stride * dh), 0xAB);
    ResampleBilinear(ImageView{src_buffer.data(), sw, sh, src_stride},
                     MutableImageView{dst_buffer.data(), dw, dh, dst_stride});
    const Bgr24Image expected = Reference(packed, dw, dh);
    for (int y = 0; y < dh; ++y) {
      const uint8_t* row = dst_buffer.data() + y * dst_stride;
      ASSERT_TRUE(std::equal(row, row + dw * 3, expected.Row(y))) << "row " << y;
      for (int i = dw * 3; i < dst_stride; ++i) ASSERT_EQ(row[i], 0xAB) << "padding of row " << y;
    }
  }
}

TEST(ResampleBilinearTest, NegativeStrideReadsRowsBottomUp) {
  std::mt19937 rng(11);
  const Bgr24Image src = RandomImage(rng, 7, 6);
  // Rows stored in reverse order, viewed from the last stored row upwards.
  Bgr24Image flipped(7, 6);
  for (int y = 0; y < 6; ++y) std::copy_n(src.Row(5 - y), 21, flipped.Row(y));
  const ImageView bottom_up{flipped.Row(5), 7, 6, -flipped.stride()};
  Bgr24Image dst(4, 9);
  ResampleBilinear(bottom_up, dst.MutableView());
  EXPECT_EQ(dst, Reference(src, 4, 9));
}

TEST(ResampleBilinearTest, VeryWideSourcesSampleWhereTheyShould) {
  // 70000 columns: sample positions pass 2^32 in 16.16 fixed point, and a
  // 2-column destination's step passes 2^31. Columns from 60000 on are white.
  Bgr24Image src(70000, 1);
  for (int x = 60000; x < 70000; ++x)
    for (int c = 0; c < 3; ++c) src.At(x, 0, c) = 255;
  Bgr24Image hundred(100, 1);
  ResampleBilinear(src.View(), hundred.MutableView());
  // Column x samples source column x * 699.99: x = 85 lies wholly in the
  // black part (59499), x = 86 wholly in the white (60199). A 32-bit position
  // would wrap from x = 94 on and sample black again.
  for (int x = 0; x < 100; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(hundred.At(x, 0, 1), x >= 86 ? 255 : 0);
  }
  // Two columns: the second samples half-way between 34999 and 35000 (a step
  // that a 32-bit MulDiv could not hold).
  Bgr24Image edge(70000, 1);
  for (int x = 35000; x < 70000; ++x) edge.At(x, 0, 2) = 200;
  Bgr24Image two(2, 1);
  ResampleBilinear(edge.View(), two.MutableView());
  EXPECT_EQ(two.At(0, 0, 2), 0);
  EXPECT_EQ(two.At(1, 0, 2), 100);
}

TEST(ResampleBilinearTest, EmptyImagesAndBadViews) {
  Bgr24Image one(1, 1);
  one.At(0, 0, 0) = 9;
  Bgr24Image dst(3, 2);
  dst.At(1, 1, 1) = 42;
  ResampleBilinear(Bgr24Image(0, 5).View(), dst.MutableView());  // nothing to sample: black
  EXPECT_EQ(dst, Bgr24Image(3, 2));
  EXPECT_NO_THROW(ResampleBilinear(one.View(), Bgr24Image(0, 0).MutableView()));

  uint8_t pixels[12] = {};
  EXPECT_THROW(ResampleBilinear(ImageView{pixels, -1, 1, 3}, dst.MutableView()), std::invalid_argument);
  EXPECT_THROW(ResampleBilinear(ImageView{nullptr, 2, 2, 6}, dst.MutableView()), std::invalid_argument);
  EXPECT_THROW(ResampleBilinear(ImageView{pixels, 2, 2, 5}, dst.MutableView()), std::invalid_argument);
  EXPECT_THROW(ResampleBilinear(one.View(), MutableImageView{pixels, 2, 2, 2}), std::invalid_argument);
}

}  // namespace
}  // namespace tovane
