#pragma once
// The polling watcher's comparison: two snapshots of a folder tree, and
// whether what changed between them is something the watcher reports.
//
// The rule mirrors what the Windows notification listens for (creation,
// attributes, last-access time) and what it ignores (last-write time, size):
//   reported      - an entry that appeared or disappeared, or changed kind;
//                 - a changed mode (permission bits: the POSIX face of a
//                   Windows attribute such as read-only);
//                 - a changed ctime while mtime and size stayed the same: a
//                   change of the entry's metadata alone (attributes,
//                   owner, an explicitly set access time, a rename or link).
//                 - a write followed by an explicit access time within one
//                   pass: mtime moved, and ctime moved to another time than
//                   the new mtime, the very time the access time now has. A
//                   write sets mtime and ctime to one instant, and setting
//                   the access time to now stamps it and ctime alike.
//   not reported  - a content write. On Linux a write moves mtime and ctime
//                   together (and often the size), so a change that moved
//                   mtime or size counts as a write unless the rule above
//                   holds;
//                 - an access time that moved on its own: a plain read does
//                   that (relatime), our own rebuilds included, and reporting
//                   it would make every rebuild trigger the next one. An
//                   explicit access-time set also moves ctime and so is caught
//                   by the metadata rule (or the rule after a write above).
//   reported      - an entry that is another file than before under the same
//                   name (another inode or device): a file replaced by rename,
//                   as printers' software saves a log, is a name change, and
//                   is counted as one (the old file removed, the new added),
//                   however its size and times look.
// Known blind spot: `touch` (or utime) that sets mtime to a new value looks
// exactly like a same-size overwrite and is not reported by polling; the
// inotify backend does report it (IN_ATTRIB).
// Times are compared with "not equal" in nanoseconds, never "later than":
// clocks on a server may step back.
#include <cstdint>
#include <map>
#include <string>

namespace tovane {

struct SnapshotEntry {
  enum class Kind : uint8_t { kFile, kFolder, kOther };
  Kind kind = Kind::kFile;
  uint32_t mode = 0;  // permission bits with setuid, setgid and sticky; no type bits
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  int64_t atime_ns = 0;  // compared only with ctime, never on its own
  uint64_t id = 0;      // the file's identity under its name (inode); 0 when unknown
  uint64_t device = 0;  // the file system it lies on (st_dev)
  bool operator==(const SnapshotEntry&) const = default;
};

// Keyed by the path relative to the watched root ("" is the root itself,
// "a/b" below it); ordered so that two snapshots diff in one merge pass.
using Snapshot = std::map<std::string, SnapshotEntry>;

struct SnapshotDiff {
  size_t added = 0;
  size_t removed = 0;
  size_t changed = 0;  // entries on both sides with a reported change
  size_t replaced = 0;  // entries on both sides that are other files (also in added and removed)
  bool Any() const { return added + removed + changed > 0; }
};

// Whether `after` is another file than `before` under the same name.
bool IsReplacement(const SnapshotEntry& before, const SnapshotEntry& after);

// Whether the change from `before` to `after` of one entry is reported.
bool IsReportedChange(const SnapshotEntry& before, const SnapshotEntry& after);

SnapshotDiff DiffSnapshots(const Snapshot& before, const Snapshot& after);

}  // namespace tovane
