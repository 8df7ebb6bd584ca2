/*
 * Resolves a name first by probing its exact spelling and then, except on Windows, by scanning a
 * folder listing kept between calls; the free function uses a throwaway finder and turns its
 * FileError into the unchanged path.
 */
#include "common/file_lookup.h"

#include "common/file_access.h"

namespace tovane {

std::optional<std::string> FileFinder::Find(std::string_view path) {
  std::string exact(path);
  const PathProbe probe = ProbePath(exact);
  if (probe.kind == PathKind::kFile) return exact;
  if (probe.kind == PathKind::kError) throw FileError(exact, "cannot look for " + what_ + " (" + probe.reason + ")");
#if defined(_WIN32)
  // The system looked the name up without regard to case already.
  return std::nullopt;
#else
  const size_t cut = path.find_last_of("\\/");
  // The separator stays with the folder: "a/b.csv" splits into "a/" and "b.csv".
  const std::string_view folder = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
  const std::string_view name = path.substr(folder.size());
  if (name.empty()) return std::nullopt;
  // An unused finder's empty folder_ would equal the folder of a bare name, so listed_ must be
  // tested too.
  if (!listed_ || folder_ != folder) {
    FolderListing listing = TryListFolder(std::string(folder));
    if (listing.status == FolderListing::Status::kError) {
      throw FileError(exact, "cannot look for " + what_ + " (" + listing.reason + ")");
    }
    // Set only after the listing succeeded, so a failure leaves the old folder and its entries
    // paired.
    folder_ = std::string(folder);
    listing_ = std::move(listing.entries);
    listed_ = true;
  }
  for (const DirEntry& entry : listing_)
    if (!entry.is_dir && NamesEqualIgnoringCase(entry.name, name)) return folder_ + entry.name;
  return std::nullopt;
#endif
}

std::string FindFileIgnoringCase(std::string_view path) {
  try {
    FileFinder finder;
    if (std::optional<std::string> found = finder.Find(path)) return std::move(*found);
  } catch (const FileError&) {
    // The read of `path` that follows fails with the system's own reason.
  }
  return std::string(path);
}

}  // namespace tovane
