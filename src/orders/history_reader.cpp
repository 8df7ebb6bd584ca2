#include "orders/history_reader.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>

#include "common/dir_listing.h"
#include "common/stamp_fingerprint.h"
#include "orders/format_names.h"
#include "orders/print_log_folder_check.h"
#include "orders/storage_root_check.h"

namespace tovane {

namespace {

// The three listings a read takes once for the whole range, and what locates
// each day in them.
class RangeListings {
 public:
  explicit RangeListings(const HistoryPlace& place) : place_(place) {
    const std::string search = place.orders.StoragePath + place.orders.StorageDirPrefix;
    const size_t cut = search.find_last_of("\\/");
    // The day's folders are the search prefix + DateText + "*" in the
    // folder the prefix names, as the rebuild searches them.
    name_prefix_ = cut == std::string::npos ? search : search.substr(cut + 1);
    const std::string storage = StorageSearchFolder(place.orders);
    const StampedListing storage_listing = ListFolderStamped(storage);
    Check(storage_listing, "the storage folder ", storage);
    AddStorage(storage_listing);
    const std::string logs = PrintLogFolder(place.orders);
    const StampedListing log_listing = ListFolderStamped(logs);
    Check(log_listing, "the print log folder ", logs);
    if (log_listing.status == FolderListing::Status::kMissing && fault_.empty()) {
      fault_ = "the print log folder " + logs + " does not exist";
      fault_folder_ = logs;
    }
    AddLog(log_listing);
    reports_ = ListFolderStamped(place.app_dir);
    Check(reports_, "the working folder ", place.app_dir);
    Newest(reports_);
  }

  // Why no day can be read from these listings (a folder that could not be
  // listed: its days must never pass for days without files, nor be taken
  // from what was kept), or empty.
  const std::string& Fault() const { return fault_; }
  const std::string& FaultFolder() const { return fault_folder_; }

  // Whether the log folder holds a log of any day.
  bool AnyLog() const { return any_log_; }

  // The stamped entries that locate the day: its order folders, its print
  // log, its report; each name marked with the listing it came from.
  std::vector<std::pair<std::string, EntryStamp>> SignatureOf(const CalendarDate& day) const {
    const std::string date = DateTextOf(day);
    std::vector<std::pair<std::string, EntryStamp>> signature;
    if (const auto found = by_date_.find(date); found != by_date_.end()) signature = found->second;
    const std::string report = IsoTextOf(day) + ".QRNLog";
    for (size_t i = 0; i < reports_.entries.size(); ++i) {
      if (NamesEqualIgnoringCase(reports_.entries[i].name, report))
        signature.emplace_back("report/" + reports_.entries[i].name, reports_.stamps[i]);
    }
    return signature;
  }

  // The newest time any entry of the listings carries (0 when none).
  int64_t NewestNs() const { return newest_ns_; }

 private:
  void AddStorage(const StampedListing& listing) {
    Newest(listing);
    for (size_t i = 0; i < listing.entries.size(); ++i) {
      const std::string& name = listing.entries[i].name;
      if (name.size() < name_prefix_.size() + 8) continue;
      const std::string date = name.substr(name_prefix_.size(), 8);
      if (!MatchesPattern(name, name_prefix_ + date + "*")) continue;
      by_date_[date].emplace_back("storage/" + name, listing.stamps[i]);
    }
  }

  void AddLog(const StampedListing& listing) {
    Newest(listing);
    for (size_t i = 0; i < listing.entries.size(); ++i) {
      const std::string& name = listing.entries[i].name;
      if (name.size() < 8) continue;
      const std::string date = name.substr(0, 8);
      if (MatchesPattern(name, date + "*")) {
        by_date_[date].emplace_back("log/" + name, listing.stamps[i]);
        any_log_ = any_log_ || MatchesPattern(name, date + ".csv*");
      }
    }
  }

  void Check(const StampedListing& listing, const char* what, const std::string& folder) {
    if (listing.status != FolderListing::Status::kError || !fault_.empty()) return;
    fault_ = "cannot list " + std::string(what) + folder + " (" + listing.reason + ")";
    fault_folder_ = folder;
  }

  void Newest(const StampedListing& listing) {
    for (const EntryStamp& stamp : listing.stamps) {
      if (stamp.known) newest_ns_ = std::max({newest_ns_, stamp.write_ns, stamp.change_ns});
    }
  }

  const HistoryPlace& place_;
  std::string name_prefix_;
  std::map<std::string, std::vector<std::pair<std::string, EntryStamp>>> by_date_;
  StampedListing reports_;
  int64_t newest_ns_ = 0;
  std::string fault_;
  std::string fault_folder_;
  bool any_log_ = false;
};

// Every stamp known and older than the settle window before `now`: two
// changes within one tick of the server's clock could not hide behind it.
bool Settled(const std::vector<std::pair<std::string, EntryStamp>>& signature, int64_t now,
             int64_t window_ns) {
  return std::all_of(signature.begin(), signature.end(), [&](const auto& entry) {
    const EntryStamp& stamp = entry.second;
    return stamp.known && std::max(stamp.write_ns, stamp.change_ns) < now - window_ns;
  });
}

// "Now" for the settle window: the newest stamp of the listings, or our
// clock when that is earlier (a server's clock may run ahead of ours).
int64_t SettleNow(const RangeListings& listings, int64_t clock_now) {
  return listings.NewestNs() > 0 ? std::min(clock_now, listings.NewestNs()) : clock_now;
}

// A purged day as the record holds it. Its reprints are the larger of the
// record's and the log's read now, format by format: a log only grows, and a
// day recorded before it ended may have gained reprints since.
DayFigures WithRecordedFigures(const DayFigures& recorded, const DayFigures& now) {
  DayFigures figures = recorded;
  figures.source = DaySource::kRecorded;
  figures.reprinted = std::max(recorded.reprinted, now.reprinted);
  for (const FormatFigures& format : now.formats) {
    if (format.reprinted == 0) continue;
    const auto found =
        std::find_if(figures.formats.begin(), figures.formats.end(),
                     [&](const FormatFigures& f) { return FormatNamesEqual(f.name, format.name); });
    if (found != figures.formats.end()) {
      found->reprinted = std::max(found->reprinted, format.reprinted);
    } else {
      // A format only reprinted: none of it was ordered.
      figures.formats.push_back(FormatFigures{format.name, 0, 0, format.reprinted});
    }
  }
  return figures;
}

DayFigures FailedDay(const CalendarDate& day, const std::string& cause, const std::string& file) {
  DayFigures figures;
  figures.day = day;
  figures.source = DaySource::kFailed;
  figures.error_cause = cause;
  figures.error_file = file;
  return figures;
}

}  // namespace

std::map<CalendarDate, std::string> DayFingerprints(const HistoryPlace& place, const CalendarDate& from,
                                                    const CalendarDate& to,
                                                    std::chrono::nanoseconds settle_window,
                                                    int64_t clock_now) {
  std::map<CalendarDate, std::string> prints;
  const RangeListings listings(place);
  const int64_t now = SettleNow(listings, clock_now);
  for (CalendarDate day = from; day <= to; day = AddDays(day, 1)) {
    const std::vector<std::pair<std::string, EntryStamp>> signature = listings.SignatureOf(day);
    if (Settled(signature, now, settle_window.count())) prints[day] = StampFingerprint(signature);
  }
  return prints;
}

std::vector<DayFigures> HistoryReader::Read(const HistoryPlace& place, const CalendarDate& from,
                                            const CalendarDate& to, const CalendarDate& today,
                                            int days_in_flight, const Progress& progress,
                                            const CancelCheck& cancelled) {
  stats_ = {};
  if (!(place == place_)) {
    Clear();
    place_ = place;
  }
  std::vector<CalendarDate> days;
  for (CalendarDate day = from; day <= to; day = AddDays(day, 1)) days.push_back(day);
  const int total = static_cast<int>(days.size());
  std::vector<DayFigures> figures(days.size());

  // A fault that fails every day: none of them can be told from a day
  // without files, and what was kept must not stand in for them either.
  const auto fail_all = [&](const std::string& cause, const std::string& folder) {
    for (int i = 0; i < total; ++i) {
      figures[static_cast<size_t>(i)] = FailedDay(days[static_cast<size_t>(i)], cause, folder);
      if (progress) progress(i + 1, total);
    }
    stats_.days_kept = kept_.size();
    return figures;
  };
  const std::optional<FileSystemIdentity> identity = StorageRootIdentity(place.orders);
  const std::optional<FileSystemIdentity> log_identity = PrintLogFolderIdentity(place.orders);
  if (const std::optional<StorageRootFault> fault =
          CheckStorageRoot(place.orders, storage_fs_ ? storage_fs_ : place.storage_fs))
    return fail_all(fault->cause, fault->folder);
  if (const std::optional<PrintLogFolderFault> fault =
          CheckPrintLogFolder(place.orders, log_fs_ ? log_fs_ : place.log_fs))
    return fail_all(fault->cause, fault->folder);

  // Signatures before any day is read, so that a change made while it is
  // read shows up as a changed signature next time.
  const RangeListings listings(place);
  if (!listings.Fault().empty()) return fail_all(listings.Fault(), listings.FaultFolder());
  const int64_t now = SettleNow(listings, clock_());
  std::vector<Signature> signatures;
  signatures.reserve(days.size());
  std::vector<bool> reused(days.size(), false);
  for (size_t i = 0; i < days.size(); ++i) {
    signatures.push_back(listings.SignatureOf(days[i]));
    if (today < days[i]) {
      // Nothing can be known of it yet.
      figures[i].day = days[i];
      figures[i].source = DaySource::kFuture;
      figures[i].ordered = std::nullopt;
      reused[i] = true;
      continue;
    }
    const auto found = kept_.find(DateTextOf(days[i]));
    if (found != kept_.end() && found->second.signature == signatures[i]) {
      figures[i] = found->second.figures;
      reused[i] = true;
    }
  }
  auto settled = [&](const Signature& signature) { return Settled(signature, now, settle_window_ns_); };

  // The record next: a past day recorded with the fingerprint of the stamps
  // listed now has not changed since it was built, and is taken as it was
  // recorded. (A fingerprint is recorded only for settled stamps, so an equal
  // one is settled too.) The days are looked up in one read of the record.
  std::map<CalendarDate, RecordedFigures> recorded;
  std::vector<std::string> prints(days.size());
  const std::string record_place = RecordPlaceOf(place.orders);
  if (record_) {
    recorded = record_->RecordedDays(from, to);
    // Days recorded from other folders are no record of these.
    std::erase_if(recorded, [&](const auto& day) { return day.second.place != record_place; });
    for (size_t i = 0; i < days.size(); ++i) {
      if (reused[i]) continue;
      prints[i] = StampFingerprint(signatures[i]);
      const auto found = recorded.find(days[i]);
      if (days[i] < today && found != recorded.end() && found->second.fingerprint == prints[i]) {
        figures[i] = found->second.figures;
        reused[i] = true;
        ++stats_.days_from_record;
        kept_[DateTextOf(days[i])] = Kept{signatures[i], figures[i]};
      }
    }
  }

  // The storage root listed once for every day read, after the signatures:
  // a folder added in between is in the figures but not yet in the kept
  // signature, so the day is read again next time, never kept stale.
  const bool any_to_read = std::find(reused.begin(), reused.end(), false) != reused.end();
  const FolderListing root = any_to_read ? TryListFolder(StorageSearchFolder(place.orders)) : FolderListing{};
  TaskPool pool(std::max(1, days_in_flight));
  std::vector<std::future<DayFigures>> reads(days.size());
  // Days are queued a bounded batch ahead of the day being waited for, not
  // all at once: a long range must not hold a task (and the figures of days
  // read far ahead) for every day before the first is taken.
  const size_t batch = static_cast<size_t>(std::max(1, days_in_flight)) * 2;
  size_t queued = 0;
  const auto queue_until = [&](size_t end) {
    for (; queued < std::min(end, days.size()); ++queued) {
      if (reused[queued]) continue;
      reads[queued] = pool.Submit([&place, day = days[queued], &cancelled, &root] {
        try {
          return ReadDayFigures(place, day, cancelled, &root);
        } catch (const std::exception& e) {
          return FailedDay(day, e.what(), "");
        }
      });
    }
  };

  std::vector<bool> to_record(days.size(), false);
  for (size_t i = 0; i < days.size(); ++i) {
    const std::string date = DateTextOf(days[i]);
    queue_until(i + batch);
    if (reused[i]) {
      if (!(today < days[i])) ++stats_.days_reused;
    } else {
      try {
        figures[i] = WaitUnlessCancelled(reads[i], cancelled);
      } catch (const WorkCancelled&) {
        for (size_t j = i; j < days.size(); ++j) {
          if (!reused[j]) figures[j] = FailedDay(days[j], "cancelled", "");
        }
        break;
      }
      ++stats_.days_read;
      if (record_) {
        const auto found = recorded.find(days[i]);
        const DaySource source = figures[i].source;
        if (source == DaySource::kBuilt) {
          to_record[i] = true;
        } else if (found != recorded.end() && (source == DaySource::kReport || source == DaySource::kLog ||
                                               source == DaySource::kNone)) {
          // No orders now, but the record holds the day as it was built:
          // its folders were purged since. What was recorded stands, ordered
          // copies and all, marked as the record's.
          figures[i] = WithRecordedFigures(found->second.figures, figures[i]);
        }
      }
      const bool keep = days[i] < today && figures[i].source != DaySource::kFailed && settled(signatures[i]);
      if (keep) {
        kept_[date] = Kept{signatures[i], figures[i]};
      } else {
        kept_.erase(date);
      }
    }
    if (progress) progress(static_cast<int>(i) + 1, total);
  }
  // A share that dropped (or came back) while the days were read: which of
  // them read the folder underneath cannot be told, so none of them counts,
  // and none is kept.
  const bool storage_stayed = identity == StorageRootIdentity(place.orders);
  const bool logs_stayed = log_identity == PrintLogFolderIdentity(place.orders);
  if (!storage_stayed || !logs_stayed) {
    const std::string folder =
        storage_stayed ? PrintLogFolder(place.orders) : StorageSearchFolder(place.orders);
    const std::string cause = std::string(storage_stayed ? "the print log folder " : "the storage folder ") +
                              folder + " moved to another file system while the days were read";
    for (size_t i = 0; i < days.size(); ++i) {
      if (reused[i] || figures[i].source == DaySource::kFailed) continue;
      figures[i] = FailedDay(days[i], cause, folder);
      kept_.erase(DateTextOf(days[i]));
    }
  }
  stats_.days_kept = kept_.size();
  // The days built, recorded in one write: with their fingerprint when they
  // are past and settled, else without (they may still change, and only a
  // purge makes the record stand in for them).
  if (record_) {
    std::vector<RecordedFigures> built;
    for (size_t i = 0; i < days.size(); ++i) {
      if (!to_record[i] || figures[i].source != DaySource::kBuilt) continue;
      RecordedFigures day{figures[i], std::nullopt, record_place};
      if (days[i] < today && settled(signatures[i])) day.fingerprint = prints[i];
      built.push_back(std::move(day));
    }
    record_->RecordBuiltDays(built);
    stats_.days_recorded = record_->Reason().empty() ? built.size() : 0;
  }
  // Orders (logs) found, on the same file system before and after the read:
  // later reads expect them there.
  const bool orders_found = std::any_of(
      figures.begin(), figures.end(), [](const DayFigures& day) { return day.source == DaySource::kBuilt; });
  if (orders_found && identity && storage_stayed) storage_fs_ = identity;
  if (listings.AnyLog() && log_identity && logs_stayed) log_fs_ = log_identity;
  return figures;
}

}  // namespace tovane
