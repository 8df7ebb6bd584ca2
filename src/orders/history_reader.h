#pragma once
// HistoryReader: the figures of every day of a range (day_figures.h), read
// several days at a time and kept from one read to the next.
//
// Days are independent, and over a share a day's read is mostly waiting on
// round trips, so up to `days_in_flight` days are read at once, each by its
// own rebuild (which itself keeps ctx.ShareRequests requests in flight). The
// figures are the same as reading the days one by one: each day is
// ReadDayFigures of that day, over one listing of the storage root taken for
// the whole read (a month's root holds thousands of folders, and each day's
// rebuild would list them all again).
//
// Keeping past days. A day before `today` whose read succeeded is kept, with
// the stamps (dir_stamps.h) of the entries that locate it: its order folders
// in the storage folder's listing, its print log in the log folder's, its
// report in the working folder's. A later read lists those three folders once
// for the whole range and reuses a kept day while its stamps are the same.
// A folder's stamp moves when an entry is added to it, removed or renamed;
// a file rewritten in place inside an old order folder goes unseen, as it
// goes unseen by a listing. As in StorageRebuildCache, a day whose stamps lie
// within `settle_window` of "now" (the newest stamp of the listings, or our
// clock when that is earlier) is not kept: two changes within one tick of
// the server's clock leave equal stamps. Today and later days are never kept.
//
// A storage folder that is not there (a share not mounted) fails every day
// of the range with the reason, rather than passing for days without orders;
// so does a storage folder that lies on another file system than when a read
// last found orders in it, or, before any did, than the place's storage_fs
// (the share it was the mount point of is gone, and the empty folder
// underneath shows through), as the window's rebuild does. The print log
// folder likewise (missing, unreachable, or on another file system than when
// a read last found logs in it, or than the place's log_fs), and any of the
// three folders whose listing fails (a link loop, no permission): no day is
// then read, and none taken from what was kept. A folder that moves to
// another file system while the days are read fails the days read (which of
// them read the folder underneath cannot be told) and keeps none of them.
//
// Not thread-safe: one thread owns a reader (the window's history worker, the
// command-line tool); the days are read on threads of its own, which end
// before Read returns.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/calendar_date.h"
#include "common/dir_stamps.h"
#include "common/file_system_identity.h"
#include "common/task_pool.h"
#include "orders/day_figures.h"
#include "orders/day_record.h"

namespace tovane {

// Days read at once by default: with the rebuild's own requests in flight
// per day, enough to keep a share busy, few enough for a local disk's two
// cores.
inline constexpr int kDefaultDaysInFlight = 4;

class HistoryReader {
 public:
  static constexpr std::chrono::milliseconds kDefaultSettleWindow{3000};

  explicit HistoryReader(std::chrono::nanoseconds settle_window = kDefaultSettleWindow,
                         std::function<int64_t()> clock = FileClockNowNs)
      : settle_window_ns_(settle_window.count()), clock_(std::move(clock)) {}

  // Called on the reading thread after each day, in the range's order:
  // (days done, days in the range).
  using Progress = std::function<void(int done, int total)>;

  // The figures of every day from `from` to `to` (both included; none when
  // `to` is before `from`), in order. Days after `today` are kFuture, not
  // read. A cancelled read gives kFailed days
  // with the cause "cancelled" from the first day it did not finish, and
  // keeps nothing it did not finish.
  std::vector<DayFigures> Read(const HistoryPlace& place, const CalendarDate& from, const CalendarDate& to,
                               const CalendarDate& today, int days_in_flight = kDefaultDaysInFlight,
                               const Progress& progress = {}, const CancelCheck& cancelled = {});
  void Clear() {
    kept_.clear();
    storage_fs_.reset();
    log_fs_.reset();
  }

  // The shop's record (day_record.h) this reader reads first and fills:
  // a past day recorded with the fingerprint of its stamps now is taken from
  // it without a read; a day read whose orders are gone (purged) keeps what
  // the record holds for it (DaySource::kRecorded); every day built is
  // recorded, with its fingerprint once past and settled. None: the reader
  // keeps only what it holds in memory.
  void UseRecord(std::shared_ptr<IDayRecord> record) { record_ = std::move(record); }

  // What the last Read did: for tests and benchmarks.
  struct Stats {
    size_t days_read = 0;         // read from the files
    size_t days_reused = 0;       // taken from what was kept or recorded
    size_t days_from_record = 0;  // of them, taken from the record
    size_t days_recorded = 0;     // built and written to the record
    size_t days_kept = 0;         // kept after the read
  };
  const Stats& LastStats() const { return stats_; }

 private:
  // The stamped entries that locate one day, by name.
  using Signature = std::vector<std::pair<std::string, EntryStamp>>;
  struct Kept {
    Signature signature;
    DayFigures figures;
  };

  int64_t settle_window_ns_;
  // The storage folder's file system when a read last found orders in it.
  std::optional<FileSystemIdentity> storage_fs_;
  // The print log folder's file system when a read last found logs in it.
  std::optional<FileSystemIdentity> log_fs_;
  std::function<int64_t()> clock_;
  HistoryPlace place_;
  std::map<std::string, Kept> kept_;  // by the day's DateText
  std::shared_ptr<IDayRecord> record_;
  Stats stats_;
};

// The fingerprints (stamp_fingerprint.h) a read now would record for the
// days from `from` to `to` whose stamps are settled, by day; none when a
// folder cannot be listed. For recording a day built elsewhere (the window,
// a benchmark's record).
std::map<CalendarDate, std::string> DayFingerprints(const HistoryPlace& place, const CalendarDate& from,
                                                   const CalendarDate& to,
                                                   std::chrono::nanoseconds settle_window = HistoryReader::kDefaultSettleWindow,
                                                   int64_t clock_now = FileClockNowNs());

}  // namespace tovane
