#include "orders/history_reader.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>

#include "common/dir_listing.h"
#include "common/stamp_fingerprint.h"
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
    AddStorage(ListFolderStamped(StorageSearchFolder(place.orders)));
    AddLog(ListFolderStamped(place.orders.OrderPath));
    reports_ = ListFolderStamped(place.app_dir);
    Newest(reports_);
  }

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
      if (MatchesPattern(name, date + "*")) by_date_[date].emplace_back("log/" + name, listing.stamps[i]);
    }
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
};

// Every stamp known and older than the settle window before `now`: two
// changes within one tick of the server's clock could not hide behind it.
bool Settled(const std::vector<std::pair<std::string, EntryStamp>>& signature, int64_t now, int64_t window_ns) {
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
                                                   const CalendarDate& to, std::chrono::nanoseconds settle_window,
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
                                            const CalendarDate& to, const CalendarDate& today, int days_in_flight,
                                            const Progress& progress, const CancelCheck& cancelled) {
  stats_ = {};
  if (!(place == place_)) {
    Clear();
    place_ = place;
  }
  std::vector<CalendarDate> days;
  for (CalendarDate day = from; day <= to; day = AddDays(day, 1)) days.push_back(day);
  const int total = static_cast<int>(days.size());
  std::vector<DayFigures> figures(days.size());

  const std::optional<FileSystemIdentity> identity = StorageRootIdentity(place.orders);
  if (const std::optional<StorageRootFault> fault = CheckStorageRoot(place.orders, storage_fs_ ? storage_fs_ : place.storage_fs)) {
    for (int i = 0; i < total; ++i) {
      figures[static_cast<size_t>(i)] = FailedDay(days[static_cast<size_t>(i)], fault->cause, fault->folder);
      if (progress) progress(i + 1, total);
    }
    stats_.days_kept = kept_.size();
    return figures;
  }

  // Signatures before any day is read, so that a change made while it is
  // read shows up as a changed signature next time.
  const RangeListings listings(place);
  const int64_t now = SettleNow(listings, clock_());
  std::vector<Signature> signatures;
  signatures.reserve(days.size());
  std::vector<bool> reused(days.size(), false);
  for (size_t i = 0; i < days.size(); ++i) {
    signatures.push_back(listings.SignatureOf(days[i]));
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
  for (size_t i = 0; i < days.size(); ++i) {
    if (reused[i]) continue;
    reads[i] = pool.Submit([&place, day = days[i], &cancelled, &root] {
      try {
        return ReadDayFigures(place, day, cancelled, &root);
      } catch (const std::exception& e) {
        return FailedDay(day, e.what(), "");
      }
    });
  }

  std::vector<bool> to_record(days.size(), false);
  for (size_t i = 0; i < days.size(); ++i) {
    const std::string date = DateTextOf(days[i]);
    if (reused[i]) {
      ++stats_.days_reused;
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
        } else if (found != recorded.end() && (source == DaySource::kReport || source == DaySource::kNone)) {
          // No orders now, but the record holds the day as it was built:
          // its folders were purged since. What was recorded stands, ordered
          // copies and all, marked as the record's.
          figures[i] = found->second.figures;
          figures[i].source = DaySource::kRecorded;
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
  // Orders found, on the same file system before and after the read: later
  // reads expect it there.
  const bool orders_found = std::any_of(figures.begin(), figures.end(),
                                        [](const DayFigures& day) { return day.source == DaySource::kBuilt; });
  if (orders_found && identity && identity == StorageRootIdentity(place.orders)) storage_fs_ = identity;
  return figures;
}

}  // namespace tovane
