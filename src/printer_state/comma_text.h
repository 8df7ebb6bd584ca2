#pragma once
// The comma-text rule by which the printer's software writes its record lines
// (status files and the daily print log): fields separated by commas or by
// runs of blanks, optionally double-quoted.
#include <string>
#include <string_view>
#include <vector>

namespace tovane {

// Cuts one line into fields. A blank is any character with code 1..32; blanks
// around a comma belong to that one separator and a run of blanks alone also
// separates, so an unquoted field never holds a blank. A quoted field runs to
// the next double quote not followed by another one ("" stands for one quote;
// commas and blanks inside are ordinary), or to the end of the line when it is
// never closed; text right after a closing quote is a field of its own. A comma
// that is the very last character adds one empty field; a comma followed only
// by blanks adds none. An empty or all-blank line gives no fields. Never fails.
std::vector<std::string> SplitCommaText(std::string_view line);

// The same into `fields` (resized to the number of fields), reusing its
// strings from one call to the next, so that the lines of a long file cost no
// allocations each.
void SplitCommaText(std::string_view line, std::vector<std::string>& fields);

}  // namespace tovane
