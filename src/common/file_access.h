#pragma once
// File access over stored paths (see paths.h). Every file is opened, read and
// closed within one call.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Replaces the file's content as one step: the bytes go to a new temporary
// file in the same folder, are flushed to the disk, and that file is renamed
// over the old one. Readers see the old file or the new one, never a part;
// of writers racing on one file, one whole file wins. On failure (a full
// disk, a folder we may not write) the temporary file is removed, the old
// file is byte for byte what it was, and FileError names the file. The new
// file keeps the old one's permission bits (Windows: its attributes); a file
// reached through a symbolic link is replaced at the link's target.
void WriteWholeFile(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);  // a folder

// What stands at a path, telling "nothing there" from "cannot tell": a
// folder we may not search, a symbolic link loop or an unreachable share is
// kError with the system's reason, never kMissing.
enum class PathKind { kMissing, kFile, kFolder, kError };
struct PathProbe {
  PathKind kind = PathKind::kMissing;
  std::string reason;  // kError only
};
PathProbe ProbePath(const std::string& path);

// Deletes a file; false when it was missing or could not be deleted.
bool DeleteFileAt(const std::string& path);
// The same, saying why: kFailed leaves the system's reason in `reason`.
enum class DeleteOutcome { kDeleted, kMissing, kFailed };
DeleteOutcome DeleteFileAt(const std::string& path, std::string& reason);

}  // namespace tovane
