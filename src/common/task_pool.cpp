/*
 * Post queues work under the mutex and starts threads as needed, each looping in Run until Stop
 * sets the flag. Tasks run with the mutex released, so posting and the other threads go on
 * meanwhile.
 */
#include "common/task_pool.h"

namespace tovane {

TaskPool::TaskPool(int max_threads) : max_threads_(max_threads < 1 ? 1 : max_threads) {}

TaskPool::~TaskPool() { Stop(); }

void TaskPool::Post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  // A new thread only when the idle ones cannot take every queued task.
  if (static_cast<int>(tasks_.size()) > idle_ && static_cast<int>(threads_.size()) < max_threads_) {
    threads_.emplace_back([this] { Run(); });
  }
  lock.unlock();
  wake_.notify_one();
}

void TaskPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  // The joins come after the mutex is released: a woken thread must take it to see stopping_ and
  // return.
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

void TaskPool::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      --idle_;
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace tovane
