#pragma once
// A file-work thread for a window's controller. Jobs run one at a time in the
// order submitted; each returns the closure that applies its result, which
// the UI thread runs. The thread announces finished work with
// IUiServices::Post and also keeps it, so that a shut-down can take it
// without running the event loop.
//
// Lifetime: the thread shares its state with the owner. The owner closes it
// before it goes away; the thread posts only while it is open, so no post
// ever reaches an owner or a view that is gone. A job still running at that
// moment finishes on its own and is thrown away; nobody joins the thread (a
// read over a dead share may take long).
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "controller/ui_services.h"

namespace tovane {

class UiWorker {
 public:
  using Apply = std::function<void()>;
  using Job = std::function<Apply()>;

  // `on_done_posted` is what is posted to the UI thread after each job with
  // a result; it takes the results with TakeDone.
  UiWorker(IUiServices& ui, std::function<void()> on_done_posted);
  ~UiWorker();
  UiWorker(const UiWorker&) = delete;
  UiWorker& operator=(const UiWorker&) = delete;

  void Submit(Job job);
  // The appliers of finished jobs, oldest first.
  std::deque<Apply> TakeDone();
  bool Idle() const;
  bool WaitIdle(std::chrono::milliseconds timeout);
  // No job starts and nothing is posted after this.
  void Close();

 private:
  struct State;
  static void Run(State& state);

  std::shared_ptr<State> state_;
};

}  // namespace tovane
