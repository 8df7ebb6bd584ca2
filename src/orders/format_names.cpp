/*
 * Hands the comparison to the shared case-folding helper, adding no rule.
 */
#include "orders/format_names.h"

#include "common/name_case.h"

namespace tovane {

bool FormatNamesEqual(std::string_view a, std::string_view b) { return NamesEqualIgnoringCase(a, b); }

}  // namespace tovane
