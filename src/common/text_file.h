#pragma once
// Text files read whole, as the printer's software and the profile functions
// expect: a byte-order mark selects UTF-8 or UTF-16 LE/BE, otherwise the bytes
// are ANSI text. All text in the program is UTF-8 from here on.
#include <string>
#include <string_view>
#include <vector>

namespace tovane {

// Decodes a whole file's bytes to UTF-8 by its byte-order mark (which is
// dropped), or from the ANSI code page when it has none. An odd trailing byte
// of UTF-16 is dropped.
std::string DecodeText(std::string_view bytes);

// Cuts text into lines: CR LF, LF and a lone CR each end a line. A line break
// at the very end adds no empty line; two breaks in a row enclose an empty one.
// The empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text);

// The lines of SplitLines one at a time, as views into `text` (which must
// outlive the cursor), for files long enough that a string per line counts.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  // The next line into `line`; false when there is none.
  bool Next(std::string_view& line);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Reads the file at `path` (a stored path, resolved with ToSystemPath) whole,
// decodes and splits it. Throws FileError when it cannot be opened or read.
std::vector<std::string> LoadTextLines(const std::string& path);

}  // namespace tovane
