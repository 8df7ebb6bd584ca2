// A long history read holds a bounded number of days in hand: days are
// queued a small batch ahead of the day being taken, never every day of the
// range at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "common/calendar_date.h"
#include "orders/history_reader.h"
#include "orders/shop_days.h"

namespace tovane::testing {
namespace {

using namespace std::chrono_literals;

// While the first day read stalls (a slow share), the other threads may
// only read the days queued in its batch; with every day queued at once
// they would read on through the whole range meanwhile.
TEST(HistoryReader, QueuesDaysInBoundedBatches) {
  ShopDays shop;
  const CalendarDate first{2024, 1, 1};
  const CalendarDate last = AddDays(first, 399);
  const std::thread::id reader_thread = std::this_thread::get_id();
  std::mutex mutex;
  std::set<std::thread::id> stalled;  // the first worker thread to ask
  std::atomic<int> asked_while_stalled{0};
  std::atomic<bool> stalling{false};
  const CancelCheck stall_first = [&] {
    if (std::this_thread::get_id() == reader_thread) return false;
    {
      std::lock_guard lock(mutex);
      if (stalled.empty()) {
        stalled.insert(std::this_thread::get_id());
        stalling = true;
      } else {
        if (stalling && !stalled.contains(std::this_thread::get_id())) ++asked_while_stalled;
        return false;
      }
    }
    std::this_thread::sleep_for(1500ms);
    stalling = false;
    return false;
  };
  // One request at a time within a day: each day then asks only from its
  // own thread, a couple of times, and never waits polling.
  HistoryPlace place = shop.place();
  place.orders.ShareRequests = 1;
  HistoryReader reader;
  const std::vector<DayFigures> days = reader.Read(place, first, last, last, 4, {}, stall_first);
  ASSERT_EQ(days.size(), 400u);
  for (const DayFigures& day : days) EXPECT_EQ(day.source, DaySource::kNone) << IsoTextOf(day.day);
  // Each day asks a few times; a batch is two days per thread (8 here), the
  // whole range 400 days.
  EXPECT_LT(asked_while_stalled.load(), 8 * 5) << "days read ahead of the stalled one";
  std::printf("the other threads asked %d times while the first day stalled\n", asked_while_stalled.load());
}

}  // namespace
}  // namespace tovane::testing
