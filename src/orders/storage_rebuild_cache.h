#pragma once
// StorageRebuildCache: StorageUpdate that reuses, from one rebuild to the
// next, what it read from each order folder of the day (the splitter's name,
// the .ord's media code, the formats and copies of its images), as long as
// that folder's stamped listing (every entry's name, kind, size, times and
// identity; see dir_stamps.h) is the same as when it was read. The print log
// and the storage root are read on every rebuild. On a share, where every file
// opened costs round trips, a rebuild after one new order then costs a listing
// per folder of the day, the new order's files and the log.
//
// Contract: Update gives the result StorageUpdate would give at that moment,
// byte for byte, on the same terms (see storage_update.h). `full` forgets
// everything first (REFRESH, a change of day); a context that names another
// storage root, folder prefix or day does too: the cache holds one day.
//
// Guarantee, and its limits. A folder's facts are reused only when:
//  - its listing is equal entry by entry to the one they were read over;
//  - every file read for them could be opened (a file locked while the
//    printer writes it is read again next time);
//  - no entry's modification or change time lay within `settle_window` of
//    "now" when the folder was listed. Two writes of the same size within one
//    tick of the file system's clock leave equal stamps; a folder changed that
//    recently is read again on every rebuild until its stamps have settled,
//    so a rewrite in the same tick as our read is still seen. "Now" is the
//    share's own time, not ours: the newest time in the listings this update
//    made, or our clock when that is earlier. A server's clock may run
//    minutes behind ours, and then every stamp would look old to our clock;
//    the newest stamp the server gave is a time its clock has certainly
//    reached. The default window (3 s) covers the 1 s tick of old SMB
//    servers and the 2 s tick of FAT volumes: once the server's clock is a
//    window past a stamp, any later write gets another stamp.
// The signature is taken before the folder's files are read, so a change made
// while they are read shows up as a changed listing next time.
//
// Not thread-safe: one worker thread owns it. With ctx.ShareRequests above 1
// an Update reads the folders on threads of its own; they only look at what
// the cache holds, and the cache itself changes on the calling thread once
// they have all ended, from the folders the build took, in the table's order.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/dir_stamps.h"
#include "orders/orders_context.h"
#include "orders/orders_table.h"
#include "orders/storage_table_builder.h"
#include "orders/storage_update.h"

namespace tovane {

class StorageRebuildCache {
 public:
  static constexpr std::chrono::milliseconds kDefaultSettleWindow{3000};

  // `clock`: our file clock (FileClockNowNs); tests give a skewed one.
  explicit StorageRebuildCache(std::chrono::nanoseconds settle_window = kDefaultSettleWindow,
                               std::function<int64_t()> clock = FileClockNowNs)
      : settle_window_ns_(settle_window.count()), clock_(std::move(clock)) {}

  // `cancelled`: see BuildStorageUpdate; a cancelled update forgets nothing
  // it did not read again.
  StorageUpdateResult Update(const OrdersContext& ctx, const OrdersTable& table, bool full, const CancelCheck& cancelled = {});
  void Clear();

  // What the last Update did with the order folders it visited: for tests and
  // benchmarks.
  struct Stats {
    size_t folders_reused = 0;  // facts taken from the cache
    size_t folders_read = 0;    // facts read from the folder's files
    size_t folders_kept = 0;    // folders in the cache after the update
  };
  const Stats& LastStats() const { return stats_; }

 private:
  struct Entry {
    StampedListing listing;  // what the facts were read over
    OrderFolderFacts facts;
    uint64_t seen = 0;  // the update that last visited this folder
  };

  // What reading one folder found, kept until the build has ended.
  struct Visit {
    bool reused = false;
    std::optional<Entry> keep;  // the new entry, when the facts may be kept
  };

  // Runs on the reading threads: looks at entries_ but never changes it.
  OrderFolderFacts FolderFacts(const std::string& folder, const std::string& name);
  void Record(const std::string& name, Visit visit);

  int64_t settle_window_ns_;
  std::function<int64_t()> clock_;
  std::string storage_path_, dir_prefix_, date_text_;  // the day the cache holds
  std::map<std::string, Entry> entries_;               // by folder name
  uint64_t generation_ = 0;
  Stats stats_;
  std::mutex visits_mutex_;  // guards visits_ and newest_seen_ns_
  int64_t newest_seen_ns_ = 0;  // the newest stamp time of this update's listings
  std::map<std::string, Visit> visits_;  // this update's reads, by folder name
  std::vector<std::string> used_;        // the folders the build took, in order
};

}  // namespace tovane
