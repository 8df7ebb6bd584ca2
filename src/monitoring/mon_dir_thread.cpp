#include "monitoring/mon_dir_thread.h"

#include <exception>
#include <stdexcept>

#include "common/paths.h"

namespace tovane {

std::shared_ptr<TMonDirThread> TMonDirThread::Create(std::string aPath, TNotifyEvent AOnChange,
                                                     TStateNotifyEvent AOnState,
                                                     std::shared_ptr<IUiDispatcher> dispatcher,
                                                     WatchBackendKind backend, WatchScope scope,
                                                     TRootCheck root_check, int requests) {
  auto watcher = std::make_shared<TMonDirThread>(Token{}, std::move(aPath), std::move(AOnChange),
                                                 std::move(AOnState), std::move(dispatcher), backend,
                                                 std::move(scope), std::move(root_check), requests);
  // The thread's own reference: the watcher outlives its run whatever the
  // owner does with its reference, and is freed by whichever lets go last.
  StartDetachedThread([self = watcher]() mutable {
    LowerCurrentThreadPriority();
    self->Execute();
    self->FFinished.store(true, std::memory_order_release);
    self.reset();  // free-on-terminate; nothing of the watcher is touched after this
  });
  return watcher;
}

TMonDirThread::TMonDirThread(Token, std::string aPath, TNotifyEvent AOnChange, TStateNotifyEvent AOnState,
                             std::shared_ptr<IUiDispatcher> dispatcher, WatchBackendKind backend,
                             WatchScope scope, TRootCheck root_check, int requests)
    : FPath(std::move(aPath)),
      FOnChange(std::move(AOnChange)),
      FOnState(std::move(AOnState)),
      FDispatcher(std::move(dispatcher)),
      FBackendKind(backend),
      FScope(std::move(scope)),
      FRootCheck(std::move(root_check)),
      FRequests(requests) {}

void TMonDirThread::Detach() {
  TNotifyEvent change;
  TStateNotifyEvent state;
  {
    TMonLock lock(FLock);
    change.swap(FOnChange);
    state.swap(FOnState);
  }
  // The old callbacks (and whatever they captured) die here, outside the lock.
}

std::string TMonDirThread::FailureText() const {
  TMonLock lock(FLock);
  return FFailureText;
}

std::string TMonDirThread::BackendName() const {
  TMonLock lock(FLock);
  return FBackendName;
}

void TMonDirThread::NoteBackendName(const char* name) {
  TMonLock lock(FLock);
  if (FBackendName != name) FBackendName = name;
}

void TMonDirThread::SetFailure(std::string text) {
  TMonLock lock(FLock);
  FFailureText = std::move(text);
}

void TMonDirThread::Execute() {
  ReportState(kMonStarting);

  std::unique_ptr<WatchBackend> watch;
  try {
    if (FRootCheck) {
      if (std::string why = FRootCheck(); !why.empty()) throw std::runtime_error(why);
    }
    watch = MakeWatchBackend(FBackendKind, ToSystemPath(FPath), FScope, FRequests);
    {
      TMonLock lock(FLock);
      FBackendName = watch->Name();
    }
    if (!watch->Open()) {
      SetFailure(watch->FailureText());
      watch.reset();
    } else {
      NoteBackendName(watch->Name());  // a backend may have fallen back to another
    }
  } catch (const std::exception& e) {
    SetFailure(std::string("cannot watch ") + FPath + ": " + e.what());
    watch.reset();
  } catch (...) {
    SetFailure("cannot watch " + FPath);
    watch.reset();
  }
  if (!watch) {
    ReportState(kMonFailed);
    Terminate();
    return;
  }

  ReportState(kMonWatching);
  bool failed = false;
  try {
    while (!Terminated()) {
      WatchBackend::WaitResult result = watch->Wait(kMonWaitPeriod);
      if (result == WatchBackend::WaitResult::kFailed) {
        SetFailure(watch->FailureText());
        failed = true;
        break;
      }
      if (result == WatchBackend::WaitResult::kChanged) {
        NoteBackendName(watch->Name());
        ReportChange();
      }
      // Re-armed after every wait that did not fail, fired or timed out alike.
      // A notification that cannot be re-armed is a failure: waiting on it
      // again would either fail or fire at once forever.
      if (!watch->Rearm()) {
        SetFailure(watch->FailureText());
        failed = true;
        break;
      }
    }
  } catch (const std::exception& e) {
    SetFailure(std::string("watching ") + FPath + " failed: " + e.what());
    failed = true;
  } catch (...) {
    SetFailure("watching " + FPath + " failed");
    failed = true;
  }
  // Closed on every way out, before the final report: an owner that reacts
  // to "failed" by creating a new watcher never holds two watches at once.
  watch.reset();
  if (failed) {
    ReportState(kMonFailed);
    Terminate();
  } else {
    ReportState(kMonStopped);
  }
}

void TMonDirThread::ReportState(uint8_t state) {
  FState.store(state, std::memory_order_release);
  RunOnUiThread(&TMonDirThread::DoState);
}

void TMonDirThread::ReportChange() { RunOnUiThread(&TMonDirThread::DoChange); }

void TMonDirThread::RunOnUiThread(void (TMonDirThread::*report)()) {
  {
    // A detached watcher has nobody to tell: don't queue anything, and don't
    // wait for a UI thread that may be shutting down.
    TMonLock lock(FLock);
    if (!FOnChange && !FOnState) return;
  }
  try {
    // `this` stays valid: the thread's own reference keeps the watcher alive
    // until the run ends, and the run waits here until the report is done.
    FDispatcher->RunAndWait([this, report] { (this->*report)(); });
  } catch (...) {
    // A dispatcher that cannot deliver loses this report; the watch goes on.
  }
}

void TMonDirThread::DoState() {
  TStateNotifyEvent callback;
  {
    TMonLock lock(FLock);
    callback = FOnState;
  }
  if (!callback) return;
  try {
    callback(this, FState.load(std::memory_order_acquire));
  } catch (...) {
    // An error in a handler is the handler's; it never ends the watch.
  }
}

void TMonDirThread::DoChange() {
  TNotifyEvent callback;
  {
    TMonLock lock(FLock);
    callback = FOnChange;
  }
  if (!callback) return;
  try {
    callback(this);
  } catch (...) {
  }
}

}  // namespace tovane
