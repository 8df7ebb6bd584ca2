// One full rebuild of the orders table (StorageUpdate) over a busy day, against
// its floor: the same files opened, the same bytes read and the files closed
// by a minimal loop of system calls, plus the same folder listings. The ratio
// is what the rebuild costs beyond the I/O it cannot avoid: parsing, sorting
// listings, lookups, building rows. The page cache is warm, as it is on the
// operator's PC between two rebuilds three seconds apart.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/dir_listing.h"
#include "orders/orders_table.h"
#include "orders/storage_rebuild_cache.h"
#include "orders/storage_update.h"
#include "support/bench_support.h"
#include "support/day_writer.h"
#include "support/rebuild_plan.h"

namespace tovane::bench {

namespace {

// One file at a time: the figures against the floor are CPU time of the
// calling thread, which would not see the work of reading threads.
OrdersContext OneAtATime(const Day& day) {
  OrdersContext ctx = ContextOf(day);
  ctx.ShareRequests = 1;
  return ctx;
}

void RegisterDay(const std::string& name, const std::string& label, const Day& day) {
  const OrdersContext ctx = OneAtATime(day);
  const OrdersTable startup = StartupOrdersTable();

  // Once untimed: warms the page cache and proves the day builds.
  const StorageUpdateResult first = StorageUpdate(ctx, startup);
  if (first.outcome != StorageUpdateOutcome::kSuccess)
    throw std::runtime_error("the " + name + " day does not build: " + first.error_cause + " " +
                             first.error_file);
  const auto plan = std::make_shared<std::vector<Access>>(PlanRebuildReads(day));
  size_t files = 0;
  for (const Access& a : *plan) files += a.listing ? 0 : 1;
  AddNote(label + " data", std::to_string(day.orders) + " orders, " + std::to_string(day.images) +
                               " images, " + std::to_string(day.log_lines) + "-line print log; " +
                               std::to_string(first.table.RowCount()) +
                               " table rows; floor: " + std::to_string(files) + " files read, " +
                               std::to_string(plan->size() - files) + " folders listed");

  benchmark::RegisterBenchmark((name + "/StorageUpdate").c_str(), [ctx, startup](benchmark::State& state) {
    for (auto _ : state) {
      StorageUpdateResult result = StorageUpdate(ctx, startup);
      benchmark::DoNotOptimize(result);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((name + "/floor_same_reads").c_str(), [plan](benchmark::State& state) {
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) benchmark::DoNotOptimize(RunPlan(*plan, buffer));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((name + "/step_floor_with_type_check").c_str(), [plan](
                                                                                   benchmark::State& state) {
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) benchmark::DoNotOptimize(RunPlan(*plan, buffer, true));
  })->Unit(benchmark::kMillisecond);
  AddRatio(label, name + "/StorageUpdate", name + "/floor_same_reads", 1.5, Goal::kAtMost);

  // The day read 16 requests at a time, as the window reads it, against one
  // at a time, both in wall time: on a local disk the threads must cost
  // nothing.
  for (const int n : {1, 2, 16}) {
    OrdersContext at_once = ctx;
    at_once.ShareRequests = n;
    benchmark::RegisterBenchmark((name + "/wall/requests:" + std::to_string(n)).c_str(),
                                 [at_once, startup](benchmark::State& state) {
                                   for (auto _ : state) {
                                     StorageUpdateResult result = StorageUpdate(at_once, startup);
                                     benchmark::DoNotOptimize(result);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  AddRatio(label + ", 16 requests at a time against one at a time", name + "/wall/requests:16",
           name + "/wall/requests:1", 1.0, Goal::kAtMost, Clock::kReal);
}

// The rebuild after one new order with the rebuild cache, against a full
// rebuild of the same day, on a day of its own (it grows by an order a run).
// The cache reads a folder again until its times lie some seconds in the past
// (a rewrite within one tick of the file system's clock could hide behind
// them), so each new order comes after the last has settled, as orders come
// in a shop: one run per repetition, with the wait outside the timing.
void RegisterIncremental(const std::string& root, const DayShape& shape) {
  struct State {
    Day day;
    DayShape shape;
    StorageRebuildCache cache;
    OrdersTable table = StartupOrdersTable();
    bool warm = false;
  };
  auto s = std::make_shared<State>();
  s->day = WriteDay(root, shape);
  s->shape = shape;
  const std::string label = "rebuild after one new order, " + std::to_string(s->day.orders) +
                            " orders, rebuild cache, against a full rebuild";
  const auto settle = StorageRebuildCache::kDefaultSettleWindow + std::chrono::milliseconds(200);

  benchmark::RegisterBenchmark("rebuild_incremental/after_new_order", [s, settle](benchmark::State& state) {
    for (auto _ : state) {
      state.PauseTiming();
      if (!s->warm) {
        std::this_thread::sleep_for(settle);
        s->table = s->cache.Update(OneAtATime(s->day), s->table, true).table;
        s->warm = true;
      }
      std::this_thread::sleep_for(settle);
      AddOrder(s->day, s->shape, s->day.images / std::max(1, s->day.orders));
      state.ResumeTiming();
      StorageUpdateResult result = s->cache.Update(OneAtATime(s->day), s->table, false);
      state.PauseTiming();
      if (result.outcome != StorageUpdateOutcome::kSuccess) {
        state.SkipWithError(("the rebuild failed: " + result.error_cause).c_str());
        break;
      }
      const StorageRebuildCache::Stats stats = s->cache.LastStats();
      AddNote("rebuild cache after one new order", "folders read " + std::to_string(stats.folders_read) +
                                                      ", reused " + std::to_string(stats.folders_reused));
      s->table = std::move(result.table);
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("rebuild_incremental/full", [s](benchmark::State& state) {
    const OrdersTable startup = StartupOrdersTable();
    for (auto _ : state) {
      StorageUpdateResult result = StorageUpdate(OneAtATime(s->day), startup);
      benchmark::DoNotOptimize(result);
    }
  })->Unit(benchmark::kMillisecond);
  AddRatio(label, "rebuild_incremental/after_new_order", "rebuild_incremental/full", 0.1, Goal::kAtMost);
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  DayShape shape;
  if (options.small) {
    shape.orders = 5;
    shape.images = 20;
    shape.log_lines = 20;
  }
  const Day day = WriteDay(options.scratch, shape);
  RegisterDay("rebuild", "rebuild of " + std::to_string(day.orders) + " orders (own data)", day);
  const std::string incremental_root = options.scratch + "/incremental";
  std::filesystem::create_directories(incremental_root);
  RegisterIncremental(incremental_root, shape);
  if (!options.world.empty()) {
    const Day sim = ReadSimWorld(options.world);
    RegisterDay("rebuild_sim", "rebuild of " + std::to_string(sim.orders) + " orders (tovane-sim world)",
                sim);
  }
}

}  // namespace tovane::bench
