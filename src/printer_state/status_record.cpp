#include "printer_state/status_record.h"

#include "common/code_page.h"
#include "printer_state/comma_text.h"

namespace tovane {

namespace {

// Whether exactly one character precedes the key found at byte `at`. Lines
// are UTF-8, so the one character may take up to four bytes (a stray byte
// counts as one character).
bool OneCharacterBeforeKey(std::string_view line, size_t at) {
  if (at == std::string_view::npos || at == 0 || at > 4) return false;
  if (at == 1) return true;  // one byte is one character, whatever it is
  return DecodeUtf8(line.substr(0, at)).size() == 1;
}

}  // namespace

std::string GetValue(const std::vector<std::string>& SL, std::string_view AndPar, int AndParIndex,
                     std::string_view Par, int ParIndex) {
  if (ParIndex < 0) return {};
  for (size_t i = 2; i < SL.size(); ++i) {
    const std::string& line = SL[i];
    // Only the first occurrence counts: a key found again at the second
    // character after an earlier hit does not make the line a candidate.
    if (Par.empty() || !OneCharacterBeforeKey(line, line.find(Par))) continue;

    std::vector<std::string> fields = SplitCommaText(line);
    if (fields.size() <= static_cast<size_t>(ParIndex)) continue;
    if (!AndPar.empty()) {
      if (AndParIndex < 0 || fields.size() <= static_cast<size_t>(AndParIndex)) continue;
      if (!std::string_view(fields[static_cast<size_t>(AndParIndex)]).starts_with(AndPar)) continue;
    }
    return std::move(fields[static_cast<size_t>(ParIndex)]);
  }
  return {};
}

}  // namespace tovane
