#include "storage_viewer/storage_tile.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "storage_viewer/image_printer.h"

namespace tovane {
namespace {

TEST(StorageTileTest, TopTextIsCopiesInBracketsThenThePaperCollection) {
  struct Case {
    int32_t copies;
    const char* name;
    const char* expected;
  } const cases[] = {
      {3, "A4", "[3] A4"},
      {0, "", "[0] "},
      {12, "10x15 Gl\xC3\xA4nzend", "[12] 10x15 Gl\xC3\xA4nzend"},
      {-1, "X", "[-1] X"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.expected);
    EXPECT_EQ(TileTitleTop(t.copies, t.name), t.expected);
  }
}

TEST(StorageTileTest, ThumbnailCoversThe105PixelBox) {
  struct Case {
    int src_w, src_h, thumb_w, thumb_h;
  } const cases[] = {{400, 300, 140, 105}, {300, 400, 105, 140}, {250, 250, 250 * 105 / 250, 105},
                     {1, 1, 105, 105},     {160, 120, 140, 105}, {101, 100, 106, 105}};
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.src_w << "x" << t.src_h);
    Bgr24Image src(t.src_w, t.src_h);
    for (int y = 0; y < t.src_h; ++y)
      for (int x = 0; x < t.src_w; ++x) src.At(x, y, 2) = 200;  // uniformly red
    const Bgr24Image thumb = MakeThumbnail(src.View());
    EXPECT_EQ(thumb.width(), t.thumb_w);
    EXPECT_EQ(thumb.height(), t.thumb_h);
    EXPECT_EQ(thumb.At(thumb.width() - 1, thumb.height() - 1, 2), 200);
    EXPECT_EQ(thumb.At(0, 0, 0), 0);
  }
}

TEST(StorageTileTest, ThumbnailRefusesEmptyAndSliverSources) {
  EXPECT_THROW(MakeThumbnail(Bgr24Image(4, 0).View()), std::domain_error);
  EXPECT_THROW(MakeThumbnail(Bgr24Image(0, 4).View()), std::invalid_argument);
  // 1 x 700000 would become 105 x 73500000 pixels.
  EXPECT_THROW(MakeThumbnail(Bgr24Image(1, 700000).View()), std::length_error);
}

}  // namespace
}  // namespace tovane
