/*
 * Walks one folder, running the callback while the search handle is open, and folds the normal
 * endings into ERROR_SUCCESS.
 */
#include "common/folder_search_win32.h"

#include "common/code_page.h"
#include "common/paths.h"

namespace tovane {

DWORD SearchFolder(const std::string& folder,
                   const std::function<void(const WIN32_FIND_DATAW&, std::string name)>& each) {
  std::string pattern = ToSystemPath(folder);
  // "C:\Logs" becomes "C:\Logs\*"; without the separator the pattern would match its siblings
  // beginning with "Logs".
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern.push_back('\\');
  pattern.push_back('*');
  const std::u16string wide16 = Utf8ToUtf16(pattern);
  const std::wstring wide(wide16.begin(), wide16.end());
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(wide.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
  }
  do {
    const std::wstring w(fd.cFileName);
    // In a do-while, continue still runs FindNextFileW.
    if (w == L"." || w == L"..") continue;
    each(fd, Utf16ToUtf8(std::u16string(w.begin(), w.end())));
  } while (FindNextFileW(h, &fd));
  // Read before FindClose, which may overwrite it.
  const DWORD end = GetLastError();
  FindClose(h);
  return end == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : end;
}

}  // namespace tovane
