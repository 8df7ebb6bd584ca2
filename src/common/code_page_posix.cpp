// Linux has no system ANSI code page; the print shops' PCs use Windows-1252.
#include "common/code_page.h"

namespace tovane {

namespace {

// 0x80..0x9F of Windows-1252; the five bytes it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToUnicode(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return b;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  // Runs of ASCII bytes are their own UTF-8 and are copied as they stand;
  // only the bytes from 0x80 up take the table (whole print logs and folder
  // listings pass through here, and they are mostly ASCII).
  std::string out;
  out.reserve(ansi.size());
  size_t i = 0;
  while (i < ansi.size()) {
    size_t run = i;
    while (run < ansi.size() && static_cast<unsigned char>(ansi[run]) < 0x80) ++run;
    out.append(ansi.data() + i, run - i);
    if (run == ansi.size()) break;
    const char32_t cp = Cp1252ToUnicode(static_cast<unsigned char>(ansi[run]));
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {  // the table holds nothing beyond the Basic Multilingual Plane
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    i = run + 1;
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lossless) {
  std::string out;
  out.reserve(utf8.size());
  bool all = true;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    char mapped = 0;
    for (int k = 0; k < 32; ++k) {
      if (kHigh[k] == cp) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    if (mapped == 0) {
      all = false;
      mapped = '?';
    }
    out.push_back(mapped);
  }
  if (lossless) *lossless = all;
  return out;
}

}  // namespace tovane
