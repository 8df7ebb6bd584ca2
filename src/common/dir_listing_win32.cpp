/*
 * Collects the entries that SearchFolder hands to the callback and turns its final error code into
 * the listing's status; ListFolder passes on the entries alone.
 */
#include <windows.h>

#include "common/dir_listing.h"
#include "common/folder_search_win32.h"

namespace tovane {

// On Windows the volume's own order is the printer's order: no sorting.
FolderListing TryListFolder(const std::string& folder) {
  FolderListing listing;
  const DWORD err = SearchFolder(folder, [&listing](const WIN32_FIND_DATAW& fd, std::string name) {
    DirEntry e;
    e.name = std::move(name);
    e.is_dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    listing.entries.push_back(std::move(e));
  });
  if (err == ERROR_SUCCESS) return listing;
  // The callback may have added entries before the search failed; a partial listing must not pass
  // for a whole one.
  listing.entries.clear();
  listing.status = err == ERROR_PATH_NOT_FOUND ? FolderListing::Status::kMissing : FolderListing::Status::kError;
  if (err != ERROR_PATH_NOT_FOUND) {
    const SystemFault fault = FaultOf(static_cast<int>(err));
    listing.reason = fault.text;
    listing.fault = fault.kind;
  }
  return listing;
}

std::vector<DirEntry> ListFolder(const std::string& folder) { return TryListFolder(folder).entries; }

}  // namespace tovane
