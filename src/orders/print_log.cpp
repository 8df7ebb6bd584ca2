#include "orders/print_log.h"

#include <cstring>
#include <utility>

#include "common/file_access.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "printer_state/comma_text.h"

namespace tovane {

namespace {

constexpr size_t kFirstRecordLine = 2;
constexpr size_t kSortField = 5;
constexpr size_t kMediaField = 8;
constexpr size_t kFormatField = 10;
constexpr size_t kCopiesField = 15;

// The first character of UTF-8 text: one code point's bytes (a stray byte
// counts as one character), never beyond the text's end.
std::string FirstCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (lead > 0xF7) length = 1;
  return std::string(text.substr(0, length));
}

}  // namespace

PrintLogError::PrintLogError(std::string path, size_t line, const std::string& reason)
    : std::runtime_error(path + ", line " + std::to_string(line) + ": " + reason),
      path_(std::move(path)),
      line_(line) {}

std::string PrintLogPath(std::string_view OrderPath, std::string_view DateText) {
  std::string name = std::string(OrderPath) + std::string(DateText) + ".csv";
  if (!FileExists(name)) name += "1";
  return name;
}

std::vector<TSortFormatCopies> LoadPrintLog(std::string_view OrderPath, std::string_view DateText) {
  const std::string name = PrintLogPath(OrderPath, DateText);
  if (!FileExists(name)) return {};
  // Read whole in one piece (others may go on reading it meanwhile), so the
  // lines are one snapshot of a file the printer appends to at any time.
  return ParsePrintLogBytes(ReadWholeFile(name, Sharing::kShareRead), name);
}

namespace {

// Every rebuild of the orders table reads the whole log on the UI thread, and
// a busy day's log runs to a hundred thousand lines: the lines are walked as
// views and split into one reused set of field strings, so that a line costs
// no allocation beyond its record's.
class RecordReader {
 public:
  explicit RecordReader(const std::string& path) : path_(path) {}

  // Line `index` of the log (lines 0 and 1 are no records).
  void Line(size_t index, std::string_view line) {
    if (index < kFirstRecordLine) return;
    SplitCommaText(line, fields_);
    if (fields_.size() <= kSortField) {
      throw PrintLogError(path_, index, "a record line with " + std::to_string(fields_.size()) +
                                            " fields, fewer than six");
    }
    if (fields_.size() <= kCopiesField) return;  // 6..15 fields: no record, nothing carried

    TSortFormatCopies record;
    record.Sort = static_cast<uint16_t>(DecimalIntOr(fields_[kSortField], -1));
    record.FormatName = fields_[kFormatField];
    record.TotalCopies = DecimalIntOr(fields_[kCopiesField], 0);
    std::string media = FirstCharacter(fields_[kMediaField]);
    if (media == " ") {
      record.MediaType = carried_media_;
    } else {
      carried_media_ = media;
      record.MediaType = std::move(media);
    }
    records_.push_back(std::move(record));
  }

  std::vector<TSortFormatCopies> Take() { return std::move(records_); }

 private:
  const std::string& path_;
  std::vector<std::string> fields_;
  std::string carried_media_;
  std::vector<TSortFormatCopies> records_;
};

// True when every byte is below 0x80: such bytes read the same in every ANSI
// code page, and no byte-order mark can be among them.
bool IsAscii(std::string_view bytes) {
  uint64_t any_high = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any_high |= word;
  }
  for (; i < bytes.size(); ++i) any_high |= static_cast<unsigned char>(bytes[i]);
  return (any_high & 0x8080808080808080u) == 0;
}

}  // namespace

std::vector<TSortFormatCopies> ParsePrintLogBytes(std::string_view bytes, const std::string& path) {
  // A plain ASCII log (the usual case) is its own text: no decoded copy.
  std::string decoded;
  const std::string_view text = IsAscii(bytes) ? bytes : std::string_view(decoded = DecodeText(bytes));
  RecordReader reader(path);
  LineCursor cursor(text);
  std::string_view line;
  for (size_t index = 0; cursor.Next(line); ++index) reader.Line(index, line);
  return reader.Take();
}

std::vector<TSortFormatCopies> ParsePrintLogLines(const std::vector<std::string>& lines,
                                                  const std::string& path) {
  RecordReader reader(path);
  for (size_t index = 0; index < lines.size(); ++index) reader.Line(index, lines[index]);
  return reader.Take();
}

}  // namespace tovane
