/*
 * Reads a folder with opendir and readdir, then sorts the names with PrinterNameLess, because
 * readdir promises no order. Failures become a status with the system's reason, and a listing that
 * breaks off midway gives no entries. ListFolder drops the status and passes on the entries alone.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/dir_listing.h"
#include "common/paths.h"

namespace tovane {

FolderListing TryListFolder(const std::string& folder) {
  FolderListing listing;
  std::vector<DirEntry>& entries = listing.entries;
  const std::string sys = ToSystemPath(folder);
  DIR* dir = ::opendir(sys.empty() ? "." : sys.c_str());
  if (dir == nullptr) {
    const int err = errno;
    // Only ENOENT counts as missing; a file standing in the folder's place (ENOTDIR) is an error.
    listing.status = err == ENOENT ? FolderListing::Status::kMissing : FolderListing::Status::kError;
    if (err != ENOENT) {
      const SystemFault fault = FaultOf(err);
      listing.reason = fault.text;
      listing.fault = fault.kind;
    }
    return listing;
  }
  // An empty path was opened as ".", so its prefix stays empty and names resolve against the
  // working folder; "/mnt/a" becomes "/mnt/a/".
  const std::string prefix = (sys.empty() || sys.back() == '/') ? sys : sys + "/";
  for (;;) {
    // readdir says "no more" and "failed" (a share gone mid-listing) alike,
    // apart from errno.
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      if (errno != 0) {
        listing.status = FolderListing::Status::kError;
        // errno is read before closedir, which may overwrite it.
        const SystemFault fault = FaultOf(errno);
        listing.reason = fault.text;
        listing.fault = fault.kind;
        entries.clear();
        ::closedir(dir);
        return listing;
      }
      break;
    }
    const std::string_view name(d->d_name);
    if (name == "." || name == "..") continue;
    DirEntry e;
    e.name = std::string(name);
    if (d->d_type == DT_DIR) {
      e.is_dir = true;
    } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      // Some file systems (and links) do not say; ask, following links as the
      // printer's Windows search would see their targets.
      struct stat st {};
      // A dangling link fails stat and stays listed as a non-folder.
      e.is_dir = ::stat((prefix + e.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return PrinterNameLess(a.name, b.name); });
  return listing;
}

std::vector<DirEntry> ListFolder(const std::string& folder) { return TryListFolder(folder).entries; }

}  // namespace tovane
