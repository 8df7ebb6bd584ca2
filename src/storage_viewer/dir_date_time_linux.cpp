#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <stdexcept>

#include "common/paths.h"
#include "storage_viewer/date_time.h"
#include "storage_viewer/dir_date_time.h"

namespace tovane {

double GetDirDateTime(const std::string& Dir) {
  const std::string path = ToSystemPath(Dir);
  struct statx st {};
  // AT_STATX_SYNC_AS_STAT: the birth time never changes, so a network file
  // system's cached attributes are as good as a fresh round trip.
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &st) != 0) return -1;
  if ((st.stx_mask & STATX_BTIME) == 0) return -1;  // the file system keeps no birth time
  const time_t seconds = static_cast<time_t>(st.stx_btime.tv_sec);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return -1;
  CalendarDateTime c;
  c.year = local.tm_year + 1900;
  c.month = local.tm_mon + 1;
  c.day = local.tm_mday;
  c.hour = local.tm_hour;
  c.minute = local.tm_min;
  c.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  c.millisecond = static_cast<int>(st.stx_btime.tv_nsec / 1'000'000);
  try {
    return CalendarToDateTime(c);
  } catch (const std::out_of_range&) {
    return -1;  // a birth time outside years 1..9999 is a corrupt one
  }
}

}  // namespace tovane
