#include "orders/storage_rebuild_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef TOVANE_HAVE_LATENCY_FS
#include "latency_fs/latency_fs.h"
#endif
#include "orders/order_world.h"
#include "orders/storage_update.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LogRecord;
using testing::MakeUnopenableFile;
using testing::OrdBytes;
using testing::OrderWorld;
using testing::OutBytes;
using testing::PpcBytes;
using testing::SrcBytes;
using testing::TempDir;
using testing::WriteBytes;

// Every field of the result the view applies.
void ExpectSameResult(const StorageUpdateResult& incremental, const StorageUpdateResult& full) {
  EXPECT_EQ(incremental.outcome, full.outcome);
  EXPECT_EQ(incremental.table.rows, full.table.rows);
  EXPECT_EQ(incremental.total_text, full.total_text);
  EXPECT_EQ(incremental.total, full.total);
  EXPECT_EQ(incremental.error_cause, full.error_cause);
  EXPECT_EQ(incremental.error_file, full.error_file);
}

// The printer at work on a real folder tree, one random change at a time.
class PrinterChanges {
 public:
  PrinterChanges(OrderWorld& world, unsigned seed) : world_(world), rng_(seed) {}

  // One change; returns what it did, for the failure message.
  std::string Step() {
    switch (Pick(14)) {
      case 0:
        return NewOrder();
      case 1:
        return NewImage();
      case 2:
        return RewriteSameSize("IMG*.out", [&] { return OutBytes(Pick(9), 1 + Pick(3)); });
      case 3:
        return RewriteSameSize("P*.ppc", [&] { return PpcBytes(Format()); });
      case 4:
        return RewriteSameSize("*.ord", [&] { return OrdBytes(Pick(2) ? 2 : 6); });
      case 5:
        return RemoveFile("IMG*");
      case 6:
        return RenameFile("*.*");
      case 7:
        return AddSplitter();
      case 8:
        return RenameFile("Break.txt");
      case 9:
        return RemoveFile("Break.txt");
      case 10:
        return AppendLog();
      case 11:
        return RewriteLog();
      case 12:
        return ReplaceFolder();
      default:
        return BreakOrd();
    }
  }

 private:
  unsigned Pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
  std::string Format() {
    static const char* const kFormats[] = {"A4", "a4", "10x15", "13x18", "9x13"};
    return kFormats[Pick(5)];
  }

  std::vector<fs::path> DayFolders() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(world_.Storage()))
      if (e.is_directory()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& pattern) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && MatchesPattern(e.path().filename().string(), pattern))
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // A file of a random folder of the day matching `pattern`, or an empty path.
  fs::path AnyFile(const std::string& pattern) {
    const auto folders = DayFolders();
    if (folders.empty()) return {};
    const auto files = FilesIn(folders[Pick(static_cast<unsigned>(folders.size()))], pattern);
    if (files.empty()) return {};
    return files[Pick(static_cast<unsigned>(files.size()))];
  }

  std::string NewOrder() {
    const int sort = 1 + static_cast<int>(Pick(40));
    if (fs::exists(world_.Folder(sort))) return NewImage();
    std::vector<std::string> formats;
    for (unsigned i = 0, n = 1 + Pick(3); i < n; ++i) formats.push_back(Format());
    std::vector<testing::OrderImage> images;
    for (unsigned i = 0, n = Pick(5); i < n; ++i)
      images.push_back({static_cast<uint16_t>(1 + Pick(4)), static_cast<uint16_t>(Pick(7))});
    world_.AddOrder(sort, Pick(2) ? 2 : 6, formats, images);
    return "new order " + std::to_string(sort);
  }
  std::string NewImage() {
    const auto folders = DayFolders();
    if (folders.empty()) return NewOrder();
    const fs::path folder = folders[Pick(static_cast<unsigned>(folders.size()))];
    const std::string stem = "IMG9" + std::to_string(Pick(100));
    WriteBytes(folder / (stem + ".src"), SrcBytes(stem + ".jpg"));
    WriteBytes(folder / (stem + ".out"), OutBytes(Pick(9), 1 + Pick(3)));
    return "new image " + (folder / stem).string();
  }
  template <typename Bytes>
  std::string RewriteSameSize(const std::string& pattern, Bytes bytes) {
    const fs::path file = AnyFile(pattern);
    if (file.empty()) return NewOrder();
    WriteBytes(file, bytes());  // in place: the same file, the same size
    return "rewrote " + file.string();
  }
  std::string RemoveFile(const std::string& pattern) {
    const fs::path file = AnyFile(pattern);
    if (file.empty()) return AddSplitter();
    fs::remove(file);
    return "removed " + file.string();
  }
  std::string RenameFile(const std::string& pattern) {
    const fs::path file = AnyFile(pattern);
    if (file.empty()) return NewImage();
    static const char* const kNames[] = {"Break.txt", "BREAK.TXT", "Break.bak",
                                         "P00.ppc",   "IMGZ.out",  "IMG001.src"};
    const fs::path to = file.parent_path() / kNames[Pick(6)];
    if (fs::exists(to)) return "kept " + file.string();
    fs::rename(file, to);
    return "renamed " + file.string() + " to " + to.string();
  }
  std::string AddSplitter() {
    const auto folders = DayFolders();
    if (folders.empty()) return NewOrder();
    const fs::path folder = folders[Pick(static_cast<unsigned>(folders.size()))];
    WriteBytes(folder / "Break.txt", "[Main]\r\nName=Group" + std::to_string(Pick(10)) + "\r\n");
    return "splitter in " + folder.string();
  }
  std::string AppendLog() {
    log_.push_back(
        LogRecord(std::to_string(1 + Pick(40)), Pick(2) ? "M" : "F", Format(), std::to_string(Pick(20))));
    world_.WriteLog(log_);
    return "log appended";
  }
  std::string RewriteLog() {
    if (!log_.empty()) log_.erase(log_.begin() + Pick(static_cast<unsigned>(log_.size())));
    if (Pick(6) == 0) log_.push_back("J,1,2,3");  // too few fields: the log fails the build
    world_.WriteLog(log_);
    if (!log_.empty() && log_.back() == "J,1,2,3") log_.pop_back();
    return "log rewritten";
  }
  std::string ReplaceFolder() {
    const auto folders = DayFolders();
    if (folders.empty()) return NewOrder();
    const fs::path folder = folders[Pick(static_cast<unsigned>(folders.size()))];
    const std::string name = folder.filename().string();
    const int sort = std::stoi(name.substr(name.size() - 4));
    fs::remove_all(folder);
    world_.AddOrder(sort, 2, {Format()}, {{1, static_cast<uint16_t>(Pick(9))}});
    return "replaced " + folder.string();
  }
  std::string BreakOrd() {
    const fs::path file = AnyFile("*.ord");
    if (file.empty()) return NewOrder();
    if (Pick(2)) {
      WriteBytes(file, "short");  // the build fails until it is repaired
    } else {
      WriteBytes(file, OrdBytes(6));
    }
    return "ord " + file.string();
  }

  OrderWorld& world_;
  std::mt19937 rng_;
  std::vector<std::string> log_;
};

OrdersContext WithRequests(OrdersContext ctx, int requests) {
  ctx.ShareRequests = requests;
  return ctx;
}

// Random sequences of printer changes; after every step the incremental
// rebuild and the parallel readers must each equal a full rebuild that reads
// one file at a time. The short settle window lets the cache keep folders a
// few steps old, so reuse is exercised, not only re-reading; now and then a
// step waits past the window, so a folder read and kept is later rewritten
// with the same size (an .out among them: case 2 of the printer's changes).
TEST(StorageRebuildCache, EqualsAFullRebuildAfterEveryPrinterChange) {
  constexpr int kRequests[] = {1, 4, 16};
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    OrderWorld world;
    PrinterChanges printer(world, seed);
    std::deque<StorageRebuildCache> caches;  // not movable: built in place
    for (size_t i = 0; i < std::size(kRequests); ++i) caches.emplace_back(50ms);
    std::vector<size_t> reused(std::size(kRequests), 0);
    OrdersTable table = StartupOrdersTable();
    for (int step = 0; step < 70; ++step) {
      const std::string change = printer.Step();
      SCOPED_TRACE("step " + std::to_string(step) + ": " + change);
      if (step % 7 == 6) std::this_thread::sleep_for(60ms);
      const StorageUpdateResult sequential = StorageUpdate(WithRequests(world.ctx(), 1), table);
      for (size_t i = 0; i < std::size(kRequests); ++i) {
        SCOPED_TRACE("requests " + std::to_string(kRequests[i]));
        const OrdersContext ctx = WithRequests(world.ctx(), kRequests[i]);
        ExpectSameResult(caches[i].Update(ctx, table, false), sequential);
        reused[i] += caches[i].LastStats().folders_reused;
        if (kRequests[i] > 1) ExpectSameResult(StorageUpdate(ctx, table), sequential);
      }
      if (::testing::Test::HasFailure()) return;
      table = sequential.table;
    }
    for (size_t i = 0; i < std::size(kRequests); ++i) {
      EXPECT_GT(reused[i], 0u) << "the cache reading " << kRequests[i]
                               << " at a time never reused a folder: the test did not exercise it";
    }
  }
}

TEST(StorageRebuildCache, ReadsOnlyTheFoldersThatChanged) {
  OrderWorld world;
  for (int sort = 1; sort <= 5; ++sort) world.AddOrder(sort, 2, {"A4"}, {{1, 2}});
  world.WriteLog({LogRecord("1", "M", "A4", "2")});
  StorageRebuildCache cache(0ms);
  // Let every stamp lie in the past of our clock, whatever its tick.
  std::this_thread::sleep_for(20ms);
  cache.Update(world.ctx(), StartupOrdersTable(), false);
  EXPECT_EQ(cache.LastStats().folders_read, 5u);

  StorageUpdateResult r = cache.Update(world.ctx(), StartupOrdersTable(), false);
  EXPECT_EQ(cache.LastStats().folders_reused, 5u);
  EXPECT_EQ(cache.LastStats().folders_read, 0u);

  world.AddOrder(6, 2, {"10x15"}, {{1, 4}});  // a new order
  world.AddSplitter(3, "Noon");               // a new file in an old one
  world.WriteLog(
      {LogRecord("1", "M", "A4", "2"), LogRecord("6", "F", "10x15", "4")});  // the log is read always
  r = cache.Update(world.ctx(), r.table, false);
  EXPECT_EQ(cache.LastStats().folders_read, 2u);
  EXPECT_EQ(cache.LastStats().folders_reused, 4u);
  ExpectSameResult(r, StorageUpdate(world.ctx(), r.table));
  EXPECT_EQ(r.total, 6);

  // `full` forgets everything.
  cache.Update(world.ctx(), r.table, true);
  EXPECT_EQ(cache.LastStats().folders_read, 6u);

  // A folder removed is forgotten; another day clears the cache.
  fs::remove_all(world.Folder(2));
  cache.Update(world.ctx(), r.table, false);
  EXPECT_EQ(cache.LastStats().folders_kept, 5u);
  OrdersContext other = world.ctx();
  other.DateText = "20240116";
  cache.Update(other, r.table, false);
  EXPECT_EQ(cache.LastStats().folders_kept, 0u);
}

// Folders the cache must read again every time: a file that could not be
// opened, and one changed so recently that a same-size rewrite within the file
// system's clock tick would leave its stamp unchanged.
TEST(StorageRebuildCache, KeepsNothingUnreadableOrUnsettled) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4"}, {{1, 2}});
  world.AddOrder(2, 2, {"A4"}, {{1, 2}, {1, 3}});
  WriteBytes(world.Folder(2) / "IMG003.src", SrcBytes("IMG003.jpg"));
  MakeUnopenableFile(world.Folder(2) / "IMG003.out");
  std::this_thread::sleep_for(20ms);
  StorageRebuildCache unsettled;  // the default window: everything here is fresh
  StorageRebuildCache settled(0ms);
  for (int pass = 0; pass < 2; ++pass) {
    unsettled.Update(world.ctx(), StartupOrdersTable(), false);
    settled.Update(world.ctx(), StartupOrdersTable(), false);
  }
  EXPECT_EQ(unsettled.LastStats().folders_read, 2u);
  EXPECT_EQ(settled.LastStats().folders_read, 1u);  // the folder with the unopenable file
  EXPECT_EQ(settled.LastStats().folders_reused, 1u);

  // Within the window, a same-size rewrite right after a rebuild is seen even
  // when it falls into the tick of the read.
  const StorageUpdateResult before = unsettled.Update(world.ctx(), StartupOrdersTable(), false);
  WriteBytes(world.Folder(1) / "IMG001.out", OutBytes(7, 1));
  const StorageUpdateResult after = unsettled.Update(world.ctx(), StartupOrdersTable(), false);
  EXPECT_EQ(before.table.rows[1][4], "2");
  EXPECT_EQ(after.table.rows[1][4], "7");
}

#ifdef TOVANE_HAVE_LATENCY_FS
// The printer's folders on a share whose server stamps times in coarse ticks
// (1 s on old SMB servers, 2 s on FAT volumes) on a clock away from ours. A
// same-size rewrite within one tick leaves the listing unchanged; the cache
// must not have kept the folder's facts from the first write, however old
// the server's stamps look to our clock. Every step changes a file on the
// server's disk, rebuilds through the share incrementally and in full, and
// compares; every fourth step rewrites an image twice within a tick, with a
// rebuild between the two writes.
TEST(StorageRebuildCache, EqualsAFullRebuildOnACoarseShareWhoseClockIsElsewhere) {
  if (const std::string why = latency_fs::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    std::chrono::nanoseconds tick;
    std::chrono::nanoseconds server_offset;  // the server's clock against the disk's
    std::chrono::nanoseconds our_offset;     // our clock against the disk's
  } cases[] = {
      {"1 s ticks, the server 10 s behind", 1s, -10s, 0s},
      {"2 s ticks (FAT), the server 3 min behind", 2s, -3min, 0s},
      {"1 s ticks, our clock 10 min ahead", 1s, 0s, 10min},
      {"2 s ticks, the server 2 min ahead", 2s, 2min, 0s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    for (int sort = 1; sort <= 3; ++sort) world.AddOrder(sort, 2, {"A4"}, {{1, 2}, {1, 3}});
    world.WriteLog({LogRecord("1", "M", "A4", "2")});
    TempDir mount_dir;
    latency_fs::Options options;
    options.round_trip = 100us;
    options.attr_timeout = 0ms;  // what the cache sees is what the server has
    options.timestamp_tick = c.tick;
    options.clock_offset = c.server_offset;
    std::unique_ptr<latency_fs::Share> share;
    try {
      share = latency_fs::Share::Mount(world.dir().str(), (mount_dir / "share").string(), options);
    } catch (const latency_fs::Unavailable& e) {
      GTEST_SKIP() << e.what();
    }
    OrdersContext ctx = world.ctx();
    ctx.StoragePath = (mount_dir / "share" / "Storage").string() + "/";
    ctx.OrderPath = (mount_dir / "share" / "Log").string() + "/";
    const int64_t our_offset = c.our_offset.count();
    StorageRebuildCache cache(StorageRebuildCache::kDefaultSettleWindow,
                              [our_offset] { return FileClockNowNs() + our_offset; });
    PrinterChanges printer(world, 7);
    OrdersTable table = StartupOrdersTable();
    for (int step = 0; step < 16; ++step) {
      std::string change;
      if (step % 4 == 3) {
        // The first write, read and possibly kept; the second within the tick.
        const int sort = 1 + step % 3;
        WriteBytes(world.Folder(sort) / "IMG001.out", OutBytes(static_cast<uint16_t>(10 + step), 1));
        cache.Update(ctx, table, false);
        WriteBytes(world.Folder(sort) / "IMG001.out", OutBytes(static_cast<uint16_t>(40 + step), 1));
        change = "IMG001.out of order " + std::to_string(sort) + " rewritten twice within a tick";
      } else {
        change = printer.Step();
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + change);
      const StorageUpdateResult incremental = cache.Update(ctx, table, false);
      const StorageUpdateResult full = StorageUpdate(ctx, table);
      ExpectSameResult(incremental, full);
      if (::testing::Test::HasFailure()) return;
      table = full.table;
      std::this_thread::sleep_for(150ms);
    }
  }
}
#endif

}  // namespace
}  // namespace tovane
