#pragma once
// Keyed record lookup in the printer controller's status files. From the third
// line on, their lines are comma-text records (see comma_text.h) whose key
// starts at the line's second character, after one leading character (a quote
// in the files seen so far, but any character counts, however many bytes its
// UTF-8 takes).
#include <string>
#include <string_view>
#include <vector>

namespace tovane {

// Field `ParIndex` of the first qualifying line of `SL`, or the empty text when
// none qualifies. Lines 0 and 1 are never examined. A line is a candidate when
// the FIRST occurrence of `Par` in the raw line (case-sensitive substring
// search) begins at its second character (exactly one character before it); it qualifies when, split by
// SplitCommaText, it has more than `ParIndex` fields and, unless `AndPar` is
// empty, has field `AndParIndex` and that field begins with `AndPar` (a prefix
// test: AndPar "1" accepts a field "12"). Lines that fall short are passed
// over and the scan goes on. Negative indexes never qualify. Never fails.
std::string GetValue(const std::vector<std::string>& SL, std::string_view AndPar, int AndParIndex,
                     std::string_view Par, int ParIndex);

}  // namespace tovane
