#include "orders/storage_rebuild_cache.h"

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
// before `now` (or after it: a clock ahead of ours).
bool Settled(const StampedListing& listing, int64_t now_ns, int64_t window_ns) {
  for (const EntryStamp& s : listing.stamps) {
    if (!s.known) return false;
    if (s.write_ns >= now_ns - window_ns || s.change_ns >= now_ns - window_ns) return false;
  }
  return true;
}

}  // namespace

void StorageRebuildCache::Clear() {
  entries_.clear();
  storage_path_.clear();
  dir_prefix_.clear();
  date_text_.clear();
}

StorageUpdateResult StorageRebuildCache::Update(const OrdersContext& ctx, const OrdersTable& table,
                                                bool full) {
  if (full || ctx.StoragePath != storage_path_ || ctx.StorageDirPrefix != dir_prefix_ ||
      ctx.DateText != date_text_) {
    Clear();
    storage_path_ = ctx.StoragePath;
    dir_prefix_ = ctx.StorageDirPrefix;
    date_text_ = ctx.DateText;
  }
  ++generation_;
  stats_ = Stats{};
  StorageUpdateResult result = BuildStorageUpdate(
      ctx, table,
      [this](const std::string& folder, const std::string& name) { return FolderFacts(folder, name); });
  // Only a rebuild that visited every folder of the day knows which are gone;
  // one that stopped early leaves the folders after the stop as they were.
  if (result.outcome == StorageUpdateOutcome::kSuccess) {
    std::erase_if(entries_, [&](const auto& item) { return item.second.seen != generation_; });
  }
  stats_.folders_kept = entries_.size();
  return result;
}

OrderFolderFacts StorageRebuildCache::FolderFacts(const std::string& folder, const std::string& name) {
  // The clock is read before the listing: a change after this instant has a
  // time at or after it, so it cannot look settled.
  const int64_t now_ns = FileClockNowNs();
  StampedListing listing = ListFolderStamped(folder);
  auto found = entries_.find(name);
  if (found != entries_.end() && SameListing(found->second.listing, listing)) {
    found->second.seen = generation_;
    ++stats_.folders_reused;
    return found->second.facts;
  }
  if (found != entries_.end()) entries_.erase(found);  // stale, and the read below may throw
  ++stats_.folders_read;
  OrderFolderFacts facts = ReadOrderFolderFacts(folder, name, listing.entries);
  if (facts.complete && Settled(listing, now_ns, settle_window_ns_)) {
    entries_[name] = Entry{std::move(listing), facts, generation_};
  }
  return facts;
}

}  // namespace tovane
