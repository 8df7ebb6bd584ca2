#pragma once
// A folder listing with each entry's stamp: what the file system says of the
// entry without opening it (size, times, identity). A cache of what was read
// from a folder compares two such listings to tell whether anything in the
// folder may have changed since it was read.
//
// Contract: ListFolderStamped gives exactly the entries, names and order that
// ListFolder gives for the same folder at that moment, each with its stamp.
// An entry that could not be examined (it vanished after the listing, a
// dangling link, access denied) has a stamp with `known` false.
//
// What a stamp catches, and what it cannot:
//  - POSIX: the entry's type and mode bits, size, modification and change time
//    in nanoseconds, inode and device, following links as the reads do. The
//    change time cannot be set by any program: every write, rename over,
//    chmod or utime moves it, so an unchanged stamp means an unchanged file
//    unless two changes fell into one tick of the file system's clock (about
//    4 ms on ext4, 100 ns to 2 s elsewhere). That case is the caller's to
//    handle: a stamp whose times lie close to the moment of listing is not
//    proof of anything (see FileClockNowNs).
//  - Windows: the attributes, size, last-write time and creation time that a
//    listing returns (100 ns units); a listing carries no change time and no
//    file id. A program that writes a file and then sets its last-write time
//    back to the old value, keeping the size, goes unseen.
#include <cstdint>
#include <string>
#include <vector>

#include "common/dir_listing.h"

namespace tovane {

struct EntryStamp {
  bool known = false;  // false: the entry could not be examined
  uint32_t mode = 0;   // POSIX st_mode (type and permission bits); Windows file attributes
  uint64_t size = 0;
  int64_t write_ns = 0;   // POSIX modification time; Windows last-write time
  int64_t change_ns = 0;  // POSIX change time; Windows creation time
  uint64_t file_id = 0;   // POSIX inode; 0 on Windows
  uint64_t device = 0;    // POSIX device; 0 on Windows
  bool operator==(const EntryStamp&) const = default;
};

struct StampedListing {
  std::vector<DirEntry> entries;   // as ListFolder gives them
  std::vector<EntryStamp> stamps;  // stamps[i] belongs to entries[i]
  // As TryListFolder tells them: a folder that could not be listed is no
  // empty folder, and a cache must not take it for one.
  FolderListing::Status status = FolderListing::Status::kOk;
  std::string reason;  // kError only: the system's reason
};

// Every entry of the folder at `folder` (a stored path) with its stamp. An
// unreadable or missing folder gives an empty listing, as ListFolder does,
// with its status saying which.
StampedListing ListFolderStamped(const std::string& folder);

// The file system clock now, in the unit and epoch of EntryStamp's times
// (POSIX: nanoseconds since 1970; Windows: nanoseconds since 1601), read from
// this machine's clock. A network share's server keeps its own clock, which
// may differ from ours.
int64_t FileClockNowNs();

}  // namespace tovane
