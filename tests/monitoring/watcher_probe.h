#pragma once
// Test support for the folder watcher: a watcher whose reports are recorded
// on the test's own thread, which plays the UI thread by pumping a
// TUiTaskQueue. Every wait is a deadline that the test polls towards, never a
// sleep that has to be exact.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitoring/mon_dir_thread.h"
#include "monitoring/ui_dispatcher.h"

namespace tovane::testing {

using namespace std::chrono_literals;

// Generous for a loaded two-core machine: the contract is "within about a
// second", the deadline only guards against hanging.
inline constexpr auto kReportDeadline = 8s;
// How long a negative case watches for a report that must not come: two wait
// periods and a polling pass, with room to spare.
inline constexpr auto kQuietWindow = 2500ms;

class WatcherProbe {
 public:
  WatcherProbe() = default;
  WatcherProbe(const WatcherProbe&) = delete;
  WatcherProbe& operator=(const WatcherProbe&) = delete;

  ~WatcherProbe() {
    if (!watcher) return;
    watcher->Detach();  // on the "UI" thread: nothing reaches this probe after this
    watcher->Terminate();
    // Let the thread end before the test does, so that no watcher of one test
    // is still running in the next; a detached watcher needs no pumping.
    auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
    while (!watcher->Finished() && std::chrono::steady_clock::now() < deadline) ui->WaitAndRun(20ms);
  }

  void Start(const std::string& path, WatchBackendKind backend, WatchScope scope = {}) {
    watcher = TMonDirThread::Create(
        path, [this](TMonDirThread* sender) { OnChange(sender); },
        [this](TMonDirThread* sender, uint8_t state) { OnState(sender, state); }, ui, backend,
        std::move(scope));
  }

  // Pumps the "UI" queue until `done` holds or the deadline passes.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kReportDeadline) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      ui->WaitAndRun(20ms);
    }
    return true;
  }
  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([] { return false; }, span);
  }
  bool PumpUntilState(uint8_t state) {
    return PumpUntil([&] { return !states.empty() && states.back() == state; });
  }
  bool PumpUntilChanges(int at_least) {
    return PumpUntil([&] { return changes >= at_least; });
  }
  // Pumps until the reports have stopped coming for one quiet window.
  void PumpUntilQuiet() {
    int seen = -1;
    while (seen != changes) {
      seen = changes;
      PumpFor(std::chrono::duration_cast<std::chrono::milliseconds>(kQuietWindow));
    }
  }
  bool WaitFinished() {
    return PumpUntil([&] { return watcher->Finished(); });
  }

  std::shared_ptr<TUiTaskQueue> ui = std::make_shared<TUiTaskQueue>();
  std::shared_ptr<TMonDirThread> watcher;
  // Written only by the reports, which run on the test's thread.
  std::vector<uint8_t> states;
  int changes = 0;
  bool wrong_sender = false;

 private:
  void OnChange(TMonDirThread* sender) {
    if (sender != watcher.get()) wrong_sender = true;
    ++changes;
  }
  void OnState(TMonDirThread* sender, uint8_t state) {
    if (sender != watcher.get()) wrong_sender = true;
    states.push_back(state);
  }
};

inline const char* BackendLabel(WatchBackendKind kind) {
  switch (kind) {
    case WatchBackendKind::kInotify:
      return "inotify";
    case WatchBackendKind::kPolling:
      return "polling";
    default:
      return "auto";
  }
}

}  // namespace tovane::testing
