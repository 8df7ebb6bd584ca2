#pragma once
// The printer's daily print log: OrderPath + DateText + ".csv" (or, when no
// such file exists, the same name + "1"; names without regard to case), one
// comma-text record per printed job from line 2 on. Fields used: 5 sort,
// 8 media (first character), 10 format name, 15 copies printed.
//
// Contract, in one sentence: LoadPrintLog returns the records in line order
// (an empty list when neither file exists in a log folder that is there) and
// throws FileError when a log file exists but cannot be read or when it cannot
// be told whether one exists (the log folder missing, no folder, unreadable, a
// symbolic link loop), or PrintLogError naming the
// file and the line when a record line has fewer than six fields; lines of six
// to fifteen fields are skipped silently. A folder of the log's name is no log.
//
// Entry points: LoadPrintLog finds and reads the file and hands its bytes to
// ParsePrintLogBytes, which decodes them and applies the record rules in one
// pass over the whole text (it does not go through lines). ParsePrintLogLines
// is the plain statement of the same rules over lines already cut; the tests
// hold the two to the same records and failures, and both run the rules
// without touching the disk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovane {

// One record line of the log.
struct TSortFormatCopies {
  uint16_t Sort = 0xFFFF;   // field 5's low 16 bits; a field that is no number counts as -1
  std::string MediaType;    // one character (UTF-8) or empty; see the carry rule in ParsePrintLogLines
  std::string FormatName;   // field 10, unchanged
  int32_t TotalCopies = 0;  // field 15; 0 when it is no number
};

// A record line with fewer than six fields: the log cannot be trusted, and the
// caller drops the whole read.
class PrintLogError : public std::runtime_error {
 public:
  PrintLogError(std::string path, size_t line, const std::string& reason);
  const std::string& path() const { return path_; }
  size_t line() const { return line_; }  // numbered from 0, as the log's lines are

 private:
  std::string path_;
  size_t line_;
};

// The log's file name for the day: the .csv when a file (not a folder) of that
// name exists, else the .csv1 name (which may not exist either). Both are
// looked up without regard to case (file_lookup.h), and the result is spelled
// as the folder spells it. Throws as FindPrintLog does.
std::string PrintLogPath(std::string_view OrderPath, std::string_view DateText);

// The log to read: the .csv or the .csv1 file, or nullopt when neither exists.
// Throws FileError as LoadPrintLog does for everything but a bad record line:
// a folder we may not search, or one that is not there, is no proof that the
// day has no log.
std::optional<std::string> FindPrintLog(std::string_view OrderPath, std::string_view DateText);

// One read of the day's log: the file read (nullopt: the day has none) and
// its records. Throws as LoadPrintLog does.
struct PrintLogRead {
  std::optional<std::string> file;
  std::vector<TSortFormatCopies> records;
};
PrintLogRead ReadPrintLog(std::string_view OrderPath, std::string_view DateText);

std::vector<TSortFormatCopies> LoadPrintLog(std::string_view OrderPath, std::string_view DateText);

// A whole log file's bytes (byte-order mark or ANSI), decoded and read in
// one pass by the rules of ParsePrintLogLines. `path` only names the file in
// errors.
std::vector<TSortFormatCopies> ParsePrintLogBytes(std::string_view bytes, const std::string& path);

// The record rules over a log's lines. The media carry: a field 8 that begins
// with a space (possible only when quoted) takes the media of the nearest
// earlier accepted line; any other first character, or an empty field 8 (which
// gives the empty text), becomes the new carried media. Skipped lines carry
// nothing.
std::vector<TSortFormatCopies> ParsePrintLogLines(const std::vector<std::string>& lines,
                                                  const std::string& path);

}  // namespace tovane
