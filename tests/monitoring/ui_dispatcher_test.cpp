// The UI-thread handoff used by tests and the command-line tool.

#include "monitoring/ui_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tovane {
namespace {

using namespace std::chrono_literals;

TEST(TUiTaskQueue, RunAndWaitReturnsOnlyAfterTheUiThreadRanTheTask) {
  TUiTaskQueue ui;
  std::atomic<bool> returned{false};
  std::thread::id ran_on;
  std::thread worker([&] {
    ui.RunAndWait([&] { ran_on = std::this_thread::get_id(); });
    returned = true;
  });
  // Nothing runs until the "UI" thread pumps; the worker is held meanwhile.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (ui.PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(ui.PendingCount(), 1u);
  EXPECT_FALSE(returned);
  EXPECT_EQ(ui.RunPending(), 1u);
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(TUiTaskQueue, TasksRunInOrderAndAThrowingTaskIsContained) {
  TUiTaskQueue ui;
  std::vector<int> order;
  std::thread a([&] {
    ui.RunAndWait([&] { order.push_back(1); });
    ui.RunAndWait([&] { throw std::runtime_error("handler error"); });
    ui.RunAndWait([&] { order.push_back(2); });
  });
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (order.size() < 2 && std::chrono::steady_clock::now() < deadline) ui.WaitAndRun(20ms);
  a.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(TUiTaskQueue, CloseReleasesWaitersWithoutRunningTheirTasks) {
  TUiTaskQueue ui;
  std::atomic<int> ran{0};
  std::thread worker([&] { ui.RunAndWait([&] { ++ran; }); });
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (ui.PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ui.Close();
  worker.join();                  // would hang if Close left it waiting
  ui.RunAndWait([&] { ++ran; });  // refused at once after Close
  EXPECT_EQ(ui.RunPending(), 0u);
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace tovane
