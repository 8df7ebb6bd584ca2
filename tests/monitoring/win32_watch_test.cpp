// The Windows backend, run in the Windows build (under Wine on our Linux
// machines): the same contract as the Linux backends on a real folder.
#ifdef _WIN32

#include <filesystem>

#include "monitoring/watcher_probe.h"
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

}  // namespace
}  // namespace tovane::testing

#endif  // _WIN32
