#pragma once
// Format names as the operator reads them: the group totals and the daily
// report merge "10x15" and "10X15" into one. The original program compared
// with the Western-European locale's rules; we fold exactly the letters of the
// ANSI code page (Windows-1252), the same folding as the folder listings and
// the INI files' key names (name_case.h), so a format the report merges is
// also one key of the report file.
#include <string_view>

namespace tovane {

// UTF-8 names equal without regard to letter case (as above). Invalid UTF-8
// bytes compare as themselves.
bool FormatNamesEqual(std::string_view a, std::string_view b);

}  // namespace tovane
