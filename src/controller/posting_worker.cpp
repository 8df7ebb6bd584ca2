#include "controller/posting_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tovane {

// What the thread, the UI thread and every Link share. `ui` is reached only
// under `mutex` and only while `closed` is false; Close sets `closed` and
// drops `ui` under the same mutex. Results wait in `posted` until a posted
// drain (or RunPosted) runs them on the UI thread, each only while the worker
// is still open, so that Close drops them all, and shut-down can take them
// without an event loop.
struct PostingWorker::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  std::deque<std::function<void()>> posted;
  bool busy = false;
  bool closed = false;
  IUiPoster* ui = nullptr;  // null once closed

  bool IdleLocked() const { return jobs.empty() && !busy; }

  // The UI thread's side: the oldest result, or none once closed. A result
  // may close the worker itself (a window closing from its callback): the
  // next one is looked at only after it returned.
  static void RunPosted(const std::shared_ptr<State>& state) {
    for (;;) {
      std::function<void()> result;
      {
        std::lock_guard lock(state->mutex);
        if (state->closed || state->posted.empty()) return;
        result = std::move(state->posted.front());
        state->posted.pop_front();
      }
      result();
    }
  }

  static void Run(const std::shared_ptr<State>& state) {
    const Link link(state);
    for (;;) {
      Job job;
      {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->closed || !state->jobs.empty(); });
        if (state->closed) return;
        job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->busy = true;
      }
      try {
        job(link);
      } catch (...) {
        // The jobs catch their own errors; this is the last line, so that a
        // surprise never ends the thread with the window still waiting.
      }
      {
        std::lock_guard lock(state->mutex);
        state->busy = false;
        if (state->closed) return;
      }
      state->changed.notify_all();
    }
  }
};

bool PostingWorker::Link::Cancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

bool PostingWorker::Link::Post(std::function<void()> result) const {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return false;
  state_->posted.push_back(std::move(result));
  // Posting under the mutex: Close cannot slip in between the test and the
  // post, so the poster is alive for the call.
  state_->ui->Post([state = state_] { State::RunPosted(state); });
  return true;
}

PostingWorker::PostingWorker(IUiPoster& ui) : state_(std::make_shared<State>()) {
  state_->ui = &ui;
  // The thread keeps the state alive; it is detached so that closing a window
  // never waits for a read over a slow share to come back.
  std::thread([state = state_] { State::Run(state); }).detach();
}

PostingWorker::~PostingWorker() { Close(); }

void PostingWorker::Submit(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->jobs.push_back(std::move(job));
  }
  state_->changed.notify_all();
}

bool PostingWorker::Idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->IdleLocked();
}

bool PostingWorker::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->IdleLocked(); });
}

void PostingWorker::RunPosted() { State::RunPosted(state_); }

void PostingWorker::Close() {
  std::deque<Job> jobs;
  std::deque<std::function<void()>> posted;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->ui = nullptr;
    jobs.swap(state_->jobs);
    posted.swap(state_->posted);
  }
  state_->changed.notify_all();
  // What the jobs and results hold is released here, on the UI thread, rather
  // than by whichever thread drops the last reference.
}

}  // namespace tovane
