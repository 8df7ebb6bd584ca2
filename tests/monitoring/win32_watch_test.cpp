// The Windows backend, run in the Windows build (under Wine on our Linux
// machines): the same contract as the Linux backends on a real folder.
#ifdef _WIN32

#include <windows.h>
// psapi after windows.h, whose types it uses.
#include <psapi.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "monitoring/watch_backend.h"
#include "monitoring/watcher_probe.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;

TEST(Win32Watch, MissingFolderReportsStartingThenFailed) {
  TempDir dir;
  WatcherProbe probe;
  probe.Start((dir / "missing").string() + "\\", WatchBackendKind::kAuto);
  ASSERT_TRUE(probe.WaitFinished());
  EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonFailed}));
  EXPECT_FALSE(probe.watcher->FailureText().empty());
  EXPECT_EQ(probe.watcher->BackendName(), "windows");
}

TEST(Win32Watch, ReportsANewFileAndStopsOnRequest) {
  TempDir dir;
  WatcherProbe probe;
  probe.Start(dir.path().string() + "\\", WatchBackendKind::kAuto);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
  WriteBytes(dir / "new.txt", "x");
  EXPECT_TRUE(probe.PumpUntilChanges(1));
  probe.watcher->Terminate();
  ASSERT_TRUE(probe.PumpUntilState(kMonStopped));
  ASSERT_TRUE(probe.WaitFinished());
  EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonWatching, kMonStopped}));
  EXPECT_EQ(WatcherBackendFor(dir.path().string()), "windows");
}

TEST(Win32Watch, DetachedWatcherEndsWithoutCallingItsOwner) {
  TempDir dir;
  WatcherProbe probe;
  probe.Start(dir.path().string(), WatchBackendKind::kAuto);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching));
  probe.watcher->Detach();
  WriteBytes(dir / "new.txt", "x");
  probe.watcher->Terminate();
  ASSERT_TRUE(probe.WaitFinished());
  EXPECT_EQ(probe.changes, 0);
  EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
}

SIZE_T CommittedBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PagefileUsage;
}

// The watch loop wakes once a second on a quiet folder. Those waits must cost
// nothing: re-arming a notification that has not fired queued one more
// request each time, which Wine holds (4 KB each) until the next change, so
// a quiet folder made the window grow without bound. After many quiet waits
// the notification still reports a change, and again after its re-arm.
TEST(Win32Watch, QuietWaitsCostNoMemoryAndChangesAreStillReported) {
  TempDir dir;
  std::unique_ptr<WatchBackend> watch =
      MakeWatchBackend(WatchBackendKind::kAuto, dir.path().string() + "\\", WatchScope{});
  ASSERT_TRUE(watch->Open()) << watch->FailureText();
  // A first round lets the process settle (the wait's own first allocations).
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(watch->Wait(1ms), WatchBackend::WaitResult::kTimeout) << watch->FailureText();
    ASSERT_TRUE(watch->Rearm()) << watch->FailureText();
  }
  const SIZE_T before = CommittedBytes();
  constexpr int kWaits = 2000;  // half an hour of a quiet folder
  for (int i = 0; i < kWaits; ++i) {
    ASSERT_EQ(watch->Wait(1ms), WatchBackend::WaitResult::kTimeout) << watch->FailureText();
    ASSERT_TRUE(watch->Rearm()) << watch->FailureText();
  }
  const SIZE_T after = CommittedBytes();
  // Before the fix: about 8 MB here. A bound well below that, well above noise.
  EXPECT_LT(after > before ? after - before : 0, SIZE_T{1} << 20)
      << "committed memory went from " << before / 1024 << " KB to " << after / 1024 << " KB over " << kWaits
      << " quiet waits";

  for (const char* name : {"first.txt", "second.txt"}) {
    SCOPED_TRACE(name);
    WriteBytes(dir / name, "x");
    WatchBackend::WaitResult result = WatchBackend::WaitResult::kTimeout;
    for (int i = 0; i < 50 && result == WatchBackend::WaitResult::kTimeout; ++i) {
      result = watch->Wait(100ms);
      ASSERT_TRUE(watch->Rearm()) << watch->FailureText();
    }
    EXPECT_EQ(result, WatchBackend::WaitResult::kChanged) << watch->FailureText();
  }
}

#ifdef TOVANE_SIM_EXE
// Runs tovane-sim.exe with the arguments; what it said, or the reason it
// did not run.
bool RunSimulator(const std::wstring& args, std::string& out) {
  const std::u8string tail = fs::path(args).u8string();
  const RunResult run = RunToEnd({.argv = {TOVANE_SIM_EXE},
                                  .env = {},
                                  .command_tail = std::string(reinterpret_cast<const char*>(tail.data()), tail.size())});
  out = run.out + run.err;
  return run.end.exit_status == 0;
}

// The simulator on a share, step by step, watched as the window watches it:
// the printer state through \\HOST\...\QDWatch\ and the order storage
// through its share path. Every printing step replaces RDStatus.sts and marks
// it; every new order is a folder renamed into storage and marked. The
// watcher of the folder a step marked must report it.
TEST(Win32Watch, EveryStepOfTheSimulatorIsReportedByTheWatcherOfTheFolderItMarks) {
  const char* unc_root = std::getenv("TOVANE_TEST_UNC_ROOT");
  if (!unc_root || !*unc_root) {
    GTEST_SKIP() << "needs the share \\\\HOST mapped to a folder named in TOVANE_TEST_UNC_ROOT "
                    "(scripts/cross-test does that under Wine)";
  }
  const fs::path world = fs::u8path(unc_root) / "HOST" / "sim-world";
  std::error_code ignored;
  fs::remove_all(world, ignored);
  std::string out;
  ASSERT_TRUE(RunSimulator(L"init \"" + world.wstring() + L"\" --orders 4 --seed 5", out)) << out;

  int printed = 0, taken = 0;
  {
    WatcherProbe state, storage;
    state.Start("\\\\HOST\\sim-world\\net\\MINILAB-PC\\QDWatch\\", WatchBackendKind::kAuto);
    storage.Start("\\\\HOST\\sim-world\\storage\\", WatchBackendKind::kAuto);
    ASSERT_TRUE(state.PumpUntilState(kMonWatching)) << state.watcher->FailureText();
    ASSERT_TRUE(storage.PumpUntilState(kMonWatching)) << storage.watcher->FailureText();

    for (int step = 0; step < 8; ++step) {
      const int state_before = state.changes, storage_before = storage.changes;
      ASSERT_TRUE(RunSimulator(L"run \"" + world.wstring() + L"\" --steps 1 --interval-ms 0", out)) << out;
      SCOPED_TRACE(out);
      if (out.find("printed order") != std::string::npos) {
        ++printed;
        EXPECT_TRUE(state.PumpUntilChanges(state_before + 1)) << "the printer state watcher missed the step";
      } else if (out.find("new order") != std::string::npos) {
        ++taken;
        EXPECT_TRUE(storage.PumpUntilChanges(storage_before + 1))
            << "the storage watcher missed the new order";
      }
    }
  }  // the watchers end before their folders go
  EXPECT_GT(printed, 0);
  EXPECT_GT(taken, 0);
  fs::remove_all(world, ignored);
}
#endif  // TOVANE_SIM_EXE

}  // namespace
}  // namespace tovane::testing

#endif  // _WIN32
