#include "printer_state/comma_text.h"

#include <algorithm>

namespace tovane {

namespace {

bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

void SplitCommaText(std::string_view line, std::vector<std::string>& fields) {
  size_t count = 0;
  // The next field, emptied; an existing string keeps its capacity.
  auto next_field = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    return field;
  };
  const size_t n = line.size();
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < n && IsBlank(line[i])) ++i;
  };

  skip_blanks();
  while (i < n) {
    std::string& field = next_field();
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        const size_t quote = std::min(line.find('"', i), n);
        field.append(line.substr(i, quote - i));
        i = quote;
        if (i == n) break;  // never closed: the field runs to the end of the line
        if (i + 1 < n && line[i + 1] == '"') {
          field += '"';
          i += 2;
          continue;
        }
        ++i;  // the closing quote
        break;
      }
    } else {
      const size_t start = i;
      while (i < n && line[i] != ',' && !IsBlank(line[i])) ++i;
      field.assign(line.substr(start, i - start));
    }

    skip_blanks();
    if (i < n && line[i] == ',') {
      // Only a comma that ends the line announces a last, empty field; one
      // followed by blanks alone does not.
      if (i == n - 1) next_field();
      ++i;
      skip_blanks();
    }
  }
  fields.resize(count);
}

std::vector<std::string> SplitCommaText(std::string_view line) {
  std::vector<std::string> fields;
  SplitCommaText(line, fields);
  return fields;
}

}  // namespace tovane
