#pragma once
// The watchers' way onto the UI thread: a blocking queued call into an object
// that lives on the UI thread. The watcher thread waits until the task has
// run.
//
// Lifetime: watchers keep their dispatcher alive as long as they run, which
// may be after the window is gone, so the dispatcher is not the window's
// child. Its receiver is a child of the application object and lives until
// the application ends; if it is destroyed with tasks still queued, Qt drops
// them and releases the waiting watchers, so RunAndWait returns without
// running the task, as the dispatcher's contract allows.
#include <QObject>
#include <atomic>
#include <functional>

#include "monitoring/ui_dispatcher.h"

namespace tovane::app {

class UiDispatcherQt final : public IUiDispatcher {
 public:
  // Created on the UI thread, after the application object.
  UiDispatcherQt();

  // Called from watcher threads.
  void RunAndWait(std::function<void()> task) override;

  // Refuses every later task (they return without running): set at the start
  // of shut-down, before the watchers are detached. UI thread.
  void Close() { closed_.store(true); }

 private:
  QObject* receiver_;  // owned by the application object
  std::atomic<bool> closed_{false};
};

}  // namespace tovane::app
