#include "controller/ui_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace tovane {

struct UiWorker::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  std::deque<Apply> done;
  bool busy = false;
  bool closed = false;
  IUiServices* ui = nullptr;  // null once closed
  std::function<void()> on_done;
};

UiWorker::UiWorker(IUiServices& ui, std::function<void()> on_done_posted) : state_(std::make_shared<State>()) {
  state_->ui = &ui;
  state_->on_done = std::move(on_done_posted);
  std::thread([state = state_] { Run(*state); }).detach();
}

UiWorker::~UiWorker() { Close(); }

void UiWorker::Submit(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->jobs.push_back(std::move(job));
  }
  state_->changed.notify_all();
}

std::deque<UiWorker::Apply> UiWorker::TakeDone() {
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->done, {});
}

bool UiWorker::Idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->jobs.empty() && !state_->busy;
}

bool UiWorker::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->jobs.empty() && !state_->busy; });
}

void UiWorker::Close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->jobs.clear();
    state_->ui = nullptr;
  }
  state_->changed.notify_all();
}

void UiWorker::Run(State& state) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(state.mutex);
      state.changed.wait(lock, [&] { return state.closed || !state.jobs.empty(); });
      if (state.closed) return;
      job = std::move(state.jobs.front());
      state.jobs.pop_front();
      state.busy = true;
    }
    Apply apply;
    try {
      apply = job();
    } catch (...) {
      // The jobs catch their own errors; this is the last line, so that a
      // surprise never ends the thread with the window still waiting.
    }
    {
      std::lock_guard lock(state.mutex);
      state.busy = false;
      if (state.closed) return;
      if (apply) {
        state.done.push_back(std::move(apply));
        // Posting under the mutex: Close cannot slip in between the test
        // and the post, so the services are alive for the call.
        state.ui->Post(state.on_done);
      }
    }
    state.changed.notify_all();
  }
}

}  // namespace tovane
