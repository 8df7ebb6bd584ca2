// The shop's history of a month: 31 days of 300 orders each (tovane-sim's mix
// of images and formats) in one storage root, and the next month's first day
// beside them as "today".
//
// Local disk (page cache warm, as after the window's first look):
//  - one day's full rebuild (StorageUpdate), the unit of the goals;
//  - the month cold (a new HistoryReader, nothing kept) reading one day at a
//    time, against 31 x one day's rebuild (goal: at most 31);
//  - the same reading kDefaultDaysInFlight days at once on this machine's
//    cores (goal: well under 31 x);
//  - the month warm (every day kept, nothing changed): goal under 50 ms;
//  - the history window's UI-thread work when a month arrives.
// Over the latency share (1 ms round trips, bench/latency_fs):
//  - the month cold, with its time (goal at most 3 s) and its requests;
//  - the floor those requests are held to: the storage root listed once,
//    then every folder of each day listed and every file the table needs
//    read once (the plan of rebuild_plan.h, spread over many threads);
//  - the month warm over the share: its requests.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "latency_fs/latency_fs.h"
#include "chart/history_chart.h"
#include "orders/history_periods.h"
#include "orders/history_reader.h"
#include "orders/history_rows.h"
#include "orders/storage_update.h"
#include "support/bench_support.h"
#include "support/day_writer.h"
#include "support/rebuild_plan.h"

namespace tovane::bench {

namespace {

using Steady = std::chrono::steady_clock;

constexpr CalendarDate kFirst{2016, 3, 1};
constexpr CalendarDate kToday{2016, 4, 1};

struct Month {
  std::string root;  // with a trailing '/'
  std::vector<Day> days;
  int last_day = 31;
};

DayShape MonthDayShape(bool small, const CalendarDate& day) { return BusyDayShape(DateTextOf(day), small); }

Month WriteMonth(const std::string& root, bool small) {
  Month month;
  month.root = root + "/";
  month.last_day = small ? 3 : 31;
  for (int d = 1; d <= month.last_day; ++d)
    month.days.push_back(WriteDay(root, MonthDayShape(small, CalendarDate{kFirst.year, kFirst.month, d})));
  std::filesystem::create_directories(root + "/work");
  // Today's folders come last, seconds after the month's: the month's stamps
  // then lie in the settled past of the newest stamp, as a past month's do.
  std::this_thread::sleep_for(HistoryReader::kDefaultSettleWindow + std::chrono::milliseconds(300));
  DayShape today = MonthDayShape(true, kToday);
  WriteDay(root, today);
  return month;
}

HistoryPlace PlaceOf(const Month& month, const std::string& root) {
  HistoryPlace place;
  place.orders = ContextOf(month.days.front());
  place.orders.StoragePath = root + "storage/";
  place.orders.OrderPath = root + "order/";
  place.app_dir = root + "work/";
  return place;
}

CalendarDate LastOf(const Month& month) { return CalendarDate{kFirst.year, kFirst.month, month.last_day}; }

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

// Reads the whole month; fails the benchmark unless every day built.
bool ReadMonth(benchmark::State& state, HistoryReader& reader, const HistoryPlace& place, const Month& month,
               int days_in_flight) {
  const std::vector<DayFigures> days = reader.Read(place, kFirst, LastOf(month), kToday, days_in_flight);
  for (const DayFigures& day : days) {
    if (day.source != DaySource::kBuilt) {
      state.SkipWithError(("a day of the month did not build: " + day.error_cause).c_str());
      return false;
    }
  }
  return true;
}

void RegisterLocal(const Month& month, bool small) {
  const HistoryPlace place = PlaceOf(month, month.root);
  const std::string label = std::to_string(month.last_day) + " days of " + std::to_string(month.days[0].orders) +
                            " orders";
  AddNote("history data", label + " (" + std::to_string(month.days[0].images) +
                              " images a day) in one storage root, and today's folders beside them");

  const Day middle = month.days[month.days.size() / 2];
  benchmark::RegisterBenchmark("history/one_day_rebuild", [middle](benchmark::State& state) {
    const OrdersContext ctx = ContextOf(middle);
    for (auto _ : state) {
      StorageUpdateResult result = StorageUpdate(ctx, StartupOrdersTable());
      benchmark::DoNotOptimize(result);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();

  for (const int in_flight : {1, kDefaultDaysInFlight}) {
    const std::string name = "history/cold_month/days_in_flight:" + std::to_string(in_flight);
    benchmark::RegisterBenchmark(name.c_str(), [place, month, in_flight](benchmark::State& state) {
      for (auto _ : state) {
        HistoryReader reader;
        if (!ReadMonth(state, reader, place, month, in_flight)) break;
      }
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(small ? 1 : 3);
  }
  AddRatio(label + " cold, one day at a time, against one day's rebuild (goal: at most 31 x)",
           "history/cold_month/days_in_flight:1", "history/one_day_rebuild", 31, Goal::kAtMost, Clock::kReal);
  AddRatio(label + " cold, " + std::to_string(kDefaultDaysInFlight) + " days at once on " +
               std::to_string(std::thread::hardware_concurrency()) + " cores, against one day's rebuild",
           "history/cold_month/days_in_flight:" + std::to_string(kDefaultDaysInFlight), "history/one_day_rebuild",
           31, Goal::kBelow, Clock::kReal);

  auto warm = std::make_shared<HistoryReader>();
  benchmark::RegisterBenchmark("history/warm_month", [place, month, warm](benchmark::State& state) {
    if (!ReadMonth(state, *warm, place, month, kDefaultDaysInFlight)) return;  // the first look, untimed
    double slowest = 0;
    for (auto _ : state) {
      const auto start = Steady::now();
      if (!ReadMonth(state, *warm, place, month, kDefaultDaysInFlight)) break;
      slowest = std::max(slowest, std::chrono::duration<double>(Steady::now() - start).count());
      if (warm->LastStats().days_reused != month.days.size()) {
        state.SkipWithError("the warm month read days again");
        break;
      }
    }
    AddNote("history: month warm (nothing changed)", "slowest read " + Seconds(slowest) + " (goal < 50 ms " +
                                                         (slowest < 0.050 ? "met" : "MISSED") + ")");
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddRatio(label + " warm, against one day's rebuild", "history/warm_month", "history/one_day_rebuild", 0,
           Goal::kNone, Clock::kReal);

  // What the history window does on its UI thread when a month's read
  // arrives: the days grouped, the chart laid out at the window's designed
  // chart size, the per-format table summed. Against the warm read, which
  // runs on the window's worker: the UI thread's share of an update.
  auto days = std::make_shared<std::vector<DayFigures>>();
  benchmark::RegisterBenchmark("history/window_apply", [place, month, days](benchmark::State& state) {
    if (days->empty()) {
      HistoryReader reader;
      *days = reader.Read(place, kFirst, LastOf(month), kToday);
    }
    for (auto _ : state) {
      const HistoryTable table = GroupHistory(*days, HistoryGrouping::kDay);
      HistoryChart chart = LayOutHistoryChart(table, HistoryGrouping::kDay, 624, 300);
      std::vector<FormatSummary> rows = SummariseFormats(table);
      benchmark::DoNotOptimize(chart);
      benchmark::DoNotOptimize(rows);
    }
  })->Unit(benchmark::kMicrosecond)->UseRealTime();
  AddRatio("history window: the UI thread's work on a month's arrival, against the warm read on its worker",
           "history/window_apply", "history/warm_month", 0, Goal::kNone, Clock::kReal);
}

// The floor's plan over the share: the storage root listed once, then each
// day's plan without its own root listing.
std::vector<Access> MonthFloorPlan(const Month& month, const std::string& server, const std::string& mount) {
  std::vector<Access> plan;
  bool root_listed = false;
  for (const Day& day : month.days) {
    for (Access access : PlanRebuildReads(day)) {
      const bool root = access.listing && access.path == day.storage_path;
      if (root && root_listed) continue;
      root_listed = root_listed || root;
      access.path = mount + access.path.substr(server.size());
      plan.push_back(access);
    }
  }
  return plan;
}

// The share, mounted for the whole run and unmounted at its end.
struct Mounted {
  std::unique_ptr<latency_fs::Share> share;
};

void RegisterShare(const Month& month, std::shared_ptr<Mounted> m, const std::string& server,
                   const std::string& mount, bool small) {
  const HistoryPlace place = PlaceOf(month, mount + month.root.substr(server.size()));
  auto floor_requests = std::make_shared<std::atomic<uint64_t>>(0);
  auto plan = std::make_shared<std::vector<Access>>(MonthFloorPlan(month, server, mount));

  benchmark::RegisterBenchmark("history/share_floor", [m, plan, floor_requests](benchmark::State& state) {
    latency_fs::Share* share = m->share.get();
    for (auto _ : state) {
      share->WaitForCacheExpiry();
      const latency_fs::Counts before = share->Requests();
      const auto start = Steady::now();
      // Spread over as many threads as the share serves at once: each takes
      // whole folders (a listing and the files read from it, in order), so
      // that the listing's attributes serve the opens after it, as they do
      // in the rebuild.
      constexpr size_t kThreads = 128;
      std::vector<std::vector<Access>> work(kThreads);
      size_t next = 0;
      for (const Access& access : *plan) {
        if (access.listing) next = (next + 1) % kThreads;
        work[next].push_back(access);
      }
      std::vector<std::thread> threads;
      for (const std::vector<Access>& mine : work) {
        threads.emplace_back([&mine] {
          std::vector<char> buffer(1 << 16);
          RunPlan(mine, buffer);
        });
      }
      for (std::thread& thread : threads) thread.join();
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      const latency_fs::Counts made = share->Requests() - before;
      floor_requests->store(made.Total());
      state.SetIterationTime(took);
      AddNote("history: share floor (root listed once, each day's folders listed, the table's files read once, "
              "128 at a time)",
              made.Describe() + "; " + Seconds(took));
    }
  })->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

  for (const int in_flight : {kDefaultDaysInFlight, 2 * kDefaultDaysInFlight}) {
    const std::string name = "history/share_cold_month/days_in_flight:" + std::to_string(in_flight);
    benchmark::RegisterBenchmark(name.c_str(), [m, place, month, in_flight, floor_requests](
                                                   benchmark::State& state) {
      latency_fs::Share* share = m->share.get();
      for (auto _ : state) {
        share->WaitForCacheExpiry();
        const latency_fs::Counts before = share->Requests();
        const auto start = Steady::now();
        HistoryReader reader;
        if (!ReadMonth(state, reader, place, month, in_flight)) break;
        const double took = std::chrono::duration<double>(Steady::now() - start).count();
        const latency_fs::Counts made = share->Requests() - before;
        state.SetIterationTime(took);
        char verdict[200];
        const uint64_t floor = floor_requests->load();
        std::snprintf(verdict, sizeof verdict, "%s (goal <= 3 s %s); %.3f x the floor's %llu requests",
                      Seconds(took).c_str(), took <= 3.0 ? "met" : "MISSED",
                      floor > 0 ? static_cast<double>(made.Total()) / static_cast<double>(floor) : 0.0,
                      static_cast<unsigned long long>(floor));
        AddNote("history: share, month cold, " + std::to_string(in_flight) + " days at once x " +
                    std::to_string(kDefaultShareRequests) + " requests",
                made.Describe() + "; " + verdict);

        // The same month again, nothing changed: the listings only.
        share->WaitForCacheExpiry();
        const latency_fs::Counts warm_before = share->Requests();
        const auto warm_start = Steady::now();
        if (!ReadMonth(state, reader, place, month, in_flight)) break;
        AddNote("history: share, month warm",
                (share->Requests() - warm_before).Describe() + "; " +
                    Seconds(std::chrono::duration<double>(Steady::now() - warm_start).count()) + "; days reused " +
                    std::to_string(reader.LastStats().days_reused));
      }
    })->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(small ? 1 : 2);
  }
  AddRatio("history: month cold over the share, against its floor's time",
           "history/share_cold_month/days_in_flight:" + std::to_string(2 * kDefaultDaysInFlight),
           "history/share_floor", 0, Goal::kNone, Clock::kReal);
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const std::string server = options.scratch + "/server";
  const std::string mount = options.scratch + "/share";
  std::filesystem::create_directories(server + "/month");
  std::filesystem::create_directories(mount);
  const Month month = WriteMonth(server + "/month", options.small);
  RegisterLocal(month, options.small);

  auto m = std::make_shared<Mounted>();
  try {
    m->share = latency_fs::Share::Mount(server, mount);
  } catch (const latency_fs::Unavailable& e) {
    AddNote("history over the share", std::string("NOT RUN: ") + e.what());
    return;
  }
  AtFinish([m] { m->share.reset(); });
  RegisterShare(month, m, server, mount, options.small);
}

}  // namespace tovane::bench
