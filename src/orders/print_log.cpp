#include "orders/print_log.h"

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
  return ParsePrintLogLines(LoadTextLines(name), name);
}

std::vector<TSortFormatCopies> ParsePrintLogBytes(std::string_view bytes, const std::string& path) {
  return ParsePrintLogLines(SplitLines(DecodeText(bytes)), path);
}

std::vector<TSortFormatCopies> ParsePrintLogLines(const std::vector<std::string>& lines,
                                                  const std::string& path) {
  std::vector<TSortFormatCopies> records;
  std::string carried_media;
  for (size_t i = kFirstRecordLine; i < lines.size(); ++i) {
    const std::vector<std::string> fields = SplitCommaText(lines[i]);
    if (fields.size() <= kSortField) {
      throw PrintLogError(path, i, "a record line with " + std::to_string(fields.size()) +
                                       " fields, fewer than six");
    }
    if (fields.size() <= kCopiesField) continue;  // 6..15 fields: no record, nothing carried

    TSortFormatCopies record;
    record.Sort = static_cast<uint16_t>(DecimalIntOr(fields[kSortField], -1));
    record.FormatName = fields[kFormatField];
    record.TotalCopies = DecimalIntOr(fields[kCopiesField], 0);
    std::string media = FirstCharacter(fields[kMediaField]);
    if (media == " ") {
      record.MediaType = carried_media;
    } else {
      carried_media = media;
      record.MediaType = std::move(media);
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace tovane
