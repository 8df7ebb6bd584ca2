#pragma once
// A fresh folder per test, removed with everything in it at the end, and
// small helpers that write exact bytes: fixtures are written by the test
// itself, never by the code under test.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovane::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as a stored path with a trailing separator, as the program
  // keeps its configured folders.
  std::string str() const { return path_.string() + "/"; }
  std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

// A file name given as UTF-8 bytes, as the program keeps names. (A plain
// char string would be read in the ANSI code page on Windows.)
inline std::filesystem::path Utf8Name(std::string_view utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

// Little-endian 16-bit value as two bytes.
std::string U16(uint16_t v);

}  // namespace tovane::testing
