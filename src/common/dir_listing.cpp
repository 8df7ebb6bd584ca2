#include "common/dir_listing.h"

namespace tovane {

bool NameIsOneComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative glob with one backtrack point for the last '*': linear in
  // practice, never exponential on hostile names. Positions are byte offsets
  // that always fall between units, so '?' takes a whole character.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    size_t next_n = n;
    const uint32_t unit = NextNameUnit(name, next_n);
    size_t next_p = p;
    if (p < pattern.size() && pattern[p] != '*' &&
        (pattern[p] == '?' || FoldNameUnit(NextNameUnit(pattern, next_p)) == FoldNameUnit(unit))) {
      if (pattern[p] == '?') ++next_p;
      n = next_n;
      p = next_p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      NextNameUnit(name, mark);
      n = mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool PrinterNameLess(std::string_view a, std::string_view b) {
  const int order = CompareNamesIgnoringCase(a, b);
  if (order != 0) return order < 0;
  return a < b;
}

const DirEntry* FindName(const std::vector<DirEntry>& listing, std::string_view name) {
  for (const DirEntry& e : listing)
    if (NamesEqualIgnoringCase(e.name, name)) return &e;
  return nullptr;
}

}  // namespace tovane
