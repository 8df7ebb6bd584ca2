// The polling backend: a snapshot of the tree, taken once per wait period and
// compared with the previous one (snapshot_diff.h says what counts). Used for
// network file systems, where inotify only hears of changes made through this
// machine's own kernel. With a WatchScope, a pass lists the root and the
// folders the scope enters, nothing else: on a share every folder listed is a
// round trip, and months of older folders would multiply them for nothing.
//
// A pass lists `requests` folders at once (see TakeTreeSnapshot), so that the
// first snapshot of a share, which the watcher must have before it reports
// "watching", takes a fraction of the time one listing after another would.
// The pace, though, follows the requests a pass made, not how long it took:
// see PollPassGap.
#include <algorithm>
#include <cstring>
#include <thread>

#include "monitoring/snapshot_diff.h"
#include "monitoring/tree_snapshot.h"
#include "monitoring/watch_backend.h"

namespace tovane {

namespace {

// A root that cannot be examined this many passes in a row (a share that
// went away, a server that stopped answering) ends the watch as failed; one
// bad pass is only thrown away, so a brief hiccup does not turn a lamp red.
constexpr int kUnreachablePassesToFail = 3;

class PollWatch final : public WatchBackend {
 public:
  PollWatch(std::string root, WatchScope scope, int requests)
      : root_(std::move(root)), scope_(std::move(scope)), requests_(requests) {}

  const char* Name() const override { return "polling"; }

  bool Open() override {
    last_pass_start_ = std::chrono::steady_clock::now();
    TreeSnapshotResult r = TakeTreeSnapshot(root_, nullptr, &snapshot_, scope_, requests_);
    last_pass_busy_ = r.busy;
    if (r.status != TreeSnapshotResult::Status::kOk) {
      failure_ = "cannot watch " + root_ + ": " + std::strerror(r.error);
      return false;
    }
    return true;
  }

  WaitResult Wait(std::chrono::milliseconds timeout) override {
    // Pace the passes by the file system time they take (PollPassGap), and
    // never wait longer than `timeout`, so that a stop request is seen in time.
    const auto due = last_pass_start_ + PollPassGap(last_pass_busy_);
    const auto waited_from = std::chrono::steady_clock::now();
    if (waited_from < due) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(timeout, due - waited_from));
      if (std::chrono::steady_clock::now() < due) return WaitResult::kTimeout;
    }

    Snapshot now;
    last_pass_start_ = std::chrono::steady_clock::now();
    TreeSnapshotResult r = TakeTreeSnapshot(root_, &snapshot_, &now, scope_, requests_);
    last_pass_busy_ = r.busy;
    switch (r.status) {
      case TreeSnapshotResult::Status::kRootGone:
        failure_ = "the watched folder " + root_ + " is gone: " + std::strerror(r.error);
        return WaitResult::kFailed;
      case TreeSnapshotResult::Status::kRootUnreachable:
        if (++unreachable_passes_ >= kUnreachablePassesToFail) {
          failure_ = "the watched folder " + root_ + " stays unreachable: " + std::strerror(r.error);
          return WaitResult::kFailed;
        }
        return WaitResult::kTimeout;  // this pass is thrown away
      case TreeSnapshotResult::Status::kOk:
        break;
    }
    unreachable_passes_ = 0;
    // The root itself another folder: on another file system (the share
    // mounted there is gone and its mount point shows through) or replaced
    // under its name. Either way the tree we watched is not there any more.
    const SnapshotEntry& was = snapshot_[""];
    const SnapshotEntry& is = now[""];
    if (was.device != is.device) {
      failure_ = "the watched folder " + root_ +
                 " now lies on another file system than when its watch started (a share unmounted?)";
      return WaitResult::kFailed;
    }
    if (was.id != is.id) {
      failure_ = "the watched folder " + root_ + " was replaced by another folder";
      return WaitResult::kFailed;
    }
    bool changed = DiffSnapshots(snapshot_, now).Any();
    snapshot_ = std::move(now);
    return changed ? WaitResult::kChanged : WaitResult::kTimeout;
  }

  bool Rearm() override { return true; }
  std::string FailureText() const override { return failure_; }

 private:
  std::string root_;
  const WatchScope scope_;
  const int requests_;
  Snapshot snapshot_;
  int unreachable_passes_ = 0;
  std::chrono::nanoseconds last_pass_busy_{};
  std::chrono::steady_clock::time_point last_pass_start_{};
  std::string failure_;
};

}  // namespace

std::unique_ptr<WatchBackend> MakePollWatch(const std::string& system_path, const WatchScope& scope,
                                           int requests) {
  return std::make_unique<PollWatch>(system_path, scope, requests);
}

std::chrono::nanoseconds PollPassGap(std::chrono::nanoseconds last_pass_busy) {
  return std::max<std::chrono::nanoseconds>(std::chrono::seconds(1), 8 * last_pass_busy);
}

}  // namespace tovane
