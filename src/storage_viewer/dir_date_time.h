#pragma once
#include <string>

namespace tovane {

// The creation time of folder `Dir` (a stored path, see common/paths.h) in
// local time, as a date-time (see date_time.h), with the system's present
// offset from UTC. -1 when it cannot be read: the folder is missing or cannot
// be opened, or the file system keeps no creation time.
//
// Windows opens the folder itself for its attributes only, sharing nothing,
// and reads its creation file time. Linux reads the birth time that statx
// reports; file systems that keep none (and kernels before 4.11) give -1.
double GetDirDateTime(const std::string& Dir);

}  // namespace tovane
