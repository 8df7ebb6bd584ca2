#include <windows.h>

#include "common/code_page.h"
#include "common/dir_stamps.h"
#include "common/paths.h"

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
  std::string pattern = ToSystemPath(folder);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern.push_back('\\');
  pattern.push_back('*');
  const std::u16string wide16 = Utf8ToUtf16(pattern);
  const std::wstring wide(wide16.begin(), wide16.end());
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(wide.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::wstring w(fd.cFileName);
    if (w == L"." || w == L"..") continue;
    DirEntry e;
    e.name = Utf16ToUtf8(std::u16string(w.begin(), w.end()));
    e.is_dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    EntryStamp s;
    s.known = true;
    s.mode = fd.dwFileAttributes;
    s.size = (uint64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow;
    s.write_ns = FileTimeNs(fd.ftLastWriteTime);
    s.change_ns = FileTimeNs(fd.ftCreationTime);
    out.entries.push_back(std::move(e));
    out.stamps.push_back(s);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return out;
}

int64_t FileClockNowNs() {
  FILETIME t;
  GetSystemTimePreciseAsFileTime(&t);
  return FileTimeNs(t);
}

}  // namespace tovane
