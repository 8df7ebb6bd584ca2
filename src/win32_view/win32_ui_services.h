#pragma once
// The controller's UI thread on Windows: timers are SetTimer timers of a
// message-only window, posted work and the watchers' reports travel as posted
// window messages to that window, and today comes from GetLocalTime.
//
// Lifetime: created on the UI thread before the controller and destroyed
// after it. The watchers may outlive both (a stopped watcher ends on its own
// time), so the dispatcher they hold is shared and, once closed, returns at
// once without running anything.
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "controller/ui_services.h"
#include "win32_view/base_window.h"

namespace tovane::win32 {

class Win32UiServices final : public IUiServices, public BaseWindow<Win32UiServices> {
 public:
  Win32UiServices();
  ~Win32UiServices() override;
  Win32UiServices(const Win32UiServices&) = delete;
  Win32UiServices& operator=(const Win32UiServices&) = delete;

  std::unique_ptr<IUiTimer> CreateTimer(int interval_ms, bool single_shot,
                                        std::function<void()> on_timeout) override;
  void Post(std::function<void()> task) override;
  std::shared_ptr<IUiDispatcher> WatcherDispatcher() override;
  void CloseWatcherDispatcher() override;
  CalendarDate Today() const override;

  // The message loop has ended: posted tasks and watcher reports are dropped
  // from now on, and watchers waiting for a report are released.
  void Close();

  // Where an error thrown by a timer's callback or a posted task goes (the
  // controller's error hook); without one it is dropped.
  void SetErrorHook(std::function<void()> hook) { error_hook_ = std::move(hook); }

  class Timer;
  class Dispatcher;

 private:
  friend class BaseWindow<Win32UiServices>;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void RunPosted();
  void RunGuarded(const std::function<void()>& f);

  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;  // guarded by mutex_
  bool closed_ = false;                       // guarded by mutex_
  std::map<UINT_PTR, Timer*> timers_;         // UI thread only
  UINT_PTR next_timer_id_ = 1;
  std::shared_ptr<Dispatcher> dispatcher_;
  std::function<void()> error_hook_;
};

}  // namespace tovane::win32
