#include "printer_state/comma_text.h"

namespace tovane {

namespace {

bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  const size_t n = line.size();
  auto skip_blanks = [&] {
    while (pos < n && IsBlank(line[pos])) ++pos;
  };
  skip_blanks();
  while (pos < n) {
    std::string field;
    if (line[pos] == '"') {
      ++pos;
      while (pos < n) {
        if (line[pos] == '"') {
          if (pos + 1 < n && line[pos + 1] == '"') {
            field += '"';
            pos += 2;
            continue;
          }
          ++pos;  // the closing quote
          break;
        }
        field += line[pos++];
      }
    } else {
      const size_t start = pos;
      while (pos < n && line[pos] != ',' && !IsBlank(line[pos])) ++pos;
      field.assign(line.substr(start, pos - start));
    }
    fields.push_back(std::move(field));
    skip_blanks();
    if (pos < n && line[pos] == ',') {
      if (pos == n - 1) fields.emplace_back();
      ++pos;
      skip_blanks();
    }
  }
  return fields;
}

}  // namespace tovane
