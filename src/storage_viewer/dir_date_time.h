#pragma once
#include <string>

namespace tovane {

// The creation time of folder `Dir` (a stored path, see common/paths.h) in
// local time, as a date-time (see date_time.h). -1 when it cannot be read:
// the folder is missing or cannot be opened, or the file system keeps no
// creation time.
//
// Windows opens the folder itself for its attributes only, sharing nothing,
// reads its creation file time and applies the system's present offset from
// UTC (as FileTimeToLocalFileTime does). Linux reads the birth time that statx
// reports (file systems that keep none, and kernels before 4.11, give -1) and
// applies the offset in force at that moment (localtime_r); the two differ by
// an hour for a folder created on the other side of a daylight-saving change.
double GetDirDateTime(const std::string& Dir);

}  // namespace tovane
