#pragma once
// Names without regard to letter case, the one way this program folds them:
// file names in listings and patterns, INI section and key names, and format
// names merged by the group totals and the daily report.
//
// The printer's NTFS volumes fold by an upper-case table that covers accented
// letters, and the print shop's programs compare with the Western-European
// rules, so ASCII alone is not enough: "éa.ppc" and "Éb.ppc" must list as "a"
// and "b" would. We fold exactly the letters of the ANSI code page
// (Windows-1252): ASCII, the Latin-1 letters À..Þ / à..þ (not × and ÷) and
// the code page's Š/š, Œ/œ, Ž/ž, Ÿ/ÿ. Letters with no upper case in the code
// page (ß, µ) and every other character compare as they are.
//
// Names are UTF-8. A byte that does not start a well-formed sequence (a share
// mounted with another character set lists such names) is one unit of its
// own that equals no character, so such names still compare and match
// byte for byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovane {

// The next unit of `text` at `pos`, advancing `pos` past it: a code point, or
// 0x110000 + the byte for a byte that starts no well-formed sequence.
uint32_t NextNameUnit(std::string_view text, size_t& pos);

// A unit folded to its upper case (as the volume's table does), per the
// letters above.
uint32_t FoldNameUnit(uint32_t unit);

// Equal without regard to case.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// The order of names without regard to case: negative, zero or positive as
// `a` comes before, with or after `b`. Folded units compare as NTFS compares
// names, by UTF-16 code unit (so characters beyond U+FFFF come before
// U+E000..U+FFFF); a name that is a prefix of the other comes first; stray
// bytes come after every character. Zero only for names equal without
// regard to case.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tovane
