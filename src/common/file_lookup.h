#pragma once
// Files found by name without regard to case, as the printer's volumes find
// them. The printer's software may spell a name one way today and another
// way tomorrow ("20250304.csv", "20250304.CSV"), and on Windows the system
// never minds; on a case-sensitive disk we look the name up in its folder's
// listing, the way the .ord and .out files are looked up (dir_listing.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dir_listing.h"

namespace tovane {

// Looks up several names, listing each folder at most once (the listing of
// the last folder asked about is kept for the next lookup; one finder serves
// one short run of lookups, never a long life: a kept listing grows stale).
class FileFinder {
 public:
  // The stored path of the file that the stored `path` names, with its last
  // name spelled as the folder spells it; nullopt when the folder holds no
  // file of that name in any case. A file of exactly that spelling wins and
  // costs no listing; otherwise the first in the folder's order. Folders
  // never count. The folder is the text up to the last separator of `path`,
  // so a stored prefix without a separator ("D:\Logs\day") works as well.
  std::optional<std::string> Find(std::string_view path);

 private:
  std::string folder_;
  std::vector<DirEntry> listing_;
  bool listed_ = false;
};

// One lookup: the stored path of that file, or `path` as it stands when no
// file of that name exists (so that a read fails naming what was asked for).
std::string FindFileIgnoringCase(std::string_view path);

}  // namespace tovane
