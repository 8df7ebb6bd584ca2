// The polling watcher's pure parts: the comparison rule, the snapshot diff,
// and which file systems get polled.
#include "monitoring/snapshot_diff.h"

#include <gtest/gtest.h>

#include "monitoring/watch_backend.h"

namespace tovane {
namespace {

// Leaves atime_ns, id and device as SnapshotEntry initialises them, so two entries built here
// differ only in the four values passed. Cases about access time or identity set those fields
// afterwards.
SnapshotEntry File(uint32_t mode, uint64_t size, int64_t mtime, int64_t ctime) {
  SnapshotEntry e;
  e.kind = SnapshotEntry::Kind::kFile;
  e.mode = mode;
  e.size = size;
  e.mtime_ns = mtime;
  e.ctime_ns = ctime;
  return e;
}

TEST(IsReportedChange, FollowsTheMetadataOnlyRule) {
  // The earlier state for each row: size 10, mtime and ctime both 1000. A row's outcome follows
  // from which of these moved and whether ctime still equals mtime.
  const SnapshotEntry base = File(0644, 10, 1000, 1000);
  struct Case {
    const char* name;
    SnapshotEntry after;
    bool reported;
  } cases[] = {
      {"nothing changed", base, false},
      {"mode changed (chmod), ctime with it", File(0444, 10, 1000, 2000), true},
      {"mode changed, same ctime (coarse clock)", File(0444, 10, 1000, 1000), true},
      {"ctime only: attributes, owner or an explicit access time", File(0644, 10, 1000, 2000), true},
      {"append: size, mtime and ctime", File(0644, 20, 2000, 2000), false},
      {"same-size overwrite: mtime and ctime", File(0644, 10, 2000, 2000), false},
      {"truncate to a smaller size", File(0644, 0, 2000, 2000), false},
      {"size alone (a server with coarse times)", File(0644, 20, 1000, 2000), false},
      {"append, then the access time set to now: ctime and atime one instant after the new mtime",
       [] {
         // Size and mtime moved as in the plain append, but ctime 2500 lies past mtime 2000 and
         // atime equals it. That match marks a separate attribute change after the write, so the
         // row is reported.
         SnapshotEntry e = File(0644, 20, 2000, 2500);
         e.atime_ns = 2500;
         return e;
       }(),
       true},
      {"append, then a read: atime alone moved after the new mtime",
       [] {
         // Here ctime equals the new mtime, 2000, so the write explains it. A later atime of 2500
         // is not enough by itself.
         SnapshotEntry e = File(0644, 20, 2000, 2000);
         e.atime_ns = 2500;
         return e;
       }(),
       false},
      {"modification time set back explicitly: ctime apart, atime untouched",
       [] {
         // ctime 2500 is apart from mtime 500, yet atime 1000 does not match ctime. A gap between
         // the two times is therefore not reported when mtime moved too.
         SnapshotEntry e = File(0644, 10, 500, 2500);
         e.atime_ns = 1000;
         return e;
       }(),
       false},
      {"times stepped back are changes too", File(0644, 10, 1000, 500), true},
      {"file became a folder",
       [] {
         // All numbers equal the base, so the kind alone must decide.
         SnapshotEntry e = File(0644, 10, 1000, 1000);
         e.kind = SnapshotEntry::Kind::kFolder;
         return e;
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsReportedChange(base, c.after), c.reported);
  }
}

TEST(DiffSnapshots, CountsAddedRemovedAndReportedChanges) {
  // Keys are paths relative to the watched root, with "" for the root itself.
  Snapshot before = {
      {"", File(0755, 0, 1, 1)},      {"a", File(0644, 1, 1, 1)},     {"b", File(0644, 1, 1, 1)},
      {"sub/c", File(0644, 1, 1, 1)}, {"sub/d", File(0644, 1, 1, 1)},
  };
  struct Case {
    const char* name;
    Snapshot after;
    // Values are added, removed, changed, replaced; rows that give three leave replaced at zero.
    SnapshotDiff expected;
  } cases[] = {
      {"identical", before, {0, 0, 0}},
      {"one added at the end",
       [&] {
         Snapshot s = before;
         s["sub/e"] = File(0644, 1, 1, 1);
         return s;
       }(),
       {1, 0, 0}},
      {"one added at the start and one removed in the middle",
       [&] {
         Snapshot s = before;
         // "0" sorts after "" and before "a", so the extra key comes ahead of keys present on both
         // sides, and "b" then goes missing between two that match.
         s["0"] = File(0644, 1, 1, 1);
         s.erase("b");
         return s;
       }(),
       {1, 1, 0}},
      {"content written to two files",
       [&] {
         Snapshot s = before;
         s["a"] = File(0644, 5, 2, 2);
         // Same size as before; only the times moved from 1 to 2, which still counts as a content
         // write and not as a reported change.
         s["sub/d"] = File(0644, 1, 2, 2);
         return s;
       }(),
       {0, 0, 0}},
      {"chmod of one file, write to another",
       [&] {
         Snapshot s = before;
         // Mode and ctime moved while size and mtime stayed, so this entry gives the single
         // change; the write to "b" adds none.
         s["a"] = File(0400, 1, 1, 2);
         s["b"] = File(0644, 9, 2, 2);
         return s;
       }(),
       {0, 0, 1}},
      {"everything gone", Snapshot{}, {0, 5, 0}},
      {"a file replaced by rename: another inode, size and times as a write left them",
       [&] {
         Snapshot s = before;
         s["a"] = File(0644, 5, 2, 2);
         // Without the new id this row would equal the content write to "a" above and count
         // nothing. With it, one file left and another arrived: added 1, removed 1, replaced 1,
         // changed 0.
         s["a"].id = 77;
         return s;
       }(),
       {1, 1, 0, 1}},
      {"a folder now on another file system, same inode number",
       [&] {
         Snapshot s = before;
         // Inode numbers are unique only within one file system, so identity needs the device as
         // well as the id.
         s["sub/c"].device = 9;
         return s;
       }(),
       {1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnapshotDiff d = DiffSnapshots(before, c.after);
    EXPECT_EQ(d.added, c.expected.added);
    EXPECT_EQ(d.removed, c.expected.removed);
    EXPECT_EQ(d.changed, c.expected.changed);
    EXPECT_EQ(d.replaced, c.expected.replaced);
    EXPECT_EQ(d.Any(), c.expected.Any());
  }
}

TEST(ChooseBackendForFsType, PollsNetworkFileSystemsOnly) {
  struct Case {
    const char* name;
    // Unsigned and 64 bits wide, so that values with the top bit of 32 set, such as 0xFF534D42,
    // stay positive and compare equal. The match must be exact: 9p and tmpfs differ only by 3 yet
    // get different backends.
    uint64_t magic;
    WatchBackendKind expected;
  } cases[] = {
      {"cifs", 0xFF534D42, WatchBackendKind::kPolling},
      {"smb2/smb3", 0xFE534D42, WatchBackendKind::kPolling},
      {"smb", 0x517B, WatchBackendKind::kPolling},
      {"nfs", 0x6969, WatchBackendKind::kPolling},
      {"fuse", 0x65735546, WatchBackendKind::kPolling},
      {"ceph", 0x00C36400, WatchBackendKind::kPolling},
      {"9p", 0x01021997, WatchBackendKind::kPolling},
      {"ext4", 0xEF53, WatchBackendKind::kInotify},
      {"tmpfs", 0x01021994, WatchBackendKind::kInotify},
      {"xfs", 0x58465342, WatchBackendKind::kInotify},
      {"btrfs", 0x9123683E, WatchBackendKind::kInotify},
      {"overlayfs", 0x794C7630, WatchBackendKind::kInotify},
      {"unknown zero", 0, WatchBackendKind::kInotify},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // inotify sees only changes made through the local kernel, so another client's writes to a
    // share need polling. A type that is not recognised, like the zero row, falls to inotify.
    EXPECT_EQ(ChooseBackendForFsType(c.magic), c.expected);
  }
}

}  // namespace
}  // namespace tovane
