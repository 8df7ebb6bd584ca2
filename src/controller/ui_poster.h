#pragma once
// The one thing a background job needs of the UI thread: a way to queue work
// onto it. IUiServices offers it among the rest; what only posts (the posting
// worker, the storage info loader) takes no more than this.
#include <functional>

namespace tovane {

class IUiPoster {
 public:
  virtual ~IUiPoster() = default;

  // Queues `task` to run on the UI thread later, in the order posted. Callable
  // from any thread; never blocks and never runs the task inline. Tasks posted
  // after the UI thread stopped running its loop are dropped.
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace tovane
