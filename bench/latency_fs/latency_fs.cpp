// The latency file system: a FUSE low-level passthrough served on threads of
// the mounting process. See latency_fs.h for the behaviour it models.
#define FUSE_USE_VERSION 312
#include "latency_fs/latency_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse_lowlevel.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovane::latency_fs {

namespace {

constexpr fuse_ino_t kRootIno = FUSE_ROOT_ID;

// One name the kernel holds a reference to, kept as the path below the
// backing folder (its parent's node and its own name), as a cifs client keeps
// paths. `lookups` is the kernel's reference count (FORGET gives them back).
struct Node {
  // Since a node stores its parent's number and not a full path, renaming a folder changes one
  // node, and the paths of everything below it follow.
  fuse_ino_t parent = 0;
  std::string name;
  uint64_t lookups = 0;
  mode_t type = 0;      // S_IFMT bits when it was last seen
  // Once false, PathOf gives "" and path-based requests answer ENOENT. The node itself stays until
  // Forget has given back the kernel's references.
  bool linked = true;   // still reachable by (parent, name)
};

// An open folder: its entries read at OPENDIR and handed out by offset.
struct DirHandle {
  int fd = -1;  // for fstatat of the entries
  // An entry's index is its offset: the kernel resumes a listing with the index of the next entry,
  // so this vector must not change while the folder is open.
  std::vector<std::pair<std::string, unsigned char>> entries;  // name, d_type
};

// A function rather than a constant, because glibc works out SIGRTMIN at run time.
int WakeSignal();
void EnsureWakeHandler();

// One object serves a mount. Its worker threads run the handlers at the same time, so the node
// tables are touched only under `mutex_`, while the request counts are atomics outside it. Apart
// from Rename, the handlers make their system calls on the backing folder without holding the
// lock.
class LatencyShare {
 public:
  LatencyShare(std::string backing, std::string mount_point, const Options& options)
      : backing_(std::move(backing)), mount_point_(std::move(mount_point)), options_(options) {
    // The root is put in by hand since no Lookup ever makes it. Forget skips it, so path walks
    // always have an end.
    Node root;
    root.type = S_IFDIR;
    root.lookups = 1;
    nodes_.emplace(kRootIno, root);
  }

  void Start();
  // Unmounts; false when the kernel did not let the serving threads end, and
  // this object must then be left alive for them.
  bool Unmount();

  const std::string& MountPoint() const { return mount_point_; }
  const std::string& Backing() const { return backing_; }

  Counts Requests() const {
    // Each counter is read on its own, not all at one instant. A snapshot is exact only when no
    // requests are under way.
    Counts c;
    for (size_t i = 0; i < kOpCount; ++i) c.by_op[i] = counts_[i].load(std::memory_order_relaxed);
    return c;
  }

  void WaitForCacheExpiry() const {
    // EntryFor gives names and attributes the same timeout, so this one wait outlasts both. The
    // extra 100 ms keeps the wait clear of the exact moment of expiry.
    std::this_thread::sleep_for(options_.attr_timeout + std::chrono::milliseconds(100));
  }

  // --- request handlers (called on libfuse's worker threads) ---
  void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name);
  void Forget(fuse_ino_t ino, uint64_t n);
  void Getattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi);
  void Setattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set, fuse_file_info* fi);
  void Mkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode);
  void Unlink(fuse_req_t req, fuse_ino_t parent, const char* name, bool dir);
  void Rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newparent, const char* newname,
              unsigned int flags);
  void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi);
  void Create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi);
  void Read(fuse_req_t req, size_t size, off_t off, fuse_file_info* fi);
  void Write(fuse_req_t req, const char* buf, size_t size, off_t off, fuse_file_info* fi);
  void Flush(fuse_req_t req);
  void Release(fuse_req_t req, fuse_file_info* fi);
  void Fsync(fuse_req_t req, int datasync, fuse_file_info* fi);
  void Opendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi);
  void Readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info* fi, bool plus);
  void Releasedir(fuse_req_t req, fuse_file_info* fi);
  void Statfs(fuse_req_t req);

 private:
  // Counts the request and waits its round trip. The wait comes first: the
  // backing folder answers in microseconds, the network is what costs.
  void RoundTrip(Op op) {
    // Relaxed order is enough: the counters order nothing else and are only summed or subtracted.
    counts_[static_cast<size_t>(op)].fetch_add(1, std::memory_order_relaxed);
    // Sleep precisely: the default timer slack (50 us) would add 5% to a
    // 1 ms round trip.
    thread_local bool slack_set = false;
    // Timer slack belongs to a thread, so each worker sets its own once, on its first request.
    if (!slack_set) {
      ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
      slack_set = true;
    }
    // The deadline is an absolute time, so a sleep cut short by a signal resumes towards the same
    // moment and the round trip doesn't grow.
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The round trip is in microseconds, and the carry goes into the seconds. With 1000 us at 10 s
    // + 999,500,000 ns the sum is 1,000,500,000 ns, which gives 11 s + 500,000 ns. A tv_nsec of a
    // full second or more would make the sleep fail at once with EINVAL.
    const long long ns = static_cast<long long>(options_.round_trip.count()) * 1000 + deadline.tv_nsec;
    deadline.tv_sec += static_cast<time_t>(ns / 1000000000);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000);
    // clock_nanosleep returns its error number directly instead of setting errno. Only an
    // interruption is retried.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

  double Timeout() const { return std::chrono::duration<double>(options_.attr_timeout).count(); }

  // The times of `st` as the server's clock gives them (Options).
  void ServerTimes(struct stat& st) const {
    const int64_t tick = options_.timestamp_tick.count();
    const int64_t offset = options_.clock_offset.count();
    if (tick == 0 && offset == 0) return;
    for (struct timespec* t : {&st.st_atim, &st.st_mtim, &st.st_ctim}) {
      int64_t ns = int64_t{t->tv_sec} * 1000000000 + t->tv_nsec;
      // Rounds down to a whole tick, before 1970 too, where C++'s % gives a negative remainder.
      // With a tick of 1 s, 5.7 s becomes 5 s; for -0.3 s the remainder is made +0.7 s, and the
      // result is -1 s. The offset is added after the rounding, so it need not be a multiple of
      // the tick.
      if (tick > 0) ns -= ((ns % tick) + tick) % tick;
      ns += offset;
      t->tv_sec = static_cast<time_t>(ns / 1000000000);
      t->tv_nsec = static_cast<long>(ns % 1000000000);
      // Division truncates towards zero, so a time before 1970 can leave negative nanoseconds.
      // -1.5 s comes out as -1 s and -500,000,000 ns, and is turned into -2 s and +500,000,000 ns,
      // the form a timespec needs.
      if (t->tv_nsec < 0) {
        t->tv_nsec += 1000000000;
        --t->tv_sec;
      }
    }
  }

  // The backing path of a node, or "" when it is no longer reachable.
  std::string PathOf(fuse_ino_t ino) const {
    // The lock is held only while the path is put together. The caller gets a copy and uses it
    // unlocked, so a slow file operation does not hold up the other workers.
    std::lock_guard<std::mutex> lock(mutex_);
    return PathOfLocked(ino);
  }
  // Needs `mutex_` held already. Rename calls this form directly, because the mutex is not
  // recursive and PathOf would lock it a second time.
  std::string PathOfLocked(fuse_ino_t ino) const {
    std::vector<const std::string*> names;
    while (ino != kRootIno) {
      auto it = nodes_.find(ino);
      // One missing or unlinked ancestor makes the whole path unreachable, not just the last name.
      if (it == nodes_.end() || !it->second.linked) return "";
      names.push_back(&it->second.name);
      ino = it->second.parent;
    }
    std::string path = backing_;
    // The names were gathered from the leaf upwards, so they are joined in reverse: "a.txt", then
    // "orders", gives backing/orders/a.txt. For the root no names are gathered and the result is
    // the backing folder itself.
    for (auto p = names.rbegin(); p != names.rend(); ++p) path += "/" + **p;
    return path;
  }
  std::string ChildPath(fuse_ino_t parent, const char* name) const {
    std::string path = PathOf(parent);
    // An unreachable parent must stay "": adding "/" and the name to it would give a path at the
    // root of this machine's own file system.
    return path.empty() ? path : path + "/" + name;
  }

  // The node for (parent, name) with one more kernel reference, made when
  // new. A name whose type changed on the server (a file replaced by a
  // folder) gets a new node: the kernel refuses a node that changes type.
  fuse_ino_t Reference(fuse_ino_t parent, const std::string& name, mode_t type) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto key = std::make_pair(parent, name);
    if (auto it = children_.find(key); it != children_.end()) {
      Node& node = nodes_.at(it->second);
      // The same name and type keep their node number, so the kernel goes on using the inode it
      // knows. The count goes up because each entry sent to the kernel is a reference that it
      // later gives back through Forget.
      if (node.type == type) {
        ++node.lookups;
        return it->second;
      }
      // The old node leaves only the name table. The kernel may still hold its number, so it stays
      // in `nodes_` until it is forgotten.
      node.linked = false;
      children_.erase(it);
    }
    // Numbers only go up and are not used again, so a number the kernel still holds for an old
    // node cannot come to mean another file.
    const fuse_ino_t ino = next_ino_++;
    Node node;
    node.parent = parent;
    node.name = name;
    node.lookups = 1;
    node.type = type;
    nodes_.emplace(ino, std::move(node));
    children_.emplace(key, ino);
    return ino;
  }

  // Drops the name after a successful delete. The node stays, marked unlinked, until Forget; a
  // later file of the same name then gets a fresh node.
  void Detach(fuse_ino_t parent, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = children_.find(std::make_pair(parent, name));
    if (it == children_.end()) return;
    nodes_.at(it->second).linked = false;
    children_.erase(it);
  }

  // Takes a kernel reference as a side effect, so call it only for an entry that is about to be
  // sent.
  fuse_entry_param EntryFor(fuse_ino_t parent, const std::string& name, const struct stat& st) {
    fuse_entry_param e{};
    e.ino = Reference(parent, name, st.st_mode & S_IFMT);
    e.attr = st;
    ServerTimes(e.attr);
    e.attr_timeout = Timeout();
    e.entry_timeout = Timeout();
    return e;
  }

  void Serve();

  const std::string backing_;
  const std::string mount_point_;
  const Options options_;

  mutable std::mutex mutex_;
  std::unordered_map<fuse_ino_t, Node> nodes_;
  std::map<std::pair<fuse_ino_t, std::string>, fuse_ino_t> children_;
  // Starts just past the root's number, which FUSE fixes.
  fuse_ino_t next_ino_ = kRootIno + 1;

  // Indexed by the value of Op.
  std::array<std::atomic<uint64_t>, kOpCount> counts_{};

  // Null before Start, after a failed start and after a completed Unmount, which is how Unmount
  // knows that there is nothing to do.
  fuse_session* session_ = nullptr;
  std::vector<std::thread> workers_;
  // Set to the full number before the threads start and lowered by each as it leaves Serve.
  // Unmount polls it because a join has no time limit.
  std::atomic<int> workers_running_{0};
};

// A real-time signal that only wakes our workers; its handler does nothing.
int WakeSignal() { return SIGRTMIN + 3; }

void EnsureWakeHandler() {
  static std::once_flag once;
  // Signal handlers belong to the process, so one installation serves all shares mounted in it.
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the blocked read must fail with EINTR
    sigaction(WakeSignal(), &action, nullptr);
  });
}

// The user data is the `this` that Start passed to fuse_session_new.
LatencyShare* Self(fuse_req_t req) { return static_cast<LatencyShare*>(fuse_req_userdata(req)); }

void LatencyShare::Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  RoundTrip(Op::kLookup);
  const std::string path = ChildPath(parent, name);
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
    // With an empty path lstat was never called and errno would be left from something else, so
    // ENOENT is given outright. An error reply, unlike an entry with node number 0, is not cached
    // by the kernel: looking for a missing name costs a round trip each time.
    fuse_reply_err(req, path.empty() ? ENOENT : errno);
    return;
  }
  const fuse_entry_param e = EntryFor(parent, name, st);
  fuse_reply_entry(req, &e);
}

void LatencyShare::Forget(fuse_ino_t ino, uint64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(ino);
  if (it == nodes_.end() || ino == kRootIno) return;
  Node& node = it->second;
  // One FORGET can give back many references at once. The count stops at 0 instead of wrapping
  // round to a huge number that would keep the node for good.
  node.lookups = node.lookups > n ? node.lookups - n : 0;
  if (node.lookups > 0) return;
  if (node.linked) {
    // The name is removed only if it still leads to this node, so that a newer node under the same
    // name keeps its entry.
    auto child = children_.find(std::make_pair(node.parent, node.name));
    if (child != children_.end() && child->second == ino) children_.erase(child);
  }
  nodes_.erase(it);
}

void LatencyShare::Getattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  RoundTrip(Op::kGetattr);
  struct stat st {};
  int rc = -1;
  // With an open file the descriptor is asked, which still answers after the name has been deleted
  // or replaced.
  if (fi != nullptr) {
    rc = ::fstat(static_cast<int>(fi->fh), &st);
  } else {
    const std::string path = PathOf(ino);
    if (path.empty()) {
      fuse_reply_err(req, ENOENT);
      return;
    }
    rc = ::lstat(path.c_str(), &st);
  }
  if (rc != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  ServerTimes(st);
  fuse_reply_attr(req, &st, Timeout());
}

void LatencyShare::Setattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set, fuse_file_info* fi) {
  RoundTrip(Op::kSetattr);
  const std::string path = PathOf(ino);
  if (path.empty()) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const int fd = fi != nullptr ? static_cast<int>(fi->fh) : -1;
  int rc = 0;
  // The steps run in a fixed order and the first failure skips the rest; what was already applied
  // stays applied.
  if ((to_set & FUSE_SET_ATTR_MODE) != 0) rc = fd >= 0 ? ::fchmod(fd, attr->st_mode) : ::chmod(path.c_str(), attr->st_mode);
  if (rc == 0 && (to_set & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)) != 0) {
    // An id of -1 tells lchown to leave that one as it is, so user and group can be changed
    // separately.
    const uid_t uid = (to_set & FUSE_SET_ATTR_UID) != 0 ? attr->st_uid : static_cast<uid_t>(-1);
    const gid_t gid = (to_set & FUSE_SET_ATTR_GID) != 0 ? attr->st_gid : static_cast<gid_t>(-1);
    rc = ::lchown(path.c_str(), uid, gid);
  }
  if (rc == 0 && (to_set & FUSE_SET_ATTR_SIZE) != 0)
    rc = fd >= 0 ? ::ftruncate(fd, attr->st_size) : ::truncate(path.c_str(), attr->st_size);
  // Times come after the size, because truncating sets the modification time itself and would
  // overwrite the one asked for.
  if (rc == 0 && (to_set & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME)) != 0) {
    // Both times start as "leave alone", and only those named in `to_set` are filled in. The NOW
    // flag is looked at first, as it asks for the current time and not the value in `attr`.
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if ((to_set & FUSE_SET_ATTR_ATIME_NOW) != 0) times[0].tv_nsec = UTIME_NOW;
    else if ((to_set & FUSE_SET_ATTR_ATIME) != 0) times[0] = attr->st_atim;
    if ((to_set & FUSE_SET_ATTR_MTIME_NOW) != 0) times[1].tv_nsec = UTIME_NOW;
    else if ((to_set & FUSE_SET_ATTR_MTIME) != 0) times[1] = attr->st_mtim;
    rc = fd >= 0 ? ::futimens(fd, times) : ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  struct stat st {};
  // The attributes are read afresh, so the kernel caches what the backing file really has after
  // the change.
  if (rc != 0 || ::lstat(path.c_str(), &st) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  ServerTimes(st);
  fuse_reply_attr(req, &st, Timeout());
}

void LatencyShare::Mkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
  RoundTrip(Op::kMkdir);
  const std::string path = ChildPath(parent, name);
  struct stat st {};
  if (path.empty()) {
    fuse_reply_err(req, ENOENT);
  } else if (::mkdir(path.c_str(), mode) != 0 || ::lstat(path.c_str(), &st) != 0) {
    fuse_reply_err(req, errno);
  } else {
    const fuse_entry_param e = EntryFor(parent, name, st);
    fuse_reply_entry(req, &e);
  }
}

void LatencyShare::Unlink(fuse_req_t req, fuse_ino_t parent, const char* name, bool dir) {
  RoundTrip(dir ? Op::kRmdir : Op::kUnlink);
  const std::string path = ChildPath(parent, name);
  if (path.empty()) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  if ((dir ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  // Only after the delete has succeeded: a failed one must leave the name and its node usable.
  Detach(parent, name);
  fuse_reply_err(req, 0);
}

void LatencyShare::Rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newparent,
                          const char* newname, unsigned int flags) {
  RoundTrip(Op::kRename);
  if (flags != 0) {  // RENAME_NOREPLACE, RENAME_EXCHANGE: cifs has neither
    fuse_reply_err(req, EINVAL);
    return;
  }
  // Held across the path building, the rename and the table changes, so that no other worker
  // resolves a path between the move on disk and the move in the tables. It is taken after the
  // round trip, so the simulated delay does not block anyone.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string from = PathOfLocked(parent);
  const std::string to = PathOfLocked(newparent);
  if (from.empty() || to.empty()) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  if (::rename((from + "/" + name).c_str(), (to + "/" + newname).c_str()) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  const auto target = children_.find(std::make_pair(newparent, std::string(newname)));
  // A replaced target is detached first. Its key must be free, or the emplace further down would
  // do nothing and the moved node would have no name entry.
  if (target != children_.end()) {
    nodes_.at(target->second).linked = false;
    children_.erase(target);
  }
  const auto source = children_.find(std::make_pair(parent, std::string(name)));
  if (source != children_.end()) {
    const fuse_ino_t ino = source->second;
    children_.erase(source);
    Node& node = nodes_.at(ino);
    // The moved node keeps its number, so the kernel's references and anything below a moved
    // folder stay valid under the new path.
    node.parent = newparent;
    node.name = newname;
    children_.emplace(std::make_pair(newparent, std::string(newname)), ino);
  }
  fuse_reply_err(req, 0);
}

void LatencyShare::Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  RoundTrip(Op::kOpen);
  const std::string path = PathOf(ino);
  if (path.empty()) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  // Opened by path, since a node holds no descriptor. O_CLOEXEC keeps the descriptor out of
  // programs this process starts.
  const int fd = ::open(path.c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fi->fh = static_cast<uint64_t>(fd);
  fi->keep_cache = 0;  // every open reads from the server again
  // If the reply cannot be delivered, the kernel has no open file and will send no RELEASE, so the
  // descriptor must be closed here. Otherwise Release closes it.
  if (fuse_reply_open(req, fi) != 0) ::close(fd);
}

void LatencyShare::Create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi) {
  RoundTrip(Op::kCreate);
  const std::string path = ChildPath(parent, name);
  if (path.empty()) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const int fd = ::open(path.c_str(), fi->flags | O_CREAT | O_CLOEXEC, mode);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno. This path also covers an fstat that failed
    // after the open had worked.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    fuse_reply_err(req, err);
    return;
  }
  fi->fh = static_cast<uint64_t>(fd);
  fi->keep_cache = 0;
  const fuse_entry_param e = EntryFor(parent, name, st);
  if (fuse_reply_create(req, &e, fi) != 0) ::close(fd);
}

void LatencyShare::Read(fuse_req_t req, size_t size, off_t off, fuse_file_info* fi) {
  RoundTrip(Op::kRead);
  std::vector<char> buffer(size);
  // pread takes its own offset, so workers can read one descriptor at the same time without moving
  // a shared position. At the end of the file it returns fewer bytes, or 0, and the reply is just
  // that much shorter.
  const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer.data(), size, off);
  if (n < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_reply_buf(req, buffer.data(), static_cast<size_t>(n));
}

void LatencyShare::Write(fuse_req_t req, const char* buf, size_t size, off_t off, fuse_file_info* fi) {
  RoundTrip(Op::kWrite);
  const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, off);
  if (n < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  // A short write is reported with its true count, so the caller learns how much was taken.
  fuse_reply_write(req, static_cast<size_t>(n));
}

void LatencyShare::Flush(fuse_req_t req) {
  // Costs a round trip but has nothing to do on the backing file: Write has already passed the
  // data on with pwrite.
  RoundTrip(Op::kFlush);
  fuse_reply_err(req, 0);
}

// Neither waits nor counts. The kernel sends it once the last reference to the open file is gone,
// so the descriptor is closed once.
void LatencyShare::Release(fuse_req_t req, fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));
  fuse_reply_err(req, 0);
}

void LatencyShare::Fsync(fuse_req_t req, int datasync, fuse_file_info* fi) {
  RoundTrip(Op::kFsync);
  const int fd = static_cast<int>(fi->fh);
  fuse_reply_err(req, (datasync != 0 ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : errno);
}

void LatencyShare::Opendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  RoundTrip(Op::kOpendir);
  const std::string path = PathOf(ino);
  if (path.empty()) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  // The unique_ptr frees the handle on the error paths. Ownership passes to `fi->fh` only when the
  // reply has reached the kernel, and Releasedir then deletes it.
  auto handle = std::make_unique<DirHandle>();
  handle->fd = fd;
  // closedir closes the descriptor it was given, so it gets a duplicate; the original stays open
  // for the fstatat calls in Readdir.
  DIR* dir = ::fdopendir(::dup(fd));
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    fuse_reply_err(req, err);
    return;
  }
  while (const dirent* d = ::readdir(dir)) handle->entries.emplace_back(d->d_name, d->d_type);
  ::closedir(dir);
  fi->fh = reinterpret_cast<uint64_t>(handle.get());
  if (fuse_reply_open(req, fi) == 0) {
    handle.release();
  } else {
    ::close(fd);
  }
}

void LatencyShare::Readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info* fi, bool plus) {
  RoundTrip(Op::kReaddir);
  auto* handle = reinterpret_cast<DirHandle*>(fi->fh);
  std::vector<char> buffer(size);
  size_t used = 0;
  // The offset is the index to go on from. If two entries fit in the first reply, the second
  // carries offset 2, and the next call starts at entries[2]. Past the last entry the reply is
  // empty, which tells the kernel that the listing has ended.
  for (size_t i = static_cast<size_t>(off); i < handle->entries.size(); ++i) {
    const auto& [name, d_type] = handle->entries[i];
    const off_t next = static_cast<off_t>(i + 1);
    const bool dot = name == "." || name == "..";
    if (!plus) {
      struct stat st {};
      // A d_type is the file type bits of a mode moved down by 12: DT_DIR, 4, becomes 040000
      // octal, which is S_IFDIR.
      st.st_mode = static_cast<mode_t>(d_type) << 12;
      // With no buffer the call only returns the size the entry needs. An entry that does not fit
      // is left for the next READDIR.
      const size_t need = fuse_add_direntry(req, nullptr, 0, name.c_str(), nullptr, 0);
      if (used + need > size) break;
      fuse_add_direntry(req, buffer.data() + used, size - used, name.c_str(), &st, next);
      used += need;
      continue;
    }
    const size_t need = fuse_add_direntry_plus(req, nullptr, 0, name.c_str(), nullptr, 0);
    // The size is checked before EntryFor, which takes a reference: an entry that was counted but
    // not sent would never be forgotten by the kernel.
    if (used + need > size) break;
    fuse_entry_param e{};
    struct stat st {};
    if (dot) {
      // The kernel makes no entry for a zero node: the dots cost no reference.
      e.attr.st_mode = static_cast<mode_t>(d_type) << 12;
    } else if (::fstatat(handle->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      e = EntryFor(ino, name, st);
    } else {
      continue;  // gone since OPENDIR: leave it out, as a fresh listing would
    }
    fuse_add_direntry_plus(req, buffer.data() + used, size - used, name.c_str(), &e, next);
    used += need;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void LatencyShare::Releasedir(fuse_req_t req, fuse_file_info* fi) {
  auto* handle = reinterpret_cast<DirHandle*>(fi->fh);
  ::close(handle->fd);
  delete handle;
  fuse_reply_err(req, 0);
}

void LatencyShare::Statfs(fuse_req_t req) {
  RoundTrip(Op::kStatfs);
  struct statvfs st {};
  // Gives the figures of the file system that holds the backing folder, whichever node was asked
  // about.
  if (::statvfs(backing_.c_str(), &st) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_reply_statfs(req, &st);
}

// The lambdas capture nothing, so they convert to the plain function pointers libfuse wants; each
// finds its share through Self.
fuse_lowlevel_ops MakeOps() {
  fuse_lowlevel_ops ops{};
  ops.init = [](void*, fuse_conn_info* conn) {
    // Every listing brings its entries' attributes, as a cifs listing does.
    if ((conn->capable & FUSE_CAP_READDIRPLUS) != 0) {
      // With AUTO left on, the kernel could choose plain READDIR for some listings, and the
      // attributes would then cost requests of their own.
      conn->want |= FUSE_CAP_READDIRPLUS;
      conn->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS_AUTO);
    }
    // Without the writeback cache, writes are sent on as they are made instead of being gathered
    // in the kernel, so the write count follows the program's own writes.
    conn->want &= ~static_cast<unsigned>(FUSE_CAP_WRITEBACK_CACHE);
  };
  ops.lookup = [](fuse_req_t req, fuse_ino_t parent, const char* name) { Self(req)->Lookup(req, parent, name); };
  ops.forget = [](fuse_req_t req, fuse_ino_t ino, uint64_t n) {
    Self(req)->Forget(ino, n);
    // A forget gets no answer, but libfuse still needs this call to free the request.
    fuse_reply_none(req);
  };
  ops.forget_multi = [](fuse_req_t req, size_t count, fuse_forget_data* forgets) {
    for (size_t i = 0; i < count; ++i) Self(req)->Forget(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
  };
  ops.getattr = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) { Self(req)->Getattr(req, ino, fi); };
  ops.setattr = [](fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set, fuse_file_info* fi) {
    Self(req)->Setattr(req, ino, attr, to_set, fi);
  };
  ops.mkdir = [](fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
    Self(req)->Mkdir(req, parent, name, mode);
  };
  ops.unlink = [](fuse_req_t req, fuse_ino_t parent, const char* name) { Self(req)->Unlink(req, parent, name, false); };
  ops.rmdir = [](fuse_req_t req, fuse_ino_t parent, const char* name) { Self(req)->Unlink(req, parent, name, true); };
  ops.rename = [](fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newparent, const char* newname,
                  unsigned int flags) { Self(req)->Rename(req, parent, name, newparent, newname, flags); };
  ops.open = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) { Self(req)->Open(req, ino, fi); };
  ops.create = [](fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi) {
    Self(req)->Create(req, parent, name, mode, fi);
  };
  ops.read = [](fuse_req_t req, fuse_ino_t, size_t size, off_t off, fuse_file_info* fi) {
    Self(req)->Read(req, size, off, fi);
  };
  ops.write = [](fuse_req_t req, fuse_ino_t, const char* buf, size_t size, off_t off, fuse_file_info* fi) {
    Self(req)->Write(req, buf, size, off, fi);
  };
  ops.flush = [](fuse_req_t req, fuse_ino_t, fuse_file_info*) { Self(req)->Flush(req); };
  ops.release = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi) { Self(req)->Release(req, fi); };
  ops.fsync = [](fuse_req_t req, fuse_ino_t, int datasync, fuse_file_info* fi) {
    Self(req)->Fsync(req, datasync, fi);
  };
  ops.opendir = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) { Self(req)->Opendir(req, ino, fi); };
  ops.readdir = [](fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info* fi) {
    Self(req)->Readdir(req, ino, size, off, fi, false);
  };
  ops.readdirplus = [](fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info* fi) {
    Self(req)->Readdir(req, ino, size, off, fi, true);
  };
  ops.releasedir = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi) { Self(req)->Releasedir(req, fi); };
  // Succeeds at once, without a round trip or a count.
  ops.fsyncdir = [](fuse_req_t req, fuse_ino_t, int, fuse_file_info*) { fuse_reply_err(req, 0); };
  ops.statfs = [](fuse_req_t req, fuse_ino_t) { Self(req)->Statfs(req); };
  return ops;
}

void LatencyShare::Start() {
  struct stat backing_st {};
  if (::stat(backing_.c_str(), &backing_st) != 0 || !S_ISDIR(backing_st.st_mode))
    throw std::runtime_error("latency fs: the backing folder " + backing_ + " is not a folder");
  // Asked before the mount point is made, so a machine without FUSE is left with no new folder.
  if (const std::string why = WhyUnavailable(); !why.empty()) throw Unavailable(why);
  if (::mkdir(mount_point_.c_str(), 0755) != 0 && errno != EEXIST)
    throw std::runtime_error("latency fs: cannot make the mount point " + mount_point_ + ": " + std::strerror(errno));

  const std::string fsname = "fsname=latency:" + backing_;
  // default_permissions lets the kernel check access from the modes it is given; there is no
  // access handler here to do so.
  std::vector<std::string> argv_text = {"tovane-latency-fs", "-o", "default_permissions,subtype=latency," + fsname};
  std::vector<char*> argv;
  // These pointers lead into `argv_text`, which must stay unchanged until the session has parsed
  // its options.
  for (std::string& a : argv_text) argv.push_back(a.data());
  fuse_args args = FUSE_ARGS_INIT(static_cast<int>(argv.size()), argv.data());
  static const fuse_lowlevel_ops ops = MakeOps();
  session_ = fuse_session_new(&args, &ops, sizeof ops, this);
  // Option parsing may have copied the arguments; the session keeps none of them.
  fuse_opt_free_args(&args);
  if (session_ == nullptr) throw std::runtime_error("latency fs: fuse_session_new failed");
  if (fuse_session_mount(session_, mount_point_.c_str()) != 0) {
    fuse_session_destroy(session_);
    // Set back to null so that Unmount would not touch the destroyed session.
    session_ = nullptr;
    throw Unavailable("mounting a FUSE file system at " + mount_point_ +
                      " is not permitted here (neither mount(2) nor fusermount3 succeeded)");
  }
  // Before any worker can be signalled: the default action of a real-time signal ends the whole
  // process.
  EnsureWakeHandler();
  const int workers = std::max(1, options_.workers);
  // Stored before the first thread starts, as a worker that ended early would otherwise lower a
  // count not yet set.
  workers_running_.store(workers);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Serve(); });
  struct stat st {};
  ::stat(mount_point_.c_str(), &st);
  // That stat went through the mount: the share answers. Start counting from
  // nothing, so that the caller's figures hold only its own requests.
  for (auto& c : counts_) c.store(0, std::memory_order_relaxed);
}

// Our own workers rather than libfuse's loop, so that they can be stopped:
// a worker blocked reading /dev/fuse wakes on the wake signal (installed
// without SA_RESTART, so the read fails with EINTR) and sees the session
// ended. Only then can the device be closed, which ends the connection even
// where another mount namespace (a process that unshared while we were
// mounted) still holds a copy of the mount and an unmount alone would wait
// for it.
void LatencyShare::Serve() {
  // A new thread inherits its creator's signal mask. If the mounting thread had blocked this
  // signal, the worker could not be woken.
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, WakeSignal());
  pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
  // libfuse allocates the memory on the first receive and uses it again for later ones, so each
  // worker has its own buffer and frees it on leaving.
  fuse_buf buf{};
  while (!fuse_session_exited(session_)) {
    const int got = fuse_session_receive_buf(session_, &buf);
    // Goes back to the loop's check, which is where a woken worker sees that the session has
    // ended.
    if (got == -EINTR || got == -EAGAIN) continue;
    if (got <= 0) break;  // unmounted or aborted
    // The handler runs here, round trip included, so a worker serves one request at a time, and
    // the number of workers limits how many are under way at once.
    fuse_session_process_buf(session_, &buf);
  }
  std::free(buf.mem);
  workers_running_.fetch_sub(1);
}

bool LatencyShare::Unmount() {
  if (session_ == nullptr) return true;
  // Only sets a flag; a worker blocked in its read does not notice until it is signalled.
  fuse_session_exit(session_);
  // A worker may be between its check and its read when the signal comes:
  // signal again until every one has ended (a request being served finishes
  // first). Five seconds is many round trips.
  for (int i = 0; i < 500 && workers_running_.load() > 0; ++i) {
    // Workers that have already ended are signalled too. They have not been joined yet, so their
    // handles still stand for them.
    for (std::thread& w : workers_) pthread_kill(w.native_handle(), WakeSignal());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (workers_running_.load() > 0) {
    // Never hang the benchmark or test that mounted it: leave the threads
    // (and the session they use) behind, and say so.
    std::fprintf(stderr, "latency fs: the workers serving %s did not stop; they are left running\n",
                 mount_point_.c_str());
    for (std::thread& w : workers_) w.detach();
    // The session stays mounted and the detached threads go on using this object, so the caller
    // must not destroy it.
    return false;
  }
  for (std::thread& w : workers_) w.join();
  // Only after the joins, since the workers use the session up to their last step.
  fuse_session_unmount(session_);
  fuse_session_destroy(session_);
  session_ = nullptr;
  return true;
}

// The mounted share as its owner sees it.
class MountedShare final : public Share {
 public:
  // Takes over a share that has already started; the destructor unmounts it.
  explicit MountedShare(std::unique_ptr<LatencyShare> impl) : impl_(std::move(impl)) {}
  ~MountedShare() override {
    if (!impl_->Unmount()) (void)impl_.release();  // still in use by threads the kernel holds
  }
  const std::string& MountPoint() const override { return impl_->MountPoint(); }
  const std::string& Backing() const override { return impl_->Backing(); }
  Counts Requests() const override { return impl_->Requests(); }
  void WaitForCacheExpiry() const override { impl_->WaitForCacheExpiry(); }

 private:
  std::unique_ptr<LatencyShare> impl_;
};

}  // namespace

const char* OpName(Op op) {
  // Looked up by the value of Op, so the names must stand in the enum's order. A new operation
  // needs its name at the same place, or the later ones shift.
  static constexpr const char* kNames[kOpCount] = {
      "lookup", "getattr", "setattr", "opendir", "readdir", "open",   "read",  "write",
      "flush",  "fsync",   "create",  "mkdir",   "unlink",  "rmdir",  "rename", "statfs"};
  return kNames[static_cast<size_t>(op)];
}

uint64_t Counts::Total() const {
  uint64_t total = 0;
  for (uint64_t n : by_op) total += n;
  return total;
}

Counts Counts::operator-(const Counts& earlier) const {
  Counts d;
  // `earlier` must be an older snapshot of the same share. The counts are unsigned, so a larger
  // earlier value would wrap round; 12 reads now and 5 before give 7.
  for (size_t i = 0; i < kOpCount; ++i) d.by_op[i] = by_op[i] - earlier.by_op[i];
  return d;
}

std::string Counts::Describe() const {
  std::string text = std::to_string(Total()) + " requests";
  const char* sep = ": ";
  for (size_t i = 0; i < kOpCount; ++i) {
    // Operations that did not occur are left out: 3 lookups and 2 reads give "5 requests: 3
    // lookup, 2 read", and no requests at all give "0 requests".
    if (by_op[i] == 0) continue;
    text += sep + std::to_string(by_op[i]) + " " + OpName(static_cast<Op>(i));
    sep = ", ";
  }
  return text;
}

// An empty answer means only that the device can be opened. The mount may still be refused, which
// Start reports as Unavailable too.
std::string WhyUnavailable() {
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
  ::close(fd);
  return "";
}

std::unique_ptr<Share> Share::Mount(const std::string& backing, const std::string& mount_point,
                                    const Options& options) {
  auto share = std::make_unique<LatencyShare>(backing, mount_point, options);
  share->Start();  // a failed start has mounted nothing
  return std::make_unique<MountedShare>(std::move(share));
}

}  // namespace tovane::latency_fs
