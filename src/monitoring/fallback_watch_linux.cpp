// inotify first, polling when the kernel will not give the watches: see
// MakeInotifyOrPollWatch in watch_backend.h.
#include "monitoring/watch_backend.h"

namespace tovane {

namespace {

class InotifyOrPollWatch final : public WatchBackend {
 public:
  InotifyOrPollWatch(std::string root, WatchScope scope, int requests)
      : root_(std::move(root)),
        scope_(std::move(scope)),
        requests_(requests),
        watch_(MakeInotifyWatch(root_, scope_)) {}

  const char* Name() const override { return watch_->Name(); }

  bool Open() override {
    if (watch_->Open()) return true;
    return watch_->OutOfWatches() && SwitchToPolling();
  }

  WaitResult Wait(std::chrono::milliseconds timeout) override {
    const WaitResult result = watch_->Wait(timeout);
    if (result != WaitResult::kFailed || polling_ || !watch_->OutOfWatches()) return result;
    // Folders created since the limit was reached went unwatched, and their
    // changes unreported: the switch itself counts as a change.
    return SwitchToPolling() ? WaitResult::kChanged : WaitResult::kFailed;
  }

  bool Rearm() override { return watch_->Rearm(); }
  std::string FailureText() const override { return watch_->FailureText(); }

 private:
  bool SwitchToPolling() {
    polling_ = true;
    watch_.reset();  // gives its inotify watches back first
    watch_ = MakePollWatch(root_, scope_, requests_);
    return watch_->Open();
  }

  const std::string root_;
  const WatchScope scope_;
  const int requests_;
  std::unique_ptr<WatchBackend> watch_;
  bool polling_ = false;
};

}  // namespace

std::unique_ptr<WatchBackend> MakeInotifyOrPollWatch(const std::string& system_path, const WatchScope& scope,
                                                     int requests) {
  return std::make_unique<InotifyOrPollWatch>(system_path, scope, requests);
}

}  // namespace tovane
