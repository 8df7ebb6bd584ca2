#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "cli_world.h"
#include "storage_viewer/bmp_file.h"
#include "storage_viewer/resample_bilinear.h"

namespace tovane::test {
namespace {

// A picture with a different value in every channel of every pixel, so that
// any slip in size, orientation or channel order shows.
Bgr24Image Pattern(int width, int height) {
  Bgr24Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.At(x, y, 0) = static_cast<uint8_t>(x * 7 + y);
      image.At(x, y, 1) = static_cast<uint8_t>(y * 5);
      image.At(x, y, 2) = static_cast<uint8_t>(255 - x);
    }
  }
  return image;
}

Bgr24Image Resampled(const Bgr24Image& source, int width, int height) {
  Bgr24Image expected(width, height);
  ResampleBilinear(source.View(), expected.MutableView());
  return expected;
}

TEST(CliThumbTest, FitsCoversOrSizesAndResamples) {
  const struct {
    int width, height;
    std::vector<std::string> size;  // --size and its value, or nothing
    int thumb_width, thumb_height;
  } cases[] = {
      {210, 105, {}, 210, 105},  // wide: the height fills the box
      {100, 300, {}, 105, 315},  // tall: the width fills the box
      {50, 50, {}, 105, 105},    // small square: scaled up
      {105, 105, {}, 105, 105},  // already the box: copied
      {210, 105, {"--size", "30x20"}, 30, 20},
      {3, 2, {"--size", "1x1"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TestShop shop;
    const Bgr24Image source = Pattern(c.width, c.height);
    SaveBmpFile(shop.root() + "/in.bmp", source.View());

    // Relative paths are the caller's, even with --dir.
    std::vector<std::string> args{"thumb", "in.bmp", "out.bmp", "--dir", shop.work_dir()};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const CliRun run = RunTovaneCli(args, shop.root());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const Bgr24Image thumb = LoadBmpFile(shop.root() + "/out.bmp");
    EXPECT_EQ(thumb.width(), c.thumb_width);
    EXPECT_EQ(thumb.height(), c.thumb_height);
    EXPECT_TRUE(thumb == Resampled(source, c.thumb_width, c.thumb_height));
    // A 24-bit file: 54 header bytes, rows padded to 4 bytes.
    const size_t row_bytes = (static_cast<size_t>(c.thumb_width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(std::filesystem::file_size(shop.root() + "/out.bmp"), 54 + row_bytes * c.thumb_height);
  }
}

TEST(CliThumbTest, FailuresSayWhyInOneLine) {
  TestShop shop;
  SaveBmpFile(shop.root() + "/good.bmp", Pattern(4, 4).View());
  SaveBmpFile(shop.root() + "/needle.bmp", Pattern(1, 2000).View());
  shop.WriteFile(shop.root() + "/text.bmp", "this is no bitmap");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"thumb", "missing.bmp", "out.bmp"}, "missing.bmp"},
      {{"thumb", "text.bmp", "out.bmp"}, "text.bmp"},
      {{"thumb", "good.bmp", "no-such-folder/out.bmp"}, "no-such-folder/out.bmp"},
      {{"thumb", "needle.bmp", "out.bmp"}, "105x210000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const CliRun run = RunTovaneCli(c.args, shop.root());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(shop.root() + "/out.bmp"));
  }
}

}  // namespace
}  // namespace tovane::test
