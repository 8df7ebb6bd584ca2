#include <windows.h>

#include <stdexcept>

#include "common/code_page.h"
#include "common/paths.h"
#include "storage_viewer/date_time.h"
#include "storage_viewer/dir_date_time.h"

namespace tovane {
namespace {

// Closes the folder handle on every way out.
class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : handle_(handle) {}
  ~HandleCloser() { CloseHandle(handle_); }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

double GetDirDateTime(const std::string& Dir) {
  const std::u16string wide = Utf8ToUtf16(ToSystemPath(Dir));
  // The folder itself, attributes only, no sharing, existing objects only;
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Its
  // times are read with every kind of sharing: two storage windows of the
  // same order, or the printer working in the folder, must not lock each
  // other out of them.
  HANDLE folder = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return -1;
  HandleCloser closer(folder);
  FILETIME created_utc;
  FILETIME created_local;
  SYSTEMTIME fields;
  if (!GetFileTime(folder, &created_utc, nullptr, nullptr)) return -1;
  // The present offset from UTC, as the Windows call applies it (not the
  // offset that was in force at the creation time).
  if (!FileTimeToLocalFileTime(&created_utc, &created_local)) return -1;
  if (!FileTimeToSystemTime(&created_local, &fields)) return -1;
  CalendarDateTime c;
  c.year = fields.wYear;
  c.month = fields.wMonth;
  c.day = fields.wDay;
  c.hour = fields.wHour;
  c.minute = fields.wMinute;
  c.second = fields.wSecond;
  c.millisecond = fields.wMilliseconds;
  try {
    return CalendarToDateTime(c);
  } catch (const std::out_of_range&) {
    return -1;  // FILETIME reaches years past 9999
  }
}

}  // namespace tovane
