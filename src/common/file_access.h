#pragma once
// File access over stored paths (see paths.h). Every file is opened, read and
// closed within one call.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/system_fault.h"

namespace tovane {

// A file that could not be opened, read, written or deleted; what() names it.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& reason);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// How others may use the file while it is open. On Windows this is the share
// mode of the open (a file the printer's software holds open for writing then
// fails to open); elsewhere there is no such lock and both behave alike.
// kShareRead lets other readers in at the same time: the monitor's own
// readers (the rebuild, storage info listings) run on threads of their own
// now and must not lock each other out of a file.
enum class Sharing { kExclusive, kShareRead };

// The whole file. Throws FileError when it cannot be opened or read, or is a
// folder. `max_bytes` bounds what a hostile file can make us allocate.
std::string ReadWholeFile(const std::string& path, Sharing sharing = Sharing::kShareRead,
                          uint64_t max_bytes = uint64_t{1} << 30);

// Up to `count` bytes from `offset` (fewer when the file ends first).
// nullopt when the file cannot be opened or is a folder.
std::optional<std::string> ReadFileRange(const std::string& path, uint64_t offset, uint64_t count,
                                         Sharing sharing = Sharing::kShareRead);

// Where a write may land.
//  - kFollowLinks: a file the user names or keeps where they like (a chart,
//    a thumbnail, a saved CSV, Config.ini): a symbolic link is followed and
//    the file it leads to is replaced, so the link stays a link.
//  - kPlainFile: a file in the shop's own folders (the daily report in the
//    working folder, Break.txt in an order folder on the printer's share,
//    which others can write): only a regular file that is no symbolic link,
//    or a new file, is written. A link, a device, a named pipe is refused
//    with FileError: a link planted there must never make us rewrite the
//    file it points to, nor write a record outside its folder.
enum class WriteTarget { kFollowLinks, kPlainFile };

// Replaces the file's content as one step: the bytes go to a new temporary
// file in the same folder, are flushed to the disk, and that file is renamed
// over the old one. Readers see the old file or the new one, never a part;
// of writers racing on one file, one whole file wins. On failure (a full
// disk, a folder we may not write) the temporary file is removed, the old
// file is byte for byte what it was, and FileError names the file. The new
// file keeps the old one's permission bits (Windows: its attributes).
//
// Only a regular file (or a new one) is ever replaced. A device, a named pipe
// or a path in the system's own folders (/dev, /proc: /dev/stdout is the
// process's output, whatever that is) is written through, opened and written
// in place as a shell's redirection writes it (Windows: devices such as NUL,
// and named pipes); replacing it would swap a system file for a plain one,
// as root even /dev/null. Such a write is not atomic and cannot be: it is the
// device's. With kPlainFile these are refused instead.
void WriteWholeFile(const std::string& path, std::string_view bytes,
                    WriteTarget target = WriteTarget::kFollowLinks);

// What a kPlainFile write checks before it touches anything: throws the
// FileError of its refusal when the path is a symbolic link or stands for
// something else than a regular file (a device, a named pipe); a regular
// file, a folder or nothing passes.
void CheckPlainFileTarget(const std::string& path);

// Whether the path names a symbolic link (Windows: any reparse point, a
// junction among them), without following it. False when nothing is there.
bool IsSymbolicLink(const std::string& path);

bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);  // a folder

// What stands at a path, telling "nothing there" from "cannot tell": a
// folder we may not search, a symbolic link loop or an unreachable share is
// kError with the system's reason, never kMissing.
enum class PathKind { kMissing, kFile, kFolder, kError };
struct PathProbe {
  PathKind kind = PathKind::kMissing;
  std::string reason;                   // kError only: the system's words
  FaultKind fault = FaultKind::kOther;  // kError only: what kind of trouble
};
PathProbe ProbePath(const std::string& path);

// Deletes a file; false when it was missing or could not be deleted.
bool DeleteFileAt(const std::string& path);
// The same, saying why: kFailed leaves the system's reason in `reason`.
enum class DeleteOutcome { kDeleted, kMissing, kFailed };
DeleteOutcome DeleteFileAt(const std::string& path, std::string& reason);

}  // namespace tovane
