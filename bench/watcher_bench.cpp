// Starting a folder watcher (TMonDirThread) on a large tree, with each Linux
// backend, against its floor: listing the same tree once. The time runs from
// Create until the watcher reports that it is watching, which is when a
// monitor's lamp turns green; the backends set up on the watcher's thread, so
// wall-clock time is compared. Memory: the process's heap growth while the
// watcher watches, and for inotify the growth of the kernel's slab memory.
//
// inotify needs one watch per folder, and the user's limit
// (fs.inotify.max_user_watches) is shared by every program of the user;
// scripts/bench checks it before the run. A watcher that hits it reports
// state 3 with the reason, and the benchmark reports that as its error.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "monitoring/mon_dir_thread.h"
#include "monitoring/ui_dispatcher.h"
#include "support/bench_support.h"
#include "support/day_writer.h"

namespace tovane::bench {

namespace {

// The floor: every folder opened and its entries read once, subfolders by
// their d_type, as cheaply as a walk can be.
size_t ListTree(const std::string& root) {
  size_t folders = 0;
  std::vector<std::string> pending{root};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) continue;
    ++folders;
    while (const dirent* d = ::readdir(dir)) {
      if (d->d_type != DT_DIR || d->d_name[0] == '.') continue;
      pending.push_back(folder + "/" + d->d_name);
    }
    ::closedir(dir);
  }
  return folders;
}

// Kernel memory in slab caches, in bytes, from /proc/meminfo. Machine-wide,
// so only an estimate of what the watcher's kernel records take; the inotify
// marks have no slab cache of their own to read when the kernel merges them.
int64_t KernelSlabBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib) {
    std::getline(meminfo, unit);
    if (key == "Slab:") return kib * 1024;
  }
  return -1;
}

// States reported by one watcher, waited for on the benchmark's thread. The
// inline dispatcher runs the reports on the watcher's own thread.
struct StateLog {
  std::mutex mutex;
  std::condition_variable changed;
  uint8_t last = 255;

  void Report(uint8_t state) {
    std::lock_guard<std::mutex> lock(mutex);
    last = state;
    changed.notify_all();
  }
  uint8_t WaitPast(uint8_t state) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return last != 255 && last != state; });
    return last;
  }
};

void StartWatcher(benchmark::State& state, const std::string& root, WatchBackendKind kind,
                  const std::string& name, size_t folders) {
  auto dispatcher = std::make_shared<TInlineUiDispatcher>();
  for (auto _ : state) {
    auto log = std::make_shared<StateLog>();
    const int64_t heap_before = HeapBytesInUse();
    const int64_t slab_before = KernelSlabBytes();
    const auto started = std::chrono::steady_clock::now();
    auto watcher = TMonDirThread::Create(
        root, nullptr, [log](TMonDirThread*, uint8_t s) { log->Report(s); }, dispatcher, kind);
    uint8_t reached = log->WaitPast(kMonStarting);
    const auto watching = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(watching - started).count());

    state.PauseTiming();
    if (reached != kMonWatching) {
      state.SkipWithError(("the watcher failed: " + watcher->FailureText()).c_str());
    } else {
      const int64_t heap = HeapBytesInUse() - heap_before;
      std::string text = watcher->BackendName() + " watching " + std::to_string(folders) +
                         " folders: heap +" + FormatBytes(static_cast<double>(heap));
      if (kind == WatchBackendKind::kInotify && slab_before >= 0) {
        text += ", kernel slab +" + FormatBytes(static_cast<double>(KernelSlabBytes() - slab_before)) +
                " (machine-wide, approximate)";
      }
      AddNote(name + " memory", text);
    }
    // Stop it and wait for its end, so that runs never overlap: the stop is
    // noticed within one wait period (1000 ms).
    watcher->Detach();
    watcher->Terminate();
    while (!watcher->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state.ResumeTiming();
    if (reached != kMonWatching) break;
  }
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const int folders = options.small ? 100 : 100000;
  const std::string root = options.scratch + "/tree";
  WriteFolderTree(root, folders);
  const size_t listed = ListTree(root);  // also warms the caches for every run below
  AddNote("watcher data",
          "a tree of " + std::to_string(listed - 1) + " folders below its root, 1000 to a group");

  benchmark::RegisterBenchmark("watcher/floor_list_tree",
                               [root](benchmark::State& state) {
                                 for (auto _ : state) benchmark::DoNotOptimize(ListTree(root));
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("watcher/start_inotify",
                               [root, listed](benchmark::State& state) {
                                 StartWatcher(state, root, WatchBackendKind::kInotify, "watcher inotify",
                                              listed);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("watcher/start_polling",
                               [root, listed](benchmark::State& state) {
                                 StartWatcher(state, root, WatchBackendKind::kPolling, "watcher polling",
                                              listed);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);

  AddRatio("watcher start on " + std::to_string(listed - 1) + " folders, inotify", "watcher/start_inotify",
           "watcher/floor_list_tree", 3.0, Goal::kAtMost, Clock::kReal);
  // The polling backend has no target of its own: it is reported for scale.
  AddRatio("watcher start on " + std::to_string(listed - 1) + " folders, polling", "watcher/start_polling",
           "watcher/floor_list_tree", 0, Goal::kNone, Clock::kReal);
}

}  // namespace tovane::bench
