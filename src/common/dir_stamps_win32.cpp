#include <windows.h>

#include "common/dir_stamps.h"
#include "common/folder_search_win32.h"

namespace tovane {

namespace {

int64_t FileTimeNs(const FILETIME& t) {
  return static_cast<int64_t>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) * 100;
}

}  // namespace

// The same search as ListFolder (the volume's own order, no sorting); the
// search data carries the stamp, so it costs nothing beyond the listing.
StampedListing ListFolderStamped(const std::string& folder) {
  StampedListing out;
  const DWORD err = SearchFolder(folder, [&out](const WIN32_FIND_DATAW& fd, std::string name) {
    DirEntry e;
    e.name = std::move(name);
    e.is_dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    EntryStamp s;
    s.known = true;
    s.mode = fd.dwFileAttributes;
    s.size = (uint64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow;
    s.write_ns = FileTimeNs(fd.ftLastWriteTime);
    s.change_ns = FileTimeNs(fd.ftCreationTime);
    out.entries.push_back(std::move(e));
    out.stamps.push_back(s);
  });
  if (err == ERROR_SUCCESS) return out;
  out.entries.clear();
  out.stamps.clear();
  out.status = err == ERROR_PATH_NOT_FOUND ? FolderListing::Status::kMissing : FolderListing::Status::kError;
  if (err != ERROR_PATH_NOT_FOUND) out.reason = "Windows error " + std::to_string(err);
  return out;
}

int64_t FileClockNowNs() {
  FILETIME t;
  GetSystemTimePreciseAsFileTime(&t);
  return FileTimeNs(t);
}

}  // namespace tovane
