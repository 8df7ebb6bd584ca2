#include "controller/storage_info_loader.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "orders/order_world.h"
#include "storage_viewer/dir_date_time.h"

namespace tovane {
namespace {

using namespace std::chrono_literals;
using testing::OrderImage;
using testing::OrderWorld;
using testing::WriteBytes;

// The UI thread as the loader sees it: Post queues, and the test's own thread
// runs the queue, as a window's event loop would.
class QueueUi final : public IUiPoster {
 public:
  void Post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    ++posted_;
    changed_.notify_all();
  }

  // Runs queued tasks, waiting for more, until `until` holds or the timeout.
  template <class Pred>
  bool RunUntil(Pred until, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!until()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return until();
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
    return true;
  }
  void RunQueued() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(queue_);
    }
    for (auto& t : tasks) t();
  }
  // Waits until `n` tasks have been posted in all, without running them.
  bool WaitPosted(size_t n, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return posted_ >= n; });
  }
  size_t Posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  size_t posted_ = 0;
};

// A 24-bit bottom-up bitmap of one colour, written byte by byte.
std::string SolidBmp(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  const int row = (width * 3 + 3) / 4 * 4;
  auto u32 = [](uint32_t v) {
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
  };
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels += std::string{char(blue), char(green), char(red)};
    pixels.append(static_cast<size_t>(row - width * 3), '\0');
  }
  return "BM" + u32(54 + static_cast<uint32_t>(pixels.size())) + u32(0) + u32(54) + u32(40) + u32(width) +
         u32(height) + testing::U16(1) + testing::U16(24) + u32(0) + u32(static_cast<uint32_t>(pixels.size())) +
         u32(2835) + u32(2835) + u32(0) + u32(0) + pixels;
}

// Everything the callbacks saw, in order.
struct Seen {
  std::vector<std::string> events;  // "header", "tile", "done", "done-early"
  StorageInfoHeader header;
  std::vector<StorageInfoTile> tiles;

  StorageInfoCallbacks Callbacks() {
    return {[this](const StorageInfoHeader& h) {
              events.push_back("header");
              header = h;
            },
            [this](StorageInfoTile&& t) {
              events.push_back("tile");
              tiles.push_back(std::move(t));
            },
            [this](bool early) { events.push_back(early ? "done-early" : "done"); }};
  }
};

std::filesystem::path Thumb(const OrderWorld& w, int sort, int image) {
  return w.Folder(sort) / ("IMG00" + std::to_string(image) + "Thm.bmp");
}

TEST(StorageInfoLoaderTest, PostsTheHeaderThenEachTileInImageOrderThenDone) {
  OrderWorld w;
  w.AddOrder(7, 2, {"A4", "10x15"}, {OrderImage{1, 3}, OrderImage{2, 1}, OrderImage{1, 12}});
  WriteBytes(Thumb(w, 7, 1), SolidBmp(400, 300, 0, 0, 200));
  WriteBytes(Thumb(w, 7, 2), SolidBmp(300, 400, 0, 200, 0));
  WriteBytes(Thumb(w, 7, 3), SolidBmp(20, 20, 200, 0, 0));
  QueueUi ui;
  Seen seen;
  StorageInfoLoader loader(ui, w.ctx(), 7, seen.Callbacks());
  EXPECT_FALSE(loader.Done());
  ASSERT_TRUE(ui.RunUntil([&] { return loader.Done(); }));

  EXPECT_EQ(seen.events, (std::vector<std::string>{"header", "tile", "tile", "tile", "done"}));
  EXPECT_EQ(seen.header.sort, 7);
  EXPECT_EQ(seen.header.folder, w.ctx().StoragePath + w.FolderName(7) + "\\");
  EXPECT_EQ(seen.header.created, GetDirDateTime(seen.header.folder));
  struct Expected {
    const char* top;
    const char* bottom;
    int width, height, channel;
  } const expected[] = {{"[3] A4", "IMG001.jpg", 140, 105, 2},
                        {"[1] 10x15", "IMG002.jpg", 105, 140, 1},
                        {"[12] A4", "IMG003.jpg", 105, 105, 0}};
  ASSERT_EQ(seen.tiles.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].bottom);
    const StorageInfoTile& t = seen.tiles[i];
    EXPECT_EQ(t.title_top, expected[i].top);
    EXPECT_EQ(t.title_bottom, expected[i].bottom);
    EXPECT_EQ(t.picture.width(), expected[i].width);
    EXPECT_EQ(t.picture.height(), expected[i].height);
    EXPECT_EQ(t.picture.At(t.picture.width() / 2, t.picture.height() / 2, expected[i].channel), 200);
  }
}

// The second of three thumbnails cannot be shown: the first tile stays, the
// listing ends there. A named pipe must end it too rather than block the
// listing for ever on a read no writer will ever answer.
TEST(StorageInfoLoaderTest, AThumbnailThatCannotBeShownEndsTheListing) {
  enum Kind { kMissing, kNotBitmap, kFolder, kEmpty, kPipe };
  struct Case {
    const char* name;
    Kind kind;
  } const cases[] = {{"missing", kMissing},
                     {"not a bitmap", kNotBitmap},
                     {"a folder", kFolder},
                     {"empty", kEmpty},
#if !defined(_WIN32)
                     {"a named pipe", kPipe}
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld w;
    w.AddOrder(3, 2, {"A4"}, {OrderImage{1, 1}, OrderImage{1, 2}, OrderImage{1, 3}});
    WriteBytes(Thumb(w, 3, 1), SolidBmp(30, 30, 1, 2, 3));
    WriteBytes(Thumb(w, 3, 3), SolidBmp(30, 30, 1, 2, 3));
    const auto second = Thumb(w, 3, 2);
    switch (c.kind) {
      case kMissing:
        break;
      case kNotBitmap:
        WriteBytes(second, "\xFF\xD8\xFF\xE0 a JPEG, not a bitmap");
        break;
      case kFolder:
        std::filesystem::create_directories(second);
        break;
      case kEmpty:
        WriteBytes(second, "");
        break;
      case kPipe:
#if !defined(_WIN32)
        ASSERT_EQ(::mkfifo(second.string().c_str(), 0600), 0);
#endif
        break;
    }
    QueueUi ui;
    Seen seen;
    StorageInfoLoader loader(ui, w.ctx(), 3, seen.Callbacks());
    ASSERT_TRUE(ui.RunUntil([&] { return loader.Done(); }));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"header", "tile", "done-early"}));
    ASSERT_EQ(seen.tiles.size(), 1u);
    EXPECT_EQ(seen.tiles[0].title_bottom, "IMG001.jpg");
  }
}

TEST(StorageInfoLoaderTest, AMissingFolderGivesTheHeaderAndNoTiles) {
  OrderWorld w;
  QueueUi ui;
  Seen seen;
  StorageInfoLoader loader(ui, w.ctx(), 42, seen.Callbacks());
  ASSERT_TRUE(ui.RunUntil([&] { return loader.Done(); }));
  EXPECT_EQ(seen.events, (std::vector<std::string>{"header", "done"}));
  EXPECT_EQ(seen.header.sort, 42);
  EXPECT_EQ(seen.header.created, -1);
}

// Everything was posted already, nothing has run yet: after Cancel, or after
// the loader is destroyed, running the queue calls nothing.
TEST(StorageInfoLoaderTest, NoCallbackRunsAfterCancelEvenOnePostedBefore) {
  OrderWorld w;
  w.AddOrder(5, 2, {"A4"}, {OrderImage{1, 1}, OrderImage{1, 1}});
  WriteBytes(Thumb(w, 5, 1), SolidBmp(10, 10, 0, 0, 0));
  WriteBytes(Thumb(w, 5, 2), SolidBmp(10, 10, 0, 0, 0));
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
    QueueUi ui;
    Seen seen;
    auto loader = std::make_unique<StorageInfoLoader>(ui, w.ctx(), 5, seen.Callbacks());
    ASSERT_TRUE(ui.WaitPosted(4));  // header, two tiles, done
    if (destroy) {
      loader.reset();
    } else {
      loader->Cancel();
    }
    ui.RunQueued();
    EXPECT_TRUE(seen.events.empty());
    if (loader) {
      EXPECT_FALSE(loader->Done());
    }
  }
}

// A callback that closes its own window (cancels its loader) in the middle of
// the listing: the rest is never delivered, and the thread stops posting.
TEST(StorageInfoLoaderTest, ACallbackMayCancelItsOwnLoader) {
  OrderWorld w;
  std::vector<OrderImage> images(60, OrderImage{1, 1});
  w.AddOrder(8, 2, {"A4"}, images);
  for (int i = 1; i <= 60; ++i) {
    const std::string stem = "IMG" + IntToStrPadded(i, 3);
    WriteBytes(w.Folder(8) / (stem + "Thm.bmp"), SolidBmp(200, 150, 9, 9, 9));
  }
  QueueUi ui;
  std::vector<std::string> events;
  std::unique_ptr<StorageInfoLoader> loader;
  StorageInfoCallbacks callbacks;
  callbacks.OnHeader = [&](const StorageInfoHeader&) { events.push_back("header"); };
  callbacks.OnTile = [&](StorageInfoTile&&) {
    events.push_back("tile");
    if (events.size() == 3) loader->Cancel();
  };
  callbacks.OnDone = [&](bool) { events.push_back("done"); };
  loader = std::make_unique<StorageInfoLoader>(ui, w.ctx(), 8, callbacks);
  ui.RunUntil([&] { return events.size() >= 3; });
  ui.RunUntil([] { return false; }, 200ms);  // whatever is still queued or comes
  EXPECT_EQ(events, (std::vector<std::string>{"header", "tile", "tile"}));
  const size_t posted = ui.Posted();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(ui.Posted(), posted);  // the thread posts nothing after Cancel
}

}  // namespace
}  // namespace tovane
