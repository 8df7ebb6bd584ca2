#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <utility>

#include "common/dir_stamps.h"
#include "common/paths.h"

namespace tovane {

namespace {

int64_t Nanoseconds(const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

}  // namespace

StampedListing ListFolderStamped(const std::string& folder) {
  StampedListing out;
  const std::string sys = ToSystemPath(folder);
  DIR* dir = ::opendir(sys.empty() ? "." : sys.c_str());
  if (dir == nullptr) {
    out.status = errno == ENOENT ? FolderListing::Status::kMissing : FolderListing::Status::kError;
    if (errno != ENOENT) out.reason = std::strerror(errno);
    return out;
  }
  const int fd = ::dirfd(dir);
  std::vector<DirEntry> entries;
  std::vector<EntryStamp> stamps;
  for (;;) {
    // readdir says "no more" and "failed" (a share gone mid-listing) alike,
    // apart from errno.
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      if (errno != 0) {
        out.status = FolderListing::Status::kError;
        out.reason = std::strerror(errno);
        ::closedir(dir);
        return out;
      }
      break;
    }
    const std::string_view name(d->d_name);
    if (name == "." || name == "..") continue;
    DirEntry e;
    e.name = std::string(name);
    EntryStamp s;
    // Links are followed, as ListFolder's folder test and the reads do: the
    // stamp is the one of what a read would open.
    struct stat st {};
    if (::fstatat(fd, d->d_name, &st, 0) == 0) {
      s.known = true;
      s.mode = static_cast<uint32_t>(st.st_mode);
      s.size = static_cast<uint64_t>(st.st_size);
      s.write_ns = Nanoseconds(st.st_mtim);
      s.change_ns = Nanoseconds(st.st_ctim);
      s.file_id = static_cast<uint64_t>(st.st_ino);
      s.device = static_cast<uint64_t>(st.st_dev);
      e.is_dir = S_ISDIR(st.st_mode);
    } else {
      // What ListFolder would say of an entry it cannot examine.
      e.is_dir = d->d_type == DT_DIR;
    }
    entries.push_back(std::move(e));
    stamps.push_back(s);
  }
  ::closedir(dir);
  // ListFolder's order, with each stamp travelling with its entry.
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return PrinterNameLess(entries[a].name, entries[b].name); });
  out.entries.reserve(order.size());
  out.stamps.reserve(order.size());
  for (size_t i : order) {
    out.entries.push_back(std::move(entries[i]));
    out.stamps.push_back(stamps[i]);
  }
  return out;
}

int64_t FileClockNowNs() {
  struct timespec t {};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return Nanoseconds(t);
}

}  // namespace tovane
