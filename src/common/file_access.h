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

// Replaces the file's content; throws FileError naming the file.
void WriteWholeFile(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);  // a folder
// Deletes a file; false when it was missing or could not be deleted.
bool DeleteFileAt(const std::string& path);

}  // namespace tovane
