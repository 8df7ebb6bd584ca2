#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string sys = ToSystemPath(path);
  Fd fd(::open(sys.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw FileError(path, "cannot write file (" + Reason(errno) + ")");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, "cannot write file (" + Reason(errno) + ")");
    }
    done += static_cast<size_t>(n);
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(ToSystemPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFileAt(const std::string& path) { return ::unlink(ToSystemPath(path).c_str()) == 0; }

}  // namespace tovane
