#pragma once
// What the controller needs of a platform's user-interface thread: timers that
// fire on it, a way to queue work onto it from other threads, the blocking
// dispatcher that the folder watchers report through, and today's date. The Qt
// view implements it with QTimer and queued calls, the Win32 view with
// SetTimer and posted window messages, the controller's tests with a fake that
// they drive by hand. Post comes from IUiPoster.
#include <functional>
#include <memory>

#include "common/calendar_date.h"
#include "controller/ui_poster.h"
#include "monitoring/ui_dispatcher.h"

namespace tovane {

// A timer whose callback runs on the UI thread. A repeating timer fires every
// interval after Start until Stop; a single-shot one fires once per Start.
// Start on a running timer restarts its interval. Stop, then destroy: no
// callback runs after either.
class IUiTimer {
 public:
  virtual ~IUiTimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

class IUiServices : public IUiPoster {
 public:
  // A timer calling `on_timeout` on the UI thread; created stopped.
  virtual std::unique_ptr<IUiTimer> CreateTimer(int interval_ms, bool single_shot,
                                                std::function<void()> on_timeout) = 0;

  // The blocking dispatcher handed to the folder watchers (see
  // monitoring/ui_dispatcher.h).
  virtual std::shared_ptr<IUiDispatcher> WatcherDispatcher() = 0;
  // The UI thread runs no more watcher reports: RunAndWait calls waiting now
  // and later return without running their task, so detached watchers end
  // promptly during shut-down.
  virtual void CloseWatcherDispatcher() {}

  // Today in local time.
  virtual CalendarDate Today() const = 0;
};

}  // namespace tovane
