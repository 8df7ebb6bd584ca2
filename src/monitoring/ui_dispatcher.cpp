/*
 * Passes tasks from watcher threads to a pumping thread and blocks each caller until its task has
 * run or been dropped. One mutex guards the queue, the closed flag and the done marks; one
 * condition announces arrivals, completions and closing. Queued tasks run with that mutex
 * released, whereas the inline dispatcher holds its own throughout.
 */
#include "monitoring/ui_dispatcher.h"

namespace tovane {

TUiTaskQueue::~TUiTaskQueue() { Close(); }

void TUiTaskQueue::RunAndWait(std::function<void()> task) {
  auto item = std::make_shared<Item>();
  item->task = std::move(task);
  TMonLock lock(mutex_);
  if (closed_) return;
  queue_.push_back(item);
  changed_.NotifyAll();
  while (!item->done) changed_.WaitFor(lock, std::chrono::milliseconds(1000));
}

size_t TUiTaskQueue::RunPending() {
  size_t ran = 0;
  for (;;) {
    std::shared_ptr<Item> item;
    {
      TMonLock lock(mutex_);
      if (queue_.empty()) return ran;
      item = queue_.front();
      // Taken off before it runs, so a Close during the task cannot mark it done early.
      queue_.pop_front();
    }
    try {
      item->task();
    } catch (...) {
      // An error in a handler stays on the UI side, as with any event handler.
    }
    ++ran;
    TMonLock lock(mutex_);
    item->done = true;
    changed_.NotifyAll();
  }
}

size_t TUiTaskQueue::WaitAndRun(std::chrono::milliseconds timeout) {
  {
    TMonLock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (queue_.empty() && !closed_) {
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline) break;
      // The cast truncates: with 0.4 ms left it gives 0, and the added millisecond prevents a busy
      // loop.
      changed_.WaitFor(lock, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                 std::chrono::milliseconds(1));
    }
  }
  return RunPending();
}

size_t TUiTaskQueue::PendingCount() const {
  TMonLock lock(mutex_);
  return queue_.size();
}

void TUiTaskQueue::Close() {
  TMonLock lock(mutex_);
  closed_ = true;
  for (auto& item : queue_) item->done = true;
  queue_.clear();
  changed_.NotifyAll();
}

void TInlineUiDispatcher::RunAndWait(std::function<void()> task) {
  TMonLock lock(mutex_);
  try {
    task();
  } catch (...) {
  }
}

}  // namespace tovane
