#pragma once
// What every benchmark binary shares: its command line, a scratch folder for
// the data it makes, and the ratio table.
//
// These machines are shared and noisy, so no figure stands alone: each is
// registered together with a floor (the least any implementation must do, such
// as reading the same bytes) or a peer (another implementation of the same
// job), both measured in the same run, and what counts is their ratio. The
// table is printed after Google Benchmark's own output and, with
// --ratio_out=FILE, appended to FILE as tab-separated lines for scripts/bench.
//
// Each binary defines RegisterBenchmarks; the shared main() parses the flags
// below (the rest go to Google Benchmark), calls it and runs what it
// registered.
//   --small           tiny data, for the smoke run that proves the benchmarks
//                     still build and run (seconds, not minutes)
//   --ratio_out=FILE  append the ratio table to FILE
//   --world=DIR       a printer's day laid out by tovane-sim, for the
//                     benchmarks that can use one instead of their own data
//   --keep            leave the scratch folder in place (its path is printed)
//   --mode=M --calls=N  a binary's own mode instead of its benchmarks (the
//                     selection benchmark's instruction counts)
#include <cstdint>
#include <functional>
#include <string>

namespace tovane::bench {

struct Options {
  bool small = false;
  std::string ratio_out;
  std::string world;
  std::string scratch;  // an empty folder of this run, removed at exit unless --keep
  std::string mode;
  long calls = 0;
};

// Defined by each benchmark binary.
void RegisterBenchmarks(const Options& options);

enum class Clock { kCpu, kReal };
// ratio <= target, ratio < target, or no target (reported for scale only)
enum class Goal { kAtMost, kBelow, kNone };

// One line of the table: the median time of benchmark `figure` over the median
// time of benchmark `floor` (both by their registered names), judged against
// `target`. kCpu takes the benchmark thread's CPU time, which a busy machine's
// scheduling does not inflate; kReal the wall-clock time, for work done on
// other threads.
void AddRatio(std::string label, std::string figure, std::string floor, double target, Goal goal,
              Clock clock = Clock::kCpu);

// A line of facts for the table (counts, memory), printed under the ratios.
void AddNote(std::string label, std::string text);

// Runs `step` after the benchmarks and before the scratch folder is removed
// (steps in reverse order of registration): for what must end first, such as
// a file system mounted inside the scratch folder.
void AtFinish(std::function<void()> step);

// Byte counts as "12.3 MiB".
std::string FormatBytes(double bytes);

// Heap bytes in use by the whole process (every malloc arena).
int64_t HeapBytesInUse();

}  // namespace tovane::bench
