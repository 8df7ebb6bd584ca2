#include "storage_viewer/storage_tile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "common/file_access.h"
#include "storage_viewer/bmp_file.h"
#include "support/temp_dir.h"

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
    SCOPED_TRACE(::testing::Message() << t.src_w << "x" << t.src_h);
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

// A thumbnail is read like every printer file: what is no regular file, or no
// bitmap, fails at once (the window then ends its listing); above all a named
// pipe of a thumbnail's name must not block the window's thread.
TEST(StorageTileTest, LoadThumbnailReadsOnlyRegularBitmapFiles) {
  ::tovane::testing::TempDir dir;
  Bgr24Image source(400, 300);
  source.At(10, 10, 1) = 99;
  ::tovane::testing::WriteBytes(dir / "goodThm.bmp", EncodeBmp(source.View()));
  const Bgr24Image thumb = LoadThumbnail(dir.str() + "goodThm.bmp");
  EXPECT_EQ(thumb.width(), 140);
  EXPECT_EQ(thumb.height(), 105);

  ::tovane::testing::WriteBytes(dir / "badThm.bmp", "BM but nothing a bitmap needs");
  std::filesystem::create_directory(dir / "folderThm.bmp");
  struct Case {
    const char* name;
    std::function<void()> load;
  } const cases[] = {
      {"missing", [&] { LoadThumbnail(dir.str() + "missingThm.bmp"); }},
      {"a folder", [&] { LoadThumbnail(dir.str() + "folderThm.bmp"); }},
      {"not a bitmap", [&] { LoadThumbnail(dir.str() + "badThm.bmp"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(c.load());
  }
  EXPECT_THROW(LoadThumbnail(dir.str() + "missingThm.bmp"), FileError);
  EXPECT_THROW(LoadThumbnail(dir.str() + "folderThm.bmp"), FileError);
  EXPECT_THROW(LoadThumbnail(dir.str() + "badThm.bmp"), BmpError);

#if !defined(_WIN32)
  // No writer ever opens the pipe: a blocking open would wait forever. The
  // load runs on its own thread so that a hang fails the test instead of
  // stalling the run.
  const std::string fifo = dir.str() + "fifoThm.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto outcome = std::make_shared<std::promise<bool>>();
  std::future<bool> threw = outcome->get_future();
  std::thread([fifo, outcome] {
    try {
      LoadThumbnail(fifo);
      outcome->set_value(false);
    } catch (const FileError&) {
      outcome->set_value(true);
    } catch (...) {
      outcome->set_value(false);
    }
  }).detach();
  if (threw.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "loading a named pipe as a thumbnail blocked";
    std::_Exit(1);  // the blocked thread cannot be joined
  }
  EXPECT_TRUE(threw.get());
#endif
}

}  // namespace
}  // namespace tovane
