#pragma once
// Files found by name without regard to case, as the printer's volumes find
// them. The printer's software may spell a name one way today and another
// way tomorrow ("20250304.csv", "20250304.CSV"), and on Windows the system
// never minds; on a case-sensitive disk we look the name up in its folder's
// listing, the way the .ord and .out files are looked up (dir_listing.h).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dir_listing.h"

namespace tovane {

// Looks up several names, listing each folder at most once (the listing of
// the last folder asked about is kept for the next lookup; one finder serves
// one short run of lookups, never a long life: a kept listing grows stale).
class FileFinder {
 public:
  // `what` names the file sought in errors ("the print log").
  explicit FileFinder(std::string what = "the file") : what_(std::move(what)) {}

  // The stored path of the file that the stored `path` names, with its last
  // name spelled as the folder spells it; nullopt when the folder holds no
  // file of that name in any case. A file of exactly that spelling wins and
  // costs no listing; otherwise the first in the folder's order. Folders
  // never count. The folder is the text up to the last separator of `path`,
  // so a stored prefix without a separator ("D:\Logs\day") works as well.
  // Not finding is no error; throws FileError ("cannot look for <what>
  // (reason)") when the lookup itself fails: the name cannot be examined (a
  // folder we may not search, a loop of symbolic links) or, on a
  // case-sensitive disk, its folder cannot be listed. That is no proof that
  // the file is absent.
  std::optional<std::string> Find(std::string_view path);

 private:
  std::string what_;
  std::string folder_;
  std::vector<DirEntry> listing_;
  bool listed_ = false;
};

// One lookup: the stored path of that file, or `path` as it stands when no
// file of that name exists or the lookup fails (so that a read fails naming
// what was asked for, with the system's reason).
std::string FindFileIgnoringCase(std::string_view path);

}  // namespace tovane
