#pragma once
// TMonDirThread (unit uMonThread): a background thread that watches one folder
// and everything below it (or the part a WatchScope names), and reports to its owner, on the UI thread, that
// something changed and in which state its own watch is.
//
// States, reported in this order: 0 starting (first thing in the run), then
// 1 watching (the watch is set up) or 3 failed (it could not be); from
// watching, 2 stopped (a stop was requested; the watch is already closed) or
// 3 failed (the watch broke: the root removed, moved away or unmounted, a
// kernel limit, a network share gone). Stopped and failed are final: the run
// ends and no state 2 follows a 3. A failed watcher is never restarted; its
// owner creates a new one.
//
// Change reports say that the tree changed, never what or how often: changes
// while a report is being delivered or between two waits give one report.
// Reported changes: a file or folder created, an attribute or an explicitly
// set access time changed; a plain content write is not one (see
// watch_backend.h and snapshot_diff.h for each backend's rule).
//
// Threads and reports. Each report runs on the UI thread through the
// dispatcher while the watcher thread waits for it to return, so reports
// arrive in order, never overlap, and handlers need no locks. The UI thread
// must therefore never wait for a watcher to end (the watcher's last report
// would wait for the UI thread). The watcher runs at the lowest thread
// priority and wakes at least once per wait period (1000 ms); a stop request
// is noticed within one wait period once the watch is set up (setting it up
// on an unreachable network path may take longer and is finished first).
//
// Ownership. Create starts the thread and returns the owner's reference. The
// running thread holds a reference of its own, so the watcher lives until its
// run has ended whatever the owner does, and then releases itself; the
// owner's reference stays valid afterwards, and Terminate and Detach on an
// ended watcher do nothing. Nobody ever joins or destroys a running watcher.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "monitoring/mon_sync.h"
#include "monitoring/ui_dispatcher.h"
#include "monitoring/watch_backend.h"

namespace tovane {

class TMonDirThread;

// Change callback: (Sender).
using TNotifyEvent = std::function<void(TMonDirThread* Sender)>;
// State callback: (Sender, State) with State one of the codes below.
using TStateNotifyEvent = std::function<void(TMonDirThread* Sender, uint8_t State)>;

// A check of the watched folder run on the watcher's thread before the watch
// is set up: a non-empty text fails the watch with that text (the owner
// knows something of the folder that the watcher cannot, such as the file
// system it must lie on).
using TRootCheck = std::function<std::string()>;

inline constexpr uint8_t kMonStarting = 0;
inline constexpr uint8_t kMonWatching = 1;
inline constexpr uint8_t kMonStopped = 2;
inline constexpr uint8_t kMonFailed = 3;

inline constexpr std::chrono::milliseconds kMonWaitPeriod{1000};

class TMonDirThread {
  struct Token {};  // keeps the constructor for Create alone

 public:
  // Starts a watcher on `aPath` (a stored path, "D:\Storage\" or
  // "\\HOST\SHARE\rest"; resolved with ToSystemPath on the watcher's thread).
  // All fields are set before the thread starts, so the run begins complete.
  // `dispatcher` runs the reports on the UI thread; the watcher keeps it alive
  // as long as it runs. `backend` forces a backend (tests, diagnostics); kAuto
  // picks one by platform and file system. `scope` narrows the watch to the
  // root's own entries and the folders under it with a given prefix (see
  // WatchScope in watch_backend.h; the default watches the whole tree); to
  // follow a change of day, the owner creates a new watcher. `root_check`,
  // when given, runs first (see TRootCheck). `requests`: how many folders a
  // polling watch lists at once (see MakeWatchBackend), so that its first
  // snapshot of a share, and with it "watching", comes soon. Throws
  // std::runtime_error when no thread can be started.
  static std::shared_ptr<TMonDirThread> Create(std::string aPath, TNotifyEvent AOnChange,
                                               TStateNotifyEvent AOnState,
                                               std::shared_ptr<IUiDispatcher> dispatcher,
                                               WatchBackendKind backend = WatchBackendKind::kAuto,
                                               WatchScope scope = {}, TRootCheck root_check = {},
                                               int requests = 1);

  TMonDirThread(Token, std::string aPath, TNotifyEvent AOnChange, TStateNotifyEvent AOnState,
                std::shared_ptr<IUiDispatcher> dispatcher, WatchBackendKind backend, WatchScope scope,
                TRootCheck root_check, int requests);
  TMonDirThread(const TMonDirThread&) = delete;
  TMonDirThread& operator=(const TMonDirThread&) = delete;

  // Stop request: callable from any thread, any number of times, also after
  // the run ended (then it does nothing).
  void Terminate() { FTerminated.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return FTerminated.load(std::memory_order_relaxed); }

  // Clears both callbacks, so that no further report reaches the owner; a
  // report already waiting for the UI thread is then dropped without a call,
  // because DoState and DoChange look at the callbacks only when they run
  // there. Called on the UI thread, that is the whole guarantee. Called from
  // another thread it waits for nothing: a report that the UI thread is
  // running at that moment still completes.
  void Detach();

  const std::string& Path() const { return FPath; }
  const WatchScope& Scope() const { return FScope; }
  // The state last reported (or being reported). Any thread.
  uint8_t State() const { return FState.load(std::memory_order_acquire); }
  // True once the run has ended: the watch is closed and no report will come.
  // For tools and benchmarks that need to know; the UI thread never waits on it.
  bool Finished() const { return FFinished.load(std::memory_order_acquire); }
  // Why state 3 was reported (for instance the inotify watch limit with its
  // value and the number of folders needed); empty otherwise. Any thread.
  std::string FailureText() const;
  // The backend that runs the watch ("windows", "inotify", "polling"); empty
  // until the watch has been opened. Any thread.
  std::string BackendName() const;

 private:
  void Execute();
  void DoState();
  void DoChange();
  // Sets FState, runs DoState on the UI thread and waits for it.
  void ReportState(uint8_t state);
  // Runs DoChange on the UI thread and waits for it.
  void ReportChange();
  void RunOnUiThread(void (TMonDirThread::*report)());
  void SetFailure(std::string text);
  void NoteBackendName(const char* name);

  const std::string FPath;
  TNotifyEvent FOnChange;      // guarded by FLock
  TStateNotifyEvent FOnState;  // guarded by FLock
  std::atomic<uint8_t> FState{kMonStarting};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  const std::shared_ptr<IUiDispatcher> FDispatcher;
  const WatchBackendKind FBackendKind;
  const WatchScope FScope;
  const TRootCheck FRootCheck;
  const int FRequests;
  mutable TMonMutex FLock;
  std::string FFailureText;  // guarded by FLock
  std::string FBackendName;  // guarded by FLock
};

}  // namespace tovane
