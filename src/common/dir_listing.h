#pragma once
// Folder listings in the printer's order. The printer's NTFS volumes list names
// in ascending order without regard to case, and match patterns and derived
// names without regard to case; on Linux we list once, sort that way (ties by
// bytes) and look names up in the listing. Case is folded as name_case.h says
// (the letters of Windows-1252, not ASCII alone).
#include <string>
#include <string_view>
#include <vector>

#include "common/name_case.h"
#include "common/system_fault.h"

namespace tovane {

struct DirEntry {
  std::string name;  // UTF-8
  bool is_dir = false;
};

// Every entry of the folder at `folder` (a stored path; a trailing separator
// is optional), hidden ones included, "." and ".." left out, in the printer's
// order. An unreadable or missing folder gives an empty listing; callers for
// whom an unreadable folder must not pass for an empty one use TryListFolder.
std::vector<DirEntry> ListFolder(const std::string& folder);

// The same listing, telling a folder that does not exist (kMissing) from one
// that could not be listed: no permission, a symbolic link loop, a file where
// the folder should be, a share that went away (kError, with the system's
// reason). `entries` is empty unless kOk.
struct FolderListing {
  enum class Status { kOk, kMissing, kError };
  Status status = Status::kOk;
  std::vector<DirEntry> entries;
  std::string reason;                   // kError: the system's words
  FaultKind fault = FaultKind::kOther;  // kError: what kind of trouble
};
FolderListing TryListFolder(const std::string& folder);

// Whether a name from a listing stays one name when appended to a stored
// path. On Linux a backslash in a stored path is a separator (paths.h), so a
// name holding one, which no Windows volume can hold, would lead into other
// folders ("x\..\..\etc"); "." and ".." lead out by themselves.
bool NameIsOneComponent(std::string_view name);

// Windows-style wildcard match ('*' any run, '?' one character, a stray
// byte counting as one), without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The name order used by ListFolder: CompareNamesIgnoringCase, then bytes.
bool PrinterNameLess(std::string_view a, std::string_view b);

// The first entry whose name equals `name` without regard to case, or nullptr.
const DirEntry* FindName(const std::vector<DirEntry>& listing, std::string_view name);

}  // namespace tovane
