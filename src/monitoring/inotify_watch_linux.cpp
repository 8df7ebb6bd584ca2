// The inotify backend: one watch per folder of the tree, or of the part of it
// a WatchScope names: the root's own watch hears of every entry of the root,
// and of the folders under the root only those the scope enters are watched,
// with everything below them. Older days' folders then cost no watches.
//
// What we listen for, and why:
// - IN_CREATE and IN_ATTRIB are the reported changes: a file or folder
//   created, an attribute changed (mode, owner, or both timestamps set
//   explicitly, as touch does). The kernel reports a last-access time set
//   alone as IN_ACCESS, the same event a plain read raises, so such a change
//   goes unseen here; the polling backend, which compares the times, sees it.
//   IN_MOVED_TO is
//   reported too: an entry renamed into a folder is new there, and the
//   polling backend cannot tell it from a creation either.
// - IN_ACCESS, IN_OPEN and IN_CLOSE_NOWRITE are NOT watched: they fire when
//   anyone lists a folder or reads a file, our owner's own rebuild included,
//   so each report would cause the next one forever. IN_MODIFY and
//   IN_CLOSE_WRITE are not watched either: a plain content write is not a
//   reported change.
// - IN_MOVED_FROM, IN_MOVE_SELF: a folder renamed within the tree or moved
//   out of it leaves our folder paths stale (inotify watches follow the
//   inode), so it triggers a resync of the watch list.
// - The root's own IN_DELETE_SELF, IN_MOVE_SELF, IN_UNMOUNT and IN_IGNORED
//   end the watch as failed: a renamed root would otherwise be followed
//   silently to wherever it went.
// - IN_Q_OVERFLOW (the kernel dropped events) counts as a change, and since
//   the dropped events may have created folders, it triggers a resync too.
//
// New folders race their watch: "mkdir D; touch D/x" can create x before our
// watch on D exists. So after adding a watch on a new folder we list it and
// watch its subfolders the same way; what was already inside is covered by
// the change report that the folder's own creation causes.
//
// The watch limit (fs.inotify.max_user_watches) is shared by every program of
// the user. Reaching it, while setting up or later, fails the watch with a
// message naming the setting, its value and the number of folders needed:
// a watcher that claims to watch while part of the tree is blind is worse than
// a red lamp.
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "monitoring/watch_backend.h"

namespace tovane {

namespace {

constexpr uint32_t kFolderMask = IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_MOVE_SELF |
                                 IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// The root may be given as a symbolic link to the folder; follow it there.
constexpr uint32_t kRootMask = kFolderMask & ~static_cast<uint32_t>(IN_DONT_FOLLOW);

std::string ReadProcValue(const char* file) {
  std::ifstream in(file);
  std::string value;
  if (!(in >> value)) return "unknown";
  return value;
}

bool IsFolderEntry(const std::string& parent, const struct dirent* d) {
  if (d->d_type == DT_DIR) return true;
  if (d->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return lstat((parent + "/" + d->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The subfolders of `folder` (links not followed); empty when unreadable.
std::vector<std::string> Subfolders(const std::string& folder) {
  std::vector<std::string> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  while (struct dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    if (IsFolderEntry(folder, d)) out.push_back(folder + "/" + d->d_name);
  }
  closedir(dir);
  return out;
}

// Whether `folder` lies directly under `root`; then `name` is its name.
bool DirectlyUnder(const std::string& root, const std::string& folder, std::string_view& name) {
  if (folder.size() <= root.size() + 1 || folder.compare(0, root.size(), root) != 0 ||
      folder[root.size()] != '/')
    return false;
  name = std::string_view(folder).substr(root.size() + 1);
  return name.find('/') == std::string_view::npos;
}

// Whether the scope lets the watch into `folder` (anything below a folder it
// entered, and every folder not directly under the root, is in).
bool InScope(const std::string& root, const WatchScope& scope, const std::string& folder) {
  std::string_view name;
  return !DirectlyUnder(root, folder, name) || scope.EntersRootFolder(name);
}

size_t CountFolders(const std::string& root, const WatchScope& scope, size_t most = SIZE_MAX,
                    const std::function<bool()>& cancelled = {}) {
  size_t count = 0;
  std::vector<std::string> pending{root};
  while (!pending.empty() && count < most && !(cancelled && cancelled())) {
    std::string folder = std::move(pending.back());
    pending.pop_back();
    ++count;
    for (auto& sub : Subfolders(folder))
      if (InScope(root, scope, sub)) pending.push_back(std::move(sub));
  }
  return count;
}

uint64_t ProcNumber(const char* file) {
  std::ifstream in(file);
  uint64_t value = 0;
  return (in >> value) ? value : 0;
}

class InotifyWatch final : public WatchBackend {
 public:
  InotifyWatch(std::string root, WatchScope scope) : root_(std::move(root)), scope_(std::move(scope)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  }
  ~InotifyWatch() override {
    if (fd_ >= 0) close(fd_);  // drops every watch with it
  }

  const char* Name() const override { return "inotify"; }

  bool Open() override {
    struct stat st;
    if (stat(root_.c_str(), &st) != 0) return Fail("cannot watch " + root_ + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Fail("cannot watch " + root_ + ": not a folder");
    root_dev_ = st.st_dev;
    root_ino_ = st.st_ino;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      int error = errno;
      if (error == EMFILE) {
        out_of_watches_ = true;
        return Fail("cannot start an inotify instance: the limit fs.inotify.max_user_instances (" +
                    ReadProcValue("/proc/sys/fs/inotify/max_user_instances") + ") was reached");
      }
      return Fail(std::string("cannot start an inotify instance: ") + std::strerror(error));
    }
    root_wd_ = inotify_add_watch(fd_, root_.c_str(), kRootMask);
    if (root_wd_ < 0) {
      int error = errno;
      if (error == ENOSPC || error == ENOMEM) return Fail(LimitText(error));
      return Fail("cannot watch " + root_ + ": " + std::strerror(error));
    }
    paths_[root_wd_] = root_;
    return WatchSubtree(root_);
  }

  WaitResult Wait(std::chrono::milliseconds timeout) override {
    struct pollfd pfd = {fd_, POLLIN, 0};
    int n = poll(&pfd, 1, static_cast<int>(timeout.count()));
    if (n < 0 && errno != EINTR) {
      Fail(std::string("waiting on inotify failed: ") + std::strerror(errno));
      return WaitResult::kFailed;
    }
    bool changed = n > 0 && Drain();
    if (!failure_.empty()) return WaitResult::kFailed;
    if (resync_needed_) {
      resync_needed_ = false;
      if (!Resync()) return WaitResult::kFailed;
    }
    // inotify says nothing when a parent of the root is renamed or the root is
    // replaced by another folder of the same name; check now and then that the
    // path still leads to the folder we watch.
    auto now = std::chrono::steady_clock::now();
    if (now - last_root_check_ >= std::chrono::seconds(1)) {
      last_root_check_ = now;
      if (!RootStillThere()) return WaitResult::kFailed;
    }
    return changed ? WaitResult::kChanged : WaitResult::kTimeout;
  }

  bool Rearm() override { return true; }  // inotify stays armed
  std::string FailureText() const override { return failure_; }
  bool OutOfWatches() const override { return out_of_watches_; }

 private:
  bool Fail(std::string text) {
    if (failure_.empty()) failure_ = std::move(text);
    return false;
  }

  std::string LimitText(int error) {
    out_of_watches_ = true;
    if (error == ENOMEM)
      return "cannot watch every folder of " + root_ +
             ": the kernel has no memory left for inotify watches (" +
             std::to_string(CountFolders(root_, scope_)) + " folders needed)";
    std::string text = "cannot watch every folder of " + root_ +
                       ": the inotify watch limit was reached; fs.inotify.max_user_watches is " +
                       ReadProcValue("/proc/sys/fs/inotify/max_user_watches");
    // Since Linux 5.11 a user namespace may set its own, lower limit.
    std::string ns_limit = ReadProcValue("/proc/sys/user/max_inotify_watches");
    if (ns_limit != "unknown" && ns_limit != ReadProcValue("/proc/sys/fs/inotify/max_user_watches"))
      text += " (this user namespace allows " + ns_limit + ")";
    text += ", shared by every program of this user, and this tree needs " +
            std::to_string(CountFolders(root_, scope_)) +
            " watches (one per folder); raise it with sysctl fs.inotify.max_user_watches=<more>";
    return text;
  }

  // Watches every folder below `top` (`top` itself is watched already), each
  // one before it is listed, so that whatever is created in it after the
  // listing raises an event and whatever was there before is in the listing.
  // Returns false only on a kernel limit; a folder that vanished, turned out
  // not to be a folder or cannot be read is skipped (we could not read what
  // changes in it either).
  bool WatchSubtree(const std::string& top) {
    std::vector<std::string> pending = Subfolders(top);
    while (!pending.empty()) {
      std::string folder = std::move(pending.back());
      pending.pop_back();
      if (!InScope(root_, scope_, folder)) continue;
      int wd = inotify_add_watch(fd_, folder.c_str(), kFolderMask);
      if (wd < 0) {
        int error = errno;
        if (error == ENOSPC || error == ENOMEM) return Fail(LimitText(error));
        continue;
      }
      paths_[wd] = folder;  // re-adding a watched folder gives its old descriptor
      for (auto& sub : Subfolders(folder)) pending.push_back(std::move(sub));
    }
    return true;
  }

  // Reads every queued event; whether any of them is a reported change.
  bool Drain() {
    bool changed = false;
    for (;;) {
      ssize_t len = read(fd_, buffer_, sizeof buffer_);
      if (len < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) Fail(std::string("reading inotify events failed: ") + std::strerror(errno));
        return changed;
      }
      if (len == 0) return changed;
      for (ssize_t off = 0; off < len;) {
        const auto* ev = reinterpret_cast<const struct inotify_event*>(buffer_ + off);
        off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
        if (Handle(*ev)) changed = true;
        if (!failure_.empty()) return changed;
      }
    }
  }

  // One event; whether it is a reported change.
  bool Handle(const struct inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      resync_needed_ = true;  // the lost events may have created folders
      return true;
    }
    if (ev.wd == root_wd_) {
      if (ev.mask & IN_DELETE_SELF) return Fail("the watched folder " + root_ + " was removed");
      if (ev.mask & IN_MOVE_SELF) return Fail("the watched folder " + root_ + " was moved away");
      if (ev.mask & IN_UNMOUNT) return Fail("the watched folder " + root_ + " was unmounted");
      if (ev.mask & IN_IGNORED) return Fail("the watch on " + root_ + " was dropped by the kernel");
    }
    auto it = paths_.find(ev.wd);
    if (it == paths_.end()) return false;  // a watch we dropped; its last events still trickle in
    if (ev.mask & IN_IGNORED) {
      paths_.erase(it);
      return false;
    }
    if (ev.mask & IN_MOVE_SELF) {
      resync_needed_ = true;
      return false;
    }
    bool is_folder = (ev.mask & IN_ISDIR) != 0;
    bool changed = false;
    if (ev.mask & IN_CREATE) {
      changed = true;
      std::string folder = it->second + "/" + ev.name;  // copied: adding watches may rehash paths_
      if (is_folder && InScope(root_, scope_, folder)) {
        int wd = inotify_add_watch(fd_, folder.c_str(), kFolderMask);
        if (wd < 0) {
          int error = errno;
          if (error == ENOSPC || error == ENOMEM) {
            Fail(LimitText(error));
            return true;
          }
        } else {
          paths_[wd] = folder;
          if (!WatchSubtree(folder)) return true;
        }
      }
    }
    if (ev.mask & IN_MOVED_TO) {
      changed = true;
      if (is_folder) resync_needed_ = true;
    }
    if ((ev.mask & IN_MOVED_FROM) && is_folder) resync_needed_ = true;
    if (ev.mask & IN_ATTRIB) changed = true;
    return changed;
  }

  // Rebuilds the folder list from the tree as it is now: watches folders that
  // arrived unseen (a queue overflow, a folder moved in), refreshes the paths
  // of renamed ones, and drops the watches of folders that left the tree, so
  // that their later changes are not reported as ours. Costs one walk of the
  // tree; it runs only after a folder moved or the queue overflowed.
  bool Resync() {
    std::unordered_map<int, std::string> before = std::move(paths_);
    paths_.clear();
    paths_[root_wd_] = root_;
    if (!WatchSubtree(root_)) return false;
    for (const auto& [wd, path] : before)
      if (!paths_.count(wd)) inotify_rm_watch(fd_, wd);
    return true;
  }

  bool RootStillThere() {
    struct stat st;
    if (stat(root_.c_str(), &st) != 0)
      return Fail("the watched folder " + root_ + " is gone: " + std::strerror(errno));
    if (st.st_dev != root_dev_ || st.st_ino != root_ino_)
      return Fail("the watched folder " + root_ + " was replaced by another folder");
    return true;
  }

  std::string root_;
  const WatchScope scope_;
  dev_t root_dev_ = 0;
  ino_t root_ino_ = 0;
  int fd_ = -1;
  int root_wd_ = -1;
  std::unordered_map<int, std::string> paths_;  // watch descriptor -> folder path
  bool resync_needed_ = false;
  std::chrono::steady_clock::time_point last_root_check_ = std::chrono::steady_clock::now();
  std::string failure_;
  bool out_of_watches_ = false;  // the failure is a kernel limit
  alignas(struct inotify_event) char buffer_[64 * 1024];
};

}  // namespace

std::unique_ptr<WatchBackend> MakeInotifyWatch(const std::string& system_path, const WatchScope& scope) {
  return std::make_unique<InotifyWatch>(system_path, scope);
}

size_t InotifyWatchesNeeded(const std::string& system_path, const WatchScope& scope, size_t most,
                            const std::function<bool()>& cancelled) {
  std::string root = system_path;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return CountFolders(root, scope, most, cancelled);
}

uint64_t InotifyWatchLimit() {
  const uint64_t global = ProcNumber("/proc/sys/fs/inotify/max_user_watches");
  const uint64_t ns = ProcNumber("/proc/sys/user/max_inotify_watches");
  if (global == 0) return ns;
  if (ns == 0) return global;
  return std::min(global, ns);
}

}  // namespace tovane
