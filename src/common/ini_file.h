#pragma once
// INI files with the semantics of the Windows profile functions, which the
// print shop's other programs use on the same files (Config.ini, Break.txt,
// the daily report):
//  - section and key names match without regard to case (name_case.h: the
//    letters of Windows-1252, so "Été" and "été" are one key); values keep
//    theirs;
//  - a text reads as its default only when the key is absent ("k=" is "");
//  - an integer reads as its default when absent or not a number;
//  - a write changes one key: an existing key keeps its line, a new key goes
//    after the last key line of its section, a new section at the end of the
//    file; comments, blank lines and unknown keys stay where they are;
//  - every write goes to disk at once, so a failure stops at that key and the
//    keys written before it stay written.
//
// Where Windows would let outside text (a splitter name typed by an operator,
// a format name from the print log) change the file's structure, we differ:
// names and values are neutralised before they are written (see
// NeutraliseIniKey, NeutraliseIniValue), so the write still happens and reads
// back as one key with one value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_access.h"

namespace tovane {

// The largest INI file we read: far beyond any file of ours (a Config.ini
// is under a kilobyte, a day's report a few), small enough that a hostile or
// broken file (a sparse 200 MB Config.ini) costs nothing. A larger file reads
// as unreadable: its keys read as absent, and it is never rewritten (its
// keys would be lost).
inline constexpr uint64_t kMaxIniFileBytes = uint64_t{1} << 20;

class IniFile {
 public:
  // Remembers the path (a stored path); reads nothing yet. A missing file is
  // an empty one; it is created by the first write (its folder must exist).
  // `target` says where writes may land (file_access.h): kPlainFile for the
  // daily report and Break.txt refuses a symbolic link.
  explicit IniFile(std::string path, WriteTarget target = WriteTarget::kFollowLinks);

  const std::string& path() const { return path_; }

  // The file's lines as they are now on disk (UTF-8), for a caller reading
  // many keys: one read of the file instead of one per key. Never throws: an
  // unreadable file (too large included) has no lines.
  std::vector<std::string> ReadLines() const;

  // Reads the file as it is now on disk. Never throws: an unreadable file
  // reads as empty.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t default_value) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  // Every key of the section with its value, in the file's order (a key
  // written twice: its first line, as ReadString finds it). Unlike the reads
  // above, a file that exists but cannot be read throws FileError: a caller
  // taking a whole record from the file must not take "unreadable" for
  // "empty". A missing file has no keys.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

  // Writes one key and saves the file. Throws FileError naming the file when
  // it cannot be written; the file is then unchanged.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  // Several keys of one section in one save: the file holds all of them or,
  // when it cannot be written, none (it is then unchanged).
  void WriteStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keys);
  // Keys of several sections in one save, on the same terms: a change that
  // spans sections (the settings window's paths and warnings) is never half
  // on disk.
  struct Entry {
    std::string section;
    std::string key;
    std::string value;
  };
  void WriteEntries(const std::vector<Entry>& entries);

 private:
  std::string path_;
  WriteTarget target_;
};

// The same rules over text, for tests, fuzzers and the class above.
// `lines` are the file's lines (UTF-8); the result of a write is the new lines.
std::string IniReadString(const std::vector<std::string>& lines, std::string_view section,
                          std::string_view key, std::string_view default_value, bool* found = nullptr);
// ReadInteger's rule over lines: the default when absent or not a number.
int32_t IniReadInteger(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
                       int32_t default_value);
std::vector<std::pair<std::string, std::string>> IniReadSection(const std::vector<std::string>& lines,
                                                                std::string_view section);
std::vector<std::string> IniWriteString(std::vector<std::string> lines, std::string_view section,
                                        std::string_view key, std::string_view value);

// The integer reading of profile values: optional blanks were trimmed already;
// an optional sign and decimal digits, or "0x" and hex digits. Else nullopt.
std::optional<int32_t> ParseIniInteger(std::string_view text);

// What outside text becomes before it is written:
//  - a key: CR, LF, NUL and '=' become '_', a leading ';' or '[' gets a '_'
//    in front, blanks at the ends are dropped (the reader would drop them), and
//    an empty key becomes "_";
//  - a value: CR, LF and NUL become a blank; other text, blanks at the ends
//    included, is written verbatim, as Windows does;
//  - a section name: ours only (never outside text); one holding CR, LF, NUL
//    or ']' is a programming error and throws std::invalid_argument.
std::string NeutraliseIniKey(std::string_view key);
std::string NeutraliseIniValue(std::string_view value);

}  // namespace tovane
