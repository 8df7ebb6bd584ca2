#pragma once
// UTF-8 to the wide text window messages take, and back, for the Wine tests
// (wchar_t is 16 bits there, as on Windows).
#include <string>

#include "common/code_page.h"

namespace tovane::win32_test {

inline std::wstring W(const std::string& s) {
  const std::u16string u = Utf8ToUtf16(s);
  return std::wstring(u.begin(), u.end());
}
inline std::string U(const std::wstring& s) { return Utf16ToUtf8(std::u16string(s.begin(), s.end())); }

}  // namespace tovane::win32_test
