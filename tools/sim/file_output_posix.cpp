/*
 * Writes, reads, touches and locks files through POSIX calls, turning failures into IoError. New
 * files, replacements and appends share one write loop; a replacement first completes a scratch
 * file, then renames it over the target. Because cleanup calls may change errno, it is saved
 * before them. Descriptors are opened with O_CLOEXEC, so programs started by exec do not inherit
 * them.
 */
#include "file_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim_error.h"

namespace tovane::sim {

namespace {

[[noreturn]] void Fail(std::string_view what, const fs::path& path, int err) {
  throw IoError(std::string(what) + " '" + path.string() + "': " + std::strerror(err));
}

// Closes `fd` before throwing, so callers close it only after success. If write() takes 6 of 10
// bytes, the loop goes on with the remaining 4.
void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      Fail("cannot write", path, err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void WriteNew(const fs::path& path, std::string_view bytes, int extra_flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extra_flags, 0644);
  if (fd < 0) Fail("cannot create", path, errno);
  WriteAll(fd, bytes, path);
  // Some file systems report a delayed write error only at close, so its result counts as part of
  // the write.
  if (::close(fd) != 0) Fail("cannot write", path, errno);
}

}  // namespace

void WriteFile(const fs::path& path, std::string_view bytes) { WriteNew(path, bytes, O_TRUNC); }

void ReplaceFile(const fs::path& target, std::string_view bytes, const fs::path& staging_dir) {
  const fs::path scratch = StagingName(staging_dir, target.filename().string());
  // With O_EXCL an existing scratch name is an error and is not overwritten.
  WriteNew(scratch, bytes, O_EXCL);
  if (::rename(scratch.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(scratch.c_str());
    Fail("cannot replace", target, err);
  }
}

void AppendToFile(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path, errno);
  // One write() of a few hundred bytes to a regular file is not split by the
  // kernel; the loop only guards against a short write on a full disk.
  WriteAll(fd, bytes, path);
  if (::close(fd) != 0) Fail("cannot write", path, errno);
}

void TouchAccessTime(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Fail("cannot touch", path, errno);
  // The first entry is the access time, the second the modification time. UTIME_NOW sits in the
  // nanosecond field and makes the kernel ignore the 0 seconds.
  const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) Fail("cannot touch", path, errno);
}

void MakeFolders(const fs::path& path) {
  std::error_code ec;
  // An existing folder sets no error, so repeated calls succeed.
  fs::create_directories(path, ec);
  if (ec) throw IoError("cannot create folder '" + path.string() + "': " + ec.message());
}

std::string ReadWholeFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path, errno);
  std::string out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      Fail("cannot read", path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

fs::path StagingName(const fs::path& staging_dir, std::string_view stem) {
  static unsigned counter = 0;
  // The process id separates processes and the counter separates calls: "a.txt" may become
  // "a.txt.tmp-812-1", then "a.txt.tmp-812-2".
  return staging_dir /
         (std::string(stem) + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
}

ExclusiveLock::ExclusiveLock(const fs::path& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot open lock file", path, errno);
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // The destructor does not run when a constructor throws, so the descriptor must be closed
    // here.
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    // The message names the folder two levels up: "w/run/lock" gives "w".
    if (err == EWOULDBLOCK) throw IoError("another tovane-sim is already running on this world ('" +
                                          path.parent_path().parent_path().string() + "')");
    Fail("cannot lock", path, err);
  }
}

// Closing the descriptor releases the flock; the lock file itself stays on disk.
ExclusiveLock::~ExclusiveLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tovane::sim
