// The day's folders read many at a time: faults that strike while the build
// is reading, and a build cancelled halfway, end as they do when the folders
// are read one at a time, and leave no reading thread behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orders/order_world.h"
#include "orders/storage_rebuild_cache.h"
#include "orders/storage_table_builder.h"
#include "orders/storage_update.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LogRecord;
using testing::MakeUnopenableFile;
using testing::OrderWorld;

constexpr int kOrders = 30;
constexpr int kRequests[] = {1, 4, 16};

// Threads of this process now (-1 where the system does not say).
int ThreadCount() {
  std::error_code ec;
  int n = 0;
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return ec ? -1 : n;
}

void FillDay(OrderWorld& world) {
  std::vector<std::string> log;
  for (int sort = 1; sort <= kOrders; ++sort) {
    world.AddOrder(sort, sort % 2 ? 2 : 6, {"A4", "10x15"}, {{1, 2}, {2, static_cast<uint16_t>(sort)}, {1, 1}});
    if (sort % 5 == 0) world.AddSplitter(sort, "Group" + std::to_string(sort));
    log.push_back(LogRecord(std::to_string(sort), "M", "A4", std::to_string(sort * 3)));
  }
  world.WriteLog(log);
}

// The table builder's reader, as StorageUpdate gives it, with a hook run
// as each folder's read begins; counts the reads begun and those running.
struct HookedSource {
  std::function<void(const std::string& name)> on_read;
  std::atomic<int> begun{0};
  std::atomic<int> running{0};

  OrderFolderSource Source() {
    OrderFolderSource source;
    source.read = [this](const std::string& folder, const std::string& name) {
      ++begun;
      ++running;
      struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
      } leave{running};
      if (on_read) on_read(name);
      return ReadOrderFolderFacts(folder, name, ListFolder(folder));
    };
    return source;
  }
};

void ExpectSameResult(const StorageUpdateResult& got, const StorageUpdateResult& want) {
  EXPECT_EQ(got.outcome, want.outcome);
  EXPECT_EQ(got.table.rows, want.table.rows);
  EXPECT_EQ(got.total_text, want.total_text);
  EXPECT_EQ(got.total, want.total);
  EXPECT_EQ(got.error_cause, want.error_cause);
  EXPECT_EQ(got.error_file, want.error_file);
}

// After the build has returned nothing of it reads any more, and its threads
// are gone.
void ExpectNothingLeft(HookedSource& hooked, int threads_before) {
  EXPECT_EQ(hooked.running.load(), 0);
  const int begun = hooked.begun.load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(hooked.begun.load(), begun) << "a folder was read after the build returned";
  EXPECT_EQ(ThreadCount(), threads_before);
}

// Each fault strikes one folder as its read begins, after the root listing
// named it and while other folders are being read.
TEST(ParallelBuild, FaultsWhileReadingEndAsWhenReadingOneAtATime) {
  const struct {
    const char* name;
    std::vector<int> folders;  // the folders struck
    std::function<void(const OrderWorld&, int sort)> strike;
    StorageUpdateOutcome outcome;
  } cases[] = {
      {"a folder vanishes", {9},
       [](const OrderWorld& w, int sort) { fs::remove_all(w.Folder(sort)); },
       StorageUpdateOutcome::kBuildError},
#if !defined(_WIN32)
      {"a folder cannot be listed", {9},
       [](const OrderWorld& w, int sort) {
         fs::remove_all(w.Folder(sort));
         fs::create_directory_symlink(w.Folder(sort), w.Folder(sort));  // a loop
       },
       StorageUpdateOutcome::kBuildError},
#endif
      {"an image's .out cannot be opened", {9},
       [](const OrderWorld& w, int sort) {
         fs::remove(w.Folder(sort) / "IMG002.out");
         MakeUnopenableFile(w.Folder(sort) / "IMG002.out");
       },
       StorageUpdateOutcome::kSuccess},
      {"an order file cannot be opened", {9},
       [](const OrderWorld& w, int sort) {
         const fs::path ord = w.Folder(sort) / (w.FolderName(sort) + ".ord");
         fs::remove(ord);
         MakeUnopenableFile(ord);
       },
       StorageUpdateOutcome::kBuildError},
      {"two folders vanish: the first in the table's order is named", {24, 9},
       [](const OrderWorld& w, int sort) { fs::remove_all(w.Folder(sort)); },
       StorageUpdateOutcome::kBuildError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<StorageUpdateResult> one_at_a_time;
    for (int requests : kRequests) {
      SCOPED_TRACE("requests " + std::to_string(requests));
      OrderWorld world;
      FillDay(world);
      OrdersContext ctx = world.ctx();
      ctx.ShareRequests = requests;
      std::mutex m;
      HookedSource hooked;
      hooked.on_read = [&](const std::string& name) {
        for (int sort : c.folders) {
          if (name == world.FolderName(sort)) {
            std::lock_guard lock(m);
            c.strike(world, sort);
          }
        }
      };
      const int threads_before = ThreadCount();
      StorageUpdateResult r = BuildStorageUpdate(ctx, StartupOrdersTable(), hooked.Source());
      // Each run has a world of its own: its errors are compared without it.
      for (std::string* text : {&r.error_cause, &r.error_file}) {
        for (size_t at; (at = text->find(world.dir().str())) != std::string::npos;) {
          text->replace(at, world.dir().str().size(), "<world>/");
        }
      }
      EXPECT_EQ(r.outcome, c.outcome) << r.error_cause;
      if (c.outcome != StorageUpdateOutcome::kSuccess) {
        EXPECT_NE(r.error_file.find(world.FolderName(9)), std::string::npos) << r.error_file;
      }
      if (!one_at_a_time) {
        one_at_a_time = r;
      } else {
        ExpectSameResult(r, *one_at_a_time);
      }
      ExpectNothingLeft(hooked, threads_before);
    }
  }
}

// Cancelled while reading: it stops reading, waits for the reads in flight,
// changes nothing and leaves nothing running.
TEST(ParallelBuild, ACancelledBuildStopsReading) {
  OrderWorld world;
  FillDay(world);
  for (int sort = kOrders + 1; sort <= 200; ++sort) world.AddOrder(sort, 2, {"A4"}, {{1, 1}});
  for (int requests : kRequests) {
    SCOPED_TRACE("requests " + std::to_string(requests));
    OrdersContext ctx = world.ctx();
    ctx.ShareRequests = requests;
    std::atomic<bool> cancel{false};
    HookedSource hooked;
    hooked.on_read = [&](const std::string& name) {
      if (name == world.FolderName(20)) cancel = true;
      std::this_thread::sleep_for(1ms);  // a share's round trip
    };
    const int threads_before = ThreadCount();
    const StorageUpdateResult r = BuildStorageUpdate(ctx, StartupOrdersTable(), hooked.Source(),
                                                     [&] { return cancel.load(); });
    EXPECT_EQ(r.outcome, StorageUpdateOutcome::kCancelled);
    EXPECT_EQ(r.table.rows, StartupOrdersTable().rows);
    EXPECT_FALSE(r.total_text);
    // The folders up to the 20th, and those already being read when it said
    // stop: never the rest of the day. Folders are taken in order, but one
    // taken before the 20th by another request may see the stop before its
    // read begins: up to requests - 1 of them.
    EXPECT_LE(hooked.begun.load(), 20 + requests);
    EXPECT_GE(hooked.begun.load(), 20 - (requests - 1));
    ExpectNothingLeft(hooked, threads_before);
  }
}

// The cache, cancelled, keeps nothing it did not finish and still gives the
// right table on the next update.
TEST(ParallelBuild, TheCacheAfterACancelledUpdate) {
  OrderWorld world;
  FillDay(world);
  const StorageUpdateResult want = StorageUpdate(world.ctx(), StartupOrdersTable());
  ASSERT_EQ(want.outcome, StorageUpdateOutcome::kSuccess);
  StorageRebuildCache cache(0ms);
  std::this_thread::sleep_for(20ms);
  std::atomic<int> asked{0};
  const StorageUpdateResult cancelled =
      cache.Update(world.ctx(), StartupOrdersTable(), false, [&] { return ++asked > 5; });
  EXPECT_EQ(cancelled.outcome, StorageUpdateOutcome::kCancelled);
  EXPECT_LT(cache.LastStats().folders_read, static_cast<size_t>(kOrders));
  const StorageUpdateResult next = cache.Update(world.ctx(), StartupOrdersTable(), false);
  ExpectSameResult(next, want);
  EXPECT_EQ(cache.LastStats().folders_read + cache.LastStats().folders_reused, static_cast<size_t>(kOrders));
}

}  // namespace
}  // namespace tovane
