// TestAndSelected when the selection did not move: the check runs after every
// painted cell of the orders grid, so it must cost next to nothing. Time per
// call is below what a clock can resolve on a shared machine, so the figure is
// counted in instructions instead, under callgrind (scripts/bench):
//
//   valgrind --tool=callgrind --collect-atstart=no tovane_bench_selection
//       --mode=count-tracker --calls=N
//
// collects only the loop of N calls; --mode=count-empty runs the same loop
// without the call. Their difference over N is the call's own instructions.
// Without --mode the binary is an ordinary benchmark (nanoseconds per call,
// against the same empty loop).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "orders/selection.h"
#include "support/bench_support.h"

namespace tovane::bench {

namespace {

// The selection as the window reads it before each check. Passed through
// DoNotOptimize on every call so that the compiler cannot hoist the check out
// of the loop, as it could not in the painter either.
GridSelection Unmoved() { return GridSelection{12, 12}; }

__attribute__((noinline)) size_t CallTracker(SelectionTracker& tracker, long calls) {
  GridSelection selection = Unmoved();
  size_t moved = 0;
  for (long i = 0; i < calls; ++i) {
    benchmark::DoNotOptimize(selection);
    moved += tracker.TestAndSelected(selection) ? 1 : 0;
  }
  return moved;
}

__attribute__((noinline)) size_t CallNothing(SelectionTracker& tracker, long calls) {
  GridSelection selection = Unmoved();
  size_t moved = 0;
  for (long i = 0; i < calls; ++i) {
    benchmark::DoNotOptimize(selection);
    benchmark::DoNotOptimize(tracker);
  }
  return moved;
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  if (!options.mode.empty()) {
    const long calls = options.calls > 0 ? options.calls : 1000000;
    SelectionTracker tracker;
    tracker.TestAndSelected(Unmoved());  // the selection now stands still
    size_t moved = 0;
    CALLGRIND_TOGGLE_COLLECT;
    if (options.mode == "count-tracker") {
      moved = CallTracker(tracker, calls);
    } else if (options.mode == "count-empty") {
      moved = CallNothing(tracker, calls);
    } else {
      throw std::invalid_argument("unknown --mode " + options.mode + " (count-tracker, count-empty)");
    }
    CALLGRIND_TOGGLE_COLLECT;
    if (moved != 0) throw std::logic_error("the unmoved selection counted as moved");
    std::printf("%s: %ld calls\n", options.mode.c_str(), calls);
    return;
  }

  benchmark::RegisterBenchmark("selection/TestAndSelected_unmoved", [](benchmark::State& state) {
    SelectionTracker tracker;
    tracker.TestAndSelected(Unmoved());
    for (auto _ : state) benchmark::DoNotOptimize(CallTracker(tracker, 1000));
    state.SetItemsProcessed(state.iterations() * 1000);
  });
  benchmark::RegisterBenchmark("selection/floor_empty_loop", [](benchmark::State& state) {
    SelectionTracker tracker;
    for (auto _ : state) benchmark::DoNotOptimize(CallNothing(tracker, 1000));
    state.SetItemsProcessed(state.iterations() * 1000);
  });
  AddRatio("TestAndSelected, selection unmoved (1000 calls vs empty loop)",
           "selection/TestAndSelected_unmoved", "selection/floor_empty_loop", 0, Goal::kNone);
}

}  // namespace tovane::bench
