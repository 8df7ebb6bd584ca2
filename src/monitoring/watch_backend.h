#pragma once
// The change-notification facility behind TMonDirThread, one implementation
// per platform or file-system kind:
//   windows  - FindFirstChangeNotificationW on the whole subtree
//              (win32_watch_win32.cpp);
//   inotify  - one inotify watch per folder of the tree, local file systems on
//              Linux (inotify_watch_linux.cpp);
//   polling  - a snapshot of the tree compared once per wait period, for
//              network file systems, where inotify never hears of changes made
//              on the server (poll_watch_posix.cpp).
// Each keeps the same meaning: the whole subtree (or, on Linux, the part a
// WatchScope names); a wake-up for a created file
// or folder, a changed attribute or an explicitly set access time, but not for
// a plain content write; one wake-up per burst; a wait that times out; and a
// clear failure.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tovane {

enum class WatchBackendKind { kAuto, kInotify, kPolling };

// What of the tree a watch covers. With an empty prefix, the whole tree.
// Otherwise the root's own entries (one created, renamed in, or with changed
// attributes is reported, whatever its name) and the whole subtree of each
// folder directly under the root whose name begins with `subfolder_prefix`,
// compared as the rebuild matches its folders (the pattern prefix + "*", case
// folded): the order storage watcher gives "01" + the selected day, so months
// of older folders cost neither inotify watches nor polling passes. Other
// folders under the root are not entered. A prefix holding a path separator
// is not a name and watches the whole tree. The Windows backend always
// watches the whole subtree: its native notification has no scope, and a
// change below another day's folder costs nothing there but a rebuild.
struct WatchScope {
  std::string subfolder_prefix;
  // Whether the folder `name`, directly under the root, is watched inside.
  bool EntersRootFolder(std::string_view name) const;
};

class WatchBackend {
 public:
  enum class WaitResult { kTimeout, kChanged, kFailed };

  virtual ~WatchBackend() = default;  // closes the watch
  // "windows", "inotify" or "polling".
  virtual const char* Name() const = 0;
  // Sets the watch up on the whole tree. False when it cannot be watched
  // (missing, not a folder, access denied, unreachable, a kernel limit);
  // FailureText() then says why.
  virtual bool Open() = 0;
  // Waits at most about `timeout` for changes. kChanged when anything
  // reportable happened since the last wait (however much); kFailed when the
  // watch cannot go on (the root is gone, the notification became invalid, a
  // limit was hit so part of the tree would go unwatched).
  virtual WaitResult Wait(std::chrono::milliseconds timeout) = 0;
  // Arms the watch for the next wait; false when it can no longer be armed.
  virtual bool Rearm() = 0;
  virtual std::string FailureText() const = 0;
  // Whether the failure is the kernel's watch or instance limit (inotify):
  // the tree could be watched, only not this way.
  virtual bool OutOfWatches() const { return false; }
};

// The backend for `system_path` (already in this machine's form). kAuto picks
// by platform and, on Linux, by the file system the path lies on (statfs; a
// path that cannot be examined gets inotify, whose Open then fails honestly).
// On Windows every kind gives the native backend. Never blocks long except on
// an unreachable network path, where statfs itself may hang; it is called on
// the watcher's thread for that reason. `requests`: how many folders a
// polling pass lists at once (the share's [Share] Requests; 1 lists one after
// another); the other backends list nothing while they watch.
std::unique_ptr<WatchBackend> MakeWatchBackend(WatchBackendKind kind, const std::string& system_path,
                                               const WatchScope& scope = {}, int requests = 1);

#ifndef _WIN32
// The inotify backend that falls back to polling the same tree when it
// cannot get the watches it needs (at set-up or later): kAuto's choice for a
// local file system. A tree past the watch limit is then polled, slower to
// notice a change but never blind, rather than left unwatched with a red
// lamp; `tovane check` still warns about the limit.
std::unique_ptr<WatchBackend> MakeInotifyOrPollWatch(const std::string& system_path, const WatchScope& scope = {},
                                                     int requests = 1);

// The two Linux backends by name, for MakeWatchBackend and for tests.
std::unique_ptr<WatchBackend> MakeInotifyWatch(const std::string& system_path, const WatchScope& scope = {});
std::unique_ptr<WatchBackend> MakePollWatch(const std::string& system_path, const WatchScope& scope = {},
                                           int requests = 1);

// The polling backend's pace: a pass starts no sooner than this long after
// the last one started, `last_pass_busy` being the file system time that one
// took (TreeSnapshotResult::busy: its listings' times added up, as long as
// the pass would have lasted one listing at a time): at least a second, and
// at least eight times that. So a watcher keeps on average at most an eighth
// of one request in flight, however many it lists at once and however slow
// the share: listing in parallel makes a pass end sooner, not come more
// often, and a share that answers more slowly under load is asked less often.
// The listings' own times leave out what the client spends between requests,
// which a pass made one listing at a time also waited for (about a third
// more over a 1 ms share): eight times them gives about the pace passes had
// then, the pass and a pause of four times its length.
std::chrono::nanoseconds PollPassGap(std::chrono::nanoseconds last_pass_busy);

// What the inotify backend needs for a tree: one watch per folder in scope,
// the root included, links not followed. For the checks. The walk stops at
// `most` folders (a folder typed as "/" holds the whole file system), and
// when `cancelled` says the answer is no longer wanted: the count so far.
size_t InotifyWatchesNeeded(const std::string& system_path, const WatchScope& scope = {},
                            size_t most = SIZE_MAX, const std::function<bool()>& cancelled = {});
// The watch limit that holds for this process: the lower of
// fs.inotify.max_user_watches and this user namespace's own limit; 0 when
// neither can be read.
uint64_t InotifyWatchLimit();
#endif

// The backend that kAuto would use for a stored path: "windows", "inotify" or
// "polling". For the command-line tool's check.
std::string WatcherBackendFor(std::string_view stored_path);

// The pure choice behind kAuto on Linux: polling for network file systems,
// identified by their statfs magic number (cifs, smb2/3, smb, nfs, fuse, ceph,
// 9p, afs), inotify for everything else.
WatchBackendKind ChooseBackendForFsType(uint64_t statfs_magic);

// Platform services of the watcher thread.
// Starts `body` on a new detached thread; throws std::runtime_error when no
// thread can be started.
void StartDetachedThread(std::function<void()> body);
// Lowers the calling thread to the lowest priority we run at: two steps below
// normal (Windows THREAD_PRIORITY_LOWEST; Linux two nice steps).
void LowerCurrentThreadPriority();

}  // namespace tovane
