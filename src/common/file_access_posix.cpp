#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/file_access.h"
#include "common/paths.h"

namespace tovane {

namespace {

// An open descriptor that is closed on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Reason(int err) { return std::strerror(err); }

// Opens a regular file for reading; -1 (errno set) for anything else. The open
// does not block: a named pipe or device standing where a printer file should
// be would otherwise hang the window's thread in open() or read().
int OpenForReading(const std::string& sys) {
  const int fd = ::open(sys.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool dir = S_ISDIR(st.st_mode);
    ::close(fd);
    errno = dir ? EISDIR : EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

std::string ReadWholeFile(const std::string& path, Sharing /*sharing*/, uint64_t max_bytes) {
  const std::string sys = ToSystemPath(path);
  Fd fd(OpenForReading(sys));
  if (fd.get() < 0) throw FileError(path, "cannot open file (" + Reason(errno) + ")");
  // Read straight into the result, sized from the file; a file that grows
  // while we read (the printer appending to its log) is read on until its end.
  std::string data;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
    if (static_cast<uint64_t>(st.st_size) > max_bytes) throw FileError(path, "file too large");
  }
  size_t got = 0;
  data.resize(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 1);
  for (;;) {
    if (got == data.size()) {
      if (data.size() >= max_bytes) throw FileError(path, "file too large");
      data.resize(static_cast<size_t>(std::min<uint64_t>(max_bytes, uint64_t{data.size()} * 2 + 65536)));
    }
    const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, "cannot read file (" + Reason(errno) + ")");
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

std::optional<std::string> ReadFileRange(const std::string& path, uint64_t offset, uint64_t count,
                                         Sharing /*sharing*/) {
  // A rebuild of the orders table reads tens of thousands of these small
  // ranges on the UI thread, so this takes no fstat to refuse what is not a
  // regular file: the non-blocking open cannot hang on a named pipe or device,
  // and pread itself refuses a folder (EISDIR) and a pipe (ESPIPE). That
  // saves one system call of the four that each range would cost.
  Fd fd(::open(ToSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  std::string data(static_cast<size_t>(count), '\0');
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd.get(), data.data() + got, static_cast<size_t>(count - got),
                              static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

namespace {

// A name for the temporary file beside `target`: hidden, unique to this
// process and call, and ending in ".tmp", so that no name the printer's
// folders are searched for (*.ppc, *.ord, *Thm.bmp, Break.txt) matches it
// while it briefly exists.
std::string TempNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const size_t cut = target.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "" : target.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  return folder + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(tick % 1000000) + ".tmp";
}

// A file reached through a symbolic link is replaced where it lies, so the
// link stays a link (a Config.ini kept elsewhere and linked in stays there).
// A dangling link is replaced by the file itself.
std::string ReplaceTarget(const std::string& sys) {
  struct stat st {};
  if (::lstat(sys.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return sys;
  char* real = ::realpath(sys.c_str(), nullptr);
  if (real == nullptr) return sys;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Whether `sys`, or a symbolic link on the way to what it names, lies in the
// system's own folders /dev and /proc. There a name is not a file of ours:
// /dev/stdout leads through /proc/self/fd/1 to whatever the process writes
// to, which may be a regular file the shell holds open; replacing it would
// leave the shell writing to a file that no longer has a name (and, as
// root, would put a plain file in /dev).
bool InSystemFolders(std::string sys) {
  for (int hop = 0; hop < 40; ++hop) {
    const size_t cut = sys.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : sys.substr(0, cut));
    const std::string name = cut == std::string::npos ? sys : sys.substr(cut + 1);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return false;
    std::string full(real);
    std::free(real);
    full += (full.back() == '/' ? "" : "/") + name;
    if (full.starts_with("/dev/") || full.starts_with("/proc/")) return true;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    // The size lstat gives a link is its text's length, but /proc's links
    // say 0 or 64: read into room for any path and refuse a cut one.
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(full.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
    link.resize(static_cast<size_t>(n));
    sys = link.front() == '/' ? link : full.substr(0, full.find_last_of('/') + 1) + link;
  }
  return false;
}

// Writes every byte to `fd`, again after an interrupted call. Returns the
// error number of a write that failed, or 0.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Writes the bytes into what stands at `sys` as it is: a device, a named pipe
// (which waits for its reader, as a shell's redirection does), a file in /dev
// or /proc.
void WriteThrough(const std::string& path, const std::string& sys, std::string_view bytes) {
  const auto fail = [&path](int err) { throw FileError(path, "cannot write file (" + Reason(err) + ")"); };
  int raw = -1;
  do {
    raw = ::open(sys.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) fail(errno);
  Fd fd(raw);
  if (const int err = WriteAll(fd.get(), bytes)) fail(err);
  // A device may report its failure only when its data leaves (a full disk
  // behind /dev/stdout, a file system that writes on close).
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
}

// The temporary file, removed on every way out unless it became the file.
class TempFile {
 public:
  explicit TempFile(std::string name) : name_(std::move(name)) {}
  ~TempFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Keep() { name_.clear(); }

 private:
  std::string name_;
};

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes, WriteTarget where) {
  const std::string sys = ToSystemPath(path);
  const auto fail = [&path](int err) { throw FileError(path, "cannot write file (" + Reason(err) + ")"); };
  struct stat seen {};
  const bool exists = ::stat(sys.c_str(), &seen) == 0;
  if (where == WriteTarget::kPlainFile) {
    CheckPlainFileTarget(path);
  } else if (exists && !S_ISDIR(seen.st_mode) && (!S_ISREG(seen.st_mode) || InSystemFolders(sys))) {
    WriteThrough(path, sys, bytes);
    return;
  }

  const std::string target = where == WriteTarget::kPlainFile ? sys : ReplaceTarget(sys);
  struct stat old {};
  const bool had_old = ::stat(target.c_str(), &old) == 0;
  if (had_old && S_ISDIR(old.st_mode)) fail(EISDIR);

  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = TempNameBeside(target);
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) fail(errno);
  TempFile guard(temp);
  {
    Fd fd(raw);
    if (had_old) {
      // The shop's file keeps its owner where we may set it (we run as root)
      // and its permission bits; a file system without them (vfat, some
      // shares) refuses both, and the new file then has what it gives.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
      }
      [[maybe_unused]] const int ignored = ::fchmod(fd.get(), old.st_mode & 07777);
    }
    if (const int err = WriteAll(fd.get(), bytes)) fail(err);
    // On the disk before the rename makes it the file: after a power cut the
    // name leads to the old content or the whole new one.
    if (::fsync(fd.get()) != 0) fail(errno);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
  guard.Keep();
  // The rename itself reaches the disk with the folder; a folder that cannot
  // be synced (some network file systems) still holds the new file.
  const size_t cut = target.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : target.substr(0, cut + 1);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void CheckPlainFileTarget(const std::string& path) {
  const std::string sys = ToSystemPath(path);
  struct stat st {};
  if (::lstat(sys.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) throw FileError(path, "refusing to write: the file is a symbolic link");
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    throw FileError(path, "refusing to write: the file is a device or named pipe");
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(ToSystemPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(ToSystemPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PathProbe ProbePath(const std::string& path) {
  struct stat st {};
  if (::stat(ToSystemPath(path).c_str(), &st) == 0) {
    return PathProbe{S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile, {}};
  }
  // A path through a file ("log.csv/x") leads nowhere, as on Windows, where
  // it is "path not found".
  if (errno == ENOENT || errno == ENOTDIR) return PathProbe{PathKind::kMissing, {}};
  const SystemFault fault = FaultOf(errno);
  return PathProbe{PathKind::kError, fault.text, fault.kind};
}

bool DeleteFileAt(const std::string& path) { return ::unlink(ToSystemPath(path).c_str()) == 0; }

DeleteOutcome DeleteFileAt(const std::string& path, std::string& reason) {
  if (::unlink(ToSystemPath(path).c_str()) == 0) return DeleteOutcome::kDeleted;
  if (errno == ENOENT || errno == ENOTDIR) return DeleteOutcome::kMissing;
  reason = Reason(errno);
  return DeleteOutcome::kFailed;
}

}  // namespace tovane
