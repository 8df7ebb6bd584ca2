#include "common/name_case.h"

namespace tovane {

namespace {

constexpr uint32_t kStrayByte = 0x110000;

// Where a folded unit sorts: UTF-16 code units as NTFS compares them, the
// high surrogate first, then stray bytes after everything.
uint64_t OrderKey(uint32_t unit) {
  if (unit < 0x10000) return uint64_t{unit} << 16;
  if (unit < kStrayByte) {
    const uint32_t v = unit - 0x10000;
    return (uint64_t{0xD800 + (v >> 10)} << 16) | (0xDC00 + (v & 0x3FF));
  }
  return uint64_t{0x10000 + (unit - kStrayByte)} << 16;
}

}  // namespace

uint32_t NextNameUnit(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t length = 0;
  uint32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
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
    return kStrayByte + lead;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0u) != 0x80u) {
      ++pos;
      return kStrayByte + lead;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are no characters.
  const uint32_t min = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kStrayByte + lead;
  }
  pos += length;
  return value;
}

uint32_t FoldNameUnit(uint32_t unit) {
  if (unit < 0x80) return (unit >= 'a' && unit <= 'z') ? unit - 0x20 : unit;
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return unit - 0x20;  // à..þ except ÷
  switch (unit) {
    case 0x161: return 0x160;  // š
    case 0x153: return 0x152;  // œ
    case 0x17E: return 0x17D;  // ž
    case 0xFF: return 0x178;   // ÿ
    default: return unit;
  }
}

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Both ASCII (the usual case): fold in place, no decoding.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if ((x | y) < 0x80) {
      if (FoldNameUnit(x) != FoldNameUnit(y)) return false;
      ++i;
      ++j;
      continue;
    }
    if (FoldNameUnit(NextNameUnit(a, i)) != FoldNameUnit(NextNameUnit(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
  // The ASCII head of both names (nearly every name the printer writes is
  // ASCII throughout) in a tight loop: there the order keys compare exactly
  // as the folded bytes do. Sorting a listing spends its time here.
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t k = 0;
  for (; k < n; ++k) {
    const auto ca = static_cast<unsigned char>(a[k]);
    const auto cb = static_cast<unsigned char>(b[k]);
    if ((ca | cb) >= 0x80) break;
    const unsigned x = (ca >= 'a' && ca <= 'z') ? ca - 0x20u : ca;
    const unsigned y = (cb >= 'a' && cb <= 'z') ? cb - 0x20u : cb;
    if (x != y) return x < y ? -1 : 1;
  }
  // Everything before `k` was ASCII in both, so `k` starts a unit in both.
  size_t i = k;
  size_t j = k;
  while (i < a.size() && j < b.size()) {
    const uint64_t x = OrderKey(FoldNameUnit(NextNameUnit(a, i)));
    const uint64_t y = OrderKey(FoldNameUnit(NextNameUnit(b, j)));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace tovane
