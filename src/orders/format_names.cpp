#include "orders/format_names.h"

#include <cstddef>
#include <cstdint>

namespace tovane {

namespace {

// The next code point of `text` at `pos` (advancing it); a byte that does not
// start a well-formed sequence is taken alone, offset past the code points so
// it never equals a real character.
uint32_t NextUnit(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length = 0;
  uint32_t value = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0x110000u + lead;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0u) != 0x80u) {
      ++pos;
      return 0x110000u + lead;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  pos += length;
  return value;
}

uint32_t FoldCase(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ except ×
  switch (c) {
    case 0x160: return 0x161;  // Š
    case 0x152: return 0x153;  // Œ
    case 0x17D: return 0x17E;  // Ž
    case 0x178: return 0xFF;   // Ÿ
    default: return c;
  }
}

}  // namespace

bool FormatNamesEqual(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextUnit(a, i)) != FoldCase(NextUnit(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace tovane
