/*
 * Turns a file's raw bytes into UTF-8 lines. LoadTextLines reads the whole file, DecodeText picks
 * the decoding from its first bytes, and SplitLines copies each view that a LineCursor yields into
 * a string of its own.
 */
#include "common/text_file.h"

#include <cstring>

#include "common/code_page.h"
#include "common/file_access.h"

namespace tovane {

namespace {

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the cast, a byte of 0x80 or more would be negative where char is signed, and would
    // spoil the OR below.
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian.
    units.push_back(static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a));
  }
  return Utf16ToUtf8(units);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return EncodeUtf8(DecodeUtf8(bytes.substr(3)));
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  return AnsiToUtf8(bytes);
}

bool LineCursor::Next(std::string_view& line) {
  const size_t n = text_.size();
  if (pos_ >= n) return false;
  // The line ends at the first CR or LF: memchr finds the LF, then the CR
  // before it if any, both far faster than a byte-by-byte loop.
  const char* begin = text_.data() + pos_;
  const void* lf = std::memchr(begin, '\n', n - pos_);
  const size_t lf_at = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) : n;
  const void* cr = std::memchr(begin, '\r', lf_at - pos_);
  size_t i = cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - text_.data()) : lf_at;
  line = text_.substr(pos_, i - pos_);
  // CR LF counts as one break: in "a\r\nb" the CR is at 1, so the line is "a" and the next starts
  // at 3.
  if (i < n) i += (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ? 2 : 1;
  pos_ = i;
  return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  LineCursor cursor(text);
  std::string_view line;
  while (cursor.Next(line)) lines.emplace_back(line);
  return lines;
}

std::vector<std::string> LoadTextLines(const std::string& path) {
  return SplitLines(DecodeText(ReadWholeFile(path, Sharing::kShareRead)));
}

}  // namespace tovane
