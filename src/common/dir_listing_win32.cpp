#include <windows.h>

#include "common/code_page.h"
#include "common/dir_listing.h"
#include "common/paths.h"

namespace tovane {

// On Windows the volume's own order is the printer's order: no sorting.
FolderListing TryListFolder(const std::string& folder) {
  FolderListing listing;
  std::vector<DirEntry>& entries = listing.entries;
  std::string pattern = ToSystemPath(folder);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern.push_back('\\');
  pattern.push_back('*');
  const std::u16string wide16 = Utf8ToUtf16(pattern);
  const std::wstring wide(wide16.begin(), wide16.end());
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(wide.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A drive's root has no "." entry: an empty one finds nothing at all.
    if (err == ERROR_FILE_NOT_FOUND) return listing;
    listing.status = err == ERROR_PATH_NOT_FOUND ? FolderListing::Status::kMissing : FolderListing::Status::kError;
    if (err != ERROR_PATH_NOT_FOUND) listing.reason = "Windows error " + std::to_string(err);
    return listing;
  }
  do {
    const std::wstring w(fd.cFileName);
    if (w == L"." || w == L"..") continue;
    DirEntry e;
    e.name = Utf16ToUtf8(std::u16string(w.begin(), w.end()));
    e.is_dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  const DWORD end = GetLastError();
  FindClose(h);
  if (end != ERROR_NO_MORE_FILES) {
    listing.status = FolderListing::Status::kError;
    listing.reason = "Windows error " + std::to_string(end);
    entries.clear();
  }
  return listing;
}

std::vector<DirEntry> ListFolder(const std::string& folder) { return TryListFolder(folder).entries; }

}  // namespace tovane
