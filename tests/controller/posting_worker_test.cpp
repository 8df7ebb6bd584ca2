#include "controller/posting_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controller/fake_ui.h"

namespace tovane {
namespace {

using namespace std::chrono_literals;
using testing::FakeUiServices;

// Pumps the fake UI thread (this test's thread) until `until` holds.
template <class Pred>
bool PumpUntil(FakeUiServices& ui, Pred until, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!until()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ui.WaitAndRunPosted(20ms);
  }
  return true;
}

// Jobs run one at a time, off the UI thread, in the order submitted; their
// results run on the UI thread, in the order posted, and only there. A job
// that throws is dropped and the next one still runs.
TEST(PostingWorkerTest, JobsRunInOrderOffTheUiThreadAndTheirResultsOnIt) {
  FakeUiServices ui;
  PostingWorker worker(ui);
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<std::string> seen;  // UI thread only
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 4; ++i) {
    worker.Submit([&, i](const PostingWorker::Link& link) {
      if (running.fetch_add(1) != 0) overlapped = true;
      std::this_thread::sleep_for(5ms);
      const bool off_ui = std::this_thread::get_id() != ui_thread;
      running.fetch_sub(1);
      if (i == 2) throw std::runtime_error("a job's surprise");
      for (const char* part : {"a", "b"}) {
        link.Post([&seen, &ui_thread, i, part, off_ui] {
          EXPECT_EQ(std::this_thread::get_id(), ui_thread);
          seen.push_back(std::to_string(i) + part + (off_ui ? "" : "!"));
        });
      }
    });
  }
  ASSERT_TRUE(PumpUntil(ui, [&] { return seen.size() == 6; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"0a", "0b", "1a", "1b", "3a", "3b"}));
  EXPECT_FALSE(overlapped.load());
}

// Close in each state a job can be in: posted results wait in the UI queue,
// a job is still running, jobs wait behind it. Afterwards no result runs,
// the running job sees itself cancelled and its posts are refused without
// reaching the UI thread, and the waiting jobs never start.
TEST(PostingWorkerTest, NothingRunsOrReachesTheUiThreadAfterClose) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    FakeUiServices ui;
    auto worker = std::make_unique<PostingWorker>(ui);
    std::promise<void> posted_first;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::pair<bool, bool>> after_close;  // (cancelled, post accepted)
    std::atomic<int> results_run{0};
    std::atomic<bool> second_job_ran{false};
    worker->Submit([&](const PostingWorker::Link& link) {
      link.Post([&] { ++results_run; });
      posted_first.set_value();
      released.wait();
      const bool cancelled = link.Cancelled();
      const bool accepted = link.Post([&] { ++results_run; });
      after_close.set_value({cancelled, accepted});
    });
    worker->Submit([&](const PostingWorker::Link&) { second_job_ran = true; });
    posted_first.get_future().wait();
    if (destroy) {
      worker.reset();
    } else {
      worker->Close();
    }
    release.set_value();
    const auto [cancelled, accepted] = after_close.get_future().get();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(accepted);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ui.RunPosted(), 1u);  // the drain posted before Close, which runs nothing
    EXPECT_EQ(results_run.load(), 0);
    EXPECT_FALSE(second_job_ran.load());
  }
}

// Shut-down has no event loop: WaitIdle returns once the jobs are done and
// RunPosted runs what they posted, each result once, even when the posts
// are pumped later too. A result that closes its own worker is the last.
TEST(PostingWorkerTest, RunPostedWithoutTheEventLoopAndAResultMayCloseItsWorker) {
  FakeUiServices ui;
  PostingWorker worker(ui);
  std::vector<int> seen;
  worker.Submit([&](const PostingWorker::Link& link) {
    for (int i = 0; i < 3; ++i) link.Post([&seen, i] { seen.push_back(i); });
  });
  ASSERT_TRUE(worker.WaitIdle(10s));
  EXPECT_TRUE(worker.Idle());
  worker.RunPosted();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  ui.RunPosted();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

  worker.Submit([&](const PostingWorker::Link& link) {
    link.Post([&] {
      seen.push_back(10);
      worker.Close();
    });
    link.Post([&] { seen.push_back(11); });
  });
  ASSERT_TRUE(worker.WaitIdle(10s));
  ui.RunPosted();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 10}));
}

}  // namespace
}  // namespace tovane
