#pragma once
// How a folder watcher hands its reports to the user-interface thread.
//
// Every report (a change, a state) runs on the UI thread while the watcher
// thread waits for it, so reports arrive in the order made, never overlap, and
// the handlers may touch UI-thread state without locks. The core knows the UI
// thread only through IUiDispatcher; the Qt application implements it with a
// blocking queued call, tests and the command-line tool with TUiTaskQueue (a
// queue that their own "UI" thread pumps) or TInlineUiDispatcher.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "monitoring/mon_sync.h"

namespace tovane {

class IUiDispatcher {
 public:
  virtual ~IUiDispatcher() = default;
  // Runs `task` on the UI thread and returns once it has returned. May instead
  // return without running it when the UI thread will never run tasks again
  // (it is shutting down); when RunAndWait returns, the task has either run or
  // never will. Called from watcher threads; never call it on the UI thread
  // itself (it would wait for itself).
  virtual void RunAndWait(std::function<void()> task) = 0;
};

// A queue of tasks that the owner's "UI" thread runs by pumping it. Tasks run
// in the order queued; an exception thrown by a task is swallowed (an error in
// an event handler never reaches the watcher).
class TUiTaskQueue final : public IUiDispatcher {
 public:
  ~TUiTaskQueue() override;
  void RunAndWait(std::function<void()> task) override;

  // Runs every task queued so far on the calling thread; the number run.
  size_t RunPending();
  // Waits up to `timeout` for a task to arrive, then runs what is queued; the
  // number run.
  size_t WaitAndRun(std::chrono::milliseconds timeout);
  size_t PendingCount() const;
  // Drops every queued task and refuses new ones: their RunAndWait returns
  // without running them. For a UI thread that stops pumping for good.
  void Close();

 private:
  struct Item {
    std::function<void()> task;
    bool done = false;  // run or dropped; guarded by mutex_
  };
  mutable TMonMutex mutex_;
  TMonCondition changed_;  // a task queued or finished, or the queue closed
  std::deque<std::shared_ptr<Item>> queue_;
  bool closed_ = false;
};

// Runs each task at once on the watcher's own thread, one at a time. For
// tools and benchmarks that have no UI thread; handlers must then be
// thread-safe themselves.
class TInlineUiDispatcher final : public IUiDispatcher {
 public:
  void RunAndWait(std::function<void()> task) override;

 private:
  TMonMutex mutex_;  // several watchers may share one dispatcher
};

}  // namespace tovane
