// The shared main() of the benchmark binaries and the ratio table.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/bench_support.h"

namespace tovane::bench {

namespace {

// The figure and floor are registered benchmark names, not times. They are looked up only when the
// table is printed, so a ratio may be added before or after the benchmarks it names.
struct RatioLine {
  std::string label;
  std::string figure;
  std::string floor;
  double target;
  Goal goal;
  Clock clock;
};

struct Note {
  std::string label;
  std::string text;
};

// Guards the ratios and notes below, since benchmarks add notes while they run. It is not
// recursive, so code holding it must not call AddRatio, AddNote or AtFinish.
std::mutex g_mutex;
std::vector<RatioLine> g_ratios;
std::vector<Note> g_notes;
std::vector<std::function<void()>> g_finish;

// Seconds per iteration, both clocks.
struct Sample {
  double cpu = 0;
  double real = 0;
};

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 10 gives
// 2.5. An empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Picks the largest unit that keeps the number at 1 or more, down to nanoseconds: 0.0125 prints as
// "12.500 ms".
std::string FormatSeconds(double s) {
  char buf[32];
  if (s >= 1) {
    std::snprintf(buf, sizeof buf, "%.3f s", s);
  } else if (s >= 1e-3) {
    std::snprintf(buf, sizeof buf, "%.3f ms", s * 1e3);
  } else if (s >= 1e-6) {
    std::snprintf(buf, sizeof buf, "%.3f us", s * 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f ns", s * 1e9);
  }
  return buf;
}

// Google Benchmark's console output, plus the ratio table at the end. With
// repetitions the median is used: the one statistic that a few runs disturbed
// by other processes on the machine do not move.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::string ratio_out) : ratio_out_(std::move(ratio_out)) {}

  // Collects what Finalize needs, keyed by function_name, which is the name as registered without
  // suffixes such as "/iterations:1" that the library appends. That is why the names given to
  // AddRatio match.
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) {
        failed_ = true;
        errors_[run.run_name.function_name] = run.error_message;
        continue;
      }
      // The adjusted times come in the benchmark's own unit, so a figure in milliseconds can only
      // be set against one in seconds after this division: 250 ms / 1000 is 0.25 s.
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      const Sample sample{run.GetAdjustedCPUTime() / unit, run.GetAdjustedRealTime() / unit};
      // Mean, deviation and other aggregates are dropped here; stored as samples they would
      // distort the median that Time works out.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[run.run_name.function_name] = sample;
      } else {
        samples_[run.run_name.function_name].push_back(sample);
      }
    }
  }

  // The library calls this after the last run, so notes added inside benchmark loops are already
  // there.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::ofstream out;
    // Appends, so results already in the file stay.
    if (!ratio_out_.empty()) out.open(ratio_out_, std::ios::app);
    std::cout << "\nRatios (median of the runs; figure / floor or peer, same run):\n";
    for (const RatioLine& line : g_ratios) {
      const auto figure = Time(line.figure, line.clock);
      const auto floor = Time(line.floor, line.clock);
      // A ratio is skipped silently only if neither side ran and neither reported an error. With
      // just one side missing it is printed as NOT RUN and the program exits with 1.
      const bool filtered_out = !figure && !floor && !errors_.count(line.figure) && !errors_.count(line.floor);
      if (filtered_out) continue;  // --benchmark_filter left both out
      std::string verdict;
      std::string ratio_text = "-";
      // The test for a floor of zero or less also keeps the division below from dividing by zero.
      if (!figure || !floor || *floor <= 0) {
        failed_ = true;
        verdict = "NOT RUN";
        if (errors_.count(line.figure)) verdict = "ERROR: " + errors_[line.figure];
        // When both sides failed, the floor's message replaces the figure's.
        if (errors_.count(line.floor)) verdict = "ERROR: " + errors_[line.floor];
      } else {
        const double ratio = *figure / *floor;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", ratio);
        ratio_text = buf;
        // Judged on the unrounded ratio: 1.504 against a target of at most 1.5 prints as 1.50 and
        // is still MISSED. A missed goal does not set failed_, so it leaves the exit status alone.
        const bool met = line.goal == Goal::kAtMost ? ratio <= line.target : ratio < line.target;
        verdict = line.goal == Goal::kNone ? "reported" : met ? "met" : "MISSED";
      }
      char target[48] = "none";
      if (line.goal != Goal::kNone)
        std::snprintf(target, sizeof target, "%s %.2f", line.goal == Goal::kAtMost ? "<=" : "<", line.target);
      const std::string figure_text = figure ? FormatSeconds(*figure) : "-";
      const std::string floor_text = floor ? FormatSeconds(*floor) : "-";
      const char* clock = line.clock == Clock::kCpu ? "cpu" : "wall";
      std::cout << "  " << line.label << ": " << figure_text << " / " << floor_text << " = " << ratio_text
                << " (target " << target << ", " << clock << ") " << verdict << "\n";
      if (out) {
        // One tab-separated record per line, whose first field, "ratio" or "note", tells which
        // columns follow.
        out << "ratio\t" << line.label << "\t" << figure_text << "\t" << floor_text << "\t" << ratio_text << "\t"
            << target << "\t" << clock << "\t" << verdict << "\n";
      }
    }
    for (const Note& note : g_notes) {
      std::cout << "  " << note.label << ": " << note.text << "\n";
      if (out) out << "note\t" << note.label << "\t" << note.text << "\n";
    }
  }

  // A benchmark reported an error, or a ratio lacked one of its two times.
  bool failed() const { return failed_; }

 private:
  // Prefers the library's median aggregate, and otherwise takes the median of the single runs.
  // Returns nothing for a benchmark without a successful run.
  std::optional<double> Time(const std::string& name, Clock clock) const {
    auto pick = [clock](const Sample& s) { return clock == Clock::kCpu ? s.cpu : s.real; };
    if (auto it = medians_.find(name); it != medians_.end()) return pick(it->second);
    auto it = samples_.find(name);
    if (it == samples_.end() || it->second.empty()) return std::nullopt;
    std::vector<double> values;
    for (const Sample& s : it->second) values.push_back(pick(s));
    return Median(values);
  }

  std::string ratio_out_;
  std::map<std::string, std::vector<Sample>> samples_;
  std::map<std::string, Sample> medians_;
  std::map<std::string, std::string> errors_;
  bool failed_ = false;
};

// With a null value the argument must equal the name exactly, so "--smaller" is not "--small".
// Otherwise "name=text" is needed and text is stored; value is untouched when there is no match.
bool TakeFlag(const char* arg, const char* name, std::string* value) {
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  if (value == nullptr) return arg[n] == '\0';
  if (arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}

}  // namespace

void AddRatio(std::string label, std::string figure, std::string floor, double target, Goal goal, Clock clock) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_ratios.push_back(RatioLine{std::move(label), std::move(figure), std::move(floor), target, goal, clock});
}

void AddNote(std::string label, std::string text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Note& note : g_notes) {
    if (note.label == label) {  // a repetition measured it again: keep the last
      note.text = std::move(text);
      return;
    }
  }
  g_notes.push_back(Note{std::move(label), std::move(text)});
}

void AtFinish(std::function<void()> step) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_finish.push_back(std::move(step));
}

std::string FormatBytes(double bytes) {
  char buf[32];
  if (bytes >= 1024.0 * 1024.0) {
    std::snprintf(buf, sizeof buf, "%.1f MiB", bytes / (1024.0 * 1024.0));
  } else if (bytes >= 1024.0) {
    std::snprintf(buf, sizeof buf, "%.1f KiB", bytes / 1024.0);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f B", bytes);
  }
  return buf;
}

// Large blocks that malloc maps directly are not part of uordblks, so hblkhd is added for them.
int64_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();  // sums every arena, threads' included
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

}  // namespace tovane::bench

int main(int argc, char** argv) {
  using namespace tovane::bench;
  Options options;
  bool keep = false;
  // Arguments not taken below go on to the benchmark library, which expects the program name
  // first.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (TakeFlag(argv[i], "--small", nullptr)) {
      options.small = true;
    } else if (TakeFlag(argv[i], "--keep", nullptr)) {
      keep = true;
    } else if (TakeFlag(argv[i], "--ratio_out", &options.ratio_out) ||
               TakeFlag(argv[i], "--world", &options.world) || TakeFlag(argv[i], "--mode", &options.mode)) {
    } else if (std::string calls; TakeFlag(argv[i], "--calls", &calls)) {
      options.calls = std::atol(calls.c_str());
    } else {
      rest.push_back(argv[i]);
    }
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tovane-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("cannot make a scratch folder");
    return 1;
  }
  options.scratch = pattern;

  int rest_argc = static_cast<int>(rest.size());
  // Removes the flags the library knows and lowers rest_argc; whatever is left is reported as
  // unrecognized.
  benchmark::Initialize(&rest_argc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) return 1;

  int status = 0;
  try {
    RegisterBenchmarks(options);
    // With a mode given, RegisterBenchmarks is still called, but no registered benchmark runs and
    // no table is printed.
    if (options.mode.empty()) {
      RatioReporter reporter(options.ratio_out);
      benchmark::RunSpecifiedBenchmarks(&reporter);
      if (reporter.failed()) status = 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "benchmark setup failed: " << e.what() << "\n";
    status = 1;
  }
  benchmark::Shutdown();
  // Steps run last added first, also after a failed setup, and one that throws does not stop the
  // rest. They must come before the scratch folder is removed: the share benchmark releases here a
  // share mounted inside that folder.
  while (!g_finish.empty()) {
    std::function<void()> step = std::move(g_finish.back());
    g_finish.pop_back();
    try {
      step();
    } catch (const std::exception& e) {
      std::cerr << "benchmark clean-up failed: " << e.what() << "\n";
      status = 1;
    }
  }

  std::error_code ec;
  if (keep) {
    std::cout << "data kept in " << options.scratch << "\n";
  } else {
    // The overload taking an error code does not throw on a file system error, and the exit status
    // ignores a failed removal.
    std::filesystem::remove_all(options.scratch, ec);
  }
  return status;
}
