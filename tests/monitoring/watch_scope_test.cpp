// A watch narrowed to the storage root's own entries and the selected day's
// folders (WatchScope), with real folders, real inotify and the polling
// backend. Windows keeps its native whole-subtree notification, so none of
// this runs there.
#include <gtest/gtest.h>

#include "monitoring/watch_backend.h"

#if !defined(_WIN32)
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "monitoring/tree_snapshot.h"
#include "monitoring/watcher_probe.h"
#include "support/temp_dir.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const WatchScope kDay{"d20261215"};

TEST(WatchScope, EntersTheFoldersOfThePrefixWithoutRegardToCase) {
  struct Case {
    const char* prefix;
    const char* name;
    bool enters;
  } cases[] = {
      {"d20261215", "d20261215 0001", true},
      {"d20261215", "D20261215 0001", true},
      {"d20261215", "d20261215", true},
      {"d20261215", "d20261214 0001", false},
      {"d20261215", "x d20261215", false},
      {"d20261215", "d2026121", false},
      {"", "anything", true},
      {"sub/d2026", "other", true},  // not a name: the whole tree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " / " + c.name);
    EXPECT_EQ(WatchScope{c.prefix}.EntersRootFolder(c.name), c.enters);
  }
}

// From the start of one pass to the next: a second at least, and eight times
// the time the pass's listings took, added up.
TEST(WatchScope, PollingPassesArePacedByTheTimeTheirListingsTake) {
  EXPECT_EQ(PollPassGap(0ms), 1s);
  EXPECT_EQ(PollPassGap(100ms), 1s);
  EXPECT_EQ(PollPassGap(125ms), 1s);
  EXPECT_EQ(PollPassGap(150ms), 1200ms);
  EXPECT_EQ(PollPassGap(5s), 40s);
}

TEST(WatchScope, ASnapshotListsTheRootAndOnlyTheDaysFolders) {
  TempDir dir;
  WriteBytes(dir / "d20261214 0001" / "a.out", "x");
  WriteBytes(dir / "D20261215 0001" / "sub" / "b.out", "x");
  WriteBytes(dir / "Config.ini", "x");
  Snapshot snapshot;
  ASSERT_EQ(TakeTreeSnapshot(dir.path().string(), nullptr, &snapshot, kDay).status,
            TreeSnapshotResult::Status::kOk);
  std::vector<std::string> keys;
  for (const auto& [key, entry] : snapshot) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"", "Config.ini", "D20261215 0001", "D20261215 0001/sub",
                                            "D20261215 0001/sub/b.out", "d20261214 0001"}));
}

// The day's folders listed many at a time give the snapshot that listing
// them one after another gives, whatever the scope; a folder that vanished
// since the last pass is gone from both. (What a pass could not read is
// carried over in either way: tests/monitoring/namespace_test.cpp.)
TEST(WatchScope, ASnapshotReadManyFoldersAtOnceIsTheSame) {
  TempDir dir;
  for (int order = 1; order <= 40; ++order) {
    const std::string folder = "D20261215 " + std::to_string(1000 + order);
    WriteBytes(dir / folder / "a.out", std::string(static_cast<size_t>(order), 'x'));
    if (order % 5 == 0) WriteBytes(dir / folder / "sub" / "deeper" / "b.src", "x");
    WriteBytes(dir / ("d20261214 " + std::to_string(1000 + order)) / "old.out", "x");
  }
  WriteBytes(dir / "Config.ini", "x");
  Snapshot previous;
  ASSERT_EQ(TakeTreeSnapshot(dir.path().string(), nullptr, &previous).status, TreeSnapshotResult::Status::kOk);
  fs::remove_all(dir / "D20261215 1007");
  // A listing moves a changed folder's access time (relatime): one pass
  // first, so that the passes compared list folders already listed.
  Snapshot settle;
  TakeTreeSnapshot(dir.path().string(), nullptr, &settle);
  for (const WatchScope& scope : {WatchScope{}, kDay}) {
    SCOPED_TRACE("scope '" + scope.subfolder_prefix + "'");
    Snapshot one_at_a_time;
    ASSERT_EQ(TakeTreeSnapshot(dir.path().string(), &previous, &one_at_a_time, scope, 1).status,
              TreeSnapshotResult::Status::kOk);
    EXPECT_EQ(one_at_a_time.count("D20261215 1007"), 0u);
    EXPECT_EQ(one_at_a_time.count("D20261215 1005/sub/deeper/b.src"), 1u);
    EXPECT_EQ(one_at_a_time.count("d20261214 1001/old.out"), scope.subfolder_prefix.empty() ? 1u : 0u);
    for (int requests : {4, 16}) {
      SCOPED_TRACE("requests " + std::to_string(requests));
      Snapshot many;
      const TreeSnapshotResult r = TakeTreeSnapshot(dir.path().string(), &previous, &many, scope, requests);
      ASSERT_EQ(r.status, TreeSnapshotResult::Status::kOk);
      EXPECT_EQ(r.folders_carried_over, 0u);
      EXPECT_EQ(many, one_at_a_time);
    }
  }
}

// The inotify watches this process holds, from its inotify descriptors'
// fdinfo (one "inotify wd:" line per watch).
size_t InotifyWatchesOfThisProcess() {
  size_t watches = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(fd.path(), ec).string() != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    for (std::string line; std::getline(info, line);) watches += line.rfind("inotify wd:", 0) == 0;
  }
  return watches;
}

class ScopedWatcherTest : public ::testing::TestWithParam<WatchBackendKind> {};

TEST_P(ScopedWatcherTest, OlderDaysAreNotHeardTheDayAndTheRootAre) {
  TempDir dir;
  fs::create_directories(dir / "d20261214 0001" / "sub");  // an older day
  fs::create_directories(dir / "D20261215 0001" / "sub");  // the day, in another case
  WatcherProbe probe;
  probe.Start(dir.str(), GetParam(), kDay);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
  if (GetParam() == WatchBackendKind::kInotify) {
    EXPECT_EQ(InotifyWatchesOfThisProcess(), 3u);  // the root, the day's folder and its subfolder
  }
  probe.PumpFor(1200ms);  // past the first polling pass
  ASSERT_EQ(probe.changes, 0);

  WriteBytes(dir / "d20261214 0001" / "late.out", "x");
  WriteBytes(dir / "d20261214 0001" / "sub" / "late.out", "x");
  probe.PumpFor(std::chrono::duration_cast<std::chrono::milliseconds>(kQuietWindow));
  EXPECT_EQ(probe.changes, 0) << "a change in an older day's folder was reported";

  WriteBytes(dir / "D20261215 0001" / "sub" / "new.out", "x");
  ASSERT_TRUE(probe.PumpUntilChanges(1));
  probe.PumpUntilQuiet();

  // New folders in the root are root entries: both are reported, and only
  // the day's is entered.
  fs::create_directory(dir / "d20261214 0002");
  fs::create_directory(dir / "d20261215 0002");
  int before = probe.changes;
  ASSERT_TRUE(probe.PumpUntilChanges(before + 1));
  probe.PumpUntilQuiet();
  before = probe.changes;
  WriteBytes(dir / "d20261214 0002" / "x.out", "x");
  probe.PumpFor(std::chrono::duration_cast<std::chrono::milliseconds>(kQuietWindow));
  EXPECT_EQ(probe.changes, before) << "a new older day's folder was entered";
  WriteBytes(dir / "d20261215 0002" / "x.out", "x");
  ASSERT_TRUE(probe.PumpUntilChanges(before + 1));
  probe.PumpUntilQuiet();

  before = probe.changes;
  WriteBytes(dir / "Break.txt", "x");  // any new entry of the root
  EXPECT_TRUE(probe.PumpUntilChanges(before + 1));
  EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
}

INSTANTIATE_TEST_SUITE_P(LinuxBackends, ScopedWatcherTest,
                         ::testing::Values(WatchBackendKind::kInotify, WatchBackendKind::kPolling),
                         [](const auto& p) { return std::string(BackendLabel(p.param)); });

}  // namespace
}  // namespace tovane::testing
#endif
