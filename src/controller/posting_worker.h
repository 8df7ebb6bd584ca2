#pragma once
// One thread of file work for the UI thread. Jobs run on it one at a time in
// the order submitted; a job posts its results, each to run on the UI thread
// in the order posted. The main window's controller (the printer state read,
// the orders rebuild), the storage info loader (one order's thumbnails), the
// history controller (a month's read), the settings checks (one per field)
// and the record's writer each work through one of their own.
//
// Close (or destroying the worker) is the end of it for the UI thread: no job
// starts afterwards, a job running asks Cancelled() and stops, and no result
// runs on the UI thread afterwards, even one posted before. Once Close has
// returned the thread never touches the IUiPoster again, so a job still
// blocked in a read over a slow share may finish long after the window is
// gone. Nobody joins the thread: it ends on its own once closed.
#include <chrono>
#include <functional>
#include <memory>

#include "controller/ui_poster.h"

namespace tovane {

class PostingWorker {
 private:
  struct State;

 public:
  // What a running job sees of its worker. Copyable and safe to keep on any
  // thread: it stays valid after the worker is gone (then it is cancelled).
  class Link {
   public:
    // The worker was closed: stop, nothing posted now would run.
    bool Cancelled() const;
    // Queues `result` for the UI thread. False (and dropped) once closed.
    bool Post(std::function<void()> result) const;

   private:
    friend class PostingWorker;
    explicit Link(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };
  using Job = std::function<void(const Link&)>;

  explicit PostingWorker(IUiPoster& ui);
  ~PostingWorker();  // Close
  PostingWorker(const PostingWorker&) = delete;
  PostingWorker& operator=(const PostingWorker&) = delete;

  // Queues `job`; dropped once closed. An error a job lets escape is dropped
  // and the thread goes on with the next one.
  void Submit(Job job);

  // UI thread. No job queued or running.
  bool Idle() const;
  // UI thread: waits until Idle or the timeout, without running the event
  // loop; then RunPosted runs what the jobs posted. False on timeout.
  bool WaitIdle(std::chrono::milliseconds timeout) const;
  // UI thread: runs the results posted so far and not yet run, oldest first
  // (shut-down, when the event loop no longer runs).
  void RunPosted();

  void Close();

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tovane
