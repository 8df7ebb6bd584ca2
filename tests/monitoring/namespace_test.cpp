// What needs the kernel's help to set up: the inotify watch limit, an
// unmount, a folder we may not read, and an event queue that overflows.
//
// The first three run part of the test in a child process of this binary,
// started in a fresh user (and mount) namespace, so that nothing of the host
// changes: `unshare --user --map-root-user` lets the child lower
// /proc/sys/user/max_inotify_watches for itself and mount a tmpfs; a plain
// `unshare --user` makes it an unprivileged user for whom mode 000 means
// something. The child halves are disabled tests that only the parent runs.
// Linux namespaces and inotify only.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "monitoring/tree_snapshot.h"
#include "monitoring/watcher_probe.h"
#include "support/child_test.h"
#include "support/temp_dir.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool CanLowerWatchLimitInNamespace(std::string* why) {
  CommandResult r =
      RunCommand("unshare --user --map-root-user sh -c 'echo 3 > /proc/sys/user/max_inotify_watches'");
  if (r.status != 0)
    *why = "user namespaces with their own inotify limit are not available here: " + r.output;
  return r.status == 0;
}

void SetNamespaceWatchLimit(int limit) {
  std::ofstream out("/proc/sys/user/max_inotify_watches");
  out << limit;
  out.flush();
  ASSERT_TRUE(out) << "cannot set the namespace's inotify watch limit";
}

// --- the watch limit -------------------------------------------------------

TEST(InotifyWatchLimit, SetupBeyondTheLimitFailsAndSaysWhatIsNeeded) {
  std::string why;
  if (!CanLowerWatchLimitInNamespace(&why)) GTEST_SKIP() << why;
  ExpectChildPasses("unshare --user --map-root-user", "InotifyWatchLimitChild.DISABLED_SetupBeyondTheLimit");
}

TEST(InotifyWatchLimitChild, DISABLED_SetupBeyondTheLimit) {
  TempDir dir;
  // Thirteen folders (the root and twelve below it) against a limit of five.
  for (int i = 0; i < 4; ++i) fs::create_directories(dir / ("f" + std::to_string(i)) / "a" / "b");
  SetNamespaceWatchLimit(5);
  WatcherProbe probe;
  probe.Start(dir.str(), WatchBackendKind::kInotify);
  ASSERT_TRUE(probe.WaitFinished());
  // Never a watcher that claims to watch while part of the tree is blind.
  EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonFailed}));
  std::string text = probe.watcher->FailureText();
  EXPECT_NE(text.find("fs.inotify.max_user_watches is "), std::string::npos) << text;
  EXPECT_NE(text.find("this user namespace allows 5"), std::string::npos) << text;
  EXPECT_NE(text.find("needs 13 watches"), std::string::npos) << text;
}

TEST(InotifyWatchLimit, FoldersBeyondTheLimitLaterFailTheWatch) {
  std::string why;
  if (!CanLowerWatchLimitInNamespace(&why)) GTEST_SKIP() << why;
  ExpectChildPasses("unshare --user --map-root-user", "InotifyWatchLimitChild.DISABLED_GrowsBeyondTheLimit");
}

TEST(InotifyWatchLimitChild, DISABLED_GrowsBeyondTheLimit) {
  TempDir dir;
  fs::create_directories(dir / "a");
  SetNamespaceWatchLimit(4);
  WatcherProbe probe;
  probe.Start(dir.str(), WatchBackendKind::kInotify);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
  for (int i = 0; i < 5; ++i) fs::create_directories(dir / ("new" + std::to_string(i)));
  ASSERT_TRUE(probe.WaitFinished());
  EXPECT_EQ(probe.states.back(), kMonFailed);
  EXPECT_NE(probe.watcher->FailureText().find("fs.inotify.max_user_watches"), std::string::npos)
      << probe.watcher->FailureText();
}

// --- unmount ---------------------------------------------------------------

TEST(InotifyUnmount, RootUnmountedReportsFailed) {
  CommandResult probe_mount = RunCommand(
      "unshare --user --map-root-user --mount sh -c 'd=$(mktemp -d) && mount -t tmpfs none $d && umount $d "
      "&& rmdir "
      "$d'");
  if (probe_mount.status != 0)
    GTEST_SKIP() << "cannot mount in a user namespace here: " << probe_mount.output;
  ExpectChildPasses("unshare --user --map-root-user --mount", "InotifyUnmountChild.DISABLED_RootUnmounted");
}

TEST(InotifyUnmountChild, DISABLED_RootUnmounted) {
  TempDir dir;
  fs::create_directory(dir / "share");
  ASSERT_EQ(mount("none", (dir / "share").c_str(), "tmpfs", 0, nullptr), 0);
  fs::create_directories(dir / "share/sub");
  WatcherProbe probe;
  probe.Start((dir / "share").string(), WatchBackendKind::kInotify);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
  ASSERT_EQ(umount2((dir / "share").c_str(), MNT_DETACH), 0);
  ASSERT_TRUE(probe.WaitFinished());
  EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonWatching, kMonFailed}));
  EXPECT_NE(probe.watcher->FailureText().find("unmounted"), std::string::npos)
      << probe.watcher->FailureText();
}

// --- a folder we may not read ------------------------------------------------

// The parent (root here) builds the tree; the child, unprivileged, cannot
// read "locked" and can write only in "open".
struct UnreadableFixture {
  UnreadableFixture() {
    WriteBytes(dir / "locked/a.txt", "x");
    WriteBytes(dir / "locked/deep/b.txt", "x");
    WriteBytes(dir / "file.txt", "x");
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    fs::permissions(dir / "locked", fs::perms::none);
  }
  std::string Env() const { return "TOVANE_FIXTURE='" + dir.path().string() + "'"; }
  TempDir dir;
};

bool CanDropPrivileges(std::string* why) { return WrapperWorks("unshare --user", why); }

TEST(UnreadableFolder, PollingPassKeepsWhatItCannotReadInsteadOfDeletingIt) {
  std::string why;
  if (!CanDropPrivileges(&why)) GTEST_SKIP() << why;
  UnreadableFixture fixture;
  ExpectChildPasses("unshare --user", "UnreadableFolderChild.DISABLED_SnapshotCarriesOver", fixture.Env());
}

TEST(UnreadableFolderChild, DISABLED_SnapshotCarriesOver) {
  std::string root = Env("TOVANE_FIXTURE");
  ASSERT_FALSE(root.empty());
  ASSERT_NE(access((root + "/locked").c_str(), R_OK), 0) << "the child should not be able to read it";
  // What an earlier pass saw while the folder could still be read.
  Snapshot previous;
  TakeTreeSnapshot(root, nullptr, &previous);
  previous["locked/a.txt"] = SnapshotEntry{};
  previous["locked/deep"] = SnapshotEntry{SnapshotEntry::Kind::kFolder};
  previous["locked/deep/b.txt"] = SnapshotEntry{};

  // One folder at a time, and the root's folders listed several at once.
  for (int requests : {1, 4}) {
    SCOPED_TRACE("requests " + std::to_string(requests));
    Snapshot now;
    TreeSnapshotResult r = TakeTreeSnapshot(root, &previous, &now, {}, requests);
    EXPECT_EQ(r.status, TreeSnapshotResult::Status::kOk);
    EXPECT_EQ(r.folders_carried_over, 1u);
    EXPECT_EQ(now.count("locked/a.txt"), 1u);
    EXPECT_EQ(now.count("locked/deep/b.txt"), 1u);
    EXPECT_EQ(now.count("file.txt"), 1u);
    EXPECT_FALSE(DiffSnapshots(previous, now).Any());
  }
}

TEST(UnreadableFolder, WatchersSkipItAndWatchTheRest) {
  std::string why;
  if (!CanDropPrivileges(&why)) GTEST_SKIP() << why;
  UnreadableFixture fixture;
  ExpectChildPasses("unshare --user", "UnreadableFolderChild.DISABLED_WatchersWatchTheRest", fixture.Env());
}

TEST(UnreadableFolderChild, DISABLED_WatchersWatchTheRest) {
  std::string root = Env("TOVANE_FIXTURE");
  ASSERT_FALSE(root.empty());
  for (WatchBackendKind kind : {WatchBackendKind::kInotify, WatchBackendKind::kPolling}) {
    SCOPED_TRACE(BackendLabel(kind));
    WatcherProbe probe;
    probe.Start(root, kind);
    ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
    probe.PumpFor(1200ms);
    WriteBytes(fs::path(root) / "open" / (std::string("new-") + BackendLabel(kind)), "x");
    EXPECT_TRUE(probe.PumpUntilChanges(1));
    probe.PumpUntilQuiet();
    EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
  }
}

// --- the event queue overflows ---------------------------------------------

// The watcher is held in a report while more events arrive than the kernel
// queues; the folder made last is lost with the overflow. The overflow must
// count as a change and bring that folder under watch.
TEST(InotifyOverflow, CountsAsAChangeAndWatchesWhatWasMissed) {
  int queue_limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
  if (queue_limit <= 0 || queue_limit > 200000)
    GTEST_SKIP() << "max_queued_events is " << queue_limit << ", too many events to overflow in a test";
  TempDir dir;
  fs::create_directory(dir / "files");
  WatcherProbe probe;
  probe.Start(dir.str(), WatchBackendKind::kInotify);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching));

  WriteBytes(dir / "first.txt", "x");
  auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
  while (probe.ui->PendingCount() == 0 && std::chrono::steady_clock::now() < deadline) usleep(10000);
  ASSERT_EQ(probe.ui->PendingCount(), 1u);  // the watcher now waits for us
  for (int i = 0; i < queue_limit + 100; ++i) {
    int fd = open((dir / "files" / std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  fs::create_directories(dir / "late/deeper");

  ASSERT_TRUE(probe.PumpUntilChanges(2));  // the first report, then the overflow
  probe.PumpUntilQuiet();
  int before = probe.changes;
  WriteBytes(dir / "late/deeper/x.txt", "x");
  EXPECT_TRUE(probe.PumpUntilChanges(before + 1));
  EXPECT_EQ(probe.states.back(), kMonWatching);
}

}  // namespace
}  // namespace tovane::testing

#endif  // _WIN32
