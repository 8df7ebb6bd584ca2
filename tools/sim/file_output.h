#pragma once
// How the simulator puts bytes on disk so that a reader never sees half a file,
// and how it tells the folder watchers that something happened.
//
// Every function throws IoError with one line naming the path on failure.
#include <filesystem>
#include <string>
#include <string_view>

namespace tovane::sim {

namespace fs = std::filesystem;

// Writes a new file (or replaces one) in place. For files nobody reads yet.
void WriteFile(const fs::path& path, std::string_view bytes);

// Writes the bytes to a fresh file in staging_dir and renames it over target.
// staging_dir must be on the same file system as target; the rename is atomic,
// so a reader sees the old file or the new one, never a mix.
void ReplaceFile(const fs::path& target, std::string_view bytes, const fs::path& staging_dir);

// Appends the bytes with one write() on an O_APPEND descriptor, so a reader
// sees whole lines only. The file must exist.
void AppendToFile(const fs::path& path, std::string_view bytes);

// Sets the last-access time of a file or folder to now, and sets its
// modification time again to the value it has. This is how the watchers learn
// of a change: plain content writes and renames are not among the changes they
// watch. Both times must be given: Linux reports a utimensat() that changes
// both as IN_ATTRIB, but one that changes the access time alone as IN_ACCESS,
// which the watchers leave out because every read raises it. On Windows the
// same call is a last-access change, which the watchers do notice (and, under
// Wine, an attribute change: see file_output_win32.cpp).
void TouchAccessTime(const fs::path& path);

// Creates the folder and its missing parents.
void MakeFolders(const fs::path& path);

// Reads a whole file.
std::string ReadWholeFile(const fs::path& path);

// A name for a scratch entry in staging_dir that is unique within this process.
fs::path StagingName(const fs::path& staging_dir, std::string_view stem);

// Holds an exclusive lock on a file for its lifetime (an advisory flock on
// POSIX, the file opened without sharing on Windows); throws IoError when
// another process holds it.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const fs::path& path);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;  // a HANDLE, kept without <windows.h> here
#else
  int fd_ = -1;
#endif
};

}  // namespace tovane::sim
