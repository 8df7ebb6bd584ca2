#pragma once
// The history chart as an SVG document: the chart's shapes painted in order,
// nothing added, so the file shows what the windows show. The text is
// escaped for XML: markup characters become entities, characters XML does
// not allow (control characters) and bytes that are no UTF-8 (a format name
// from a share mounted with another character set) become U+FFFD, so the
// document is well-formed whatever the printer's files hold.
#include <string>
#include <string_view>

#include "chart/history_chart.h"

namespace tovane {

std::string ChartToSvg(const HistoryChart& chart, std::string_view title);

// `text` as XML character data or an attribute value, as described above.
std::string EscapeXmlText(std::string_view text);

}  // namespace tovane
