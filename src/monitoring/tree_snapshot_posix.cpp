#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <future>
#include <vector>

#include "common/task_pool.h"
#include "monitoring/tree_snapshot.h"

namespace tovane {

namespace {

using Steady = std::chrono::steady_clock;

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

// Reads the open listing `dir` of the folder `rel` into `out`, each entry
// examined; the folders among them that `enter` accepts go to `folders`.
// Gives 0, or the errno of a listing that broke off half way.
template <class Enter>
int ReadEntries(DIR* dir, const std::string& root, const std::string& rel, const Snapshot* previous,
                Snapshot* out, std::vector<std::string>* folders, const Enter& enter) {
  for (;;) {
    errno = 0;
    struct dirent* d = readdir(dir);
    if (!d) return errno;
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
    if (entry.kind == SnapshotEntry::Kind::kFolder && enter(name)) folders->push_back(std::move(child));
  }
}

// What listing one folder directly under the root, and everything below it,
// found.
struct Subtree {
  Snapshot entries;  // below the folder; its own entry comes from the root's listing
  bool gone = false;  // it vanished after the root was listed
  size_t carried_over = 0;
  std::chrono::nanoseconds busy{};
};

Subtree ListSubtree(const std::string& root, const std::string& top, const Snapshot* previous) {
  const auto started = Steady::now();
  Subtree tree;
  std::vector<std::string> pending{top};  // folders still to list, relative to root
  while (!pending.empty()) {
    std::string rel = std::move(pending.back());
    pending.pop_back();
    DIR* dir = opendir(Join(root, rel).c_str());
    if (!dir) {
      const int error = errno;
      if (IsGone(error)) {
        // Removed between its listing and ours.
        if (rel == top) {
          tree.gone = true;
        } else {
          tree.entries.erase(rel);
        }
      } else {
        CarryOver(previous, rel, false, &tree.entries);
        ++tree.carried_over;
      }
      continue;
    }
    const int error =
        ReadEntries(dir, root, rel, previous, &tree.entries, &pending, [](const std::string&) { return true; });
    closedir(dir);
    if (error != 0) {
      // The listing broke off half way: keep the previous picture of this
      // folder rather than report what we did not get to as deleted.
      const std::string prefix = rel + "/";
      for (auto it = tree.entries.lower_bound(prefix); it != tree.entries.end();) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        it = tree.entries.erase(it);
      }
      std::erase_if(pending, [&](const std::string& p) { return p.compare(0, prefix.size(), prefix) == 0; });
      CarryOver(previous, rel, false, &tree.entries);
      ++tree.carried_over;
    }
  }
  tree.busy = Steady::now() - started;
  return tree;
}

}  // namespace

TreeSnapshotResult TakeTreeSnapshot(const std::string& root, const Snapshot* previous, Snapshot* out,
                                    const WatchScope& scope, int requests) {
  const auto started = Steady::now();
  TreeSnapshotResult result;
  out->clear();
  struct stat st;
  int root_error = stat(root.c_str(), &st) != 0 ? errno : !S_ISDIR(st.st_mode) ? ENOTDIR : 0;
  if (root_error == 0) {
    (*out)[""] = EntryFrom(st);
  } else {
    result.status =
        IsGone(root_error) ? TreeSnapshotResult::Status::kRootGone : TreeSnapshotResult::Status::kRootUnreachable;
    result.error = root_error;
    result.busy = Steady::now() - started;  // a share that does not answer may hold a call for long
    return result;
  }

  std::vector<std::string> tops;  // the folders under the root to enter
  DIR* dir = opendir(root.c_str());
  if (!dir) {
    root_error = errno;
    result.status =
        IsGone(root_error) ? TreeSnapshotResult::Status::kRootGone : TreeSnapshotResult::Status::kRootUnreachable;
  } else {
    root_error = ReadEntries(dir, root, "", previous, out, &tops,
                             [&](const std::string& name) { return scope.EntersRootFolder(name); });
    closedir(dir);
    result.status = TreeSnapshotResult::Status::kRootUnreachable;  // unless it was read to the end
  }
  result.busy = Steady::now() - started;
  if (root_error != 0) {
    out->clear();
    result.error = root_error;
    return result;
  }
  result.status = TreeSnapshotResult::Status::kOk;

  auto take = [&](const std::string& top, Subtree tree) {
    if (tree.gone) {
      out->erase(top);
    } else {
      out->merge(tree.entries);
    }
    result.folders_carried_over += tree.carried_over;
    result.busy += tree.busy;
  };
  if (requests <= 1 || tops.size() < 2) {
    for (const std::string& top : tops) take(top, ListSubtree(root, top, previous));
    return result;
  }
  // Declared first, so that it is stopped (every listing ended, every thread
  // joined) after the futures and before anything here returns or throws.
  TaskPool pool(requests);
  std::vector<std::future<Subtree>> trees;
  trees.reserve(tops.size());
  for (const std::string& top : tops) {
    trees.push_back(pool.Submit([&root, &top, previous] { return ListSubtree(root, top, previous); }));
  }
  for (size_t i = 0; i < tops.size(); ++i) take(tops[i], trees[i].get());
  return result;
}

}  // namespace tovane
