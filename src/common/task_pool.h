#pragma once
// TaskPool: a bounded set of threads for file work that one caller waits on.
// Over a share each file request is a round trip, and the kernel sends one
// request per calling thread at a time; a few threads each waiting on their own
// request keep that many in flight, which is what a share is built to serve.
//
// Contract:
//  - at most `max_threads` tasks run at once; a thread is started only when a
//    task is queued and fewer than that many exist, so a pool that is given
//    two tasks starts at most two threads;
//  - tasks run in the order posted (each free thread takes the oldest);
//  - Stop (and the destructor) drops every task not yet started, waits for
//    the running ones to return and joins every thread: after it, no task of
//    the pool runs or will run, and no thread is left behind;
//  - a task's exception is carried by its future (Submit); Post's tasks must
//    not throw.
// The pool itself is used from one thread (the one that posts and stops).
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tovane {

// Asked by long file work whether its result is still wanted; true: stop. May
// be called on any thread, so it must be safe to call concurrently. An empty
// check means never cancelled.
using CancelCheck = std::function<bool()>;

inline bool IsCancelled(const CancelCheck& check) { return check && check(); }

// Thrown by file work that stopped because it was cancelled.
struct WorkCancelled {};

class TaskPool {
 public:
  explicit TaskPool(int max_threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void Post(std::function<void()> task);

  template <class F>
  auto Submit(F f) -> std::future<decltype(f())> {
    using R = decltype(f());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    std::future<R> result = task->get_future();
    Post([task] { (*task)(); });
    return result;
  }

  void Stop();

 private:
  void Run();

  const int max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool stopping_ = false;
};

// Waits for `result` and gives its value (or rethrows its error), asking
// `cancelled` every few milliseconds meanwhile; throws WorkCancelled when it
// says so.
template <class T>
T WaitUnlessCancelled(std::future<T>& result, const CancelCheck& cancelled) {
  while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    if (IsCancelled(cancelled)) throw WorkCancelled{};
  }
  return result.get();
}

}  // namespace tovane
