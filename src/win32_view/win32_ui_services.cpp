#include "win32_view/win32_ui_services.h"

#include <condition_variable>

namespace tovane::win32 {

namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT kRunReports = WM_APP + 2;
constexpr const wchar_t* kServicesClass = L"TovaneUiServices";

}  // namespace

// A SetTimer timer of the services' window. Its id is never reused, so a
// WM_TIMER already queued for a timer that was stopped or destroyed finds no
// timer and does nothing.
class Win32UiServices::Timer final : public IUiTimer {
 public:
  Timer(Win32UiServices& owner, int interval_ms, bool single_shot, std::function<void()> on_timeout)
      : owner_(owner),
        interval_ms_(interval_ms),
        single_shot_(single_shot),
        on_timeout_(std::move(on_timeout)) {}
  ~Timer() override { Stop(); }

  void Start() override {
    Stop();
    id_ = owner_.next_timer_id_++;
    owner_.timers_[id_] = this;
    SetTimer(owner_.hwnd_, id_, static_cast<UINT>(interval_ms_ > 0 ? interval_ms_ : 1), nullptr);
  }
  void Stop() override {
    if (id_ == 0) return;
    KillTimer(owner_.hwnd_, id_);
    owner_.timers_.erase(id_);
    id_ = 0;
  }
  bool Active() const override { return id_ != 0; }

  void Fire() {
    if (single_shot_) Stop();
    // The callback may destroy this timer; it runs on a copy.
    const std::function<void()> callback = on_timeout_;
    owner_.RunGuarded(callback);
  }

 private:
  Win32UiServices& owner_;
  int interval_ms_;
  bool single_shot_;
  std::function<void()> on_timeout_;
  UINT_PTR id_ = 0;
};

// The watchers' blocking dispatcher: a report is queued, the UI thread is
// woken with a posted message, and the watcher waits until the UI thread ran
// it or the dispatcher was closed.
class Win32UiServices::Dispatcher final : public IUiDispatcher {
 public:
  explicit Dispatcher(HWND hwnd) : hwnd_(hwnd) {}

  void RunAndWait(std::function<void()> task) override {
    auto item = std::make_shared<Item>();
    item->task = std::move(task);
    std::unique_lock lock(mutex_);
    if (closed_) return;
    queue_.push_back(item);
    PostMessageW(hwnd_, kRunReports, 0, 0);
    changed_.wait(lock, [&] { return item->done || closed_; });
  }

  // UI thread: runs every report queued so far.
  void RunPending(const std::function<void(const std::function<void()>&)>& guarded) {
    for (;;) {
      std::shared_ptr<Item> item;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty() || closed_) return;
        item = queue_.front();
        queue_.pop_front();
      }
      guarded(item->task);
      {
        std::lock_guard lock(mutex_);
        item->done = true;
      }
      changed_.notify_all();
    }
  }

  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      queue_.clear();
    }
    changed_.notify_all();
  }

 private:
  struct Item {
    std::function<void()> task;
    bool done = false;
  };
  HWND hwnd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Item>> queue_;
  bool closed_ = false;
};

WindowClass Win32UiServices::Class() { return WindowClass{kServicesClass}; }

Win32UiServices::Win32UiServices() {
  // A message-only window: the UI thread's queue for timers and posts.
  CreateFor(this, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  dispatcher_ = std::make_shared<Dispatcher>(hwnd_);
}

Win32UiServices::~Win32UiServices() {
  Close();
  for (auto& [id, timer] : timers_) KillTimer(hwnd_, id);
  timers_.clear();
  HWND hwnd = hwnd_;
  Detach();
  DestroyWindow(hwnd);
}

std::unique_ptr<IUiTimer> Win32UiServices::CreateTimer(int interval_ms, bool single_shot,
                                                       std::function<void()> on_timeout) {
  return std::make_unique<Timer>(*this, interval_ms, single_shot, std::move(on_timeout));
}

void Win32UiServices::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  posted_.push_back(std::move(task));
  PostMessageW(hwnd_, kRunPosted, 0, 0);
}

std::shared_ptr<IUiDispatcher> Win32UiServices::WatcherDispatcher() { return dispatcher_; }

void Win32UiServices::CloseWatcherDispatcher() { dispatcher_->Close(); }

CalendarDate Win32UiServices::Today() const {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return CalendarDate{st.wYear, st.wMonth, st.wDay};
}

void Win32UiServices::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posted_.clear();
  }
  dispatcher_->Close();
}

void Win32UiServices::RunGuarded(const std::function<void()>& f) {
  win32::RunGuarded(f, [this] { OnError(); });
}

void Win32UiServices::OnError() {
  if (error_hook_) error_hook_();
}

void Win32UiServices::RunPosted() {
  // One task per message, in the order posted; each posted task has its own
  // message, so none waits for a later one.
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (posted_.empty()) return;
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  RunGuarded(task);
}

LRESULT Win32UiServices::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_TIMER: {
      const auto it = timers_.find(wparam);
      if (it != timers_.end()) it->second->Fire();
      return 0;
    }
    case kRunPosted:
      RunPosted();
      return 0;
    case kRunReports:
      dispatcher_->RunPending([this](const std::function<void()>& f) { RunGuarded(f); });
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
