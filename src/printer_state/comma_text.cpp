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
  const size_t n = line.size();
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < n && IsBlank(line[i])) ++i;
  };

  skip_blanks();
  while (i < n) {
    std::string field;
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;  // the closing quote
          break;
        }
        field += line[i++];
      }
    } else {
      const size_t start = i;
      while (i < n && line[i] != ',' && !IsBlank(line[i])) ++i;
      field.assign(line.substr(start, i - start));
    }
    fields.push_back(std::move(field));

    skip_blanks();
    if (i < n && line[i] == ',') {
      // Only a comma that ends the line announces a last, empty field; one
      // followed by blanks alone does not.
      if (i == n - 1) fields.emplace_back();
      ++i;
      skip_blanks();
    }
  }
  return fields;
}

}  // namespace tovane
