#include "orders/storage_rebuild_cache.h"

#include <algorithm>
#include <utility>

namespace tovane {

namespace {

bool SameListing(const StampedListing& a, const StampedListing& b) {
  if (a.stamps != b.stamps || a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    if (a.entries[i].name != b.entries[i].name || a.entries[i].is_dir != b.entries[i].is_dir) return false;
  }
  return true;
}

// Whether every entry could be examined and none changed within the window
// before `now` (or after it: a clock ahead of the one `now` was taken from).
bool Settled(const StampedListing& listing, int64_t now_ns, int64_t window_ns) {
  for (const EntryStamp& s : listing.stamps) {
    if (!s.known) return false;
    if (s.write_ns > now_ns - window_ns || s.change_ns > now_ns - window_ns) return false;
  }
  return true;
}

int64_t NewestTime(const StampedListing& listing) {
  int64_t newest = 0;
  for (const EntryStamp& s : listing.stamps) {
    if (s.known) newest = std::max({newest, s.write_ns, s.change_ns});
  }
  return newest;
}

}  // namespace

void StorageRebuildCache::Clear() {
  entries_.clear();
  storage_path_.clear();
  dir_prefix_.clear();
  date_text_.clear();
}

StorageUpdateResult StorageRebuildCache::Update(const OrdersContext& ctx, const OrdersTable& table,
                                                bool full,
                                                const CancelCheck& cancelled) {
  if (full || ctx.StoragePath != storage_path_ || ctx.StorageDirPrefix != dir_prefix_ ||
      ctx.DateText != date_text_) {
    Clear();
    storage_path_ = ctx.StoragePath;
    dir_prefix_ = ctx.StorageDirPrefix;
    date_text_ = ctx.DateText;
  }
  ++generation_;
  stats_ = Stats{};
  visits_.clear();
  used_.clear();
  // Our clock is read before any listing: a change after this instant has a
  // time at or after it on a server whose clock is not behind ours.
  const int64_t our_now_ns = clock_();
  newest_seen_ns_ = 0;
  OrderFolderSource source;
  source.read = [this](const std::string& folder, const std::string& name) { return FolderFacts(folder, name); };
  source.used = [this](const std::string& name) { used_.push_back(name); };
  StorageUpdateResult result = BuildStorageUpdate(ctx, table, source, cancelled);

  // Every reading thread has ended: the cache takes what the build took. The
  // folders read in this update are kept only when settled by the share's own
  // clock, known only now that every listing has been made.
  const int64_t now_ns = newest_seen_ns_ > 0 ? std::min(our_now_ns, newest_seen_ns_) : our_now_ns;
  for (const std::string& name : used_) {
    auto visit = visits_.find(name);
    if (visit == visits_.end()) continue;  // cancelled before it was read
    if (visit->second.reused) {
      entries_[name].seen = generation_;
      ++stats_.folders_reused;
      continue;
    }
    ++stats_.folders_read;
    entries_.erase(name);  // stale, or the read failed
    if (visit->second.keep && Settled(visit->second.keep->listing, now_ns, settle_window_ns_)) {
      entries_[name] = std::move(*visit->second.keep);
    }
  }
  visits_.clear();
  used_.clear();
  // Only a rebuild that visited every folder of the day knows which are gone;
  // one that stopped early leaves the folders after the stop as they were.
  if (result.outcome == StorageUpdateOutcome::kSuccess) {
    std::erase_if(entries_, [&](const auto& item) { return item.second.seen != generation_; });
  }
  stats_.folders_kept = entries_.size();
  return result;
}

void StorageRebuildCache::Record(const std::string& name, Visit visit) {
  std::lock_guard lock(visits_mutex_);
  visits_[name] = std::move(visit);
}

OrderFolderFacts StorageRebuildCache::FolderFacts(const std::string& folder, const std::string& name) {
  StampedListing listing = ListFolderStamped(folder);
  {
    std::lock_guard lock(visits_mutex_);
    newest_seen_ns_ = std::max(newest_seen_ns_, NewestTime(listing));
  }
  auto found = entries_.find(name);
  if (found != entries_.end() && SameListing(found->second.listing, listing)) {
    Record(name, Visit{true, std::nullopt});
    return found->second.facts;
  }
  // Recorded before the read, which may throw: the old entry goes either way.
  Record(name, Visit{});
  OrderFolderFacts facts = ReadOrderFolderFacts(folder, name, listing.entries);
  if (facts.complete) Record(name, Visit{false, Entry{std::move(listing), facts, generation_}});
  return facts;
}

}  // namespace tovane
