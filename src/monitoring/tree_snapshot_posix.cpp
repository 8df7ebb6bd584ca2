#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "monitoring/tree_snapshot.h"

namespace tovane {

namespace {

// A stat time (seconds and nanoseconds) as nanoseconds.
template <typename StatTime>
int64_t Nanoseconds(const StatTime& t) {
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

SnapshotEntry EntryFrom(const struct stat& st) {
  SnapshotEntry e;
  e.kind = S_ISDIR(st.st_mode)   ? SnapshotEntry::Kind::kFolder
           : S_ISREG(st.st_mode) ? SnapshotEntry::Kind::kFile
                                 : SnapshotEntry::Kind::kOther;
  e.mode = static_cast<uint32_t>(st.st_mode & 07777);
  e.size = static_cast<uint64_t>(st.st_size);
  e.mtime_ns = Nanoseconds(st.st_mtim);
  e.ctime_ns = Nanoseconds(st.st_ctim);
  e.atime_ns = Nanoseconds(st.st_atim);
  e.id = static_cast<uint64_t>(st.st_ino);
  e.device = static_cast<uint64_t>(st.st_dev);
  return e;
}

bool IsGone(int error) { return error == ENOENT || error == ENOTDIR; }

std::string Join(const std::string& root, const std::string& rel) {
  return rel.empty() ? root : root + "/" + rel;
}

// Copies what `previous` held for `rel` and everything below it.
void CarryOver(const Snapshot* previous, const std::string& rel, bool include_self, Snapshot* out) {
  if (!previous) return;
  if (include_self) {
    auto self = previous->find(rel);
    if (self != previous->end()) (*out)[rel] = self->second;
  }
  std::string prefix = rel.empty() ? "" : rel + "/";
  for (auto it = previous->lower_bound(prefix); it != previous->end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (!it->first.empty()) (*out)[it->first] = it->second;
  }
}

}  // namespace

TreeSnapshotResult TakeTreeSnapshot(const std::string& root, const Snapshot* previous, Snapshot* out,
                                    const WatchScope& scope) {
  TreeSnapshotResult result;
  out->clear();
  struct stat st;
  int root_error = stat(root.c_str(), &st) != 0 ? errno : !S_ISDIR(st.st_mode) ? ENOTDIR : 0;
  if (root_error != 0) {
    int error = root_error;
    result.status =
        IsGone(error) ? TreeSnapshotResult::Status::kRootGone : TreeSnapshotResult::Status::kRootUnreachable;
    result.error = error;
    return result;
  }
  (*out)[""] = EntryFrom(st);

  std::vector<std::string> pending{""};  // folders still to list, relative to root
  while (!pending.empty()) {
    std::string rel = std::move(pending.back());
    pending.pop_back();
    DIR* dir = opendir(Join(root, rel).c_str());
    if (!dir) {
      int error = errno;
      if (rel.empty()) {
        out->clear();
        result.status = IsGone(error) ? TreeSnapshotResult::Status::kRootGone
                                      : TreeSnapshotResult::Status::kRootUnreachable;
        result.error = error;
        return result;
      }
      if (IsGone(error)) {
        out->erase(rel);  // removed between its listing and ours
      } else {
        CarryOver(previous, rel, false, out);
        ++result.folders_carried_over;
      }
      continue;
    }
    for (;;) {
      errno = 0;
      struct dirent* d = readdir(dir);
      if (!d) {
        if (errno != 0) {
          // The listing broke off half way: keep the previous picture of this
          // folder rather than report what we did not get to as deleted.
          int error = errno;
          closedir(dir);
          dir = nullptr;
          if (rel.empty()) {
            out->clear();
            result.status = TreeSnapshotResult::Status::kRootUnreachable;
            result.error = error;
            return result;
          }
          std::string prefix = rel + "/";
          for (auto it = out->lower_bound(prefix); it != out->end();) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) break;
            it = out->erase(it);
          }
          std::erase_if(pending,
                        [&](const std::string& p) { return p.compare(0, prefix.size(), prefix) == 0; });
          CarryOver(previous, rel, false, out);
          ++result.folders_carried_over;
        }
        break;
      }
      std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      std::string child = rel.empty() ? name : rel + "/" + name;
      struct stat cst;
      if (lstat(Join(root, child).c_str(), &cst) != 0) {
        if (!IsGone(errno)) CarryOver(previous, child, true, out);
        continue;
      }
      SnapshotEntry entry = EntryFrom(cst);
      (*out)[child] = entry;
      if (entry.kind == SnapshotEntry::Kind::kFolder && (!rel.empty() || scope.EntersRootFolder(name)))
        pending.push_back(child);
    }
    if (dir) closedir(dir);
  }
  return result;
}

}  // namespace tovane
